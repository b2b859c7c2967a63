// Every option row of every subcommand is bound: a value given on the command line lands in the
// field the command reads, in the order the rows and the values say.
#include "cli/command_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/subcommand.h"
#include "cli/worker_args.h"

namespace zv::tools {
namespace {

// Arguments given, and what the command's settings then hold.
template <typename Line>
struct BindingCase {
    // Each element is one argument as the shell would pass it, so "my layer.png" needs no quotes.
    std::vector<std::string> args;
    std::function<void(const Line&)> expect;
};

// For trace messages only: arguments are joined without quotes, so an empty one shows as just a
// space.
std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

// Parses the arguments as the command's own parser does and reads them into its settings.
template <typename Line>
bool ReadLine(const std::vector<BoundOption<Line>>& rows, std::vector<std::string> args, Line* line,
              std::string* error) {
    // The Subcommand below holds a bare pointer into this vector, so it has to live until parsing
    // and reading are done.
    const std::vector<OptionRow> option_rows = OptionRowsOf(rows);
    const Subcommand command = {.name = "test",
                                .summary = "",
                                .usage = "",
                                .options = option_rows.data(),
                                .option_count = static_cast<int>(option_rows.size()),
                                .run = nullptr};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which is taken by value so that they are
    // writable and outlive the parse. Nothing may resize those strings after this loop. The list
    // holds options only, with no program or command name in front.
    for (std::string& a : args) argv.push_back(a.data());
    bool help = false;
    const std::optional<Options> options =
        ParseOptions(command, static_cast<int>(argv.size()), argv.data(), 0, &help);
    // When the parser refuses the arguments, error stays as it was, so the caller's message may be
    // empty. Text in error comes from ReadBoundOptions.
    if (!options) return false;
    return ReadBoundOptions(*options, rows, line, error);
}

// Each row is given by some case, and each case reads into the fields it names.
template <typename Line>
void ExpectEveryRowBound(const std::vector<BoundOption<Line>>& rows,
                         const std::vector<BindingCase<Line>>& cases) {
    // First half: coverage. A new row without a case fails here, which is what keeps the cases
    // complete as options are added.
    for (const BoundOption<Line>& r : rows) {
        const std::string long_name = std::string("--") + r.row.name;
        const std::string short_name = std::string("-") + r.row.short_name;
        bool given = false;
        for (const BindingCase<Line>& c : cases) {
            for (const std::string& a : c.args) {
                // Only a separate, exact spelling counts. "--output=x" does not cover --output,
                // but "-o" does through the short name. Rows without a short name hold a zero
                // character there, hence the check before comparing.
                given |= a == long_name || (r.row.short_name != '\0' && a == short_name);
            }
        }
        EXPECT_TRUE(given) << long_name << " has no case here";
        EXPECT_TRUE(r.read != nullptr) << long_name << " has no reader";
    }
    for (const BindingCase<Line>& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        // A new Line for each case, so nothing set by an earlier case can hide a field that was
        // not written, and cases can also check defaults.
        Line line;
        std::string error;
        // A failed ASSERT leaves only this function. The remaining cases of this command are
        // dropped, but the test goes on to the next command.
        ASSERT_TRUE(ReadLine(rows, c.args, &line, &error)) << error;
        c.expect(line);
    }
}

// What every rendering command is told; with -o and --quiet where the command has them.
template <typename Line>
std::vector<BindingCase<Line>> SessionCases(bool output) {
    // The cases are templates on the settings type, so a command can use them if its Line has
    // render, module and output_given.
    std::vector<BindingCase<Line>> cases = {
        {{"--size", "640x360", "--quality", "high"},
         [](const Line& l) {
             EXPECT_EQ(l.render.width, 640);
             EXPECT_EQ(l.render.height, 360);
             EXPECT_TRUE(l.render.high_quality);
         }},
        {{"--alpha", "32768", "--depth", "16"},  // the depth's row comes first, whatever the order
         [](const Line& l) {
             // The alpha of 32768 does not fit in 8 bits and is given before the depth that makes
             // room for it. Reading in row order rather than command-line order is what makes this
             // work.
             EXPECT_TRUE(l.render.deep);
             EXPECT_TRUE(l.render.alpha_given);
             EXPECT_EQ(l.render.alpha, 32768u);
         }},
        {{"--downsample", "1/4", "--pixel-aspect", "10/11"},
         [](const Line& l) {
             EXPECT_EQ(l.render.downsample.num, 1);
             EXPECT_EQ(l.render.downsample.den, 4);
             EXPECT_EQ(l.render.pixel_aspect.num, 10);
             EXPECT_EQ(l.render.pixel_aspect.den, 11);
         }},
        {{"--layer", "my layer.png", "--module", ""},  // an empty module is still one given
         [](const Line& l) {
             EXPECT_EQ(l.render.layer_png, "my layer.png");
             // Compared as an optional, because an empty path that was given must stay distinct
             // from no --module at all, which the last case here checks.
             EXPECT_EQ(l.module, std::optional<std::string>(""));
         }},
        {{"--palette", "hue", "--equation", "3", "--set", "2", "--param", "mandel_x=0.25",
          "--preset", "julia-rabbit"},
         [](const Line& l) {
             // The preset's first, then --param, then the shortcuts in their rows' order.
             const std::vector<ParamSetting>& p = l.render.params;
             // At least one setting from the preset and the four given here. It also guards the
             // indexing from the end below.
             ASSERT_GE(p.size(), 5u);
             EXPECT_EQ(p.front().name, "set_choice");
             // Counting from the end keeps the check independent of how many settings the preset
             // brings.
             const std::size_t n = p.size();
             EXPECT_EQ(p[n - 4].name + "=" + p[n - 4].value, "mandel_x=0.25");
             // The command line gave palette, equation, set, but the settings come out as
             // set_choice, equation, palette. The values are still the text that was typed, such
             // as "hue".
             EXPECT_EQ(p[n - 3].name + "=" + p[n - 3].value, "set_choice=2");
             EXPECT_EQ(p[n - 2].name + "=" + p[n - 2].value, "equation=3");
             EXPECT_EQ(p[n - 1].name + "=" + p[n - 1].value, "palette=hue");
         }},
        {{},
         [](const Line& l) {
             EXPECT_FALSE(l.module);
             EXPECT_FALSE(l.output_given);
         }},
    };
    // A command without these rows must not get these cases, since an argument that matches no row
    // would fail the parse.
    if (output) {
        cases.push_back({{"-o", "x.argb", "--quiet"}, [](const Line& l) {
                             EXPECT_EQ(l.render.output, "x.argb");
                             EXPECT_TRUE(l.output_given);
                             EXPECT_TRUE(l.render.quiet);
                         }});
        cases.push_back({{"--output=zelvane.png"}, [](const Line& l) {
                             // The flag has to come from the option being present. Comparing the
                             // path with the default could not tell this case from no option.
                             EXPECT_TRUE(l.output_given);  // the default, but given
                         }});
    }
    return cases;
}

// The session's cases, then the command's own.
template <typename Line>
std::vector<BindingCase<Line>> With(std::vector<BindingCase<Line>> cases,
                                    std::vector<BindingCase<Line>> own) {
    // At the calls, own is a braced list, from which the compiler deduces no type. Line is
    // therefore taken from the first argument, the session cases.
    cases.insert(cases.end(), own.begin(), own.end());
    return cases;
}

TEST(CommandLines, EveryRowOfEveryCommandIsBound) {
    {
        // Each command has its own block so that its trace ends with it and does not label
        // failures of the next one.
        SCOPED_TRACE("info");
        ExpectEveryRowBound<InfoCommandLine>(
            kInfoRows, {{{"--module", "/m/Zelvane.so"}, [](const InfoCommandLine& l) {
                             EXPECT_EQ(l.module, std::optional<std::string>("/m/Zelvane.so"));
                         }}});
    }
    {
        SCOPED_TRACE("render");
        using L = RenderCommandLine;
        ExpectEveryRowBound<L>(kRenderRows,
                               With(SessionCases<L>(true),
                                    {{{"--jobs", "3"}, [](const L& l) { EXPECT_EQ(l.jobs, 3); }},
                                     {{}, [](const L& l) { EXPECT_FALSE(l.jobs); }}}));
    }
    {
        SCOPED_TRACE("animate");
        using L = AnimateCommandLine;
        ExpectEveryRowBound<L>(
            kAnimateRows,
            With(SessionCases<L>(true),
                 {{{"--frames", "7", "--frame-range", "2-5", "--slice", "1/4", "--jobs", "2"},
                   [](const L& l) {
                       // The range and the slice stay as text here. Reading the line does not
                       // split them into numbers.
                       EXPECT_EQ(l.frames, 7);
                       EXPECT_EQ(l.frame_range, std::optional<std::string>("2-5"));
                       EXPECT_EQ(l.slice, std::optional<std::string>("1/4"));
                       EXPECT_EQ(l.jobs, 2);
                   }},
                  {{"--key", "9:mandel_x=1", "--frames=1", "--key", "0:mandel_x=2:hold"},
                   [](const L& l) {
                       // In the order given: the first bad one is the one reported.
                       EXPECT_EQ(l.keys,
                                 (std::vector<std::string>{"9:mandel_x=1", "0:mandel_x=2:hold"}));
                       // The two --key options are collected although --frames stands between
                       // them, and this one uses the "=" spelling.
                       EXPECT_EQ(l.frames, 1);
                   }},
                  {{"--skip-existing", "--raw-video"}, [](const L& l) {
                       EXPECT_TRUE(l.skip_existing);
                       EXPECT_TRUE(l.raw_video);
                       // Reading accepts a line without --frames and leaves the field empty. The
                       // refusal comes later, from the command itself, which exits with 2.
                       EXPECT_FALSE(l.frames);
                   }}}));
    }
    {
        SCOPED_TRACE("interact");
        using L = InteractCommandLine;
        ExpectEveryRowBound<L>(
            kInteractRows,
            With(SessionCases<L>(true),
                 {{{"--script", "-", "--window-scale", "2.5", "--window-offset", "3,-4"},
                   [](const L& l) {
                       EXPECT_EQ(l.script, std::optional<std::string>("-"));
                       // 2.5 has an exact binary form, so plain equality is enough. The offset
                       // beside it is kept as text.
                       EXPECT_EQ(l.window_scale, 2.5);
                       EXPECT_EQ(l.window_offset, "3,-4");
                       EXPECT_FALSE(l.print_params);
                   }},
                  {{"--print-params", "--print-paths"}, [](const L& l) {
                       EXPECT_TRUE(l.print_params);
                       EXPECT_TRUE(l.print_paths);
                       EXPECT_FALSE(l.script);
                       // Without the two window options the line holds a scale of 1 and no offset,
                       // so these defaults are checked along with the flags.
                       EXPECT_EQ(l.window_scale, 1.0);
                       EXPECT_EQ(l.window_offset, "0,0");
                   }}}));
    }
#if defined(ZELVANE_TEST_VIEW_ROWS)
    {
        SCOPED_TRACE("view");
        using L = ViewCommandLine;
        // Passes false because this command has no -o and --quiet rows. The same holds for the
        // worker below.
        ExpectEveryRowBound<L>(
            kViewRows,
            With(SessionCases<L>(false),
                 {{{"--port", "8080", "--port", "65536", "--save-dir", "out", "--jobs", "4"},
                   [](const L& l) {
                       // A repeated --port keeps the last value, unlike --key, which collects them
                       // all.
                       EXPECT_EQ(l.port, 65536);  // the last one given; its range is the view's
                       EXPECT_EQ(l.save_dir, "out");
                       EXPECT_EQ(l.jobs, 4);
                   }},
                  {{}, [](const L& l) {
                       EXPECT_EQ(l.port, 0);
                       EXPECT_EQ(l.save_dir, ".");
                   }}}));
    }
#endif
    {
        SCOPED_TRACE("presets");
        using L = PresetsCommandLine;
        // No session cases here: the command's own two options are the whole list.
        ExpectEveryRowBound<L>(kPresetsRows, {{{"--names"},
                                               [](const L& l) {
                                                   EXPECT_TRUE(l.names);
                                                   EXPECT_FALSE(l.delete_name);
                                               }},
                                              {{"--delete", "mine"}, [](const L& l) {
                                                   EXPECT_EQ(l.delete_name,
                                                             std::optional<std::string>("mine"));
                                               }}});
    }
#if !defined(_WIN32)
    {
        SCOPED_TRACE("worker");
        // The session cases alone must cover the worker's rows, so a row added only for workers
        // fails here until it gets a case.
        ExpectEveryRowBound<WorkerCommandLine>(kWorkerRows, SessionCases<WorkerCommandLine>(false));
    }
#endif
}

TEST(CommandLines, AValueOfTheWrongKindIsRefusedByItsRow) {
    // The parser refuses these already; a row read from options made otherwise refuses them too.
    struct Case {
        // The option's name without dashes, as Options stores it. The expected message adds them.
        const char* name;
        const char* value;
        const char* error;
    };
    // Trailing letters, an empty value and twenty digits, more than a 64-bit integer can hold, all
    // get the same message. An overflow must be refused, not clamped or wrapped.
    const Case cases[] = {
        {"frames", "7x", "--frames: '7x' is not a whole number"},
        {"jobs", "", "--jobs: '' is not a whole number"},
        {"frames", "99999999999999999999",
         "--frames: '99999999999999999999' is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Options options;
        // Set puts the text in directly, past the parser, so the row's own reader is what meets
        // the bad value.
        options.Set(c.name, c.value);
        AnimateCommandLine line;
        std::string error;
        EXPECT_FALSE(ReadBoundOptions(options, kAnimateRows, &line, &error));
        EXPECT_EQ(error, c.error);
    }
    Options scale;
    // The standard library's number parsing accepts "inf", so being a number is not enough here.
    // The row has to ask for a finite one.
    scale.Set("window-scale", "inf");
    InteractCommandLine line;
    std::string error;
    EXPECT_FALSE(ReadBoundOptions(scale, kInteractRows, &line, &error));
    EXPECT_EQ(error, "--window-scale: 'inf' is not a finite number");
}

TEST(CommandLines, WorkersOpenTheSessionWithTheModuleGiven) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> args;
    };
    // The expected arguments hold what opens the session, such as size, depth and module. The last
    // case shows what is left out: palette, output, quiet and jobs give an empty list. The second
    // shows that the order is fixed, with --depth ahead of --module though it was given after it.
    const Case cases[] = {
        {{"--size", "64x48"}, {"--size", "64x48"}},
        {{"--module", "/m/Zelvane.so", "--depth", "16"},
         {"--depth", "16", "--module", "/m/Zelvane.so"}},
        {{"--module", ""}, {"--module", ""}},  // as given: the worker then fails as this would
        {{"--palette", "hue", "-o", "x.png", "--quiet", "--jobs", "2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.given));
        RenderCommandLine line;
        std::string error;
        ASSERT_TRUE(ReadLine(kRenderRows, c.given, &line, &error)) << error;
        // The whole list is compared, so an extra argument or a changed order fails as well as a
        // missing one.
        EXPECT_EQ(SessionArgs(line), c.args);
    }
}

}  // namespace
}  // namespace zv::tools

// The rendering commands' options bound to their fields: what a row reads is what it writes
// back, so a worker's session and "Copy command" open the session the command opened.
#include "cli/render_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/subcommand.h"

namespace zv::tools {
namespace {

// These three constants build on each other and are initialised in the order they stand: kCommand
// keeps a pointer into kOptionRows, which is made from kRows. Moving one above its source would
// read a vector before it is built.
const std::vector<SessionOption> kRows =
    SessionRows(ValueOptions(), {OutputOption(), QuietOption()});
const std::vector<OptionRow> kOptionRows = OptionRowsOf(kRows);
const Subcommand kCommand = {.name = "render",
                             .summary = "",
                             .usage = "",
                             .options = kOptionRows.data(),
                             .option_count = static_cast<int>(kOptionRows.size()),
                             .run = nullptr};

// Takes the same two steps as a command: ParseOptions splits the arguments, then ReadSessionLine
// turns them into fields. The arguments are taken by value because argv needs writable characters,
// which must live until parsing is done.
bool Read(std::vector<std::string> args, RenderOptions* o, std::string* error) {
    std::vector<char*> argv = {const_cast<char*>("zelvane")};
    for (std::string& a : args) argv.push_back(a.data());
    bool help = false;
    const std::optional<Options> options =
        ParseOptions(kCommand, static_cast<int>(argv.size()), argv.data(), 1, &help);
    // A failure at this step leaves *error untouched, so a test that compares the message needs
    // arguments that get past ParseOptions.
    if (!options) return false;
    SessionCommandLine line;
    // The caller's options are the starting values. They are copied back only on success, so a
    // refused line leaves *o as it was.
    line.render = *o;
    if (!ReadSessionLine(*options, kRows, &line, error)) return false;
    *o = line.render;
    return true;
}

// Goes round once: the given arguments are read into o, SessionArguments writes them out, and
// reading that text must give the same fields again.
TEST(RenderOptions, SessionSettingsReadBackAsWritten) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> written;  // defaults left out, in row order
    };
    // Size 1920x1080, depth 8 and low quality are the defaults, so they are written as nothing.
    // The row with --quality=high before --size shows that the output follows the row order and
    // splits NAME=VALUE into two arguments.
    const Case cases[] = {
        {{}, {}},
        {{"--size", "1920x1080", "--depth", "8", "--quality", "low"}, {}},
        {{"--downsample", "2/2"}, {"--downsample", "2/2"}},  // the module computes with both
        {{"--quality=high", "--size=640x360"}, {"--size", "640x360", "--quality", "high"}},
        {{"--depth", "16", "--alpha", "32768"}, {"--depth", "16", "--alpha", "32768"}},
        {{"--downsample", "1/4", "--pixel-aspect", "10/11"},
         {"--downsample", "1/4", "--pixel-aspect", "10/11"}},
        {{"--layer", "my layer.png"}, {"--layer", "my layer.png"}},
        // Not session settings: the values and the output are not written back.
        {{"--palette", "hue", "--param", "mandel_x=0.25", "-o", "x.argb", "--quiet"}, {}},
    };
    for (const Case& c : cases) {
        std::string given;
        for (const std::string& a : c.given) given += a + " ";
        SCOPED_TRACE(given);
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(Read(c.given, &o, &error)) << error;
        const std::vector<std::string> written = SessionArguments(o);
        EXPECT_EQ(written, c.written);
        RenderOptions again;
        ASSERT_TRUE(Read(written, &again, &error)) << error;
        // Compared field by field, so a new session setting is covered only once it has a line
        // here and a case above.
        EXPECT_EQ(again.width, o.width);
        EXPECT_EQ(again.height, o.height);
        EXPECT_EQ(again.deep, o.deep);
        EXPECT_EQ(again.high_quality, o.high_quality);
        EXPECT_EQ(again.downsample.num, o.downsample.num);
        EXPECT_EQ(again.downsample.den, o.downsample.den);
        EXPECT_EQ(again.pixel_aspect.num, o.pixel_aspect.num);
        EXPECT_EQ(again.pixel_aspect.den, o.pixel_aspect.den);
        // Whether an alpha was given is a setting of its own, apart from its value, and has to
        // survive the trip too.
        EXPECT_EQ(again.alpha_given, o.alpha_given);
        EXPECT_EQ(again.alpha, o.alpha);
        EXPECT_EQ(again.layer_png, o.layer_png);
    }
}

TEST(RenderOptions, ValuesComeInTheOrderThatLetsLaterOnesWin) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(
        Read({"--palette", "hue", "--param", "Palette=2", "--preset", "julia-rabbit"}, &o, &error))
        << error;
    // The preset first, then --param, then the shortcuts, whatever the order on the line.
    ASSERT_GE(o.params.size(), 3u);
    // The name was given as "Palette" and is stored as "palette". Both entries are kept, 2 and
    // then hue, and the later one wins when they are applied in order.
    EXPECT_EQ(o.params[o.params.size() - 2].name, "palette");
    EXPECT_EQ(o.params[o.params.size() - 2].value, "2");
    EXPECT_EQ(o.params.back().name, "palette");
    EXPECT_EQ(o.params.back().value, "hue");
    // The preset was last on the line, yet its first setting leads the list.
    EXPECT_EQ(o.params.front().name, "set_choice");
}

TEST(RenderOptions, RefusalsNameTheOption) {
    struct Case {
        std::vector<std::string> given;
        // Empty when the arguments must be accepted; otherwise the beginning of the message.
        const char* error;
    };
    const Case cases[] = {
        {{"--size", "0x10"}, "--size takes WxH, each 1 to 32767, not '0x10'"},
        {{"--depth", "12"}, "--depth takes 8 or 16, not '12'"},
        {{"--alpha", "300"}, "--alpha takes a whole number from 0 to 255 at this depth, not '300'"},
        {{"--alpha", "300", "--depth", "16"}, ""},  // the depth is read first, whatever the order
        {{"--pixel-aspect", "1/0"}, "--pixel-aspect takes NUM/DEN, each 1 to 65536, not '1/0'"},
        {{"--alpha", "3", "--layer", "a.png"},
         "--alpha and --layer both set the layer's alpha; give one"},
        {{"-o", "frame.jpg"}, "-o takes a file name ending in .png or .argb, not 'frame.jpg'"},
        {{"--param", "nope=1"}, "no parameter named 'nope'"},
    };
    for (const Case& c : cases) {
        // The trace uses the first two arguments, so every case needs at least two.
        SCOPED_TRACE(c.given.front() + " " + c.given[1]);
        RenderOptions o;
        std::string error;
        const bool read = Read(c.given, &o, &error);
        EXPECT_EQ(read, std::string(c.error).empty());
        // Only as much of the message as the case spells out is compared. For an accepted case
        // that is zero characters, so the check on read decides alone.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
    }
}

}  // namespace
}  // namespace zv::tools

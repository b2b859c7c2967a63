// Command-line options of `zelvane render`: the rows, their help, and reading them into settings.
#include "cli/render_options.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

#include "cli/module_option.h"
#include "imageio/image_files.h"
#include "session/param_values.h"
#include "session/user_presets.h"
#include "text/failure.h"
#include "text/names.h"
#include "text/number_text.h"
#include "text/quoted.h"

namespace zv::tools {
namespace {

// Defines the rendering options as table rows that pair an option's description with the function
// that reads its value into RenderOptions. Session rows also carry a write function, so
// SessionArguments can turn settings back into arguments, while value rows only append parameter
// settings. SessionRows wraps both tables, the module option and a command's own extras into rows
// that work on a SessionCommandLine. Row order matters: depth precedes alpha, and preset precedes
// param and the shortcuts. CheckRenderOptions belongs after reading, since it judges options
// against each other and fills in the output format.
bool ParseSize(const std::string& text, std::int32_t* w, std::int32_t* h) {
    const auto x = text.find('x');
    std::int64_t a = 0, b = 0;
    // The results go to locals first, so a text with one good side, such as 640x0, leaves the
    // caller's width and height as they were.
    if (x == std::string::npos || !ParseBoundedInt(text.substr(0, x), 1, 32767, &a) ||
        !ParseBoundedInt(text.substr(x + 1), 1, 32767, &b)) {
        return false;
    }
    *w = static_cast<std::int32_t>(a);
    *h = static_cast<std::int32_t>(b);
    return true;
}

// "--NAME" and its value, as two arguments.
void Add(std::vector<std::string>* args, const char* name, const std::string& value) {
    // Name and value stay separate elements, so a value with spaces needs no quoting.
    args->push_back(std::string("--") + name);
    args->push_back(value);
}

// Exactly 1/1, the default: 2/2 is written back as given, since the module computes with both.
bool IsOne(const Rational& r) { return r.num == 1 && r.den == 1; }

// The settings a session is opened with, each read into its field and written back from it;
// depth before alpha, whose range it sets.
const RenderOptionRow kSessionOptionRows[] = {
    {.row = {"size", OptionKind::Text, "WxH", "full-resolution layer size (default 1920x1080)"},
     .read =
         [](const std::string& v, RenderOptions* o, std::string* error) {
             // Fail runs only when ParseSize has refused the text, and its result is then what the
             // row returns. The factor rows below work the same way.
             return ParseSize(v, &o->width, &o->height) ||
                    Fail(error, "--size takes WxH, each 1 to 32767, not " + Quoted(v));
         },
     .write =
         [](const RenderOptions& o, std::vector<std::string>* args) {
             // A default-constructed RenderOptions supplies the defaults to compare with, so they
             // are not repeated here. Both sides must match to be left out: 1920x720 is written in
             // full although its width is the default.
             const RenderOptions d;
             if (o.width == d.width && o.height == d.height) return;
             Add(args, "size", std::to_string(o.width) + "x" + std::to_string(o.height));
         }},
    {.row = {"depth", OptionKind::Text, "8|16", "bits per channel (default 8)"},
     .read =
         [](const std::string& v, RenderOptions* o, std::string* error) {
             if (v != "8" && v != "16")
                 return Fail(error, "--depth takes 8 or 16, not " + Quoted(v));
             // Only 8 and 16 get this far, so one comparison settles both. The alpha row reads
             // this field for its upper limit.
             o->deep = v == "16";
             return true;
         },
     .write =
         [](const RenderOptions& o, std::vector<std::string>* args) {
             // Depth 8 is the default, so leaving it out says the same.
             if (o.deep) Add(args, "depth", "16");
         }},
    {.row = {"quality", OptionKind::Text, "low|high",
             "host render quality; high is quality 1 and oversamples (default low)"},
     .read =
         [](const std::string& v, RenderOptions* o, std::string* error) {
             if (v != "low" && v != "high") {
                 return Fail(error, "--quality takes low or high, not " + Quoted(v));
             }
             o->high_quality = v == "high";
             return true;
         },
     .write =
         [](const RenderOptions& o, std::vector<std::string>* args) {
             if (o.high_quality) Add(args, "quality", "high");
         }},
    {.row = {"downsample", OptionKind::Text, "NUM/DEN",
             "downsample factor, both directions (default 1/1)"},
     .read =
         [](const std::string& v, RenderOptions* o, std::string* error) {
             return ParseFactor(v, &o->downsample) ||
                    Fail(error, "--downsample takes NUM/DEN, each 1 to 65536, not " + Quoted(v));
         },
     .write =
         [](const RenderOptions& o, std::vector<std::string>* args) {
             if (!IsOne(o.downsample)) Add(args, "downsample", FactorText(o.downsample));
         }},
    {.row = {"pixel-aspect", OptionKind::Text, "NUM/DEN", "pixel aspect ratio (default 1/1)"},
     .read =
         [](const std::string& v, RenderOptions* o, std::string* error) {
             return ParseFactor(v, &o->pixel_aspect) ||
                    Fail(error, "--pixel-aspect takes NUM/DEN, each 1 to 65536, not " + Quoted(v));
         },
     .write =
         [](const RenderOptions& o, std::vector<std::string>* args) {
             if (!IsOne(o.pixel_aspect)) Add(args, "pixel-aspect", FactorText(o.pixel_aspect));
         }},
    {.row = {"alpha", OptionKind::Text, "A",
             "the input layer's alpha: 0-255 at depth 8, 0-32768 at depth 16 (default full)"},
     .read =
         [](const std::string& v, RenderOptions* o, std::string* error) {
             // Depends on the depth read so far: --alpha 300 is accepted once depth 16 is set and
             // refused at depth 8, where the limit is 255.
             const std::int64_t full = o->deep ? 32768 : 255;
             std::int64_t alpha = 0;
             if (!ParseBoundedInt(v, 0, full, &alpha)) {
                 return Fail(error, "--alpha takes a whole number from 0 to " +
                                        std::to_string(full) + " at this depth, not " + Quoted(v));
             }
             // Kept apart from the value because 0 is a valid alpha: --alpha 0 must still be
             // written back and must still clash with --layer.
             o->alpha_given = true;
             o->alpha = static_cast<std::uint32_t>(alpha);
             return true;
         },
     .write =
         [](const RenderOptions& o, std::vector<std::string>* args) {
             if (o.alpha_given) Add(args, "alpha", std::to_string(o.alpha));
         }},
    {.row = {"layer", OptionKind::Text, "FILE.png",
             "the input layer's alpha from a PNG, scaled to size"},
     .read =
         [](const std::string& v, RenderOptions* o, std::string*) {
             // Only the name is stored here; the file is not opened, so a bad path is not reported
             // at this point. An empty name counts as no layer, both when writing back and in
             // CheckRenderOptions.
             o->layer_png = v;
             return true;
         },
     .write =
         [](const RenderOptions& o, std::vector<std::string>* args) {
             if (!o.layer_png.empty()) Add(args, "layer", o.layer_png);
         }},
};

// The parameter values, as settings by name in the order given: a preset's first, so that
// --param and the shortcuts then change what it says.
bool ReadShortcut(const char* param, const std::string& v, RenderOptions* o) {
    // Appends without looking for an earlier setting of the same parameter, so the list may hold
    // duplicates, and their order decides which one wins. The value text is not checked here.
    o->params.push_back(ParamSetting{param, v});
    return true;
}

// These rows have no write function, so SessionArguments must not walk them. ValueOptions finds
// the --param row by its position, the second.
const RenderOptionRow kValueOptionRows[] = {
    {.row = {"preset", OptionKind::Text, "NAME",
             "start from a named place, the gallery's or the user's ('zelvane presets' lists "
             "them)"},
     .read = [](const std::string& v, RenderOptions* o,
                std::string* error) { return FindAnyPreset(v, &o->params, error); }},
    {.row = {"param", OptionKind::Text, "NAME=VALUE", "set a parameter; repeatable (see below)"},
     .read =
         [](const std::string& v, RenderOptions* o, std::string* error) {
             const auto eq = v.find('=');
             // A missing equals sign and an empty name are both refused, but an empty value passes
             // this check.
             if (eq == std::string::npos || eq == 0) {
                 return Fail(error, "--param takes NAME=VALUE, not " + Quoted(v));
             }
             // Splits at the first equals sign, so a=b=c gives the name a and the value b=c. The
             // name is only lowered here; CheckRenderOptions finds out whether it exists.
             o->params.push_back(ParamSetting{Lower(v.substr(0, eq)), v.substr(eq + 1)});
             return true;
         }},
    {.row = {"set", OptionKind::Text, "VALUE", "the same as --param set_choice=VALUE"},
     .read = [](const std::string& v, RenderOptions* o,
                std::string*) { return ReadShortcut("set_choice", v, o); }},
    {.row = {"equation", OptionKind::Text, "VALUE", "the same as --param equation=VALUE"},
     .read = [](const std::string& v, RenderOptions* o,
                std::string*) { return ReadShortcut("equation", v, o); }},
    {.row = {"palette", OptionKind::Text, "VALUE", "the same as --param palette=VALUE"},
     .read = [](const std::string& v, RenderOptions* o,
                std::string*) { return ReadShortcut("palette", v, o); }},
};

// A row of the session's settings, for the command line that holds them.
SessionOption OfTheLine(const RenderOptionRow& r) {
    // The read function is copied into the lambda instead of being reached through r, because the
    // result may outlive the vector that r sits in.
    return {r.row, [read = r.read](const std::string& v, SessionCommandLine* line,
                                   std::string* error) { return read(v, &line->render, error); }};
}

}  // namespace

// A view, not a copy: the array has static storage, so the view stays valid for the whole run.
const std::span<const RenderOptionRow> kSessionOptions = kSessionOptionRows;

// Works on a copy of the table, so one command's help text does not leak into another's. Null
// keeps the table's own text. Only the pointer is stored, so param_help must live as long as the
// returned rows.
std::vector<RenderOptionRow> ValueOptions(const char* param_help) {
    std::vector<RenderOptionRow> rows(std::begin(kValueOptionRows), std::end(kValueOptionRows));
    // A row inserted ahead of --param in the table would receive this text instead.
    if (param_help != nullptr) rows[1].row.help = param_help;  // the --param row
    return rows;
}

// Also accepted as -o. The output_given mark is set beside the name so that a caller can tell a
// name the user gave from one that was already in the settings.
SessionOption OutputOption(const char* value_name, const char* help) {
    return {{"output", OptionKind::Text, value_name, help, 'o'},
            [](const std::string& v, SessionCommandLine* line, std::string*) {
                line->render.output = v;
                line->output_given = true;
                return true;
            }};
}

SessionOption QuietOption(const char* help) {
    // A flag carries no value, so the text passed to the reader is ignored.
    return {{"quiet", OptionKind::Flag, "", help},
            [](const std::string&, SessionCommandLine* line, std::string*) {
                line->render.quiet = true;
                return true;
            }};
}

// Builds the rows in a fixed order: session settings, module, parameter values, then the command's
// own. This keeps the order inside each table, which the alpha range and the preset rule rely on.
std::vector<SessionOption> SessionRows(const std::vector<RenderOptionRow>& values,
                                       std::initializer_list<SessionOption> rest) {
    std::vector<SessionOption> rows;
    for (const RenderOptionRow& r : kSessionOptions) rows.push_back(OfTheLine(r));
    rows.push_back(ModuleOption(&SessionCommandLine::module));
    for (const RenderOptionRow& r : values) rows.push_back(OfTheLine(r));
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// The reverse of reading the session rows. Settings left at their defaults add nothing, so
// untouched options give an empty list, while 1280x720 at depth 16 gives --size 1280x720 --depth
// 16. Module, parameters, output and quiet are not included; a caller that needs them must add
// them itself.
std::vector<std::string> SessionArguments(const RenderOptions& o) {
    std::vector<std::string> args;
    for (const RenderOptionRow& r : kSessionOptions) r.write(o, &args);
    return args;
}

// Written by hand, not built from the rows, so a changed limit, default or shortcut has to be
// carried over here as well.
const char kRenderHelpDetails[] =
    R"(Geometry, as every host of the command sees it: --size is the layer's full-resolution size;
the layer and output images are RoundHalfUp(NUM/DEN x width) by RoundHalfUp(NUM/DEN x height)
pixels for --downsample NUM/DEN; the layer's origin is (0, 0); the extent is the whole output
image, which starts cleared; the layer's red, green and blue are 0, its alpha --alpha or the
PNG's alpha of --layer.

--param NAME=VALUE: NAME is the identifier without PARAM_ in lower case (listed below, with
the values each takes). Popups take the item number (from 1), the item text, another name of
an item or a unique beginning, with case, spaces and punctuation ignored (--palette apple,
--equation z^3, --param oversample_method=brute); checkboxes 0, 1, on or off; angles degrees
(stored as 16.16 fixed point, halves away from zero); sliders decimal numbers within their
valid range, except that the centres and magnifications (mandel_x, mandel_y,
mandel_magnification and the julia_ ones), which the module's own clicks, drags and keys move
without a clamp, take any finite number, with a note on stderr when it is outside the range.
A parameter not given keeps its registered default. --set, --equation and
--palette are shortcuts for set_choice, equation and palette. --preset NAME applies the
settings of a named place first, one of the gallery or one the user saved in
$XDG_CONFIG_HOME/zelvane/presets ('zelvane presets' lists them); --param and the shortcuts
then change what it says.

Output: .png writes RGBA with 8 bits per channel, or 16 for --depth 16 with each channel v
written as (v x 65535 + 16384) / 32768 in whole numbers, compressed in bands of rows on up to 8
of the cores the command may use (ZELVANE_PNG_THREADS=N sets the count, 1 to 64); the file is
the same, byte for byte, on any count. .argb writes the raw image: rows top to bottom, pixels
left to right, channels alpha, red, green, blue, one byte each (depth 8) or two bytes
little-endian (depth 16), no header.

A progress bar with the time left is shown on stderr when it is a terminal and the render
takes over half a second. The last line gives the size, the passes and the seconds. An error
of the module is printed with its code and message; the command then exits with status 1 and
writes no file. Usage errors exit with status 2.
)";

// Changes the options as well as checking them: parameter names take their registered spelling and
// the format is set from the file name. It stops at the first problem, so after a false return
// some names may already be rewritten and the format may be unset.
bool CheckRenderOptions(RenderOptions* o, std::string* error) {
    if (o->alpha_given && !o->layer_png.empty()) {
        return Fail(error, "--alpha and --layer both set the layer's alpha; give one");
    }
    for (ParamSetting& p : o->params) {
        const std::uint16_t index = ParamIndexOf(p.name);
        // Parameter indices start at 1, which leaves 0 to mean that no parameter has this name.
        // Names from presets pass through the same check as those from --param.
        if (index == 0) return Fail(error, UnknownParamError(p.name));
        p.name = ParamNameOf(index);  // one spelling, so that later settings of it win
    }
    const ImageFormatRow* format = FormatOfFileName(o->output);
    // The file ending alone chooses the format, so a name with an unknown ending is refused here,
    // before the output size is looked at.
    if (format == nullptr) {
        return Fail(error, "-o takes a file name ending in " + FormatExtensions() + ", not " +
                               Quoted(o->output));
    }
    o->format = format->format;
    const std::int32_t w = DownsampledSide(o->width, o->downsample);
    const std::int32_t h = DownsampledSide(o->height, o->downsample);
    // The full size is already within 1 to 32767, but the factor can push a side out either way:
    // by the rounding the help describes, a side of 1 at 1/4 becomes 0, and 32767 at 2/1 becomes
    // 65534.
    if (w < 1 || h < 1 || w > 32767 || h > 32767) {
        return Fail(error, "the downsampled image would be " + std::to_string(w) + "x" +
                               std::to_string(h) + "; each side must be 1 to 32767");
    }
    return true;
}

}  // namespace zv::tools

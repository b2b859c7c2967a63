// Command-line options of `zelvane render`: the rows, their help, and reading them into settings.
#include "cli/render_options.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "cli/module_option.h"
#include "session/param_values.h"
#include "session/presets.h"
#include "text/names.h"
#include "text/number_text.h"
#include "text/quoted.h"

namespace zv::tools {
namespace {

bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

bool ParseSize(const std::string& text, std::int32_t* w, std::int32_t* h) {
    const auto x = text.find('x');
    std::int64_t a = 0, b = 0;
    if (x == std::string::npos || !ParseBoundedInt(text.substr(0, x), 1, 32767, &a) ||
        !ParseBoundedInt(text.substr(x + 1), 1, 32767, &b)) {
        return false;
    }
    *w = static_cast<std::int32_t>(a);
    *h = static_cast<std::int32_t>(b);
    return true;
}

bool ParseRational(const std::string& text, Rational* r) {
    const auto slash = text.find('/');
    std::int64_t n = 0, d = 0;
    if (slash == std::string::npos || !ParseBoundedInt(text.substr(0, slash), 1, 65536, &n) ||
        !ParseBoundedInt(text.substr(slash + 1), 1, 65536, &d)) {
        return false;
    }
    *r = Rational{static_cast<std::int32_t>(n), static_cast<std::uint32_t>(d)};
    return true;
}

}  // namespace

const OptionRow kRenderOptionRows[] = {
    {"size", OptionKind::Text, "WxH", "full-resolution layer size (default 1920x1080)"},
    {"depth", OptionKind::Text, "8|16", "bits per channel (default 8)"},
    {"quality", OptionKind::Text, "low|high",
     "host render quality; high is quality 1 and oversamples (default low)"},
    {"downsample", OptionKind::Text, "NUM/DEN", "downsample factor, both directions (default 1/1)"},
    {"pixel-aspect", OptionKind::Text, "NUM/DEN", "pixel aspect ratio (default 1/1)"},
    {"alpha", OptionKind::Text, "A",
     "the input layer's alpha: 0-255 at depth 8, 0-32768 at depth 16 (default full)"},
    {"layer", OptionKind::Text, "FILE.png", "the input layer's alpha from a PNG, scaled to size"},
    kModuleOption,
    {"preset", OptionKind::Text, "NAME",
     "start from a named place of the gallery ('zelvane presets' lists them)"},
    {"param", OptionKind::Text, "NAME=VALUE", "set a parameter; repeatable (see below)"},
    {"set", OptionKind::Text, "VALUE", "the same as --param set_choice=VALUE"},
    {"equation", OptionKind::Text, "VALUE", "the same as --param equation=VALUE"},
    {"palette", OptionKind::Text, "VALUE", "the same as --param palette=VALUE"},
    {"output", OptionKind::Text, "FILE", "output file, .png or .argb (default zelvane.png)", 'o'},
    {"quiet", OptionKind::Flag, "", "no progress bar"},
};
const int kRenderOptionCount = static_cast<int>(std::size(kRenderOptionRows));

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
valid range. A parameter not given keeps its registered default. --set, --equation and
--palette are shortcuts for set_choice, equation and palette. --preset NAME applies the
settings of a named place first ('zelvane presets' lists them); --param and the shortcuts
then change what it says.

Output: .png writes RGBA with 8 bits per channel, or 16 for --depth 16 with each channel v
written as (v x 65535 + 16384) / 32768 in whole numbers. .argb writes the raw image: rows top
to bottom, pixels left to right, channels alpha, red, green, blue, one byte each (depth 8) or
two bytes little-endian (depth 16), no header.

A progress bar with the time left is shown on stderr when it is a terminal and the render
takes over half a second. The last line gives the size, the passes and the seconds. An error
of the module is printed with its code and message; the command then exits with status 1 and
writes no file. Usage errors exit with status 2.
)";

bool ReadRenderOptions(const Options& opts, RenderOptions* o, std::string* error) {
    const std::string size = opts.Text("size", "");
    if (!size.empty() && !ParseSize(size, &o->width, &o->height)) {
        return Fail(error, "--size takes WxH, each 1 to 32767, not " + Quoted(size));
    }
    const std::string depth = opts.Text("depth", "8");
    if (depth != "8" && depth != "16") {
        return Fail(error, "--depth takes 8 or 16, not " + Quoted(depth));
    }
    o->deep = depth == "16";
    const std::string quality = opts.Text("quality", "low");
    if (quality != "low" && quality != "high") {
        return Fail(error, "--quality takes low or high, not " + Quoted(quality));
    }
    o->high_quality = quality == "high";
    for (const char* name : {"downsample", "pixel-aspect"}) {
        if (!opts.Has(name)) continue;
        const std::string v = opts.Text(name, "");
        Rational r{};
        if (!ParseRational(v, &r)) {
            return Fail(error, std::string("--") + name + " takes NUM/DEN, each 1 to 65536, not " +
                                   Quoted(v));
        }
        (std::strcmp(name, "downsample") == 0 ? o->downsample : o->pixel_aspect) = r;
    }
    const std::int64_t full = o->deep ? 32768 : 255;
    if (opts.Has("alpha")) {
        const std::string v = opts.Text("alpha", "");
        std::int64_t alpha = 0;
        if (!ParseBoundedInt(v, 0, full, &alpha)) {
            return Fail(error, "--alpha takes a whole number from 0 to " + std::to_string(full) +
                                   " at this depth, not " + Quoted(v));
        }
        o->alpha_given = true;
        o->alpha = static_cast<std::uint32_t>(alpha);
    }
    o->layer_png = opts.Text("layer", "");
    if (o->alpha_given && !o->layer_png.empty()) {
        return Fail(error, "--alpha and --layer both set the layer's alpha; give one");
    }
    o->output = opts.Text("output", o->output);
    o->quiet = opts.Has("quiet");
    if (opts.Has("preset")) {
        const Preset* preset = FindPreset(opts.Text("preset", ""), error);
        if (preset == nullptr) return false;
        o->params = PresetSettings(*preset);  // first, so that --param and the shortcuts win
    }
    for (const std::string& v : opts.All("param")) {
        const auto eq = v.find('=');
        if (eq == std::string::npos || eq == 0) {
            return Fail(error, "--param takes NAME=VALUE, not " + Quoted(v));
        }
        o->params.push_back(ParamSetting{Lower(v.substr(0, eq)), v.substr(eq + 1)});
    }
    static constexpr std::pair<const char*, const char*> kShortcuts[] = {
        {"set", "set_choice"}, {"equation", "equation"}, {"palette", "palette"}};
    for (const auto& [option, param] : kShortcuts) {
        for (const std::string& v : opts.All(option)) o->params.push_back(ParamSetting{param, v});
    }
    for (ParamSetting& p : o->params) {
        const std::uint16_t index = ParamIndexOf(p.name);
        if (index == 0) return Fail(error, UnknownParamError(p.name));
        p.name = ParamNameOf(index);  // one spelling, so that later settings of it win
    }
    const auto ends_with = [&](const char* ext) {
        const std::size_t n = std::strlen(ext);
        return o->output.size() > n && Lower(o->output.substr(o->output.size() - n)) == ext;
    };
    if (!ends_with(".png") && !ends_with(".argb")) {
        return Fail(error,
                    "-o takes a file name ending in .png or .argb, not " + Quoted(o->output));
    }
    o->argb = ends_with(".argb");
    const std::int32_t w = DownsampledSide(o->width, o->downsample);
    const std::int32_t h = DownsampledSide(o->height, o->downsample);
    if (w < 1 || h < 1 || w > 32767 || h > 32767) {
        return Fail(error, "the downsampled image would be " + std::to_string(w) + "x" +
                               std::to_string(h) + "; each side must be 1 to 32767");
    }
    return true;
}

}  // namespace zv::tools

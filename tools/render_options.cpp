// Command-line options of `zelvane render` and the value rules of --param.
#include "render_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "params/param_table.h"
#include "host/worlds.h"
#include "module_option.h"
#include "names.h"
#include "presets.h"

namespace zv::tools {
namespace {

// Turns the command line of a render into RenderOptions, and setting texts into parameter values,
// in two stages. ReadRenderOptions checks what stands on its own, such as sizes, depth and file
// name, and gathers parameter settings as a name and a text, since their ranges and items come
// from registered definitions. ApplyParamValue then reads a text by the kind of its definition.
// Parameters are identified by their index in kParamTable, with 0 for none, and failures leave a
// one-line reason in *error.
std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, so bytes above 127 go through
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Accepts a decimal number that fills the whole text and lies in lo to hi, both included. The test
// of the first character refuses the leading blanks and plus sign that strtoll would skip. *value
// is written only on success.
bool ParseInt(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t* value) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')) {
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // A stop before the terminator means trailing text, as in "12px", or no digits at all, as in
    // "-". ERANGE is tested separately because strtoll then returns a limit of long long, which
    // wide bounds could let through.
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    *value = v;
    return true;
}

// Splits at the first lower-case x. In "640x480x2" the second part is "480x2", which ParseInt
// refuses, so extra parts need no test of their own. Neither output changes unless both sides are
// valid.
bool ParseSize(const std::string& text, std::int32_t* w, std::int32_t* h) {
    const auto x = text.find('x');
    std::int64_t a = 0, b = 0;
    if (x == std::string::npos || !ParseInt(text.substr(0, x), 1, 32767, &a) ||
        !ParseInt(text.substr(x + 1), 1, 32767, &b)) {
        return false;
    }
    *w = static_cast<std::int32_t>(a);
    *h = static_cast<std::int32_t>(b);
    return true;
}

// Both parts must be written, so "2" alone is refused. The lower bound of 1 keeps a zero
// denominator away from the division in DownsampledSide.
bool ParseRational(const std::string& text, Rational* r) {
    const auto slash = text.find('/');
    std::int64_t n = 0, d = 0;
    if (slash == std::string::npos || !ParseInt(text.substr(0, slash), 1, 65536, &n) ||
        !ParseInt(text.substr(slash + 1), 1, 65536, &d)) {
        return false;
    }
    *r = Rational{static_cast<std::int32_t>(n), static_cast<std::uint32_t>(d)};
    return true;
}

// 16.16 fixed point, halves away from zero.
bool ToFixed(double degrees, Fixed* out) {
    const double scaled = degrees * 65536.0;
    // Adding half a unit away from zero and then truncating gives the rounding: 45.5 degrees
    // scales to 2981888 exactly, while a scaled value of -2.5 becomes -3.
    const double rounded = std::trunc(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    // The limits are compared as doubles before the cast, because converting a double that the
    // integer type cannot hold is undefined.
    if (rounded < std::numeric_limits<Fixed>::min() ||
        rounded > std::numeric_limits<Fixed>::max()) {
        return false;
    }
    *out = static_cast<Fixed>(rounded);
    return true;
}

// Other names people use for popup items: the exponent for an equation, common spellings.
struct ItemAlias {
    // An alias counts for this parameter alone, so the same word may name different items of
    // different popups.
    ParamIndex param;
    const char* alias;
    std::int32_t item;  // 1-based
};
// clang-format off
constexpr ItemAlias kItemAliases[] = {
    {PARAM_SET_CHOICE, "mandel", 1},
    {PARAM_EQUATION, "z^2 + c", 1},
    {PARAM_EQUATION, "z^3 + c", 2},
    {PARAM_EQUATION, "z^5 + c", 3},
    {PARAM_EQUATION, "z^7 + c", 4},
    {PARAM_EQUATION, "quadratic", 1},
    {PARAM_EQUATION, "cubic", 2},
    {PARAM_EQUATION, "quintic", 3},
    {PARAM_EQUATION, "septic", 4},
    {PARAM_PALETTE, "bw", 3},
    {PARAM_PALETTE, "greyscale", 6},
    {PARAM_PALETTE, "apple2", 7},
    {PARAM_OVERSAMPLE_METHOD, "fast", 1},
    {PARAM_OVERSAMPLE_METHOD, "slow", 2},
};
// clang-format on

// The parameter a registered definition belongs to, by its identifier number; 0 if none.
std::uint16_t IndexOfDef(const ParamDef& def) {
    // A row must agree in both number and kind to count as the definition's own.
    for (const ParamRow& row : kParamTable) {
        if (row.id == def.id && row.kind == def.kind) return row.index;
    }
    return 0;
}

std::vector<NameAlias> AliasesOf(std::uint16_t index) {
    std::vector<NameAlias> out;
    for (const ItemAlias& a : kItemAliases) {
        // The table counts items from 1, like the command line, but the lookup works with
        // positions in the item list, which start at 0.
        if (a.param == index) out.push_back({a.alias, static_cast<std::size_t>(a.item - 1)});
    }
    return out;
}

// Returns false so that a caller can set the reason and leave in a single return statement.
bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

}  // namespace

// Rounds to the nearest whole number with halves upward, also below zero: 1080 at 1/16 is 67.5 and
// gives 68, while -1.5 gives -1. With a side up to 32767 and a factor up to 65536 the product is
// at most 2147418112, which still fits the 32-bit result.
std::int32_t DownsampledSide(std::int32_t side, const Rational& factor) {
    const double x = (static_cast<double>(factor.num) / factor.den) * side;
    if (x > 0) return static_cast<std::int32_t>(x + 0.5);
    // Reached for zero and negative x. When x + 0.5 is whole, x lies exactly on a half, and the
    // cast's truncation toward zero is the upward rounding; otherwise subtracting 0.5 before
    // truncating finds the nearest.
    if (std::trunc(x + 0.5) == x + 0.5) return static_cast<std::int32_t>(x);
    return static_cast<std::int32_t>(x - 0.5);
}

std::uint16_t ParamIndexOf(const std::string& name) {
    const std::string wanted = FoldName(name);
    // A name with nothing left after folding is refused here, before it can be compared with any
    // row.
    if (wanted.empty()) return 0;
    for (const ParamRow& row : kParamTable) {
        if (wanted == FoldName(ParamNameOf(row.index))) return row.index;
    }
    return 0;
}

std::string UnknownParamError(const std::string& name) {
    std::vector<std::string> names;
    for (const ParamRow& row : kParamTable) {
        // Group markers are kept out of the suggestions, because ApplyParamValue has no value to
        // set for them.
        if (row.kind != ParamKind::GroupStart && row.kind != ParamKind::GroupEnd) {
            names.push_back(ParamNameOf(row.index));
        }
    }
    return "no parameter named " + Quoted(name) + DidYouMean(names, name);
}

// Cuts the item string at each bar, so "a|b|c" gives three items. An empty stretch between two
// bars still yields an item, which keeps the later positions in step with the item numbers. A null
// string gives an empty list.
std::vector<std::string> PopupItems(const ParamDef& popup) {
    std::vector<std::string> items;
    const char* p = popup.kind == ParamKind::Popup ? popup.u.popup.items : nullptr;
    while (p != nullptr) {
        const char* bar = std::strchr(p, '|');
        items.emplace_back(p, bar != nullptr ? static_cast<std::size_t>(bar - p) : std::strlen(p));
        p = bar != nullptr ? bar + 1 : nullptr;
    }
    return items;
}

std::vector<std::string> ItemAliases(std::uint16_t index, std::int32_t item) {
    std::vector<std::string> out;
    for (const ItemAlias& a : kItemAliases) {
        if (a.param == index && a.item == item) out.push_back(a.alias);
    }
    return out;
}

// The identifier without its prefix, in lower case: PARAM_SET_CHOICE is set_choice.
const char* ParamNameOf(std::uint16_t index) {
    // Built on the first call and kept until the program ends, so the returned pointers stay
    // valid. Each row's index must be below PARAM_COUNT, since it is used unchecked to place the
    // name.
    static const auto names = [] {
        std::vector<std::string> n(PARAM_COUNT);
        for (const ParamRow& row : kParamTable) {
            n[row.index] = Lower(std::string(row.identifier).substr(std::strlen("PARAM_")));
        }
        return n;
    }();
    // An index past the table gives an empty string, not null, so the result can go straight into
    // a std::string.
    return index < names.size() ? names[index].c_str() : "";
}

bool EventsMovePastRange(std::uint16_t index) {
    // A parameter's index is its group's index plus an offset shared by the two groups, so two
    // groups and three offsets give six parameters to test.
    for (const std::uint16_t g : {kMandelGroup, kJuliaGroup}) {
        for (const std::uint16_t m : {kCentreX, kCentreY, kMagnification}) {
            if (index == g + m) return true;
        }
    }
    return false;
}

// On failure *param keeps its earlier value, since each case stores only after its checks.
// past->note is written only when an out-of-range value is taken and is not cleared otherwise, so
// a reused PastRange would carry an old note.
bool ApplyParamValue(const std::string& text, ParamDef* param, std::string* error,
                     PastRange* past) {
    switch (param->kind) {
        case ParamKind::Popup: {
            std::int64_t n = 0;
            // A number is tried before the names, so "3" selects item 3 even if another item's
            // text begins with 3. A number outside 1 to count goes on to the name lookup.
            if (ParseInt(text, 1, param->u.popup.count, &n)) {
                param->u.popup.value = static_cast<std::int32_t>(n);
                return true;
            }
            const std::vector<std::string> items = PopupItems(*param);
            const NameLookup found = LookUpName(items, text, AliasesOf(IndexOfDef(*param)));
            if (found.result == NameLookup::Result::Found) {
                param->u.popup.value = static_cast<std::int32_t>(found.index + 1);
                return true;
            }
            std::string listed;
            // Appends one item with its number counted from 1, giving a list such as "1 first, 2
            // second" that shows what can be typed.
            const auto list = [&](std::size_t i) {
                listed += (listed.empty() ? "" : ", ") + std::to_string(i + 1) + " " + items[i];
            };
            if (found.result == NameLookup::Result::Ambiguous) {
                for (const std::size_t i : found.candidates) list(i);
                return Fail(error, Quoted(text) + " begins several items: " + listed);
            }
            for (std::size_t i = 0; i < items.size(); ++i) list(i);
            return Fail(error, Quoted(text) + " is not an item" + DidYouMean(items, text) +
                                   " (the items: " + listed + ")");
        }
        case ParamKind::Checkbox: {
            const std::string v = Lower(text);
            if (v != "0" && v != "1" && v != "on" && v != "off") {
                return Fail(error, Quoted(text) + " is not 0, 1, on or off");
            }
            param->u.checkbox.value = (v == "1" || v == "on") ? 1 : 0;
            return true;
        }
        case ParamKind::Angle: {
            double degrees = 0;
            Fixed fixed = 0;
            if (!ParseFiniteNumber(text, &degrees) || !ToFixed(degrees, &fixed)) {
                return Fail(error, Quoted(text) + " is not an angle in degrees");
            }
            param->u.angle.value = fixed;
            return true;
        }
        case ParamKind::FloatSlider: {
            double v = 0;
            if (!ParseFiniteNumber(text, &v)) return Fail(error, Quoted(text) + " is not a number");
            const auto& s = param->u.slider;
            if (v < s.valid_min || v > s.valid_max) {
                char range[64];
                std::snprintf(range, sizeof range, "%.9g to %.9g", s.valid_min, s.valid_max);
                // Without `past`, or for a parameter that events do not move, the range is a hard
                // limit. Otherwise control goes on to store the value unchanged, with the note as
                // the only sign.
                if (past == nullptr || !EventsMovePastRange(past->index)) {
                    return Fail(error, Quoted(text) + " is outside " + range);
                }
                past->note = Quoted(text) + " is outside " + range +
                        ", as the module's own events may leave it; taken as it is";
            }
            param->u.slider.value = v;
            return true;
        }
        default:
            return Fail(error, "this parameter takes no value");
    }
}

// Adding 32767, just under half the divisor, before dividing by 65535 rounds to nearest. At full
// alpha the 16-bit sum is 2147483647, which fits 32 bits, and gives 32768; an alpha of 32768
// becomes 128 in an 8-bit layer.
void SetLayerAlpha(World& layer, std::int32_t x, std::int32_t y, std::uint32_t a) {
    if (sim::IsDeepWorld(layer)) {
        sim::PixelOf<Pixel16>(layer, x, y)->alpha =
            static_cast<std::uint16_t>((a * 32768u + 32767u) / 65535u);
    } else {
        sim::PixelOf<Pixel8>(layer, x, y)->alpha =
            static_cast<std::uint8_t>((a * 255u + 32767u) / 65535u);
    }
}

// ReadRenderOptions asks for options by the names in these rows, so a renamed option must change
// in both places. Defaults quoted in the help strings are plain text; changing one here does not
// change the setting.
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
// The header declares the array without a bound, so code elsewhere cannot work out its length and
// needs this count.
const int kRenderOptionCount = static_cast<int>(std::size(kRenderOptionRows));

// The prose repeats rules held in code, among them the rounding of DownsampledSide and ToFixed and
// the popup matching of ApplyParamValue, so a change there needs one here.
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

// Checks in an order that matters: depth before alpha, and all settings gathered before their
// names are resolved. It stops at the first error, when *o may already be partly filled and should
// not be used.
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
        // An option that is not given leaves the field's 1/1 in place.
        if (!opts.Has(name)) continue;
        const std::string v = opts.Text(name, "");
        Rational r{};
        if (!ParseRational(v, &r)) {
            return Fail(error, std::string("--") + name + " takes NUM/DEN, each 1 to 65536, not " +
                                   Quoted(v));
        }
        (std::strcmp(name, "downsample") == 0 ? o->downsample : o->pixel_aspect) = r;
    }
    // Full alpha at depth 16 is 32768, not 65535, so the same --alpha number means a different
    // opacity at each depth.
    const std::int64_t full = o->deep ? 32768 : 255;
    if (opts.Has("alpha")) {
        const std::string v = opts.Text("alpha", "");
        std::int64_t alpha = 0;
        if (!ParseInt(v, 0, full, &alpha)) {
            return Fail(error, "--alpha takes a whole number from 0 to " + std::to_string(full) +
                                   " at this depth, not " + Quoted(v));
        }
        // A separate flag is needed because 0 is a valid alpha and also the field's initial value.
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
        // Only the first equals sign separates, so the value may contain more of them. An empty
        // value passes here and is left for ApplyParamValue to judge.
        const auto eq = v.find('=');
        if (eq == std::string::npos || eq == 0) {
            return Fail(error, "--param takes NAME=VALUE, not " + Quoted(v));
        }
        o->params.push_back(ParamSetting{Lower(v.substr(0, eq)), v.substr(eq + 1)});
    }
    static constexpr std::pair<const char*, const char*> kShortcuts[] = {
        {"set", "set_choice"}, {"equation", "equation"}, {"palette", "palette"}};
    // Shortcuts are appended after every --param, wherever they stood on the command line, so a
    // --palette follows a --param palette=VALUE in the list.
    for (const auto& [option, param] : kShortcuts) {
        for (const std::string& v : opts.All(option)) o->params.push_back(ParamSetting{param, v});
    }
    // Preset settings pass through the same check as typed ones. Only names are resolved here; the
    // value texts stay unread.
    for (ParamSetting& p : o->params) {
        const std::uint16_t index = ParamIndexOf(p.name);
        if (index == 0) return Fail(error, UnknownParamError(p.name));
        p.name = ParamNameOf(index);  // one spelling, so that later settings of it win
    }
    const auto ends_with = [&](const char* ext) {
        const std::size_t n = std::strlen(ext);
        // The strict comparison demands at least one character before the extension, so ".png"
        // alone is refused. Case is ignored, so "A.PNG" is accepted.
        return o->output.size() > n && Lower(o->output.substr(o->output.size() - n)) == ext;
    };
    if (!ends_with(".png") && !ends_with(".argb")) {
        return Fail(error, "-o takes a file name ending in .png or .argb, not " + Quoted(o->output));
    }
    o->argb = ends_with(".argb");
    const std::int32_t w = DownsampledSide(o->width, o->downsample);
    const std::int32_t h = DownsampledSide(o->height, o->downsample);
    // Valid options can still combine into an impossible image: a side of 1 at 1/3 rounds to 0,
    // and 32767 at 2/1 gives 65534.
    if (w < 1 || h < 1 || w > 32767 || h > 32767) {
        return Fail(error, "the downsampled image would be " + std::to_string(w) + "x" +
                               std::to_string(h) + "; each side must be 1 to 32767");
    }
    return true;
}

}  // namespace zv::tools

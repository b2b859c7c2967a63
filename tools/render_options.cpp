// Command-line options of `zelvane render` and the value rules of --param.
#include "render_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zv::tool {
namespace {

// By parameter index 1 to 31: the identifiers without PARAM_, in lower case.
constexpr const char* kParamNames[] = {
    "",
    "set_choice",      "equation",          "mandel_group",         "mandel_x",
    "mandel_y",        "mandel_magnification", "mandel_escape_limit", "mandel_group_end",
    "julia_group",     "julia_x",           "julia_y",              "julia_magnification",
    "julia_escape_limit", "julia_group_end", "offset_group",        "offset_x",
    "offset_y",        "offset_group_end",  "color_group",          "overlay",
    "transparency",    "palette",           "hue",                  "cycle_steps",
    "cycle_offset",    "edge_highlight",    "color_group_end",      "hq_group",
    "oversample_method", "oversample_factor", "hq_group_end",
};
constexpr std::uint16_t kParamCount = 31;
static_assert(sizeof(kParamNames) / sizeof(kParamNames[0]) == kParamCount + 1);

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ParseDouble(const std::string& text, double* value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool ParseInt(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t* value) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    *value = v;
    return true;
}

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
    const double rounded = std::trunc(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    if (rounded < std::numeric_limits<Fixed>::min() ||
        rounded > std::numeric_limits<Fixed>::max()) {
        return false;
    }
    *out = static_cast<Fixed>(rounded);
    return true;
}

// The 1-based number of the popup item whose text matches, regardless of case; 0 if none.
std::int32_t PopupItem(const char* items, const std::string& text) {
    if (items == nullptr) return 0;
    const std::string wanted = Lower(text);
    std::int32_t n = 1;
    for (const char* p = items;; ++n) {
        const char* bar = std::strchr(p, '|');
        const std::string item(p, bar != nullptr ? static_cast<std::size_t>(bar - p) : std::strlen(p));
        if (Lower(item) == wanted) return n;
        if (bar == nullptr) return 0;
        p = bar + 1;
    }
}

bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

}  // namespace

std::int32_t DownsampledSide(std::int32_t side, const Rational& factor) {
    const double x = (static_cast<double>(factor.num) / factor.den) * side;
    if (x > 0) return static_cast<std::int32_t>(x + 0.5);
    if (std::trunc(x + 0.5) == x + 0.5) return static_cast<std::int32_t>(x);
    return static_cast<std::int32_t>(x - 0.5);
}

std::uint16_t ParamIndexOf(const std::string& name) {
    for (std::uint16_t i = 1; i <= kParamCount; ++i) {
        if (name == kParamNames[i]) return i;
    }
    return 0;
}

const char* ParamNameOf(std::uint16_t index) {
    return index >= 1 && index <= kParamCount ? kParamNames[index] : "";
}

bool ApplyParamValue(const std::string& text, ParamDef* param, std::string* error) {
    switch (param->kind) {
        case ParamKind::Popup: {
            std::int64_t n = 0;
            if (!ParseInt(text, 1, param->u.popup.count, &n)) {
                n = PopupItem(param->u.popup.items, text);
            }
            if (n == 0) {
                return Fail(error, "'" + text + "' is neither an item number from 1 to " +
                                       std::to_string(param->u.popup.count) +
                                       " nor an item of: " +
                                       (param->u.popup.items ? param->u.popup.items : ""));
            }
            param->u.popup.value = static_cast<std::int32_t>(n);
            return true;
        }
        case ParamKind::Checkbox: {
            const std::string v = Lower(text);
            if (v != "0" && v != "1" && v != "on" && v != "off") {
                return Fail(error, "'" + text + "' is not 0, 1, on or off");
            }
            param->u.checkbox.value = (v == "1" || v == "on") ? 1 : 0;
            return true;
        }
        case ParamKind::Angle: {
            double degrees = 0;
            Fixed fixed = 0;
            if (!ParseDouble(text, &degrees) || !ToFixed(degrees, &fixed)) {
                return Fail(error, "'" + text + "' is not an angle in degrees");
            }
            param->u.angle.value = fixed;
            return true;
        }
        case ParamKind::FloatSlider: {
            double v = 0;
            if (!ParseDouble(text, &v)) return Fail(error, "'" + text + "' is not a number");
            const auto& s = param->u.slider;
            if (v < s.valid_min || v > s.valid_max) {
                return Fail(error, "'" + text + "' is outside " + std::to_string(s.valid_min) +
                                       " to " + std::to_string(s.valid_max));
            }
            param->u.slider.value = v;
            return true;
        }
        default:
            return Fail(error, "this parameter takes no value");
    }
}

bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions* o,
                        std::string* error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            o->help = true;
            continue;
        }
        if (a == "--quiet" || a == "-q") {
            o->quiet = true;
            continue;
        }
        if (i + 1 >= args.size()) return Fail(error, a + " needs a value (see --help)");
        const std::string& v = args[++i];
        if (a == "--size") {
            if (!ParseSize(v, &o->width, &o->height)) {
                return Fail(error, "--size takes WxH, each 1 to 32767, not '" + v + "'");
            }
        } else if (a == "--depth") {
            if (v != "8" && v != "16") return Fail(error, "--depth takes 8 or 16, not '" + v + "'");
            o->deep = v == "16";
        } else if (a == "--quality") {
            if (v != "low" && v != "high") {
                return Fail(error, "--quality takes low or high, not '" + v + "'");
            }
            o->high_quality = v == "high";
        } else if (a == "--downsample" || a == "--pixel-aspect") {
            Rational r{};
            if (!ParseRational(v, &r)) {
                return Fail(error, a + " takes NUM/DEN, each 1 to 65536, not '" + v + "'");
            }
            (a == "--downsample" ? o->downsample : o->pixel_aspect) = r;
        } else if (a == "--alpha") {
            std::int64_t alpha = 0;
            if (!ParseInt(v, 0, 32768, &alpha)) {
                return Fail(error, "--alpha takes a whole number, not '" + v + "'");
            }
            o->alpha_given = true;
            o->alpha = static_cast<std::uint32_t>(alpha);
        } else if (a == "--layer") {
            o->layer_png = v;
        } else if (a == "--module") {
            o->module_path = v;
        } else if (a == "-o" || a == "--output") {
            o->output = v;
        } else if (a == "--param") {
            const auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                return Fail(error, "--param takes NAME=VALUE, not '" + v + "'");
            }
            o->params.push_back(ParamSetting{Lower(v.substr(0, eq)), v.substr(eq + 1)});
        } else if (a == "--set" || a == "--equation" || a == "--palette") {
            static constexpr const char* kShortcut[] = {"set_choice", "equation", "palette"};
            const int k = a == "--set" ? 0 : (a == "--equation" ? 1 : 2);
            o->params.push_back(ParamSetting{kShortcut[k], v});
        } else {
            return Fail(error, "unknown option " + a + " (see --help)");
        }
    }
    const std::int32_t full = o->deep ? 32768 : 255;
    if (o->alpha_given && o->alpha > static_cast<std::uint32_t>(full)) {
        return Fail(error, "--alpha is at most " + std::to_string(full) + " at this depth");
    }
    if (o->alpha_given && !o->layer_png.empty()) {
        return Fail(error, "--alpha and --layer both set the layer's alpha; give one");
    }
    const auto ends_with = [&](const char* ext) {
        const std::size_t n = std::strlen(ext);
        return o->output.size() > n && Lower(o->output.substr(o->output.size() - n)) == ext;
    };
    if (!ends_with(".png") && !ends_with(".argb")) {
        return Fail(error, "-o takes a file name ending in .png or .argb, not '" + o->output + "'");
    }
    for (const ParamSetting& p : o->params) {
        if (ParamIndexOf(p.name) == 0) return Fail(error, "no parameter named '" + p.name + "'");
    }
    const std::int32_t w = DownsampledSide(o->width, o->downsample);
    const std::int32_t h = DownsampledSide(o->height, o->downsample);
    if (w < 1 || h < 1 || w > 32767 || h > 32767) {
        return Fail(error, "the downsampled image would be " + std::to_string(w) + "x" +
                               std::to_string(h) + "; each side must be 1 to 32767");
    }
    return true;
}

const char* RenderHelp() {
    return R"(usage: zelvane render [options]

Loads the module, sets it up as a host would, renders one frame and writes it to a file.

  --size WxH            full-resolution layer size (default 1920x1080)
  --depth 8|16          bits per channel (default 8); 16-bit full intensity is 32768
  --quality low|high    host render quality; high oversamples (default low)
  --downsample NUM/DEN  downsample factor for both directions (default 1/1); the images are
                        RoundHalfUp(NUM/DEN x width) by RoundHalfUp(NUM/DEN x height) pixels
  --pixel-aspect NUM/DEN  pixel aspect ratio (default 1/1)
  --alpha A             the input layer's alpha: 0 to 255 at depth 8, 0 to 32768 at depth 16
                        (default full); the layer's red, green and blue are 0
  --layer FILE.png      take the input layer's alpha from a PNG, scaled to the image size
  --module PATH         the module to load (default: the built module)
  --param NAME=VALUE    set a parameter (repeatable); NAME is the identifier without PARAM_
                        in lower case: set_choice, equation, mandel_x, mandel_y,
                        mandel_magnification, mandel_escape_limit, julia_x, julia_y,
                        julia_magnification, julia_escape_limit, offset_x, offset_y, overlay,
                        transparency, palette, hue, cycle_steps, cycle_offset, edge_highlight,
                        oversample_method, oversample_factor.
                        Popups take the item number (from 1) or the item text (any case);
                        checkboxes 0, 1, on or off; angles degrees; sliders decimal numbers
                        within their valid range. Parameters not given keep their defaults.
  --set VALUE           the same as --param set_choice=VALUE
  --equation VALUE      the same as --param equation=VALUE
  --palette VALUE       the same as --param palette=VALUE
  -o FILE               output file (default zelvane.png):
                        .png   RGBA PNG, 8 bits per channel, or 16 for --depth 16 with each
                               channel v written as (v x 65535 + 16384) / 32768
                        .argb  raw rows top to bottom, pixels left to right, channels alpha,
                               red, green, blue; 1 byte each, or 2 bytes little-endian at
                               depth 16; no header
  --quiet               no progress bar (it is shown on a terminal for renders over 0.5 s)
  -h, --help            this text

Prints one line at the end: size, passes, seconds. An error of the module is printed with its
code and message; the command then exits with status 1 and writes no file.
)";
}

}  // namespace zv::tool

// Options of `zelvane render`: parsing the command line into settings, and turning
// `--param NAME=VALUE` texts into parameter values by the kinds that parameter setup registered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/param_def.h"
#include "host/types.h"
#include "host/world.h"
#include "options.h"

namespace zv::tools {

struct ParamSetting {
    std::string name;  // identifier without PARAM_, lower case
    std::string value;
};

struct RenderOptions {
    std::int32_t width = 1920;  // full-resolution layer size
    std::int32_t height = 1080;
    bool deep = false;
    bool high_quality = false;
    Rational downsample{1, 1};
    Rational pixel_aspect{1, 1};
    bool alpha_given = false;
    std::uint32_t alpha = 0;  // the layer's alpha in the depth's units, when given
    std::string layer_png;
    std::vector<ParamSetting> params;
    std::string output = "zelvane.png";
    bool argb = false;  // the output's format: .argb, else .png
    bool quiet = false;
};

// The option rows of `zelvane render`, and what its help says after them.
extern const OptionRow kRenderOptionRows[];
extern const int kRenderOptionCount;
extern const char kRenderHelpDetails[];

// False with a one-line reason in *error. Values that need the registered parameters are only
// collected here.
bool ReadRenderOptions(const Options& options, RenderOptions* out, std::string* error);

// The image size for a full-resolution side and a downsample factor: RoundHalfUp(NUM/DEN * side).
std::int32_t DownsampledSide(std::int32_t side, const Rational& factor);

// Index 1 to 31 of the parameter with this name, or 0. Case, spaces and punctuation do not
// count: "Mandel-X" is mandel_x.
std::uint16_t ParamIndexOf(const std::string& name);
const char* ParamNameOf(std::uint16_t index);
// "no parameter named 'NAME'", with suggestions.
std::string UnknownParamError(const std::string& name);

// The item texts of a registered popup, in order (item 1 first); empty for other kinds.
std::vector<std::string> PopupItems(const ParamDef& popup);
// The other names accepted for item (1-based) of popup parameter index.
std::vector<std::string> ItemAliases(std::uint16_t index, std::int32_t item);

// Sets the value of *param (as parameter setup registered it) from text. False with a reason.
// A popup takes the item number, or the item's text, alias or unique beginning with case,
// spaces and punctuation ignored ("apple", "z^3", "brute"). With `past`, naming the parameter,
// a slider that the module's own events move without a clamp (EventsMovePastRange) also takes a
// finite value outside its valid range, since projects and the view hold such values; past->note
// then says so in a line. Without it such a value is refused like any other.
struct PastRange {
    std::uint16_t index = 0;  // the parameter *param is
    std::string note;         // set when a value outside the range was taken
};
bool ApplyParamValue(const std::string& text, ParamDef* param, std::string* error,
                     PastRange* past = nullptr);

// Whether the module's mouse and key handlers may leave parameter `index` outside its valid
// range: the centre and the magnification of either view group, which a click, a drag or a key
// moves by what it asks, without a clamp.
bool EventsMovePastRange(std::uint16_t index);

// --layer: the alpha of layer pixel (x, y) from a 16-bit alpha 0 to 65535, in the layer's
// depth, rounded to nearest.
void SetLayerAlpha(World& layer, std::int32_t x, std::int32_t y, std::uint32_t alpha16);

}  // namespace zv::tools

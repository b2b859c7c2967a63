// Parameters by name and value text: `--param NAME=VALUE` texts turned into parameter values by
// the kinds that parameter setup registered, popup items and their other names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/param_def.h"
#include "host/types.h"
#include "host/world.h"
#include "session/param_names.h"

namespace zv::tools {

// "NUM/DEN", each a whole number from 1 to 65536, as --downsample and --pixel-aspect take it.
bool ParseFactor(const std::string& text, Rational* factor);
// The factor as ParseFactor reads it.
std::string FactorText(const Rational& factor);

// The image size for a full-resolution side and a downsample factor: RoundHalfUp(NUM/DEN * side).
std::int32_t DownsampledSide(std::int32_t side, const Rational& factor);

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

// A value as `--param NAME=VALUE` writes it, exactly, and ApplyParamValue reads it back: popups
// as item numbers, checkboxes on or off, angles (degrees) and sliders in the shortest text that
// reads back as the same value. Empty for kinds without a value.
std::string ParamValueText(const ParamDef& p);
// The registered default of p, written as ParamValueText writes a value.
std::string ParamDefaultText(const ParamDef& p);
// A 16.16 angle in degrees.
inline double FixedDegrees(Fixed angle) { return static_cast<double>(angle) / 65536.0; }

// Whether the module's mouse and key handlers may leave parameter `index` outside its valid
// range: the centre and the magnification of either view group, which a click, a drag or a key
// moves by what it asks, without a clamp.
bool EventsMovePastRange(std::uint16_t index);

// --layer: the alpha of layer pixel (x, y) from a 16-bit alpha 0 to 65535, in the layer's
// depth, rounded to nearest.
void SetLayerAlpha(World& layer, std::int32_t x, std::int32_t y, std::uint32_t alpha16);

}  // namespace zv::tools

// The value rules of parameters by name: names, popup items and their aliases, and setting a
// registered definition from a text as `--param NAME=VALUE` does.
#include "session/param_values.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "params/param_index.h"
#include "session/param_names.h"
#include "sim/param_registry.h"
#include "sim/worlds.h"
#include "text/failure.h"
#include "text/names.h"
#include "text/number_text.h"
#include "text/quoted.h"

namespace zv::tools {
namespace {

// 16.16 fixed point, halves away from zero.
bool ToFixed(double degrees, Fixed* out) {
    // Adding half in the direction of the sign and then truncating rounds halves away from zero: a
    // scaled 2.5 becomes 3 and -2.5 becomes -3.
    const double scaled = degrees * 65536.0;
    const double rounded = std::trunc(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    // Checked while still a double, because casting a value that does not fit is undefined. With
    // 16 integer bits, 40000 degrees is refused.
    if (rounded < std::numeric_limits<Fixed>::min() ||
        rounded > std::numeric_limits<Fixed>::max()) {
        return false;
    }
    *out = static_cast<Fixed>(rounded);
    return true;
}

// Other names people use for popup items: the exponent for an equation, common spellings.
struct ItemAlias {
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

std::vector<NameAlias> AliasesOf(std::uint16_t index) {
    std::vector<NameAlias> out;
    for (const ItemAlias& a : kItemAliases) {
        // Positions in a NameAlias count from 0, so "apple2", item 7, goes out as 6. Index 0,
        // which stands for an unknown identifier, matches no row.
        if (a.param == index) out.push_back({a.alias, static_cast<std::size_t>(a.item - 1)});
    }
    return out;
}

}  // namespace

bool ParseFactor(const std::string& text, Rational* factor) {
    // The first slash splits the text, so "1/2/3" leaves "2/3" as a denominator that is no whole
    // number. The lower bound of 1 keeps zero out of the division in DownsampledSide.
    const auto slash = text.find('/');
    std::int64_t n = 0, d = 0;
    if (slash == std::string::npos || !ParseBoundedInt(text.substr(0, slash), 1, 65536, &n) ||
        !ParseBoundedInt(text.substr(slash + 1), 1, 65536, &d)) {
        return false;
    }
    *factor = Rational{static_cast<std::int32_t>(n), static_cast<std::uint32_t>(d)};
    return true;
}

// The fraction is not reduced: 2/4 stays 2/4.
std::string FactorText(const Rational& factor) {
    return std::to_string(factor.num) + "/" + std::to_string(factor.den);
}

std::int32_t DownsampledSide(std::int32_t side, const Rational& factor) {
    // The cast makes this a division of doubles; with the integers alone 1/2 would be 0. A side of
    // 1081 at 1/2 gives 540.5, which rounds to 541.
    const double x = (static_cast<double>(factor.num) / factor.den) * side;
    if (x > 0) return static_cast<std::int32_t>(x + 0.5);
    // Reached for zero and below, where a cast truncates upward. An exact half has a whole x + 0.5
    // and is simply truncated, -2.5 to -2; other values are pushed down first, so -2.7 becomes
    // -3.2 and then -3.
    if (std::trunc(x + 0.5) == x + 0.5) return static_cast<std::int32_t>(x);
    return static_cast<std::int32_t>(x - 0.5);
}

std::string UnknownParamError(const std::string& name) {
    return "no parameter named " + Quoted(name) + DidYouMean(ValueParamNames(), name);
}

std::vector<std::string> PopupItems(const ParamDef& popup) {
    std::vector<std::string> items;
    const char* p = popup.kind == ParamKind::Popup ? popup.u.popup.items : nullptr;
    // Each turn takes the text up to the next bar. A text without a bar is one item, and a bar at
    // the end yields a last, empty item, so positions stay in step with the registered numbering.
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
        // Compares the 1-based item as the table holds it; for item 1 of the equation this
        // collects "z^2 + c" and "quadratic".
        if (a.param == index && a.item == item) out.push_back(a.alias);
    }
    return out;
}

bool EventsMovePastRange(std::uint16_t index) {
    // Each control is its group's base index plus an offset common to both groups, six indices in
    // all. The escape limits are not among them.
    for (const std::uint16_t g : {kMandelGroup, kJuliaGroup}) {
        for (const std::uint16_t m : {kCentreX, kCentreY, kMagnification}) {
            if (index == g + m) return true;
        }
    }
    return false;
}

// The registered kind decides how the text is read. *param is written only after the text has been
// accepted, so a refusal leaves the old value in place.
bool ApplyParamValue(const std::string& text, ParamDef* param, std::string* error,
                     PastRange* past) {
    switch (param->kind) {
        case ParamKind::Popup: {
            std::int64_t n = 0;
            // An item number is tried before names. In a popup of 4 items, "3" sets item 3, while
            // "9" goes on to the name lookup.
            if (ParseBoundedInt(text, 1, param->u.popup.count, &n)) {
                param->u.popup.value = static_cast<std::int32_t>(n);
                return true;
            }
            const std::vector<std::string> items = PopupItems(*param);
            // The definition carries the identifier number but not the list index that the alias
            // table uses, hence the conversion. The index found counts from 0 and the popup's
            // value from 1, so one is added below.
            const NameLookup found = LookUpName(items, text, AliasesOf(ParamIndexOfId(param->id)));
            if (found.result == NameLookup::Result::Found) {
                param->u.popup.value = static_cast<std::int32_t>(found.index + 1);
                return true;
            }
            std::string listed;
            // Adds item i, counted from 1, to the list shown in the reason: the candidates when
            // the text is ambiguous, else every item.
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
            // ToFixed runs only on a parsed number. Text that is no number and an angle too large
            // for 16.16 share one reason.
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
            // A NaN would pass both comparisons, so the finite check above has to come first.
            if (v < s.valid_min || v > s.valid_max) {
                const std::string range =
                    NumberText(s.valid_min) + " to " + NumberText(s.valid_max);
                // Going past the range takes both a caller that passes `past` and one of the
                // indices the module's events move. The note is written only in that case and
                // never cleared here, so a caller that tests it should pass a fresh PastRange.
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

// Adding 32767, half the divisor rounded down, makes the integer division round to nearest. Full
// alpha 65535 becomes 32768 in a deep layer and 255 otherwise; in 8 bits, 128 still gives 0 and
// 129 gives 1. The largest sum, 65535 * 32768 + 32767 = 2147483647, fits 32 bits.
void SetLayerAlpha(World& layer, std::int32_t x, std::int32_t y, std::uint32_t a) {
    if (sim::IsDeepWorld(layer)) {
        sim::PixelOf<Pixel16>(layer, x, y)->alpha =
            static_cast<std::uint16_t>((a * 32768u + 32767u) / 65535u);
    } else {
        sim::PixelOf<Pixel8>(layer, x, y)->alpha =
            static_cast<std::uint8_t>((a * 255u + 32767u) / 65535u);
    }
}

std::string ParamValueText(const ParamDef& p) {
    switch (p.kind) {
        case ParamKind::Popup:
            return std::to_string(p.u.popup.value);
        case ParamKind::Checkbox:
            return p.u.checkbox.value != 0 ? "on" : "off";
        case ParamKind::Angle:
            // A stored 98304 is written as 1.5. The division by 65536 is exact in a double, so
            // ToFixed arrives at the same integer again.
            return NumberText(FixedDegrees(p.u.angle.value));
        case ParamKind::FloatSlider:
            return NumberText(p.u.slider.value);
        default:
            return {};
    }
}

std::string ParamDefaultText(const ParamDef& p) {
    // The reset is done on a copy, so asking for the default leaves the current value of p alone.
    ParamDef registered = p;
    sim::ResetToDefault(registered);
    return ParamValueText(registered);
}

}  // namespace zv::tools

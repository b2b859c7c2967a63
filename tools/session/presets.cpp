// The built-in gallery. Magnification M shows a half extent of 10000 * 1e-17^((M + 29) / 129)
// along the shorter side (about 1.51 at 0, shrinking by about 1.355 per unit); the Julia modes
// take their constant from mandel_x and mandel_y and their view from the Julia group.
#include "session/presets.h"

#include <iterator>
#include <sstream>

#include "text/names.h"
#include "text/quoted.h"

namespace zv::tools {

// clang-format off
const Preset kPresets[] = {
    {"seahorse-valley", "Seahorse valley, between the main cardioid and the period-2 bulb",
     "mandel_x=-0.747 mandel_y=0.1 mandel_magnification=14 mandel_escape_limit=1000 "
     "palette=hue cycle_steps=120"},
    {"seahorse-spiral", "A double spiral deep in seahorse valley",
     "mandel_x=-0.743643887 mandel_y=0.131825904 mandel_magnification=18 "
     "mandel_escape_limit=1000 palette=grayscale"},
    {"elephant-valley", "Elephant valley, on the right of the main cardioid",
     "mandel_x=0.2925 mandel_y=0.0148 mandel_magnification=19 mandel_escape_limit=1000"},
    {"triple-spiral-valley", "The valley of triple spirals near the top of the cardioid",
     "mandel_x=-0.0895 mandel_y=0.6543 mandel_magnification=18 mandel_escape_limit=1000 "
     "palette=hue cycle_steps=120"},
    {"mini-mandelbrot", "The period-3 copy of the set on the real axis",
     "mandel_x=-1.7549 mandel_y=0 mandel_magnification=15.5 mandel_escape_limit=1000"},
    {"julia-dendrite", "The Julia set of c = i: a dendrite, all branches and no inside",
     "set_choice=julia mandel_x=0 mandel_y=1 julia_magnification=1"},
    {"julia-rabbit", "The rabbit: the Julia set of c = -0.1226 + 0.7449i",
     "set_choice=julia mandel_x=-0.1226 mandel_y=0.7449 julia_magnification=1"},
    {"julia-disk", "A Julia set around a rotation disk, c = -0.390541 - 0.586788i",
     "set_choice=julia mandel_x=-0.390541 mandel_y=-0.586788 julia_magnification=1.5 "
     "palette=hue"},
    {"cubic-set", "The set of z = z^3 + c, two-fold symmetric",
     "equation=z^3 mandel_x=0 mandel_y=0 mandel_magnification=1.5"},
    {"quintic-set", "The set of z = z^5 + c, four-fold symmetric",
     "equation=z^5 mandel_x=0 mandel_y=0 mandel_magnification=1.5"},
    {"inverted-plane", "The set seen through 1/c: the outside brought in, a teardrop",
     "set_choice=mandelbrot-inverse mandel_x=1 mandel_y=0 mandel_magnification=-1 "
     "palette=hue"},
    {"escape-angle", "The Escape Angle palette close to a bulb at the top of the set",
     "mandel_x=-0.16 mandel_y=1.0405 mandel_magnification=16 mandel_escape_limit=1000 "
     "palette=escape-angle"},
};
// clang-format on
const int kPresetCount = static_cast<int>(std::size(kPresets));

// Splits the settings string at white space and each item at its first '=', keeping the order of
// the string. "equation=z^3 mandel_x=0" gives {equation, z^3} and {mandel_x, 0}. Names and values
// are not checked here, and a value cannot contain a space, because the space would end the item.
std::vector<ParamSetting> PresetSettings(const Preset& preset) {
    std::vector<ParamSetting> out;
    std::istringstream items(preset.settings);
    for (std::string item; items >> item;) {
        const auto eq = item.find('=');
        // An item without '=' becomes a name with an empty value: find gives npos, and substr(0,
        // npos) is the whole item.
        out.push_back({item.substr(0, eq), eq == std::string::npos ? "" : item.substr(eq + 1)});
    }
    return out;
}

// Matches name against the gallery through LookUpName. The pointer returned is into kPresets, so
// it stays valid for the whole run and the caller must not free it. *error is written only when
// the result is null, and error itself must then point to a string.
const Preset* FindPreset(const std::string& name, std::string* error) {
    std::vector<std::string> names;
    // The names are collected in the order of kPresets, so an index that LookUpName reports is
    // also the index of the preset in the table.
    for (const Preset& p : kPresets) names.emplace_back(p.name);
    const NameLookup found = LookUpName(names, name);
    if (found.result == NameLookup::Result::Found) return &kPresets[found.index];
    std::string listed;
    // Only an ambiguous lookup has candidates to list. The other branch yields an empty temporary,
    // so the conditional makes a new vector, which the const reference keeps alive to the end of
    // the function.
    const auto& which = found.result == NameLookup::Result::Ambiguous ? found.candidates
                                                                      : std::vector<std::size_t>();
    // Joins the names with ", " between them; the test for an empty string keeps a separator from
    // coming before the first one.
    for (const std::size_t i : which) listed += (listed.empty() ? "" : ", ") + names[i];
    *error = found.result == NameLookup::Result::Ambiguous
                 ? "--preset " + Quoted(name) + " begins several presets: " + listed
                 : "no preset named " + Quoted(name) + DidYouMean(names, name) +
                       " ('zelvane presets' lists them)";
    return nullptr;
}

}  // namespace zv::tools

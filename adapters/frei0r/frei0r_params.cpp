// The frei0r view of the effect's parameters: names, explanations, value mapping, settings.
#include "frei0r_params.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "session/user_presets.h"
#include "text/names.h"

namespace zv::frei0r {
namespace {

// Exact, and the same in every locale: a host may have set one with a decimal comma.
std::string Number(double v) { return tools::NumberText(v); }

// Only these kinds have a conversion below. A kind added here also needs a case in Explain,
// DefaultValue and SettingValue, whose default branches would give it a bare name, the value 0 and
// no setting.
bool Exposed(ParamKind kind) {
    return kind == ParamKind::FloatSlider || kind == ParamKind::Popup ||
           kind == ParamKind::Checkbox || kind == ParamKind::Angle;
}

// The text opens with the name the settings string takes, since the host itself shows the label
// from the definition.
std::string Explain(const ParamDef& def, std::uint16_t index) {
    const std::string name = std::string(tools::ParamNameOf(index)) + ": ";
    switch (def.kind) {
        case ParamKind::FloatSlider:
            return name + "0 to 1 maps linearly onto " + Number(def.u.slider.slider_min) + " to " +
                   Number(def.u.slider.slider_max) + "; the settings string reaches " +
                   Number(def.u.slider.valid_min) + " to " + Number(def.u.slider.valid_max);
        case ParamKind::Popup:
            return name + "0 to 1 split evenly into the items " +
                   std::string(def.u.popup.items != nullptr ? def.u.popup.items : "");
        case ParamKind::Checkbox:
            return name + "on from 0.5";
        case ParamKind::Angle:
            return name + "0 to 1 is 0 to 360 degrees";
        default:
            return name;
    }
}

// Undoes the mapping of SettingValue. A slider from -2 to 2 registered at -0.5 gives 1.5 / 4 =
// 0.375, and -2 + 0.375 * 4 is -0.5 again. Rounding can spoil that return for other numbers, so
// f0r_set_param_value takes this very value to mean "unset".
double DefaultValue(const ParamDef& def) {
    switch (def.kind) {
        case ParamKind::FloatSlider: {
            const double lo = def.u.slider.slider_min;
            const double hi = def.u.slider.slider_max;
            return (def.u.slider.value - lo) / (hi - lo);
        }
        case ParamKind::Popup:
            // The middle of the item's band, away from the edges where rounding could pick a
            // neighbour: item 2 of 4 gives 1.5 / 4 = 0.375, and 1 + floor(0.375 * 4) is 2.
            return (def.u.popup.value - 0.5) / def.u.popup.count;
        case ParamKind::Checkbox:
            return def.u.checkbox.value != 0 ? 1 : 0;
        case ParamKind::Angle:
            // Angles are fixed point with 16 fraction bits: 45 degrees is stored as 2949120, which
            // gives 45 and then 0.125.
            return def.u.angle.value / 65536.0 / 360.0;
        default:
            return 0;
    }
}

}  // namespace

// Takes two passes, because whether a label repeats is known only after the last definition. The
// groups and params vectors grow together, so entry i of one belongs to entry i of the other.
std::vector<PluginParam> PluginParams(const std::vector<ParamDef>& defs) {
    std::vector<PluginParam> params;
    std::vector<std::string> groups;  // the group label of each parameter
    std::map<std::string, int> uses;  // how often each label appears
    std::string group;
    for (std::size_t n = 0; n < defs.size(); ++n) {
        const ParamDef& def = defs[n];
        if (def.kind == ParamKind::GroupStart) group = def.name;
        if (def.kind == ParamKind::GroupEnd) group.clear();
        if (!Exposed(def.kind)) continue;
        PluginParam p;
        // Skipped definitions still count, so this number can differ from the position in the
        // returned list: a slider behind one group start is index 2 at position 0.
        p.index = static_cast<std::uint16_t>(n + 1);
        p.kind = def.kind;
        p.name = def.name;
        p.explanation = Explain(def, p.index);
        if (def.kind == ParamKind::FloatSlider) {
            p.slider_min = def.u.slider.slider_min;
            p.slider_max = def.u.slider.slider_max;
        }
        if (def.kind == ParamKind::Popup) p.items = def.u.popup.count;
        p.dflt = DefaultValue(def);
        ++uses[p.name];
        groups.push_back(group);
        params.push_back(p);
    }
    // "X (Real)" appears in three groups and frei0r hosts find parameters by name.
    for (std::size_t i = 0; i < params.size(); ++i) {
        // The counts are keyed by the bare labels, so each name is looked up before it is changed.
        // A repeated label outside a group stays as it is.
        if (uses[params[i].name] > 1 && !groups[i].empty()) {
            params[i].name = groups[i] + " " + params[i].name;
        }
    }
    // Index and kind keep their initial values. Index 0 is what the callers test to recognise the
    // settings string, and SettingValue has no value for its kind.
    PluginParam settings;
    settings.name = "Settings";
    settings.explanation =
        "NAME=VALUE items separated by ';' that set parameters exactly, over the values above, "
        "e.g. mandel_x=-0.743643887;mandel_magnification=30 (names as zelvane render --param; "
        "NAME:VALUE in MLT, which reads '=' as keyframes); quality=high renders at high quality; "
        "preset=NAME starts from a place of zelvane presets (the user's own included)";
    params.push_back(settings);
    return params;
}

std::optional<std::string> SettingValue(const PluginParam& p, double v) {
    // NaN fails both comparisons of the clamp and would reach the popup's cast to int, which is
    // undefined for it.
    if (std::isnan(v)) return std::nullopt;
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    switch (p.kind) {
        case ParamKind::FloatSlider: {
            const double lo = p.slider_min;
            const double hi = p.slider_max;
            return Number(lo + v * (hi - lo));
        }
        case ParamKind::Popup: {
            // With 4 items, 0.6 gives 1 + floor(2.4) = 3. Exactly 1 gives 5, which the next line
            // brings back to 4.
            const double item = 1 + std::floor(v * p.items);
            return std::to_string(item > p.items ? p.items : static_cast<int>(item));
        }
        case ParamKind::Checkbox:
            return v >= 0.5 ? "1" : "0";
        case ParamKind::Angle:
            return Number(v * 360);
        default:
            return std::nullopt;
    }
}

// Works from left to right and keeps that order in params, repeated names included. After a false
// return *settings still holds the items before the bad one; SetSettings discards them.
bool ParseSettings(const std::string& text, Settings* settings, std::string* error) {
    *settings = Settings{};
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further ';' the item runs to the end of the text, and start then lands one
        // past the size, which ends the loop. A trailing ';' costs one more pass with an empty
        // item.
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string item = tools::Trim(text.substr(start, end - start));
        start = end + 1;
        if (item.empty()) continue;
        const std::size_t eq = item.find_first_of("=:");
        const std::string name =
            eq == std::string::npos ? "" : tools::Lower(tools::Trim(item.substr(0, eq)));
        // Catches both an item without a separator and one with nothing before it, such as "=5".
        // Past this point eq is a real position, so the substr for the value is valid.
        if (name.empty()) {
            *error = tools::Quoted(item) + " is not NAME=VALUE or NAME:VALUE";
            return false;
        }
        const std::string value = tools::Trim(item.substr(eq + 1));
        if (name == "quality") {
            const std::string q = tools::Lower(value);
            if (q != "high" && q != "low") {
                *error = "quality takes high or low, not " + tools::Quoted(value);
                return false;
            }
            settings->high_quality = q == "high";
        } else if (name == "preset") {
            // A place of the gallery or the user's, at this point of the string: later items change
            // it.
            std::vector<tools::ParamSetting> preset;
            if (!tools::FindAnyPreset(value, &preset, error)) return false;
            settings->params.insert(settings->params.end(), preset.begin(), preset.end());
        } else if (tools::ParamIndexOf(name) == 0) {
            *error = tools::UnknownParamError(name);
            return false;
        } else {
            // Stores the table's own spelling of the name, whatever case was typed. The value
            // stays text here; SetSettings tries it on a copy of the parameter.
            settings->params.push_back({tools::ParamNameOf(tools::ParamIndexOf(name)), value});
        }
    }
    return true;
}

}  // namespace zv::frei0r

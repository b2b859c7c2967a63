// The OBS source's properties from the registered parameters, and its settings as a render job.
#include "source_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "session/param_values.h"
#include "session/presets.h"
#include "text/number_text.h"

namespace zv::obs {
namespace {

// Carries values between the effect's parameters and the source's settings: definitions become
// properties, a preset's values are written into the settings, and the settings are checked and
// turned into a job. Parameters are matched by name throughout, and a popup is stored as an
// integer, a checkbox as a bool and the rest as doubles, on reading and writing alike. Popup items
// arrive as one text split at each '|': "A|B|C" gives three items, empty ones are kept, and null
// gives a single empty item.
std::vector<std::string> Items(const char* items) {
    std::vector<std::string> out;
    std::string text = items != nullptr ? items : "";
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('|', start)) != std::string::npos; start = end + 1) {
        out.push_back(text.substr(start, end - start));
    }
    out.push_back(text.substr(start));
    return out;
}

// The slider of a float parameter: its valid range when a slider of its step can span it (a
// slider counts its positions in an int), else the host slider's range.
void Slider(const SliderValue& s, SourceParam* p) {
    p->decimals = s.precision;
    p->step = std::pow(10.0, -s.precision);
    // With precision 2 the step is 0.01: a range of 0 to 100 takes 10,000 positions and is kept,
    // while one of 2 billion takes 200 billion, over the int limit of 2,147,483,647, and gives way
    // to the host slider's range.
    const double positions = (double(s.valid_max) - s.valid_min) / p->step;
    const bool whole = positions <= std::numeric_limits<int>::max();
    p->min = whole ? s.valid_min : s.slider_min;
    p->max = whole ? s.valid_max : s.slider_max;
    p->dflt = s.value;
}

// Groups hold no value and would be read as doubles here, so ReadJob leaves them out before it
// calls this.
std::string ValueText(const SourceParam& p, const SettingsView& settings) {
    const char* name = p.name.c_str();
    switch (p.kind) {
        case ParamKind::Popup:
            return std::to_string(settings.Int(name));
        case ParamKind::Checkbox:
            return settings.Bool(name) ? "1" : "0";
        default:
            return tools::NumberText(settings.Double(name));
    }
}

}  // namespace

std::vector<SourceParam> SourceParams(const std::vector<ParamDef>& defs) {
    std::vector<SourceParam> params;
    for (std::size_t n = 0; n < defs.size(); ++n) {
        const ParamDef& def = defs[n];
        SourceParam p;
        // Counted from the place in defs, not in params: a kind skipped below still uses up its
        // number, and the name looked up next depends on it.
        p.index = static_cast<std::uint16_t>(n + 1);
        p.kind = def.kind;
        p.name = tools::ParamNameOf(p.index);
        p.label = def.name;
        switch (def.kind) {
            case ParamKind::FloatSlider:
                Slider(def.u.slider, &p);
                break;
            case ParamKind::Popup:
                p.items = Items(def.u.popup.items);
                p.min = 1;
                p.max = def.u.popup.count;
                p.dflt = def.u.popup.value;
                break;
            case ParamKind::Checkbox:
                p.dflt = def.u.checkbox.value;
                break;
            case ParamKind::Angle:
                p.max = 360;
                p.step = 0.01;
                p.decimals = 2;
                p.dflt = def.u.angle.value / 65536.0;
                break;
            case ParamKind::GroupStart:
            case ParamKind::GroupEnd:
                break;
            default:
                // Continues the loop, not the switch: a kind without a control is left out of the
                // list.
                continue;
        }
        params.push_back(p);
    }
    return params;
}

bool PutPresetIntoControls(const std::vector<SourceParam>& params, const PresetValues& presets,
                           SettingsEditor& settings) {
    const std::string preset = settings.String(kPreset);
    // With the same preset still chosen nothing is touched, so edits the user made after picking
    // it survive another call.
    if (preset == settings.String(kAppliedPreset)) return false;
    // Clears what the previous preset or the user set, so that a parameter the new preset does not
    // name shows its default and not a leftover.
    for (const SourceParam& p : params) settings.Unset(p.name.c_str());
    if (const auto values = presets.find(preset); values != presets.end()) {
        for (const ControlValue& v : values->second) {
            const auto p = std::find_if(params.begin(), params.end(),
                                        [&](const SourceParam& q) { return q.name == v.name; });
            // A preset value with no matching property has no control to go to and is passed over.
            if (p == params.end()) continue;
            if (p->kind == ParamKind::Popup) {
                settings.SetInt(v.name.c_str(), static_cast<long long>(v.value));
            } else if (p->kind == ParamKind::Checkbox) {
                settings.SetBool(v.name.c_str(), v.value != 0);
            } else {
                settings.SetDouble(v.name.c_str(), v.value);
            }
        }
    }
    settings.SetString(kAppliedPreset, preset);
    return true;
}

bool ReadJob(const std::vector<SourceParam>& params, const SettingsView& settings, RenderJob* job,
             std::string* error) {
    *job = RenderJob{};
    // Kept as long long until the range is checked: cut to an int first, 4294968296 would
    // typically become 1000 and pass.
    const long long width = settings.Int(kWidth), height = settings.Int(kHeight);
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
        *error = "cannot render a " + std::to_string(width) + "x" + std::to_string(height) +
                 " frame; each side must be 1 to " + std::to_string(kMaxSide);
        return false;
    }
    job->width = static_cast<int>(width);
    job->height = static_cast<int>(height);
    job->high_quality = settings.String(kQuality) == "high";
    job->zoom_speed = settings.Double(kZoomSpeed);
    // NaN compares unequal to 0, so without this it would count as a zoom and keep the render
    // thread producing frames.
    if (!std::isfinite(job->zoom_speed)) job->zoom_speed = 0;
    if (const std::string preset = settings.String(kPreset); !preset.empty()) {
        const tools::Preset* found = tools::FindPreset(preset, error);
        if (found == nullptr) return false;
        job->params = tools::PresetSettings(*found);
    }
    for (const SourceParam& p : params) {
        if (p.kind == ParamKind::GroupStart || p.kind == ParamKind::GroupEnd) continue;
        // Goes in after the preset's settings. A parameter the user left alone is not sent,
        // because its default would compete with the value the preset gave it.
        if (settings.IsSet(p.name.c_str())) job->params.push_back({p.name, ValueText(p, settings)});
    }
    return true;
}

}  // namespace zv::obs

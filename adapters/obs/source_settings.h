// How the effect's parameters appear as the properties of the OBS source, and how the source's
// settings become one render's values. Pure data work: no OBS, no host.
//
// Every parameter is a property under its `zelvane render --param` name: a slider over its
// valid range (or the host slider's range when the valid range has more steps than a slider
// can hold), a list of a popup's items, a checkbox, an angle from 0 to 360 degrees, each inside
// the group the module puts it in. Beside them: width and height (the canvas by default), a
// preset of `zelvane presets`, the render quality and a zoom in magnification units a second.
// Choosing a preset puts its values into the controls (every other parameter back to its
// default), so that the controls show what renders. A render applies the preset first and then
// only the parameters the user set, so that settings that name a preset without its values (a
// scene file written by hand or by a script) still render the preset's place.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/param_def.h"
#include "session/render_settings.h"

namespace zv::obs {

// Names of the source's own settings.
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
inline constexpr char kPreset[] = "preset";
inline constexpr char kQuality[] = "quality";
inline constexpr char kZoomSpeed[] = "zoom_speed";
// The preset whose values the controls were last given.
inline constexpr char kAppliedPreset[] = "applied_preset";
inline constexpr int kMaxSide = 32767;

// One entry of the effect's parameter list as a property: a parameter, or the start or end of
// a group.
struct SourceParam {
    std::uint16_t index = 0;  // the effect's parameter index
    ParamKind kind = ParamKind::Layer;
    std::string name;   // the --param name; a group's identifier (mandel_group)
    std::string label;  // the module's label
    double min = 0, max = 0, step = 1, dflt = 0;  // sliders and angles; popups 1..count
    int decimals = 0;
    std::vector<std::string> items;  // popups, item 1 first
};

// The properties for the registered definitions (entry n is parameter n + 1), in their order.
std::vector<SourceParam> SourceParams(const std::vector<ParamDef>& defs);

// A value as the controls hold it: a popup's item number, a checkbox 0 or 1, an angle in
// degrees, a slider's value.
struct ControlValue {
    std::string name;
    double value = 0;
};
// The values each preset sets, by preset name, as the module reads them.
using PresetValues = std::map<std::string, std::vector<ControlValue>>;

// The source's settings as OBS holds them.
class SettingsView {
public:
    virtual ~SettingsView() = default;
    // Whether the user gave a value (else it is the default).
    virtual bool IsSet(const char* name) const = 0;
    virtual double Double(const char* name) const = 0;
    virtual long long Int(const char* name) const = 0;
    virtual bool Bool(const char* name) const = 0;
    virtual std::string String(const char* name) const = 0;
};

class SettingsEditor : public SettingsView {
public:
    // Back to the default.
    virtual void Unset(const char* name) = 0;
    virtual void SetDouble(const char* name, double v) = 0;
    virtual void SetInt(const char* name, long long v) = 0;
    virtual void SetBool(const char* name, bool v) = 0;
    virtual void SetString(const char* name, const std::string& v) = 0;
};

// When the preset chosen is not the one the controls were last given: every parameter back to
// its default, then the preset's values (none for no preset); true when it changed them.
bool PutPresetIntoControls(const std::vector<SourceParam>& params, const PresetValues& presets,
                           SettingsEditor& settings);

// What one render needs.
struct RenderJob {
    int width = 0, height = 0;
    bool high_quality = false;
    std::vector<tools::ParamSetting> params;  // the preset's, then the user's, in order
    double zoom_speed = 0;                    // magnification units a second
};

// The job the settings ask for. False with a one-line reason for a size outside 1 to 32767 or
// an unknown preset; the values themselves are checked when applied.
bool ReadJob(const std::vector<SourceParam>& params, const SettingsView& settings, RenderJob* job,
             std::string* error);

}  // namespace zv::obs

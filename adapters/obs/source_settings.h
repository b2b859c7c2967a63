// How the effect's parameters appear as the properties of the OBS source, and how the source's
// settings become one render's values. Pure data work: no OBS, no host.
//
// Every parameter is a property under its `zelvane render --param` name: a slider over its
// valid range (or the host slider's range when the valid range has more steps than a slider
// can hold), a list of a popup's items, a checkbox, an angle from 0 to 360 degrees, each inside
// the group the module puts it in. Beside them: width and height (the canvas by default), a
// preset of `zelvane presets`, the render quality and a zoom in magnification units a second.
// A preset is applied first and then only the parameters the user set, so that a preset is
// not undone by the defaults of the parameters it leaves alone.
#pragma once

#include <cstdint>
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

// How the effect's parameters appear to a frei0r host: which of them it sees, under which
// names, and how its values in 0 to 1 become the effect's values. Pure data work; no host.
//
// Mapping (each frei0r value v is first clamped to 0..1; NaN leaves the parameter unset):
//   float slider  value = slider_min + v * (slider_max - slider_min)
//   popup         item = 1 + floor(v * items), the last item at v = 1: the range split evenly
//   checkbox      on from v = 0.5 (a frei0r bool)
//   angle         degrees = v * 360
// The settings string holds NAME=VALUE items separated by ';' with the names and value rules
// of `zelvane render --param`; it is applied after every other parameter, so its values win.
// NAME:VALUE means the same, for MLT, which takes any text with '=' in it for keyframes.
// The item quality=high (or low) sets the host's render quality; preset=NAME puts the settings
// of a place of the gallery (`zelvane presets`) where it stands, so that later items change it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/param_def.h"
#include "session/param_values.h"
#include "session/render_settings.h"
#include "text/number_text.h"
#include "text/quoted.h"

namespace zv::frei0r {

// One frei0r parameter: an effect parameter, or (index 0) the settings string.
struct PluginParam {
    std::uint16_t index = 0;  // the effect's parameter index 1 to 31; 0 for the settings string
    ParamKind kind = ParamKind::Layer;
    std::string name;  // the effect's label, with its group's label where it repeats
    std::string explanation;
    float slider_min = 0;  // float sliders
    float slider_max = 0;
    std::int16_t items = 0;  // popups
    double dflt = 0;         // the registered default as a frei0r value
};

// The frei0r parameters for the registered definitions (entry n is parameter n + 1): every
// slider, popup, checkbox and angle in index order, then the settings string.
std::vector<PluginParam> PluginParams(const std::vector<ParamDef>& defs);

// The `--param` value text for frei0r value v of p (exact: sliders and angles as %.17g), or
// nothing for NaN.
std::optional<std::string> SettingValue(const PluginParam& p, double v);

struct Settings {
    std::vector<tools::ParamSetting> params;
    std::optional<bool> high_quality;
};

// Parses "name=value;name:value". Blanks around items, names and values are ignored, and so are
// empty items. False with a one-line reason for the first item that is not NAME=VALUE, names no
// parameter or preset, or gives quality other than high or low; the values are checked when
// applied.
// Names never hold '=' or ':', so the first of them ends the name.
bool ParseSettings(const std::string& text, Settings* settings, std::string* error);

}  // namespace zv::frei0r

// The gallery: named places to start from, kept as data. A preset is a list of --param
// settings; `--preset NAME` applies them before the command's own --param values, which win.
#pragma once

#include <string>
#include <vector>

#include "session/render_settings.h"

namespace zv::tools {

struct Preset {
    const char* name;      // what --preset takes, lower case with hyphens
    const char* title;     // one line for `zelvane presets` and the gallery
    const char* settings;  // NAME=VALUE items separated by spaces, in the rules of --param
};

extern const Preset kPresets[];
extern const int kPresetCount;

// The settings of a preset as --param would give them.
std::vector<ParamSetting> PresetSettings(const Preset& preset);

// The preset that name means (its name or a unique beginning, case and punctuation ignored);
// null with a reason that lists or suggests names.
const Preset* FindPreset(const std::string& name, std::string* error);

}  // namespace zv::tools

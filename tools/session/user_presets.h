// The user's own presets: places saved by `zelvane view` (or by hand), one file NAME.preset each
// in $XDG_CONFIG_HOME/zelvane/presets/ (default ~/.config/zelvane/presets/), found by
// `--preset NAME` after the built-in gallery. Reads and removes them; writes none.
#pragma once

#include <string>
#include <vector>

#include "session/render_settings.h"

namespace zv::tools {

struct UserPreset {
    std::string name;                    // as CheckPresetName allows
    std::string description;             // one line, may be empty
    std::vector<ParamSetting> settings;  // in the rules of --param, applied in order
};

// Largest description, in bytes.
inline constexpr std::size_t kPresetDescriptionMax = 200;

// A preset file's text:
//   # zelvane preset
//   description: TEXT
//   NAME=VALUE            (one setting a line)
// Blank lines and lines that begin with # are comments.
std::string PresetFileText(const UserPreset& preset);
// False with "line N: what" for a line that is none of these, a parameter name that does not
// exist, an empty value or a second description.
bool ParsePresetFile(const std::string& text, UserPreset* preset, std::string* error);

// False with a reason unless name is 1 to 40 lower-case letters, digits and hyphens, beginning
// with a letter or digit, and is not the name of a built-in preset (nor spelt like one once case
// and punctuation are dropped, as --preset compares names).
bool CheckPresetName(const std::string& name, std::string* error);
// Whether name is 1 to 40 lower-case letters, digits and hyphens, beginning with a letter or
// digit: the names a store lists, built-in or not.
bool IsPresetNameSyntax(const std::string& name);
// False with a reason for a description over kPresetDescriptionMax bytes or one holding a
// control character (a line break would end it).
bool CheckPresetDescription(const std::string& text, std::string* error);

// The directory of the user's presets: $XDG_CONFIG_HOME/zelvane/presets when that variable is an
// absolute path, else $HOME/.config/zelvane/presets (on Windows %APPDATA%\zelvane\presets when
// HOME is not set). False with a reason when none of them is set.
bool UserPresetDir(std::string* dir, std::string* error);

// The presets of one directory. A directory that does not exist holds none.
class UserPresetStore {
public:
    explicit UserPresetStore(std::string dir) : dir_(std::move(dir)) {}

    const std::string& Dir() const { return dir_; }
    // The file of a preset name.
    std::string PathOf(const std::string& name) const;

    // The names of the NAME.preset files there whose NAME is a preset name, sorted. False with
    // the system's reason when the directory exists and cannot be read.
    bool Names(std::vector<std::string>* names, std::string* error) const;
    // False with "FILE: reason" when the file cannot be read or is damaged.
    bool Load(const std::string& name, UserPreset* preset, std::string* error) const;
    // Removes the file of a preset. False with a reason when there is no such preset. (Files
    // are written in the view's room, view/user_preset_writer.h, through imageio's whole-file
    // writer.)
    bool Delete(const std::string& name, std::string* error) const;

private:
    std::string dir_;
};

// What `--preset NAME` applies: the built-in preset name means (its name or a unique beginning,
// as FindPreset), else the user's preset in UserPresetDir() it means by the same rules. False
// with a reason that lists or suggests the names of both, or names a damaged file.
bool FindAnyPreset(const std::string& name, std::vector<ParamSetting>* settings,
                   std::string* error);

}  // namespace zv::tools

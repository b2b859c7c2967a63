// Saving and deleting the user's preset files (user_presets.h): each file is written whole, in a
// temporary file renamed over it, or not at all, and never over a preset unless asked to.
#pragma once

#include <string>

#include "user_presets.h"

namespace zv::tools {

// Writes the preset's file into dir, making the directory when needed. A preset of that name
// already there is refused unless replace is set. False with a reason; the directory then
// holds the presets it held.
bool SaveUserPreset(const std::string& dir, const UserPreset& preset, bool replace,
                    std::string* error);
// Removes the file of a preset. False with a reason when there is no such preset.
bool DeleteUserPreset(const std::string& dir, const std::string& name, std::string* error);

}  // namespace zv::tools

// Saving the user's preset files (session/user_presets.h): each file is written whole, in a
// temporary file renamed over it, or not at all, and never over a preset unless asked to.
#pragma once

#include <string>

#include "session/user_presets.h"

namespace zv::tools {

// Writes the preset's file into dir, making the directory when needed. A preset of that name
// already there is refused unless replace is set. False with a reason; the directory then
// holds the presets it held.
bool SaveUserPreset(const std::string& dir, const UserPreset& preset, bool replace,
                    std::string* error);

}  // namespace zv::tools

// The user's preset files written through imageio's whole-file writer.
#include "view/user_preset_writer.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "imageio/output_file.h"
#include "text/quoted.h"

namespace zv::tools {

bool SaveUserPreset(const std::string& dir, const UserPreset& preset, bool replace,
                    std::string* error) {
    if (!CheckPresetName(preset.name, error)) return false;
    if (!CheckPresetDescription(preset.description, error)) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        *error = "cannot make " + Quoted(dir) + ": " + ec.message();
        return false;
    }
    const std::string path = UserPresetStore(dir).PathOf(preset.name);
    // Two saves of one new name at the same moment may both pass this look; the later rename
    // then wins whole, and no other preset is touched.
    if (!replace &&
        std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
        *error = "a preset named " + Quoted(preset.name) + " exists already";
        return false;
    }
    const std::string text = PresetFileText(preset);
    return WriteFileAtomically(path, std::vector<unsigned char>(text.begin(), text.end()), error);
}

}  // namespace zv::tools

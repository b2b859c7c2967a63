// Reading the alpha channel of a PNG file for the zelvane command's input layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::tools {

// Alpha of every pixel as a 16-bit sample 0 to 65535 (opaque where the file has no alpha),
// rows top to bottom. False with a one-line reason in *error.
struct AlphaPlane {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint16_t> alpha;
};
bool ReadPngAlpha(const std::string& path, AlphaPlane* plane, std::string* error);

}  // namespace zv::tools

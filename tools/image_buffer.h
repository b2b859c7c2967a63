// A rendered image as the zelvane command hands it to its file writers: channels alpha, red,
// green, blue per pixel, rows top to bottom, in the render's own units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::tools {

struct ArgbImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool deep = false;                // 16-bit channels, full intensity 32768; else 0 to 255
    std::vector<std::uint16_t> argb;  // 4 values per pixel
};

// Writes the whole file or nothing: the data goes to a temporary file next to `path`, which is
// renamed over `path` only when complete. False with a one-line reason in *error.
bool WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                         std::string* error);

}  // namespace zv::tools

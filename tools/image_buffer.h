// A rendered image as the zelvane command hands it to its file writers: channels alpha, red,
// green, blue per pixel, rows top to bottom, in the render's own units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::tools {

struct ArgbImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool deep = false;  // 16-bit channels, full intensity 32768; else 0 to 255
    // The channels as a .argb file holds them, so that it is written as it is: 4 per pixel, one
    // byte each, or two bytes little-endian each for 16-bit images.
    std::vector<unsigned char> bytes;

    // Channel c (0 alpha, 1 red, 2 green, 3 blue) of pixel i, counted row by row.
    std::uint16_t Get(std::size_t i, int c) const {
        const std::size_t k = i * 4 + static_cast<std::size_t>(c);
        if (!deep) return bytes[k];
        return static_cast<std::uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    }
    void Set(std::size_t i, int c, std::uint16_t v) {
        const std::size_t k = i * 4 + static_cast<std::size_t>(c);
        if (!deep) {
            bytes[k] = static_cast<unsigned char>(v);
            return;
        }
        bytes[2 * k] = static_cast<unsigned char>(v & 0xFF);
        bytes[2 * k + 1] = static_cast<unsigned char>(v >> 8);
    }
};

// Writes the whole file or nothing: the data goes to a temporary file next to `path`, which is
// renamed over `path` only when complete. False with a one-line reason in *error.
bool WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                         std::string* error);

}  // namespace zv::tools

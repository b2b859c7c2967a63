// The raw .argb format: rows top to bottom, pixels left to right, channels alpha, red, green,
// blue; one byte each for 8-bit images, two bytes little-endian for 16-bit; no header.
#pragma once

#include <string>

#include "image_buffer.h"

namespace zv::tools {

// Writes the rows where they lie, through an OutputFile. False with a one-line reason.
bool WriteArgb(const std::string& path, const ImageRows& rows, std::string* error);
inline bool WriteArgb(const std::string& path, const ArgbImage& image, std::string* error) {
    return WriteArgb(path, RowsOf(image), error);
}

}  // namespace zv::tools

// The raw .argb format: rows top to bottom, pixels left to right, channels alpha, red, green,
// blue; one byte each for 8-bit images, two bytes little-endian for 16-bit; no header.
#pragma once

#include <string>
#include <vector>

#include "image_buffer.h"

namespace zv::tools {

bool WriteArgb(const std::string& path, const ArgbImage& image, std::string* error);

}  // namespace zv::tools

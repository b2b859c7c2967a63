// RGBA PNG files through libpng: 8 bits per channel for 8-bit images; 16 bits for 16-bit
// images, each channel v becoming (v * 65535 + 16384) / 32768 in whole numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image_buffer.h"

namespace zv::tools {

// The 16-bit render value 0 to 32768 as a PNG sample 0 to 65535.
std::uint16_t PngSample16(std::uint16_t v);

bool EncodePng(const ArgbImage& image, std::vector<unsigned char>* bytes, std::string* error);
bool WritePng(const std::string& path, const ArgbImage& image, std::string* error);

}  // namespace zv::tools

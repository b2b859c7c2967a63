// The module's pixels (alpha, red, green, blue) as RGBA samples, the order of PNG files, raw
// video, a browser's canvas and the frei0r hosts: the one place that moves alpha from first to
// last. Header-only, so that rooms which make images without writing files use it too.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imageio/image_buffer.h"

namespace zv::tools {

// The 16-bit render value 0 to 32768 as a sample 0 to 65535, rounded to nearest; values above
// full intensity give 65535.
inline std::uint16_t Sample16(std::uint16_t v) {
    const std::uint32_t s = (static_cast<std::uint32_t>(v) * 65535u + 16384u) / 32768u;
    return static_cast<std::uint16_t>(s > 65535u ? 65535u : s);
}

// `pixels` 8-bit pixels as RGBA bytes. On a little-endian machine a pixel read as 32 bits is
// alpha | red << 8 | green << 16 | blue << 24, and its RGBA is that rotated right by 8: two
// pixels a step, as 64 bits, instead of four byte moves a pixel, since this runs for every
// pixel of every frame a worker or the view sends.
inline void RgbaRow8(const unsigned char* argb, std::size_t pixels, unsigned char* rgba) {
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kLow = 0x00FFFFFF00FFFFFFull;
        for (; x + 2 <= pixels; x += 2, argb += 8, rgba += 8) {
            std::uint64_t two;
            std::memcpy(&two, argb, sizeof two);
            two = ((two >> 8) & kLow) | ((two << 24) & ~kLow);
            std::memcpy(rgba, &two, sizeof two);
        }
    }
    for (; x < pixels; ++x, argb += 4, rgba += 4) {
        rgba[0] = argb[1];
        rgba[1] = argb[2];
        rgba[2] = argb[3];
        rgba[3] = argb[0];
    }
}

// A 16-bit row (as ImageRows::Row gives it) as RGBA samples of two bytes each, big-endian as
// PNG stores them or little-endian as raw video sends them.
enum class SampleOrder { BigEndian, LittleEndian };
inline void RgbaRow16(const ImageRows& rows, const unsigned char* row, unsigned char* rgba,
                      SampleOrder order) {
    const bool big = order == SampleOrder::BigEndian;
    for (std::int32_t x = 0; x < rows.width; ++x) {
        for (const int c : {1, 2, 3, 0}) {
            const std::uint16_t s = Sample16(rows.Get(row, x, c));
            *rgba++ = static_cast<unsigned char>(big ? s >> 8 : s & 0xFF);
            *rgba++ = static_cast<unsigned char>(big ? s & 0xFF : s >> 8);
        }
    }
}

}  // namespace zv::tools

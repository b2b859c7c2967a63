// Pixel depths as traits, and the one place that turns (x, y) into a pixel address of an image.
// Module-side only: the render passes and the driver read and write images through these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/records.h"
#include "host/world.h"

namespace zv {

struct Depth8 {
    using Pixel = Pixel8;
    using Func = PixelFunc8;
    static constexpr std::uint32_t kFull = 255;
    static constexpr std::uint32_t kOutlineAlpha = 64;  // a transparent pixel that gets outlined
    static constexpr bool kDeep = false;
    static constexpr std::uint32_t Flip(std::uint32_t v) { return (v ^ 64u) & 0xFFu; }
};

struct Depth16 {
    using Pixel = Pixel16;
    using Func = PixelFunc16;
    static constexpr std::uint32_t kFull = 32768;
    static constexpr std::uint32_t kOutlineAlpha = 8224;  // Flip(0): the 8-bit 64 in 16 bits
    static constexpr bool kDeep = true;
    // Through the 8-bit value, so that both depths flip the same bit of what the user sees.
    static constexpr std::uint32_t Flip(std::uint32_t v) {
        std::uint32_t c = ((v * 255u + 16384u) >> 15) & 255u;
        c ^= 64u;
        return (c * 32768u + 128u) / 255u;
    }
};

static_assert(Depth16::Flip(0) == Depth16::kOutlineAlpha);

inline bool IsDeep(const World& world) { return (world.flags & kWorldFlagDeep) != 0; }

// Row y starts at data + y * row_bytes; the stride may be negative (bottom-up images).
// The caller keeps (x, y) inside the image.
template <typename Pixel>
inline Pixel* PixelAt(const World& world, std::int32_t x, std::int32_t y) {
    auto* row = static_cast<unsigned char*>(world.data) +
                static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(world.row_bytes);
    return reinterpret_cast<Pixel*>(row) + x;
}

}  // namespace zv

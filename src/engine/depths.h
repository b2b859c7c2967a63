// Pixel depths as traits: the one definition of what differs between 8- and 16-bit images, for
// the palettes here and for the render passes above.
#pragma once

#include <cstdint>

#include "host/records.h"

namespace zv {

struct Depth8 {
    using Pixel = Pixel8;
    using Func = PixelFunc8;
    using Channel = std::uint8_t;
    static constexpr std::uint32_t kFull = 255;
    static constexpr std::uint32_t kOutlineAlpha = 64;  // a transparent pixel that gets outlined
    static constexpr bool kDeep = false;
    static constexpr std::uint32_t Flip(std::uint32_t v) { return (v ^ 64u) & 0xFFu; }
    // A 16-bit colour word of the Apple palette's table at this depth.
    static Channel Apple(std::uint16_t word) {
        return static_cast<Channel>((static_cast<std::uint32_t>(word >> 1) * 255 + 16384) >> 15);
    }
};

struct Depth16 {
    using Pixel = Pixel16;
    using Func = PixelFunc16;
    using Channel = std::uint16_t;
    static constexpr std::uint32_t kFull = 32768;
    static constexpr std::uint32_t kOutlineAlpha = 8224;  // Flip(0): the 8-bit 64 in 16 bits
    static constexpr bool kDeep = true;
    // Through the 8-bit value, so that both depths flip the same bit of what the user sees.
    static constexpr std::uint32_t Flip(std::uint32_t v) {
        std::uint32_t c = ((v * 255u + 16384u) >> 15) & 255u;
        c ^= 64u;
        return (c * 32768u + 128u) / 255u;
    }
    static Channel Apple(std::uint16_t word) { return static_cast<Channel>(word >> 1); }
};

static_assert(Depth16::Flip(0) == Depth16::kOutlineAlpha);

}  // namespace zv

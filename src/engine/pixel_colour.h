// Writing the colour of a destination pixel while keeping its alpha, as one store of the whole
// pixel: the host copies the pixel whole as soon as the callback returns, and a whole read of a
// pixel just written channel by channel waits until those narrow writes reach the cache.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "host/types.h"

namespace zv {

template <typename Pixel>
using ChannelOf = decltype(Pixel::red);

template <typename Pixel>
inline void SetColour(Pixel* px, ChannelOf<Pixel> red, ChannelOf<Pixel> green,
                      ChannelOf<Pixel> blue) {
    using Word = std::conditional_t<sizeof(Pixel) == 4, std::uint32_t, std::uint64_t>;
    static_assert(sizeof(Pixel) == sizeof(Word));
    // Masks built from the pixel type itself, so the channel order in memory does not matter.
    constexpr Word kAlpha = std::bit_cast<Word>(Pixel{static_cast<ChannelOf<Pixel>>(~0u), 0, 0, 0});
    const Word colour = std::bit_cast<Word>(Pixel{0, red, green, blue});
    *px = std::bit_cast<Pixel>((std::bit_cast<Word>(*px) & kAlpha) | colour);
}

}  // namespace zv

// Writing the colour of a destination pixel while keeping its alpha.
#pragma once

#include "host/types.h"

namespace zv {

template <typename Pixel>
using ChannelOf = decltype(Pixel::red);

template <typename Pixel>
inline void SetColour(Pixel* px, ChannelOf<Pixel> red, ChannelOf<Pixel> green,
                      ChannelOf<Pixel> blue) {
    px->red = red;
    px->green = green;
    px->blue = blue;
}

}  // namespace zv

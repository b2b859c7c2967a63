// The one place that turns (x, y) into a pixel address of an image, and the depth traits
// (engine/depths.h) the render passes and the driver read and write images through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/depths.h"
#include "host/records.h"
#include "host/world.h"

namespace zv {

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

// The host's image record. Declarations only.
#pragma once

#include <cstdint>

#include "host/types.h"

constexpr std::int32_t kWorldFlagDeep = 1;      // bit 0 of World::flags: 16-bit pixels
constexpr std::int32_t kNewWorldFlagDeep = 2;   // NewWorld's flags argument for 16-bit pixels

struct World {
    std::int32_t flags;      // bit 0 set: 16-bit pixels
    std::int32_t row_bytes;  // signed stride: row y starts at data + y * row_bytes
    void* data;              // null: the image was not made
    std::int32_t width;
    std::int32_t height;
    Rect extent;             // the area a render fills
    void* host_private;      // the host's own bookkeeping; the module never reads it
};
static_assert(sizeof(World) == 48);

// Turning an escape count into the colour of one destination pixel.
#pragma once

#include <array>
#include <cstdint>

#include "engine/render_context.h"

namespace zv {

// The 15 colours of the Apple ][ palette as stored words (alpha, red, green, blue). The stored
// alpha is never written; channels are the words shifted right by one (16-bit) or scaled to
// 8 bits from there.
extern const std::array<Pixel16, 15> AppleColorTable;

// `pixel` is a Pixel8 or a Pixel16 by the depth of ctx.layer_world. On entry its colour is 0
// and its alpha the source alpha. Returns the host conversion's code where one is made;
// Err::NoMemory for Escape Angle without an OrbitBuffer; Err::Suite for a 16-bit conversion
// while no Color16Suite is held.
Err ApplyPalette(const RenderContext& ctx, std::uint32_t n, void* pixel);

}  // namespace zv

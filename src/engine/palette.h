// Turning an escape count into the colour of one destination pixel.
#pragma once

#include <cstdint>

#include "engine/render_context.h"

namespace zv {

// `pixel` is a Pixel8 or a Pixel16 by the depth of ctx.layer_world. On entry its colour is 0
// and its alpha the source alpha.
Err ApplyPalette(const RenderContext& ctx, std::uint32_t n, void* pixel);

}  // namespace zv

// Colouring one destination pixel from one point of the plane, by the set choice.
#pragma once

#include "engine/render_context.h"

namespace zv {

// `pixel` is a Pixel8 or a Pixel16 by the depth of ctx.layer_world and holds a copy of the
// source layer's pixel on entry.
Err EvaluatePoint(RenderContext& ctx, double re, double im, void* pixel);

}  // namespace zv

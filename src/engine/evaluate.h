// Colouring one destination pixel from one point of the plane, by the set choice.
#pragma once

#include "engine/render_context.h"

namespace zv {

// `pixel` is a Pixel8 or a Pixel16 by the depth of ctx.layer_world and holds a copy of the
// source layer's pixel on entry.
Err EvaluatePoint(const RenderContext& ctx, double re, double im, void* pixel);

// EvaluatePoint recording into `orbit` (null: not recording) instead of the context's own
// buffer, with the pixel 16-bit when `deep` is set and 8-bit otherwise, whatever the layer's
// depth: for the orbit overlay, which lends a buffer of its own and only wants the iterates.
Err EvaluatePointWith(const RenderContext& ctx, double re, double im, void* pixel,
                      OrbitEntry* orbit, bool deep);

// The evaluation itself, with the inputs a caller has read already (CurrentInputs), the
// OrbitBuffer to record into (null: none) and the pixel's depth.
Err EvaluatePointFor(const RenderContext& ctx, const SampleInputs& inputs, double re, double im,
                     void* pixel, OrbitEntry* orbit, bool deep);

}  // namespace zv

// The steps of EvaluatePoint before the iteration, for the paths that evaluate many samples
// together: the colour cleared, and z0 and c from the set choice (in lanes: BatchStarts).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/pixel_colour.h"
#include "engine/render_context.h"
#include "host/world.h"

namespace zv {

struct SampleStart {
    PlanePoint z0;
    PlanePoint c;
};

// z0 and c of the point p under the inputs' set choice.
SampleStart StartOf(const SampleInputs& inputs, PlanePoint p);

template <typename Pixel>
bool ClearColour(void* pixel) {
    Pixel* px = static_cast<Pixel*>(pixel);
    SetColour(px, 0, 0, 0);
    return px->alpha != 0;
}

// Sets the sample's red, green and blue to 0; whether its alpha asks for an evaluation. Inline:
// the plain pass runs it once per pixel.
inline bool ClearSampleColour(const RenderContext& ctx, void* pixel) {
    return (ctx.layer_world->flags & kWorldFlagDeep) != 0 ? ClearColour<Pixel16>(pixel)
                                                          : ClearColour<Pixel8>(pixel);
}

}  // namespace zv

// Evaluation of many samples together, for the pixel passes: the same pixels as EvaluatePoint
// called for each sample in turn, with the escape counts made in SIMD lanes where the fast
// paths allow (not while the context records orbits: the Escape Angle palette and the orbit
// overlay keep the scalar recording loop). Nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/render_context.h"

namespace zv {

// PixelToPlane(ctx, x, y, 0, 0) and EvaluatePoint with that point. The counts of the next
// pixels of row y may be made now and kept in ctx.row_batch; a later call takes a kept count
// only for the same context, row and column and while the OverlayPass flag, the set choice,
// equation, centre, Julia and offset parameters (re-read at every call) and the context's
// generation are what they were.
Err EvaluatePixel(RenderContext& ctx, std::int32_t x, std::int32_t y, void* pixel);

// The positions of the N x N - 1 sub-samples of pixel (x, y), N = ctx.oversample_factor: row
// step j, then column step i, skipping (0, 0); each offset grows from 0 by repeated addition of
// ctx.oversample_step, dx anew for each row step. visit(point) returns false to stop.
template <typename Visit>
void ForEachSubSample(const RenderContext& ctx, std::int32_t x, std::int32_t y, Visit visit) {
    const std::int32_t n = ctx.oversample_factor;
    const double step = ctx.oversample_step;
    double dy = 0.0;
    for (std::int32_t j = 0; j < n; ++j) {
        double dx = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
            if ((i != 0 || j != 0) && !visit(PixelToPlane(ctx, x, y, dx, dy))) return;
            dx += step;
        }
        dy += step;
    }
}

// Whether the oversampling pass is expected to sample pixel (x, y); a guess that only decides
// what is counted ahead, so a wrong one costs time, never bytes. It checks its own bounds.
using OversampleGuess = bool (*)(const RenderContext& ctx, std::int32_t x, std::int32_t y);

// The escape counts of the sub-samples of pixel (x, y) in ForEachSubSample's order, or null
// where the fast paths do not apply (then each sub-sample goes through EvaluatePoint). The
// counts of the pixels ahead on row y that `guess` names may be made now and kept in
// ctx.sub_samples, under the same rules as EvaluatePixel's. The counts stay valid until the
// next call.
const std::uint32_t* SubSampleCounts(RenderContext& ctx, std::int32_t x, std::int32_t y,
                                     OversampleGuess guess);

}  // namespace zv

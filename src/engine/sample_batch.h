// Evaluation of many samples together, for the pixel passes: the same pixels as EvaluatePoint
// called for each sample in turn, with the escape counts made in SIMD lanes where the fast
// paths allow (not while the context records orbits: the Escape Angle palette and the orbit
// overlay keep the scalar recording loop). Nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/palette_rules.h"
#include "engine/pass_cache.h"
#include "engine/render_context.h"
#include "engine/sample_start.h"

namespace zv {

// PixelToPlane(view, x, y, 0, 0) and EvaluatePoint with that point, for the pass's view. The
// counts of the next pixels of row y may be made now and kept in the pass's row batch; a later
// call takes a kept count only for the same row and column and the same OverlayPass value,
// which picks the sample inputs (the view's) that the counts were made from.
Err EvaluatePixel(PassCache& pass, std::int32_t x, std::int32_t y, void* pixel);

namespace batch {

// Everything of EvaluatePixel but the use of a kept count, under OverlayPass value `overlay`.
Err EvaluateUnkept(PassCache& pass, std::uint8_t overlay, std::int32_t x, std::int32_t y,
                   void* pixel);

// Column x lies in [first, first + count), without overflow for any of them.
inline bool Holds(std::int32_t first, std::int32_t count, std::int32_t x) {
    return static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(first) <
           static_cast<std::uint32_t>(count);
}

}  // namespace batch

// EvaluatePixel of the source pixel `in` into `out` (the same pixel or another), for pixels of
// depth D, the layer's: a pass's callback knows its depth, and a kept count is coloured here
// without a call.
template <typename D>
Err EvaluatePixelAs(PassCache& pass, std::int32_t x, std::int32_t y, const typename D::Pixel* in,
                    typename D::Pixel* out) {
    using Pixel = typename D::Pixel;
    // The one read of what may differ between passes: it picks the inputs, and keys the batch.
    const std::uint8_t overlay = OverlayPass;
    const RowBatch& b = pass.row_batch;
    if (!(b.overlay == overlay && b.row == y && batch::Holds(b.first, b.count, x))) {
        *out = *in;
        return batch::EvaluateUnkept(pass, overlay, x, y, out);
    }
    // What EvaluatePoint's palette starts from: the source's alpha, red, green and blue cleared.
    const auto alpha = in->alpha;
    *out = Pixel{alpha, 0, 0, 0};
    if (alpha == 0) return Err::None;
    return palette_rules::Apply<D>(pass.view, {&pass.palette_memo, nullptr, b.palette},
                                   b.counts[static_cast<std::uint32_t>(x - b.first)], out);
}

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

// Whether the oversampling pass is expected to sample pixel (x, y), asked with the pass's own
// reference value; a guess that only decides what is counted ahead, so a wrong one costs time,
// never bytes. It checks its own bounds.
using OversampleGuess = bool (*)(const void* pass, std::int32_t x, std::int32_t y);

// The escape counts of the sub-samples of pixel (x, y) in ForEachSubSample's order under
// `inputs` (the callback's CurrentInputs), or null where the fast paths do not apply (then each
// sub-sample goes through EvaluatePointFor). The
// counts of the pixels ahead on row y that guess(guess_pass, ...) names may be made now and
// kept in the pass's sub-sample batch, under the same rules as EvaluatePixel's. The counts stay
// valid until the next call.
const std::uint32_t* SubSampleCounts(PassCache& pass, const SampleInputs& inputs, std::int32_t x,
                                     std::int32_t y, OversampleGuess guess, const void* guess_pass);

}  // namespace zv

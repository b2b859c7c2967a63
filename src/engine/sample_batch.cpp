// The batched sample evaluation: z0 and c as EvaluatePoint forms them, the counts from the
// SIMD lanes, the colour from ApplyPalette, each sample exactly as it would be alone.
#include "engine/sample_batch.h"

#include <algorithm>
#include <limits>

#include "engine/evaluate.h"
#include "engine/fast_paths.h"
#include "engine/iterate.h"
#include "engine/iterate_simd.h"
#include "engine/known_inside.h"
#include "engine/module_state.h"
#include "engine/palette_rules.h"
#include "engine/periodic.h"
#include "engine/sample_start.h"

namespace zv {
namespace {

// The fast paths apply unless the iteration must record the orbit.
bool Batchable(const RenderContext& ctx) { return ctx.orbit == nullptr && FastPathsEnabled(); }

// Starts of up to N samples, in the four arrays the lanes read; on the stack only while one
// batch is counted (32 KB for a batch of sub-samples).
template <std::size_t N>
struct Starts {
    BatchSamples View() const { return {zr, zi, cr, ci}; }
    StartArrays At(std::size_t i) { return {zr + i, zi + i, cr + i, ci + i}; }
    double zr[N], zi[N], cr[N], ci[N];
};

template <std::size_t N>
void Count(const RenderContext& ctx, const Starts<N>& s, std::size_t n, std::uint32_t* counts) {
    const std::uint32_t row = ctx.equation_row;
    const std::uint32_t limit = ctx.escape_limit;
    if (n == 1) {
        counts[0] = row == 0 && KnownInside(s.zr[0], s.zi[0], s.cr[0], s.ci[0])
                        ? limit + 1
                        : IteratePeriodic(row, s.zr[0], s.zi[0], s.cr[0], s.ci[0], limit);
    } else {
        IterateBatch(row, s.View(), n, limit, counts);
    }
}

// PixelToPlane's real part as an axis for the set-up lanes.
PlaneAxis Columns(const RenderContext& ctx) {
    return {static_cast<double>(ctx.origin_x), PixelSpan(ctx.origin_x, ctx.limit_x),
            ctx.view_re_max - ctx.view_re_min, ctx.view_re_min};
}

// Counts of row y from column x on, for `inputs`: just this pixel when the calls do not walk
// along the row, else as many as the buffer holds, up to the layer's right edge.
void FillRow(PassCache& pass, std::uint8_t overlay, std::int32_t x, std::int32_t y) {
    const RenderContext& ctx = pass.view;
    const SampleInputs& inputs = InputsOf(ctx, overlay);
    RowBatch& b = pass.row_batch;
    const bool walking = b.overlay == overlay && b.row == y && b.first + b.count == x;
    std::int32_t n = 1;
    if (walking && ctx.limit_x > x) {
        const std::int64_t room = static_cast<std::int64_t>(ctx.limit_x) - x;
        n = room < RowBatch::kCapacity ? static_cast<std::int32_t>(room) : RowBatch::kCapacity;
    }
    // The imaginary part of PixelToPlane depends on the row alone; the real parts are x + i
    // mapped in lanes, which is PixelToPlane(x + i, y, 0, 0) as x + i is a whole number (exact
    // in double). The positions and the imaginary part are written for the whole buffer, a
    // loop of fixed length that the compiler makes in vectors; only the first n are used.
    const auto count = static_cast<std::size_t>(n);
    Starts<RowBatch::kCapacity> s;
    const double column = x;
    const double im = PixelToPlane(ctx, x, y, 0, 0).im;
    for (std::int32_t i = 0; i < RowBatch::kCapacity; ++i) {
        s.cr[i] = column + i;
        s.ci[i] = im;
    }
    PlaneCoordinates(Columns(ctx), count, s.cr);
    BatchStarts(inputs, count, s.At(0));
    Count(ctx, s, count, b.counts.data());
    b.overlay = overlay;
    b.row = y;
    b.first = x;
    b.count = n;
    b.palette = inputs.palette;
}

}  // namespace

Err batch::EvaluateUnkept(PassCache& pass, std::uint8_t overlay, std::int32_t x, std::int32_t y,
                          void* pixel) {
    const RenderContext& ctx = pass.view;
    const SampleInputs& inputs = InputsOf(ctx, overlay);
    if (!Batchable(ctx)) {
        const PlanePoint p = PixelToPlane(ctx, x, y, 0.0, 0.0);
        return EvaluatePointFor(ctx, inputs, p.re, p.im, pixel, ctx.orbit,
                                (ctx.layer_world->flags & kWorldFlagDeep) != 0);
    }
    if (!ClearSampleColour(ctx, pixel)) return Err::None;
    FillRow(pass, overlay, x, y);
    return palette_rules::ApplyTo(ctx, {&pass.palette_memo, nullptr, inputs.palette},
                                  pass.row_batch.counts[0], pixel);
}

namespace {

// The offsets of ForEachSubSample along one axis: 0, then repeated additions of the step.
void Offsets(const RenderContext& ctx, double* out) {
    double d = 0.0;
    for (std::int32_t i = 0; i < ctx.oversample_factor; ++i) {
        out[i] = d;
        d += ctx.oversample_step;
    }
}

// The sub-samples of pixel x, then, when the calls walk rightward along row y, those of the
// pixels ahead that `guess` names, while the buffer has room for all of a pixel's counts.
// PixelToPlane's real part depends only on the column and dx, its imaginary part only on the
// row and dy, so the grid's points are made from n real and n imaginary parts per pixel.
void FillSubSamples(PassCache& pass, const SampleInputs& inputs, std::int32_t x, std::int32_t y,
                    OversampleGuess guess, const void* guess_pass) {
    const RenderContext& ctx = pass.view;
    SubSampleBatch& b = pass.sub_samples;
    const bool walking = b.key == &inputs && b.row == y && x > b.first;
    const std::int32_t n = ctx.oversample_factor;
    const auto per_pixel = static_cast<std::size_t>(n * n - 1);
    double offsets[SubSampleBatch::kMostFactor];
    Offsets(ctx, offsets);
    double im[SubSampleBatch::kMostFactor];
    for (std::int32_t j = 0; j < n; ++j) im[j] = PixelToPlane(ctx, x, y, 0.0, offsets[j]).im;
    const PlaneAxis axis = Columns(ctx);
    // The points of every counted pixel's grid go where their constants will, and their starts
    // are made from there in one go.
    Starts<SubSampleBatch::kCounts> s;
    // Pixel x, and the pixels ahead only while walking and while their columns exist.
    const std::int64_t columns =
        walking
            ? std::min<std::int64_t>(SubSampleBatch::kPixels,
                                     std::int64_t{std::numeric_limits<std::int32_t>::max()} - x + 1)
            : 1;
    std::size_t used = 0;
    std::int32_t p = 0;
    for (; p < columns && used + per_pixel <= SubSampleBatch::kCounts; ++p) {
        if (p != 0 && !guess(guess_pass, x + p, y)) {
            b.start[static_cast<std::size_t>(p)] = SubSampleBatch::kNotCounted;
            continue;
        }
        // Each sub-sample's position in pixels, mapped for all pixels at once below.
        const std::int32_t column = x + p;
        std::size_t k = used;
        for (std::int32_t j = 0; j < n; ++j) {
            for (std::int32_t i = j == 0 ? 1 : 0; i < n; ++i) {
                s.cr[k] = column + offsets[i];
                s.ci[k] = im[j];
                ++k;
            }
        }
        b.start[static_cast<std::size_t>(p)] = static_cast<std::uint16_t>(used);
        used += per_pixel;
    }
    PlaneCoordinates(axis, used, s.cr);
    BatchStarts(inputs, used, s.At(0));
    Count(ctx, s, used, b.counts.data());
    b.key = &inputs;
    b.row = y;
    b.first = x;
    b.span = p;
}

}  // namespace

Err EvaluatePixel(PassCache& pass, std::int32_t x, std::int32_t y, void* pixel) {
    if ((pass.view.layer_world->flags & kWorldFlagDeep) != 0) {
        Pixel16* px = static_cast<Pixel16*>(pixel);
        return EvaluatePixelAs<Depth16>(pass, x, y, px, px);
    }
    Pixel8* px = static_cast<Pixel8*>(pixel);
    return EvaluatePixelAs<Depth8>(pass, x, y, px, px);
}

const std::uint32_t* SubSampleCounts(PassCache& pass, const SampleInputs& inputs, std::int32_t x,
                                     std::int32_t y, OversampleGuess guess,
                                     const void* guess_pass) {
    if (!Batchable(pass.view)) return nullptr;
    SubSampleBatch& b = pass.sub_samples;
    if (b.key == &inputs && b.row == y && batch::Holds(b.first, b.span, x)) {
        const std::uint16_t start = b.start[static_cast<std::uint32_t>(x - b.first)];
        if (start != SubSampleBatch::kNotCounted) return &b.counts[start];
    }
    FillSubSamples(pass, inputs, x, y, guess, guess_pass);
    return &b.counts[0];
}

}  // namespace zv

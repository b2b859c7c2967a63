// The batched sample evaluation: z0 and c as EvaluatePoint forms them, the counts from the
// SIMD lanes, the colour from ApplyPalette, each sample exactly as it would be alone.
#include "engine/sample_batch.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "engine/evaluate.h"
#include "engine/fast_paths.h"
#include "engine/iterate.h"
#include "engine/iterate_simd.h"
#include "engine/known_inside.h"
#include "engine/module_state.h"
#include "engine/palette.h"
#include "engine/palette_rules.h"
#include "engine/periodic.h"
#include "engine/sample_start.h"
#include "params/param_index.h"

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
    const std::uint32_t row = EquationRow(ctx);
    const std::uint32_t limit = ctx.escape_limit;
    if (n == 1) {
        counts[0] = row == 0 && KnownInside(s.zr[0], s.zi[0], s.cr[0], s.ci[0])
                        ? limit + 1
                        : IteratePeriodic(row, s.zr[0], s.zi[0], s.cr[0], s.ci[0], limit);
    } else {
        IterateBatch(row, s.View(), n, limit, counts);
    }
}

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The parameters as the host holds them; a change of any bit is a change. Popups are read as
// their integer value, sliders as their double.
std::uint64_t PopupBits(const RenderContext& ctx, std::uint16_t index) {
    return static_cast<std::uint32_t>(ctx.params[index]->u.popup.value);
}
std::uint64_t SliderBits(const RenderContext& ctx, std::uint16_t index) {
    return Bits(ctx.params[index]->u.slider.value);
}

// Key words in a fixed order, handed to `use` one by one: built into a key when counts are made,
// compared word by word as they are read at every call (a key built on the stack and compared
// afterwards would cost more than the comparison itself).
template <typename Use>
[[gnu::always_inline]] inline void ForEachKeyWord(const RenderContext& ctx, Use use) {
    use(reinterpret_cast<std::uintptr_t>(&ctx));
    use(ctx.generation);
    use(OverlayPass);
    use(PopupBits(ctx, PARAM_SET_CHOICE));
    use(PopupBits(ctx, PARAM_EQUATION));
    use(SliderBits(ctx, PARAM_MANDEL_X));
    use(SliderBits(ctx, PARAM_MANDEL_Y));
    use(SliderBits(ctx, PARAM_JULIA_X));
    use(SliderBits(ctx, PARAM_JULIA_Y));
    use(SliderBits(ctx, PARAM_OFFSET_X));
    use(SliderBits(ctx, PARAM_OFFSET_Y));
}

BatchKey KeyOf(const RenderContext& ctx) {
    BatchKey key;
    std::size_t i = 0;
    ForEachKeyWord(ctx, [&](std::uint64_t w) { key.words[i++] = w; });
    return key;
}

[[gnu::always_inline]] inline bool KeyMatches(const RenderContext& ctx, const BatchKey& kept) {
    std::uint64_t diff = 0;
    std::size_t i = 0;
    ForEachKeyWord(ctx, [&](std::uint64_t w) { diff |= w ^ kept.words[i++]; });
    return diff == 0;
}

// Column x lies in [first, first + count), without overflow for any of them.
bool Holds(std::int32_t first, std::int32_t count, std::int32_t x) {
    return static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(first) <
           static_cast<std::uint32_t>(count);
}

// Counts of row y from column x on: just this pixel when the calls do not walk along the row,
// else as many as the buffer holds, up to the layer's right edge.
void FillRow(RenderContext& ctx, std::int32_t x, std::int32_t y) {
    RowBatch& b = ctx.row_batch;
    const BatchKey key = KeyOf(ctx);
    const bool walking =
        b.valid && b.row == y && b.first + b.count == x && b.key.words == key.words;
    std::int32_t n = 1;
    if (walking && ctx.limit_x > x) {
        const std::int64_t room = static_cast<std::int64_t>(ctx.limit_x) - x;
        n = room < RowBatch::kCapacity ? static_cast<std::int32_t>(room) : RowBatch::kCapacity;
    }
    // The imaginary part of PixelToPlane depends on the row alone.
    PlanePoint points[RowBatch::kCapacity];
    const double im = PixelToPlane(ctx, x, y, 0, 0).im;
    for (std::int32_t i = 0; i < n; ++i) points[i] = {PixelToPlane(ctx, x + i, y, 0, 0).re, im};
    Starts<RowBatch::kCapacity> s;
    StartsOf(ctx, SetChoice(ctx), points, static_cast<std::size_t>(n), s.At(0));
    b.valid = false;  // while the counts are made
    Count(ctx, s, static_cast<std::size_t>(n), b.counts.data());
    b.key = key;
    b.row = y;
    b.first = x;
    b.count = n;
    b.valid = true;
}

// Everything but the use of a kept count, out of the way of the per-call path.
[[gnu::noinline]] Err EvaluateUnkept(RenderContext& ctx, std::int32_t x, std::int32_t y,
                                     void* pixel) {
    if (!Batchable(ctx)) {
        const PlanePoint p = PixelToPlane(ctx, x, y, 0.0, 0.0);
        return EvaluatePoint(ctx, p.re, p.im, pixel);
    }
    if (!ClearSampleColour(ctx, pixel)) return Err::None;
    FillRow(ctx, x, y);
    return ApplyPalette(ctx, ctx.row_batch.counts[0], pixel);
}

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
void FillSubSamples(RenderContext& ctx, std::int32_t x, std::int32_t y, OversampleGuess guess) {
    SubSampleBatch& b = ctx.sub_samples;
    const BatchKey key = KeyOf(ctx);
    const bool walking = b.valid && b.row == y && x > b.first && b.key.words == key.words;
    const std::int32_t n = ctx.oversample_factor;
    const auto per_pixel = static_cast<std::size_t>(n * n - 1);
    const std::int32_t choice = SetChoice(ctx);
    double offsets[SubSampleBatch::kMostFactor];
    Offsets(ctx, offsets);
    double im[SubSampleBatch::kMostFactor];
    for (std::int32_t j = 0; j < n; ++j) im[j] = PixelToPlane(ctx, x, y, 0.0, offsets[j]).im;
    Starts<SubSampleBatch::kCounts> s;
    // Pixel x, and the pixels ahead only while walking and while their columns exist.
    const std::int64_t columns =
        walking
            ? std::min<std::int64_t>(SubSampleBatch::kPixels,
                                     std::int64_t{std::numeric_limits<std::int32_t>::max()} - x + 1)
            : 1;
    std::size_t used = 0;
    std::int32_t p = 0;
    b.valid = false;  // while the counts are made
    for (; p < columns && used + per_pixel <= SubSampleBatch::kCounts; ++p) {
        if (p != 0 && !guess(ctx, x + p, y)) {
            b.start[static_cast<std::size_t>(p)] = SubSampleBatch::kNotCounted;
            continue;
        }
        double re[SubSampleBatch::kMostFactor];
        for (std::int32_t i = 0; i < n; ++i) {
            re[i] = PixelToPlane(ctx, x + p, y, offsets[i], 0.0).re;
        }
        PlanePoint points[SubSampleBatch::kMostFactor * SubSampleBatch::kMostFactor - 1];
        std::size_t k = 0;
        for (std::int32_t j = 0; j < n; ++j) {
            for (std::int32_t i = j == 0 ? 1 : 0; i < n; ++i) points[k++] = {re[i], im[j]};
        }
        StartsOf(ctx, choice, points, per_pixel, s.At(used));
        b.start[static_cast<std::size_t>(p)] = static_cast<std::uint16_t>(used);
        used += per_pixel;
    }
    Count(ctx, s, used, b.counts.data());
    b.key = key;
    b.row = y;
    b.first = x;
    b.span = p;
    b.valid = true;
}

}  // namespace

Err EvaluatePixel(RenderContext& ctx, std::int32_t x, std::int32_t y, void* pixel) {
    // A valid batch was made with the fast paths on; a context that records orbits now
    // must not use it.
    const RowBatch& b = ctx.row_batch;
    if (!(ctx.orbit == nullptr && b.valid && b.row == y && Holds(b.first, b.count, x) &&
          KeyMatches(ctx, b.key))) {
        return EvaluateUnkept(ctx, x, y, pixel);
    }
    if (!ClearSampleColour(ctx, pixel)) return Err::None;
    return palette_rules::ApplyTo(ctx, b.counts[static_cast<std::uint32_t>(x - b.first)], pixel);
}

const std::uint32_t* SubSampleCounts(RenderContext& ctx, std::int32_t x, std::int32_t y,
                                     OversampleGuess guess) {
    // Other factors come only from hand-made contexts; they take the plain way.
    const std::int32_t n = ctx.oversample_factor;
    if (n < 2 || n > SubSampleBatch::kMostFactor || ctx.orbit != nullptr) return nullptr;
    // A valid batch was made with the fast paths on.
    SubSampleBatch& b = ctx.sub_samples;
    if (b.valid && b.row == y && Holds(b.first, b.span, x) && KeyMatches(ctx, b.key)) {
        const std::uint16_t start = b.start[static_cast<std::uint32_t>(x - b.first)];
        if (start != SubSampleBatch::kNotCounted) return &b.counts[start];
    }
    if (!FastPathsEnabled()) return nullptr;
    FillSubSamples(ctx, x, y, guess);
    return &b.counts[0];
}

}  // namespace zv

// The batched sample evaluation: z0 and c as EvaluatePoint forms them, the counts from the
// SIMD lanes, the colour from ApplyPalette, each sample exactly as it would be alone.
#include "engine/sample_batch.h"

#include <bit>

#include "engine/evaluate.h"
#include "engine/fast_paths.h"
#include "engine/iterate.h"
#include "engine/iterate_simd.h"
#include "engine/known_inside.h"
#include "engine/module_state.h"
#include "engine/palette.h"
#include "engine/periodic.h"
#include "engine/sample_start.h"
#include "frame/param_index.h"

namespace zv {
namespace {

// The fast paths apply unless the iteration must record the orbit.
bool Batchable(const RenderContext& ctx) { return ctx.orbit == nullptr && FastPathsEnabled(); }

// Starts of n samples, in the four arrays the lanes read.
struct Starts {
    Starts(const RenderContext& ctx, const PlanePoint* points, std::size_t n) : n(n) {
        StartsOf(ctx, SetChoice(ctx), points, n, {zr, zi, cr, ci});
    }
    BatchSamples View() const { return {zr, zi, cr, ci}; }
    std::size_t n;
    double zr[SampleSet::kCapacity], zi[SampleSet::kCapacity], cr[SampleSet::kCapacity],
        ci[SampleSet::kCapacity];
};

static_assert(RowBatch::kCapacity <= static_cast<std::int32_t>(SampleSet::kCapacity));

void Count(const RenderContext& ctx, const Starts& s, std::uint32_t* counts) {
    const std::uint32_t row = EquationRow(ctx);
    const std::uint32_t limit = ctx.escape_limit;
    if (s.n == 1) {
        counts[0] = row == 0 && KnownInside(s.zr[0], s.zi[0], s.cr[0], s.ci[0])
                        ? limit + 1
                        : IteratePeriodic(row, s.zr[0], s.zi[0], s.cr[0], s.ci[0], limit);
    } else {
        IterateBatchKnowingInside(row, s.View(), s.n, limit, counts);
    }
}

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

using Key = std::array<std::uint64_t, RowBatch::kKeyWords>;

// The parameters as the host holds them; a change of any bit is a change. Popups are read as
// their integer value, sliders as their double.
std::uint64_t PopupBits(const RenderContext& ctx, std::uint16_t index) {
    return static_cast<std::uint32_t>(ctx.params[index]->u.popup.value);
}
std::uint64_t SliderBits(const RenderContext& ctx, std::uint16_t index) {
    return Bits(ctx.params[index]->u.slider.value);
}

// Key words in a fixed order, handed to `use` one by one: built into a Key when counts are made,
// compared word by word as they are read at every call (a Key built on the stack and compared
// afterwards would cost more than the comparison itself).
template <typename Use>
void ForEachKeyWord(const RenderContext& ctx, Use use) {
    use(reinterpret_cast<std::uintptr_t>(&ctx));
    use(OverlayPass);
    use(PopupBits(ctx, PARAM_SET_CHOICE));
    use(PopupBits(ctx, PARAM_EQUATION));
    use(SliderBits(ctx, PARAM_MANDEL_X));
    use(SliderBits(ctx, PARAM_MANDEL_Y));
    use(SliderBits(ctx, PARAM_JULIA_X));
    use(SliderBits(ctx, PARAM_JULIA_Y));
    use(SliderBits(ctx, PARAM_OFFSET_X));
    use(SliderBits(ctx, PARAM_OFFSET_Y));
    use(ctx.escape_limit);
    use(static_cast<std::uint32_t>(ctx.origin_x));
    use(static_cast<std::uint32_t>(ctx.origin_y));
    use(static_cast<std::uint32_t>(ctx.limit_x));
    use(static_cast<std::uint32_t>(ctx.limit_y));
    use(Bits(ctx.view_re_min));
    use(Bits(ctx.view_re_max));
    use(Bits(ctx.view_im_min));
    use(Bits(ctx.view_im_max));
}

Key KeyOf(const RenderContext& ctx) {
    Key key{};
    std::size_t i = 0;
    ForEachKeyWord(ctx, [&](std::uint64_t w) { key[i++] = w; });
    return key;
}

bool KeyMatches(const RenderContext& ctx, const Key& kept) {
    std::uint64_t diff = 0;
    std::size_t i = 0;
    ForEachKeyWord(ctx, [&](std::uint64_t w) { diff |= w ^ kept[i++]; });
    return diff == 0;
}

// Counts of row y from column x on: just this pixel when the calls do not walk along the row,
// else as many as the buffer holds, up to the layer's right edge.
void FillRow(RenderContext& ctx, std::int32_t x, std::int32_t y) {
    RowBatch& b = ctx.row_batch;
    const Key key = KeyOf(ctx);
    const bool walking = b.valid && b.row == y && b.first + b.count == x && b.key == key;
    std::int32_t n = 1;
    if (walking && ctx.limit_x > x) {
        const std::int64_t room = static_cast<std::int64_t>(ctx.limit_x) - x;
        n = room < RowBatch::kCapacity ? static_cast<std::int32_t>(room) : RowBatch::kCapacity;
    }
    PlanePoint points[RowBatch::kCapacity];
    for (std::int32_t i = 0; i < n; ++i) points[i] = PixelToPlane(ctx, x + i, y, 0, 0);
    const Starts s(ctx, points, static_cast<std::size_t>(n));
    b.valid = false;  // while the counts are made
    Count(ctx, s, b.counts.data());
    b.key = key;
    b.row = y;
    b.first = x;
    b.count = n;
    b.valid = true;
}

}  // namespace

Err EvaluatePixel(RenderContext& ctx, std::int32_t x, std::int32_t y, void* pixel) {
    if (!Batchable(ctx)) {
        const PlanePoint p = PixelToPlane(ctx, x, y, 0.0, 0.0);
        return EvaluatePoint(ctx, p.re, p.im, pixel);
    }
    if (!ClearSampleColour(ctx, pixel)) return Err::None;
    const RowBatch& b = ctx.row_batch;
    if (!(b.valid && b.row == y && x >= b.first && x - b.first < b.count &&
          KeyMatches(ctx, b.key))) {
        FillRow(ctx, x, y);
    }
    return ApplyPalette(ctx, b.counts[static_cast<std::size_t>(x - b.first)], pixel);
}

void SampleSet::Prepare(RenderContext& ctx) {
    counted_ = Batchable(ctx);
    if (!counted_) return;
    const Starts s(ctx, points_.data(), size_);
    Count(ctx, s, counts_.data());
}

Err SampleSet::Evaluate(RenderContext& ctx, std::size_t i, void* pixel) {
    if (!counted_) return EvaluatePoint(ctx, points_[i].re, points_[i].im, pixel);
    if (!ClearSampleColour(ctx, pixel)) return Err::None;
    return ApplyPalette(ctx, counts_[i], pixel);
}

}  // namespace zv

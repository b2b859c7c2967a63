// Evaluation of many samples together, for the pixel passes: the same pixels as EvaluatePoint
// called for each sample in turn, with the escape counts made in SIMD lanes where the fast
// paths allow (not while the context records orbits: the Escape Angle palette and the orbit
// overlay keep the scalar recording loop). Nothing is allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/render_context.h"

namespace zv {

// PixelToPlane(ctx, x, y, 0, 0) and EvaluatePoint with that point. The counts of the next
// pixels of row y may be made now and kept in ctx.row_batch; a later call takes a kept count
// only for the same context, row and column and while the OverlayPass flag, the set choice,
// equation, centre, Julia and offset parameters (re-read at every call), the escape limit and
// the mapping are what they were.
Err EvaluatePixel(RenderContext& ctx, std::int32_t x, std::int32_t y, void* pixel);

// The sub-samples of one pixel: Add their points, Prepare, then Evaluate(ctx, i, pixel) gives
// what EvaluatePoint(ctx, re, im, pixel) gives for the i-th point added, with nothing changed
// in between (same context, parameters and OverlayPass).
class SampleSet {
public:
    static constexpr std::size_t kCapacity = 255;  // N x N - 1 for the largest factor 16

    // Points beyond kCapacity are not kept; Size() tells how many are.
    void Add(PlanePoint p) {
        if (size_ < kCapacity) points_[size_++] = p;
    }
    std::size_t Size() const { return size_; }
    void Prepare(RenderContext& ctx);
    Err Evaluate(RenderContext& ctx, std::size_t i, void* pixel);

private:
    std::size_t size_ = 0;
    bool counted_ = false;
    std::array<PlanePoint, kCapacity> points_;
    std::array<std::uint32_t, kCapacity> counts_;
};

}  // namespace zv

// The per-pixel callbacks that the render driver hands to the host's pixel iteration. Each
// takes the pass's PixelPass as its reference value; what they remember between calls lives in
// its PassCache.
#pragma once

#include <cstdint>

#include "engine/pass_cache.h"
#include "engine/render_context.h"
#include "host/records.h"

namespace zv {

// The reference value of every pixel callback: the command's view, the image the edge callbacks
// compare against (set for the edge passes only), and the pass's own cache. Not the bare view,
// because the cache and the reference image belong to the pass, not to the command; the render
// driver makes one for each pass.
struct PixelPass {
    explicit PixelPass(const RenderContext& view, const World* reference = nullptr)
        : cache(view), reference_world(reference) {}

    PassCache cache;
    const World* reference_world;
};

// One evaluation at the pixel's corner; renders the main image and the overlay image.
ErrCode PlainPixel(void* refcon, std::int32_t x, std::int32_t y, Pixel8* in, Pixel8* out) noexcept;
ErrCode PlainPixel(void* refcon, std::int32_t x, std::int32_t y, Pixel16* in,
                   Pixel16* out) noexcept;

// Compares the pixel's 3 x 3 block in the pass's reference_world: copies uniform pixels, highlights
// or oversamples edge pixels, or, while OverlayPass is set, outlines them on the destination.
ErrCode EdgePixel8(void* refcon, std::int32_t x, std::int32_t y, Pixel8* in, Pixel8* out) noexcept;
ErrCode EdgePixel16(void* refcon, std::int32_t x, std::int32_t y, Pixel16* in,
                    Pixel16* out) noexcept;

// The truncated mean of an N x N grid of sub-samples; `in` stands for the sample at (0, 0).
ErrCode OversamplePixel(void* refcon, std::int32_t x, std::int32_t y, Pixel8* in,
                        Pixel8* out) noexcept;
ErrCode OversamplePixel(void* refcon, std::int32_t x, std::int32_t y, Pixel16* in,
                        Pixel16* out) noexcept;

}  // namespace zv

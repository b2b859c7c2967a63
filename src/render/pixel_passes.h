// The per-pixel callbacks that the render driver hands to the host's pixel iteration. Each
// takes the pass's RenderContext as its reference value and keeps no state of its own.
#pragma once

#include <cstdint>

#include "host/records.h"

namespace zv {

// One evaluation at the pixel's corner; renders the main image and the overlay image.
ErrCode PlainPixel(void* refcon, std::int32_t x, std::int32_t y, Pixel8* in, Pixel8* out) noexcept;
ErrCode PlainPixel(void* refcon, std::int32_t x, std::int32_t y, Pixel16* in,
                   Pixel16* out) noexcept;

// Compares the pixel's 3 x 3 block in ctx.reference_world: copies uniform pixels, highlights or
// oversamples edge pixels, or, while OverlayPass is set, outlines them on the destination.
ErrCode EdgePixel8(void* refcon, std::int32_t x, std::int32_t y, Pixel8* in, Pixel8* out) noexcept;
ErrCode EdgePixel16(void* refcon, std::int32_t x, std::int32_t y, Pixel16* in,
                    Pixel16* out) noexcept;

// The truncated mean of an N x N grid of sub-samples; `in` stands for the sample at (0, 0).
ErrCode OversamplePixel(void* refcon, std::int32_t x, std::int32_t y, Pixel8* in,
                        Pixel8* out) noexcept;
ErrCode OversamplePixel(void* refcon, std::int32_t x, std::int32_t y, Pixel16* in,
                        Pixel16* out) noexcept;

}  // namespace zv

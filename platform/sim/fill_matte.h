// The simulated host's rectangle fill behind "PF Fill Matte Suite" version 2. Pure: writes only
// the pixels of the image that the rectangle covers.
#pragma once

#include "host/types.h"
#include "host/world.h"

namespace zv::sim {

// Fills rect, clipped to the image, with color. Each channel becomes the integer part of
// c * full + 0.5 (full 255 or 32768), with c held within 0 to 1 (NaN counts as 0).
ErrCode FillRectInWorld(const FloatColor& color, const Rect& rect, World* world);

}  // namespace zv::sim

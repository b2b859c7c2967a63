// The simulated host's hue, lightness and saturation to RGB conversion, the same for both
// pixel depths. Pure functions: no state, no host records beyond the pixel types.
#pragma once

#include "host/types.h"

namespace zv::sim {

struct UnitRgb {
    double red;
    double green;
    double blue;
};

// h, l, s in units (h in turns, taken modulo 1); channels in units.
UnitRgb HlsToUnitRgb(double h, double l, double s);

// A 16.16 HlsColor (hue in degrees) into the pixel's colour channels; alpha is left alone.
// Each channel is the integer part of v * full + 0.5, full being 255 or 32768, held within
// 0 to full for triples outside the valid ranges.
void HlsToPixel8(const HlsColor& hls, Pixel8* pixel);
void HlsToPixel16(const HlsColor& hls, Pixel16* pixel);
// The same channels, with alpha 0, as one value: put together in registers, where a pixel
// written channel by channel and then read whole would wait for the narrow writes.
Pixel8 HlsPixel8(const HlsColor& hls);
Pixel16 HlsPixel16(const HlsColor& hls);

}  // namespace zv::sim

// Where the view looks, as the host changes it without the module's events: the centre and
// magnification of the active group after a wheel step, a held zoom or a zoom rectangle, in the
// module's own mapping of layer pixels to the plane (half extent s = 10000 x exp(ln(1e-17) x
// (M + 29) / 129) along the shorter side, the real half extent times the pixel aspect).
#pragma once

#include <cstdint>

#include "host/types.h"
#include "view/view_history.h"

namespace zv::tools {

struct LayerShape {
    std::int32_t width = 0;  // full-resolution layer pixels
    std::int32_t height = 0;
    Rational pixel_aspect{1, 1};
};

struct Place {
    double x = 0;  // the active group's centre
    double y = 0;
    double magnification = 0;
};

// The half extents of the view at magnification m, as the module computes them.
void HalfExtents(const LayerShape& layer, double m, double* half_re, double* half_im);

// The first parameter of the group the values show (kMandelGroup or kJuliaGroup, param_index.h):
// Julia's for set choices 5 and 6.
std::uint16_t ActiveGroup(const ParamValues& values);
Place PlaceOf(const ParamValues& values);
// The values with the active group's centre and magnification set to place.
void SetPlace(const Place& place, ParamValues* values);

// The place after changing the magnification by dm with the point at layer position (u, v)
// (full-resolution pixels, 0 at the left or top edge) kept where it is.
Place ZoomAt(const LayerShape& layer, const Place& from, double u, double v, double dm);

// The place that shows the layer rectangle between (u0, v0) and (u1, v1) whole, centred, as
// large as the layer's shape allows. False when a side of it is under a hundredth of a pixel.
bool ZoomToRect(const LayerShape& layer, const Place& from, double u0, double v0, double u1,
                double v1, Place* to);

}  // namespace zv::tools

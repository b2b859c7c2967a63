// The host's zoom arithmetic, in the order the module maps pixels: a layer position u is
// (u / W) x (2 x half_re) + (X - half_re).
#include "view/view_place.h"

#include <algorithm>
#include <cmath>

#include "params/param_index.h"

namespace zv::tools {
namespace {

// ln(1e-17) / 129: the change of ln(s) for one unit of magnification.
double LogStep() { return std::log(1e-17) / 129; }

// Maps a layer position to the plane: 0 gives centre - half, size gives centre + half.
double PlaneAt(double pos, double size, double centre, double half) {
    return pos / size * (half * 2) + (centre - half);
}

}  // namespace

// s is the half extent along the shorter side: 10000 at m = -29 and 1e-13 at m = 100. A layer of
// 1920 x 1080 with square pixels at m = -29 gets about 17778 by 10000. The order of the operations
// is kept as the module has it, since another order could round differently.
void HalfExtents(const LayerShape& layer, double m, double* half_re, double* half_im) {
    const double t = (m + 29) / 129;
    const double s = std::exp(std::log(1e-17) * t) * 10000;
    const double w = layer.width;
    const double h = layer.height;
    if (h > w) {
        *half_im = s * (h / w);
        *half_re = s;
    } else {
        *half_re = w / h * s;
        *half_im = s;
    }
    *half_re = *half_re * (static_cast<double>(layer.pixel_aspect.num) / layer.pixel_aspect.den);
}

// at() throws when the list is too short to hold the set choice.
std::uint16_t ActiveGroup(const ParamValues& values) {
    return values.at(PARAM_SET_CHOICE - 1).u.popup.value >= 5 ? kJuliaGroup : kMandelGroup;
}

Place PlaceOf(const ParamValues& values) {
    // g is a parameter number counted from 1 and the k constants are offsets within the group; the
    // - 1u turns the sum into a list index.
    const std::uint16_t g = ActiveGroup(values);
    return {values.at(g + kCentreX - 1u).u.slider.value,
            values.at(g + kCentreY - 1u).u.slider.value,
            values.at(g + kMagnification - 1u).u.slider.value};
}

void SetPlace(const Place& place, ParamValues* values) {
    // Read from the values being changed, so the other group keeps its place.
    const std::uint16_t g = ActiveGroup(*values);
    values->at(g + kCentreX - 1u).u.slider.value = place.x;
    values->at(g + kCentreY - 1u).u.slider.value = place.y;
    values->at(g + kMagnification - 1u).u.slider.value = place.magnification;
}

// Takes the plane point under (u, v) at the old magnification, then solves PlaneAt for the centre
// that puts it there at the new one. At the middle of the layer the centre stays as it was, apart
// from rounding.
Place ZoomAt(const LayerShape& layer, const Place& from, double u, double v, double dm) {
    double re0 = 0;
    double im0 = 0;
    HalfExtents(layer, from.magnification, &re0, &im0);
    const double re = PlaneAt(u, layer.width, from.x, re0);
    const double im = PlaneAt(v, layer.height, from.y, im0);
    Place to{0, 0, from.magnification + dm};
    double re1 = 0;
    double im1 = 0;
    HalfExtents(layer, to.magnification, &re1, &im1);
    // The centre that maps (u, v) back onto (re, im).
    to.x = re - (u / layer.width * (re1 * 2) - re1);
    to.y = im - (v / layer.height * (im1 * 2) - im1);
    return to;
}

bool ZoomToRect(const LayerShape& layer, const Place& from, double u0, double v0, double u1,
                double v1, Place* to) {
    const double du = std::fabs(u1 - u0);
    const double dv = std::fabs(v1 - v0);
    // Written with ! so that NaN is refused too. It also keeps share above 0 for the logarithm.
    if (!(du >= 0.01) || !(dv >= 0.01)) return false;
    double re = 0;
    double im = 0;
    HalfExtents(layer, from.magnification, &re, &im);
    // The side that fills more of the layer decides, so the whole rectangle fits: 960 x 270 in
    // 1920 x 1080 gives shares of 0.5 and 0.25, and 0.5 adds about 2.28 to the magnification.
    const double share = std::max(du / layer.width, dv / layer.height);
    to->x = PlaneAt((u0 + u1) / 2, layer.width, from.x, re);
    to->y = PlaneAt((v0 + v1) / 2, layer.height, from.y, im);
    to->magnification = from.magnification + std::log(share) / LogStep();
    return true;
}

}  // namespace zv::tools

// The regions of the z^2 parameter plane where the orbit of 0 is attracted to a fixed point or a
// 2-cycle with a multiplier of modulus below kKnownInsideMultiplier (0.99, known_inside.h).
// There the orbit converges to that cycle by that factor or better per update, and rounding (a
// few units in the 16th digit per update) cannot carry it off the basin: it ends in an exact
// repeat of its own doubles, which the cycle detection would find, and never reaches the escape
// radius. The margin keeps clear of the regions' rims, where the attraction weakens and the
// plain loop may take arbitrarily long to settle. That this margin is enough is not proved here
// but tested: the exact cycle detection runs on points just inside both rims and must find
// every one a repeating cycle before the largest escape limit.
#include "engine/known_inside.h"

#include <cmath>

#include "engine/known_inside_lanes.h"

namespace zv {
namespace {

typedef double V2 __attribute__((vector_size(16)));
typedef long long M2 __attribute__((vector_size(16)));

}  // namespace

bool KnownInside(double z0_re, double z0_im, double c_re, double c_im) {
    if (!(z0_re == 0 && z0_im == 0)) return false;
    const auto sqrt = [](V2 v) { return V2{std::sqrt(v[0]), std::sqrt(v[1])}; };
    return KnownInsideLanes<V2, M2>(V2{c_re, c_re}, V2{c_im, c_im}, sqrt)[0] != 0;
}

}  // namespace zv

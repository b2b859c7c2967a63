// The known-inside test on a vector of samples at once: the same operations for every lane as
// for one sample, so that the lanes kernel and KnownInside agree bit for bit. V is a vector of
// doubles, M the vector of 64-bit integers of the same width (GCC vector extensions); `sqrt`
// takes the square root of every lane.
#pragma once

#include "engine/known_inside.h"

namespace zv {

// All ones in the lanes whose c is known to keep the orbit of 0 inside (z0 is not looked at).
template <typename V, typename M, typename Sqrt>
inline M KnownInsideLanes(V c_re, V c_im, Sqrt sqrt) {
    constexpr double r = kKnownInsideMultiplier;
    const V zero = V{} + 0.0;
    // Period-2 bulb: the 2-cycle's multiplier is 4 (c + 1).
    const V u = c_re + 1.0;
    const M bulb = (u * u + c_im * c_im) < (r / 4) * (r / 4);
    // Main cardioid: the fixed point's multiplier is 1 - s with s = sqrt(1 - 4c), principal
    // root, and |1 - s|^2 = 1 - 2 re(s) + |1 - 4c|. The cardioid lies within -0.75 <= re <=
    // 0.25 and |im| <= 0.65: outside a box a little larger the roots are not looked at (they
    // may be NaN or infinite there).
    const M box = (c_re > -0.8) & (c_re < 0.3) & (c_im > -0.7) & (c_im < 0.7);
    const V a = 1.0 - 4.0 * c_re;
    const V b = -4.0 * c_im;
    const V m = sqrt(a * a + b * b);
    // m is |a| or more, but may round just below it: no root of a negative.
    const V t = m + a;
    const V s_re = sqrt((t > zero ? t : zero) / 2.0);
    const M cardioid = box & (((1.0 - 2.0 * s_re) + m) < r * r);
    return bulb | cardioid;
}

}  // namespace zv

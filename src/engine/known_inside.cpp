// The regions of the z^2 parameter plane where the orbit of 0 is attracted to a fixed point or a
// 2-cycle with a multiplier of modulus at most 0.95. There the orbit converges to that cycle at
// a rate of 0.95 or better per update, and rounding (a few units in the 16th digit per update)
// cannot carry it off a basin that wide: it ends in an exact repeat of its own doubles, which
// the cycle detection would find, and never reaches the escape radius. The margin keeps clear
// of the regions' rims, where the attraction weakens and the plain loop may take arbitrarily
// long to settle. The tests run the exact cycle detection along both rims.
#include "engine/known_inside.h"

#include <array>
#include <cmath>

namespace zv {

bool KnownInside(double z0_re, double z0_im, double c_re, double c_im) {
    if (!(z0_re == 0 && z0_im == 0)) return false;
    constexpr double r = kKnownInsideMultiplier;
    // Period-2 bulb: the 2-cycle's multiplier is 4 (c + 1).
    const double u = c_re + 1;
    if (u * u + c_im * c_im < (r / 4) * (r / 4)) return true;
    // Main cardioid: the fixed point's multiplier is 1 - s with s = sqrt(1 - 4c), principal
    // root, and |1 - s|^2 = 1 - 2 re(s) + |1 - 4c|. The cardioid lies within -0.75 <= re <=
    // 0.25 and |im| <= 0.65; a box a little larger spares the roots for most points outside.
    if (!(c_re > -0.8 && c_re < 0.3 && c_im > -0.7 && c_im < 0.7)) return false;
    const double a = 1 - 4 * c_re;
    const double b = -4 * c_im;
    const double m = std::sqrt(a * a + b * b);
    // m is |a| or more, but may round just below it: no root of a negative (a NaN takes 0
    // too, and fails the test below through m).
    const double t = m + a;
    const double s_re = std::sqrt((t > 0 ? t : 0) / 2);
    return (1 - 2 * s_re) + m < r * r;
}

void IterateBatchKnowingInside(std::uint32_t row, const BatchSamples& samples, std::size_t n,
                               std::uint32_t limit, std::uint32_t* counts) noexcept {
    if (row != 0) {
        IterateBatch(row, samples, n, limit, counts);
        return;
    }
    // Blocks of a fixed size: the samples left to iterate are gathered, iterated together, and
    // their counts put back in place.
    constexpr std::size_t kBlock = 256;
    std::array<double, kBlock> zr, zi, cr, ci;
    std::array<std::uint32_t, kBlock> index, rest;
    for (std::size_t first = 0; first < n; first += kBlock) {
        const std::size_t size = n - first < kBlock ? n - first : kBlock;
        std::size_t left = 0;
        for (std::size_t j = first; j < first + size; ++j) {
            if (KnownInside(samples.z0_re[j], samples.z0_im[j], samples.c_re[j],
                            samples.c_im[j])) {
                counts[j] = limit + 1;
                continue;
            }
            zr[left] = samples.z0_re[j];
            zi[left] = samples.z0_im[j];
            cr[left] = samples.c_re[j];
            ci[left] = samples.c_im[j];
            index[left] = static_cast<std::uint32_t>(j - first);
            ++left;
        }
        if (left == 0) continue;
        IterateBatch(row, {zr.data(), zi.data(), cr.data(), ci.data()}, left, limit, rest.data());
        for (std::size_t k = 0; k < left; ++k) counts[first + index[k]] = rest[k];
    }
}

}  // namespace zv

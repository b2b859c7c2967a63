// Brent's scheme on the plain loop: an iterate is kept at ages 1, 2, 4, 8, ... and every new
// iterate is compared with it bit for bit. A repeat proves the orbit a cycle of iterates that
// all passed the escape test (the loop would have stopped at the first that failed), so it
// never escapes and the count is L + 1 at once. No tolerance: the bits decide.
#include "engine/periodic.h"

#include <array>
#include <bit>

#include "engine/equations.h"

namespace zv {
namespace {

bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

template <typename P>
std::uint32_t Loop(double x, double y, double cr, double ci, std::uint32_t limit) {
    double kept_x = x;  // z0, the iterate of age 0
    double kept_y = y;
    std::uint64_t next_keep = 1;
    for (std::uint32_t k = 1;; ++k) {
        double nx;
        double ny;
        const double r2 = P::Step(x, y, cr, ci, nx, ny);
        x = nx;
        y = ny;
        if (k == limit + 1) return k;
        if (!(4.0 > r2)) return k;
        // z0 to z(k-1) passed the test; z(k) equal to a kept earlier iterate closes a cycle.
        if (SameBits(x, kept_x) && SameBits(y, kept_y)) return limit + 1;
        if (k == next_keep) {
            kept_x = x;
            kept_y = y;
            next_keep *= 2;
        }
    }
}

using Kernel = std::uint32_t (*)(double, double, double, double, std::uint32_t);

constexpr std::array<Kernel, 4> kKernels = {&Loop<equations::Pow2>, &Loop<equations::Pow3>,
                                            &Loop<equations::Pow5>, &Loop<equations::Pow7>};

}  // namespace

std::uint32_t IteratePeriodic(std::uint32_t row, double z0_re, double z0_im, double c_re,
                              double c_im, std::uint32_t limit) {
    return kKernels[row](z0_re, z0_im, c_re, c_im, limit);
}

}  // namespace zv

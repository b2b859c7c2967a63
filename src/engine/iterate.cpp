// The escape-time loop, written once over the exponent and the recording flag. The plain loop
// touches no memory, allocates nothing and calls nothing of the host: it is the reference that
// any faster path must match bit for bit.
#include "engine/iterate.h"

#include <array>

#include "engine/equations.h"
#include "engine/fast_paths.h"
#include "engine/periodic.h"

namespace zv {
namespace {

using equations::Pow2;
using equations::Pow3;
using equations::Pow5;
using equations::Pow7;

// The update that starts from the escaping iterate is still made, so z0 = 2 counts 1.
// Without recording the result is min(e + 1, L + 1); with recording min(e + 1, L - 1) for
// L >= 2, and `orbit` must have room for max(L, 2) entries.
template <typename P, bool kRecord>
std::uint32_t Loop(double x, double y, double cr, double ci, std::uint32_t limit,
                   OrbitEntry* orbit) {
    if constexpr (kRecord) orbit[0] = {ci, cr};
    for (std::uint32_t k = 1;; ++k) {
        double nx;
        double ny;
        const double r2 = P::Step(x, y, cr, ci, nx, ny);
        x = nx;
        y = ny;
        if constexpr (kRecord) {
            orbit[k] = {y, x};
            if (k + 1 >= limit) return k;
            if (!(4.0 > r2)) {
                orbit[k + 1] = orbit[k];  // the repeated entry marks the end of an escaped orbit
                return k;
            }
        } else {
            if (k == limit + 1) return k;
            if (!(4.0 > r2)) return k;
        }
    }
}

using Kernel = std::uint32_t (*)(double, double, double, double, std::uint32_t, OrbitEntry*);

struct KernelPair {
    Kernel plain;
    Kernel recording;
};

template <typename P>
constexpr KernelPair PairOf() {
    return {&Loop<P, false>, &Loop<P, true>};
}

// By equation value 1 to 4: exponents 2, 3, 5 and 7.
constexpr std::array<KernelPair, 4> kKernels = {PairOf<Pow2>(), PairOf<Pow3>(), PairOf<Pow5>(),
                                                PairOf<Pow7>()};

}  // namespace

std::uint32_t IterateReference(std::uint32_t row, double z0_re, double z0_im, double c_re,
                               double c_im, std::uint32_t limit) {
    return kKernels[row].plain(z0_re, z0_im, c_re, c_im, limit, nullptr);
}

std::uint32_t IterateEquation(const RenderContext& ctx, double z0_re, double z0_im, double c_re,
                              double c_im, std::uint32_t limit, OrbitEntry* orbit) {
    const std::uint32_t row = ctx.equation_row;
    if (orbit != nullptr) return kKernels[row].recording(z0_re, z0_im, c_re, c_im, limit, orbit);
    if (FastPathsEnabled()) return IteratePeriodic(row, z0_re, z0_im, c_re, c_im, limit);
    return IterateReference(row, z0_re, z0_im, c_re, c_im, limit);
}

}  // namespace zv

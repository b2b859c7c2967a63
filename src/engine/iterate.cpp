// The escape-time loop, written once over the exponent and the recording flag. The plain loop
// touches no memory, allocates nothing and calls nothing of the host: it is the reference that
// any faster path must match bit for bit.
#include "engine/iterate.h"

#include <array>

#include "engine/convert.h"
#include "frame/param_index.h"

namespace zv {
namespace {

// Each Step forms the powers by repeated multiplication, computes the new z from the old one
// in the written order (products before sums, both left to right) and returns the squared
// modulus of the old z, which is what the escape test reads.
struct Pow2 {
    static double Step(double x, double y, double cr, double ci, double& nx, double& ny) {
        const double x2 = x * x, y2 = y * y;
        nx = x2 - y2 + cr;
        ny = (x + x) * y + ci;
        return x2 + y2;
    }
};

struct Pow3 {
    static double Step(double x, double y, double cr, double ci, double& nx, double& ny) {
        const double x2 = x * x, x3 = x2 * x;
        const double y2 = y * y, y3 = y2 * y;
        nx = x3 - x * 3 * y2 + cr;
        ny = x2 * 3 * y - y3 + ci;
        return x2 + y2;
    }
};

struct Pow5 {
    static double Step(double x, double y, double cr, double ci, double& nx, double& ny) {
        const double x2 = x * x, x3 = x2 * x, x4 = x3 * x, x5 = x4 * x;
        const double y2 = y * y, y3 = y2 * y, y4 = y3 * y, y5 = y4 * y;
        nx = x5 - x3 * 10 * y2 + x * 5 * y4 + cr;
        ny = x4 * 5 * y - x2 * 10 * y3 + y5 + ci;
        return x2 + y2;
    }
};

struct Pow7 {
    static double Step(double x, double y, double cr, double ci, double& nx, double& ny) {
        const double x2 = x * x, x3 = x2 * x, x4 = x3 * x, x5 = x4 * x, x6 = x5 * x, x7 = x6 * x;
        const double y2 = y * y, y3 = y2 * y, y4 = y3 * y, y5 = y4 * y, y6 = y5 * y, y7 = y6 * y;
        nx = x7 - x5 * 21 * y2 + x3 * 35 * y4 - x * 7 * y6 + cr;
        ny = x6 * 7 * y - x4 * 35 * y3 + x2 * 21 * y5 - y7 + ci;
        return x2 + y2;
    }
};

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

std::uint32_t IterateEquation(const RenderContext& ctx, double z0_re, double z0_im, double c_re,
                              double c_im, std::uint32_t limit, OrbitEntry* orbit) {
    // An equation value outside 1 to 4 takes the nearest row.
    std::int32_t eq = TruncTo<std::int32_t>(ReadParam(ctx, PARAM_EQUATION));
    if (eq < 1) eq = 1;
    if (eq > 4) eq = 4;
    const KernelPair& pair = kKernels[static_cast<std::size_t>(eq - 1)];
    return orbit != nullptr ? pair.recording(z0_re, z0_im, c_re, c_im, limit, orbit)
                            : pair.plain(z0_re, z0_im, c_re, c_im, limit, nullptr);
}

}  // namespace zv

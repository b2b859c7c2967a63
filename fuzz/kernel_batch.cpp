// The kernel batch of a fuzz input: lanes, cycle detection and the known-inside test held
// against the plain loop, count for count.
#include "fuzz/kernel_batch.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/iterate.h"
#include "engine/iterate_simd.h"
#include "engine/known_inside.h"
#include "engine/periodic.h"
#include "engine/sample_start.h"

namespace zv::fuzz {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Coordinates where counts are long, cycles slow to settle or values special: the cardioid's
// cusp and neck, the bulbs' edges, the escape radius, and what no plane point is.
// clang-format off
constexpr double kCoordinates[] = {
    0.0, -0.0, 0.25, 0.2500001, -0.75, -0.7500001, 0.001, -0.1226, 0.7449, -1.25, -1.75,
    -2.0, 2.0, -0.5, 0.5, 1.0, -1.0, 0.3, -0.12, 0.74, -0.391, 0.587, 1e-310, -1e-310,
    1e300, -1e300, kNaN, kInf, -kInf, std::numeric_limits<double>::max()};
constexpr std::uint32_t kLimits[] = {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64, 65, 100,
                                     300, 1000, 4096, 100000, 1000000};
// clang-format on

// A coordinate from the table, or raw bits; half the time moved by up to 32 units in the last
// place, to either side of the edge the table names.
double Coordinate(Reader& in) {
    const double v = in.PickOrRaw(kCoordinates);
    const std::uint8_t nudge = in.Byte();
    if (nudge < 0x80) return v;
    const std::int64_t delta = (nudge & 0x3F) - 32;
    return __builtin_bit_cast(
        double, __builtin_bit_cast(std::uint64_t, v) + static_cast<std::uint64_t>(delta));
}

// Bit for bit, or both not a number.
bool Same(double a, double b) {
    return (a != a && b != b) ||
           __builtin_bit_cast(std::uint64_t, a) == __builtin_bit_cast(std::uint64_t, b);
}

// The batch's set-up in the same lanes: the samples' positions along one axis against the
// formula of PixelToPlane, and their starts under a set choice against StartOf. The points are
// the samples' constants, the offsets their real starts.
bool SetUpLanes(Reader& in, LaneSet set, const std::vector<double>& zr,
                const std::vector<double>& cr, const std::vector<double>& ci, std::string* why) {
    const std::size_t n = cr.size();
    const double base = Coordinate(in);
    const PlaneAxis axis{Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in)};
    std::vector<double> at(n);
    for (std::size_t i = 0; i < n; ++i) at[i] = base + zr[i];
    PlaneCoordinatesWith(set, axis, n, at.data());
    for (std::size_t i = 0; i < n; ++i) {
        const double want = ((base + zr[i]) - axis.origin) / axis.span * axis.extent + axis.min;
        if (!Same(at[i], want)) {
            *why = "lanes position " + std::to_string(at[i]) + " against " + std::to_string(want) +
                   ", sample " + std::to_string(i);
            return false;
        }
    }
    const SampleInputs inputs{1 + in.Byte() % 6,
                              {Coordinate(in), Coordinate(in)},
                              {Coordinate(in), Coordinate(in)},
                              {Coordinate(in), Coordinate(in)},
                              1,
                              false};
    std::vector<double> z0r(n, 7.0), z0i(n, 7.0), c_re = cr, c_im = ci;
    BatchStartsWith(set, inputs, n, {z0r.data(), z0i.data(), c_re.data(), c_im.data()});
    for (std::size_t i = 0; i < n; ++i) {
        const SampleStart want = StartOf(inputs, {cr[i], ci[i]});
        if (!Same(z0r[i], want.z0.re) || !Same(z0i[i], want.z0.im) || !Same(c_re[i], want.c.re) ||
            !Same(c_im[i], want.c.im)) {
            *why = "lanes start differs from StartOf, sample " + std::to_string(i) +
                   ", set choice " + std::to_string(inputs.set_choice);
            return false;
        }
    }
    return true;
}

}  // namespace

bool KernelBatch(Reader& in, double* budget, std::string* why) {
    const LaneSet set = in.Pick(kLaneSets);
    const std::uint32_t row = in.Byte() % 4;
    std::uint32_t limit = in.PickOrRaw(kLimits);
    // Up to 64 samples: every stream of the widest lanes busy, and a short last chunk.
    const std::size_t n = 1 + in.Byte() % 64;
    std::vector<double> zr(n), zi(n), cr(n), ci(n);
    const std::uint8_t roles = in.Byte();
    for (std::size_t i = 0; i < n; ++i) {
        // Mandelbrot samples start at 0; Julia samples share one c; any others take both.
        const bool from_zero = (roles & 1) != 0 && (i % 2 == 0 || (roles & 2) != 0);
        zr[i] = from_zero ? 0.0 : Coordinate(in);
        zi[i] = from_zero ? 0.0 : Coordinate(in);
        const bool shared = (roles & 4) != 0 && i > 0;
        cr[i] = shared ? cr[0] : Coordinate(in);
        ci[i] = shared ? ci[0] : Coordinate(in);
    }

    // Three kernels for each sample, each at most L + 1 updates.
    const double per_limit = 3.0 * static_cast<double>(n);
    if (per_limit * (static_cast<double>(limit) + 1) > *budget) {
        const double fits = *budget / per_limit - 1;
        if (fits < 0) return true;
        limit = static_cast<std::uint32_t>(fits);
    }
    *budget -= per_limit * (static_cast<double>(limit) + 1);

    std::vector<std::uint32_t> lanes(n, 0xFFFFFFFF);
    if (LaneSetAvailable(set)) {
        IterateBatchWith(set, row, BatchSamples{zr.data(), zi.data(), cr.data(), ci.data()}, n,
                         limit, lanes.data());
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t plain = IterateReference(row, zr[i], zi[i], cr[i], ci[i], limit);
        const auto differs = [&](const char* kernel, std::uint32_t count) {
            *why = std::string(kernel) + " count " + std::to_string(count) + " against " +
                   std::to_string(plain) + " of the plain loop, sample " + std::to_string(i) +
                   ", row " + std::to_string(row) + ", limit " + std::to_string(limit);
            return false;
        };
        if (LaneSetAvailable(set) && lanes[i] != plain) return differs("lanes", lanes[i]);
        const std::uint32_t periodic = IteratePeriodic(row, zr[i], zi[i], cr[i], ci[i], limit);
        if (periodic != plain) return differs("cycle detection", periodic);
        if (row == 0 && KnownInside(zr[i], zi[i], cr[i], ci[i]) && plain != limit + 1) {
            return differs("known inside", limit + 1);
        }
    }
    return !LaneSetAvailable(set) || SetUpLanes(in, set, zr, cr, ci, why);
}

}  // namespace zv::fuzz

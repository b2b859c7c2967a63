// The fast kernels (cycle detection, SIMD lanes of every lane set the processor has) against
// the plain loop, count for count, over points on and off each set's boundary, inside it,
// NaN, infinite and huge values, and limits from 0 up.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/iterate.h"
#include "engine/iterate_simd.h"
#include "engine/periodic.h"
#include "support/sample_arrays.h"

namespace zv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Samples = test::SampleArrays;

// A grid over the boundary region in both roles (Mandelbrot: c varies; Julia: z0 varies), a
// fine strip across the main cardioid's edge where counts are long and cycles slow to settle,
// and the special values, placed among ordinary samples so they share vectors with them.
Samples Grid() {
    Samples s;
    for (int j = 0; j < 23; ++j) {
        for (int i = 0; i < 37; ++i) {
            const double re = -2.1 + i * 0.0771;
            const double im = -1.3 + j * 0.1191;
            s.Add(0, 0, re, im);
            s.Add(re, im, -0.12, 0.74);
        }
    }
    for (int i = 0; i < 64; ++i) s.Add(0, 0, 0.2499 + i * 2e-6, 0.0);
    for (int i = 0; i < 64; ++i) s.Add(0, 0, -0.75, 0.001 * i);  // the cardioid's neck
    const double specials[] = {kNaN, kInf, -kInf, 1e300, -1e300, 1e-310, 0.0, -0.0, 2.0, -2.0};
    for (const double v : specials) {
        s.Add(0, 0, v, 0);
        s.Add(0, 0, 0, v);
        s.Add(v, 0, 0, 0);
        s.Add(0, v, 0.3, 0.1);
        s.Add(v, v, v, v);
    }
    return s;
}

std::vector<LaneSet> AvailableSets() {
    std::vector<LaneSet> sets;
    for (const LaneSet set : kLaneSets) {
        if (LaneSetAvailable(set)) sets.push_back(set);
    }
    return sets;
}

TEST(FastKernels, GiveThePlainCounts) {
    const Samples s = Grid();
    const std::uint32_t limits[] = {0, 1, 2, 7, 65, 300, 2000};
    std::vector<std::uint32_t> want(s.size());
    std::vector<std::uint32_t> got(s.size());
    for (std::uint32_t row = 0; row < 4; ++row) {
        for (const std::uint32_t limit : limits) {
            for (std::size_t i = 0; i < s.size(); ++i) {
                want[i] = IterateReference(row, s.zr[i], s.zi[i], s.cr[i], s.ci[i], limit);
            }
            for (std::size_t i = 0; i < s.size(); ++i) {
                SCOPED_TRACE(testing::Message()
                             << "periodic, row " << row << " limit " << limit << " sample " << i);
                ASSERT_EQ(IteratePeriodic(row, s.zr[i], s.zi[i], s.cr[i], s.ci[i], limit), want[i]);
            }
            for (const LaneSet set : AvailableSets()) {
                // Batches of every size up to a few vectors, and the whole grid at once.
                for (const std::size_t batch :
                     {std::size_t{1}, std::size_t{3}, std::size_t{15}, std::size_t{64}, s.size()}) {
                    std::fill(got.begin(), got.end(), 0xFFFFFFFFu);
                    for (std::size_t i = 0; i < s.size(); i += batch) {
                        const std::size_t n = std::min(batch, s.size() - i);
                        const BatchSamples view{&s.zr[i], &s.zi[i], &s.cr[i], &s.ci[i]};
                        IterateBatchWith(set, row, view, n, limit, &got[i]);
                    }
                    for (std::size_t i = 0; i < s.size(); ++i) {
                        SCOPED_TRACE(testing::Message() << "lanes " << static_cast<int>(set)
                                                        << ", row " << row << " limit " << limit
                                                        << " batch " << batch << " sample " << i);
                        ASSERT_EQ(got[i], want[i]);
                    }
                }
            }
        }
    }
}

// Cycles are found, not just waited out: the worked inside points count L + 1 with a limit
// that the plain loop would take long over.
TEST(FastKernels, InsidePointsCountLimitPlusOne) {
    constexpr std::uint32_t kLimit = 1000000;
    Samples s;
    s.Add(0, 0, 0, 0);       // the origin is a fixed point at once
    s.Add(0, 0, -1, 0);      // 0, -1, 0, -1: a cycle of two
    s.Add(0.5, 0.5, 0, 0);   // a Julia point falling into the fixed point 0
    s.Add(0, 0, -0.1, 0.1);  // inside the main cardioid
    std::vector<std::uint32_t> got(s.size());
    for (const LaneSet set : AvailableSets()) {
        IterateBatchWith(set, 0, s.View(), s.size(), kLimit, got.data());
        for (std::size_t i = 0; i < s.size(); ++i) {
            SCOPED_TRACE(testing::Message()
                         << "lanes " << static_cast<int>(set) << " sample " << i);
            EXPECT_EQ(got[i], kLimit + 1);
            EXPECT_EQ(IteratePeriodic(0, s.zr[i], s.zi[i], s.cr[i], s.ci[i], kLimit), kLimit + 1);
        }
    }
}

}  // namespace
}  // namespace zv

// Samples of z^2 known to stay inside: which are, and that the plain count of each is L + 1.
#include "engine/known_inside.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/iterate.h"
#include "engine/iterate_simd.h"
#include "engine/periodic.h"

namespace zv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(KnownInside, Regions) {
    const struct {
        double z0_re, z0_im, c_re, c_im;
        bool known;
    } cases[] = {
        {0, 0, 0, 0, true},                                   // the cardioid's centre
        {0, 0, -1, 0, true},                                  // the bulb's centre
        {-0.0, 0, -0.1, 0.3, true},                           // a negative zero start is still 0
        {0, 0, 0.2, 0, true},       {0, 0, 0.25, 0, false},   // the cusp: multiplier 1
        {0, 0, 0.24, 0, true},                                // multiplier 0.8
        {0, 0, 0.2494, 0, true},                              // multiplier 0.951
        {0, 0, 0.24999, 0, false},                            // inside, but too near the cusp
        {0, 0, -0.75, 0, false},                              // where cardioid and bulb meet
        {0, 0, -1.2, 0, true},      {0, 0, -1.245, 0, true},  // bulb multipliers 0.8 and 0.98
        {0, 0, -1.249, 0, false},                             // inside the bulb, near its rim
        {0, 0, 0.3, 0, false},                                // outside
        {0, 0, -2, 0, false},       {0.1, 0, 0, 0, false},    // another start: the orbit of 0 says
                                                              // nothing of it
        {0, 1e-300, 0, 0, false},   {0, 0, kNaN, 0, false},  {0, 0, 0, kNaN, false},
        {0, 0, -kInf, 0, false},    {0, 0, 0, kInf, false},  {kNaN, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "z0 " << c.z0_re << ", " << c.z0_im << "; c " << c.c_re << ", " << c.c_im);
        EXPECT_EQ(KnownInside(c.z0_re, c.z0_im, c.c_re, c.c_im), c.known);
    }
}

// Points on the rims of both regions, just inside, and a grid over them: the exact cycle
// detection proves each one's orbit a repeating cycle before the module's largest limit, so the
// plain count is L + 1 for every limit. The rims are where the attraction is weakest.
std::vector<std::pair<double, double>> RimAndGrid() {
    std::vector<std::pair<double, double>> points;
    constexpr int kRim = 20000;
    const double r = kKnownInsideMultiplier * (1 - 1e-12);
    for (int i = 0; i < kRim; ++i) {
        const double t = 2 * std::numbers::pi * i / kRim;
        const double l_re = r * std::cos(t);
        const double l_im = r * std::sin(t);
        // c = l/2 - l^2/4 on the cardioid, c = -1 + l/4 on the bulb.
        points.emplace_back(l_re / 2 - (l_re * l_re - l_im * l_im) / 4, l_im / 2 - l_re * l_im / 2);
        points.emplace_back(-1 + l_re / 4, l_im / 4);
    }
    for (double re = -1.25; re <= 0.3; re += 0.01) {
        for (double im = -0.7; im <= 0.7; im += 0.01) points.emplace_back(re, im);
    }
    return points;
}

TEST(KnownInside, EveryKnownPointRepeatsBeforeTheLargestLimit) {
    constexpr std::uint32_t kLargestLimit = 1000000;
    int known = 0;
    for (const auto& [re, im] : RimAndGrid()) {
        if (!KnownInside(0, 0, re, im)) continue;
        ++known;
        SCOPED_TRACE(testing::Message() << "c " << re << ", " << im);
        ASSERT_EQ(IteratePeriodic(0, 0, 0, re, im, kLargestLimit), kLargestLimit + 1);
    }
    EXPECT_GT(known, 40000);  // the rims and the grid's inner points were all tried
}

// The lanes give each sample its plain count, known or not, at every limit and in both lane sets;
// the known samples lie among others that escape at every age, so the test meets chunks at
// every stage.
TEST(KnownInside, LanesCountsArePlainCounts) {
    std::vector<double> zr, zi, cr, ci;
    for (double re = -2.1; re <= 0.6; re += 0.0371) {
        for (double im = -1.2; im <= 1.2; im += 0.0517) {
            zr.push_back(0);
            zi.push_back(0);
            cr.push_back(re);
            ci.push_back(im);
        }
    }
    // A few starts that are not 0, and values the box must refuse.
    zr[3] = 0.25;
    cr[10] = kNaN;
    ci[11] = kInf;
    for (const LaneSet set : kLaneSets) {
        if (!LaneSetAvailable(set)) continue;
        for (const std::uint32_t limit : {0u, 1u, 2u, 15u, 16u, 17u, 300u, 5000u}) {
            for (const std::uint32_t row : {0u, 1u}) {
                std::vector<std::uint32_t> counts(cr.size());
                IterateBatchWith(set, row, {zr.data(), zi.data(), cr.data(), ci.data()}, cr.size(),
                                 limit, counts.data());
                for (std::size_t i = 0; i < cr.size(); ++i) {
                    SCOPED_TRACE(testing::Message()
                                 << "limit " << limit << ", row " << row << ", sample " << i);
                    ASSERT_EQ(counts[i], IterateReference(row, zr[i], zi[i], cr[i], ci[i], limit));
                }
            }
        }
    }
}

}  // namespace
}  // namespace zv

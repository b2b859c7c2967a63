// The host's remainder against the C library's, bit for bit, where it takes its short cuts and
// around them.
#include "sim/runtime_callbacks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zv::sim {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// Every sign of x and y for each magnitude pair: below the divisor, equal to it, between one
// and two divisors (and just below two), beyond, zeros, subnormals, the largest doubles, and
// infinities and NaN on either side.
TEST(HostFmod, GivesTheLibrarysBits) {
    const std::vector<std::pair<double, double>> magnitudes = {
        {0, 360},
        {337.5, 360},
        {360, 360},
        {382.5, 360},
        {719.9999999, 360},
        {720, 360},
        {721, 360},
        {1e300, 360},
        {5, 0.1},
        {0.3, 0.1},
        {0.19999999999999998, 0.1},
        {7, 3},
        {6, 3},
        {3, 7},
        {5, 0},
        {0, 0},
        {kTiny, kTiny},
        {3 * kTiny, 2 * kTiny},
        {kMax, kMax / 2},
        {kMax, kMax},
        {kMax, 1.5},
        {1.5, kMax},
        {kInf, 2},
        {2, kInf},
        {kInf, kInf},
        {std::nan(""), 2},
        {2, std::nan("")},
    };
    for (const auto& [mx, my] : magnitudes) {
        for (const double sx : {1.0, -1.0}) {
            for (const double sy : {1.0, -1.0}) {
                const double x = std::copysign(mx, sx);
                const double y = std::copysign(my, sy);
                SCOPED_TRACE(testing::Message() << "fmod(" << x << ", " << y << ")");
                const double want = std::fmod(x, y);
                const double got = HostFmod(x, y);
                if (std::isnan(want)) {
                    EXPECT_TRUE(std::isnan(got));
                } else {
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(got),
                              std::bit_cast<std::uint64_t>(want));
                }
            }
        }
    }
}

// Numbers as the palettes make them, and random bit patterns of both, near and far apart.
TEST(HostFmod, AgreesOverManyArguments) {
    std::uint64_t seed = 42;
    const auto next = [&] {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return seed;
    };
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = next();
        double x, y;
        if (i % 2 == 0) {
            const double t = static_cast<double>(next() % 5000);
            const double s1 = static_cast<double>(next() % 300 + 1);
            x = (bits & 1) != 0 ? ((t / s1) * 45 + 337.5) + static_cast<double>(next() % 360) : t;
            y = (bits & 1) != 0 ? 360 : s1;
        } else {
            x = std::bit_cast<double>(bits);
            // y within a few binades of x, so that both short cuts and their edges are met.
            const std::uint64_t shift = (next() % 5) << 52;
            y = std::bit_cast<double>(
                (next() & 0x800FFFFFFFFFFFFFu) |
                ((bits & 0x7FF0000000000000u) - std::min(shift, bits & 0x7FF0000000000000u)));
        }
        const double want = std::fmod(x, y);
        const double got = HostFmod(x, y);
        if (std::isnan(want)) {
            ASSERT_TRUE(std::isnan(got)) << x << " " << y;
        } else {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
                << "fmod(" << x << ", " << y << ")";
        }
    }
}

}  // namespace
}  // namespace zv::sim

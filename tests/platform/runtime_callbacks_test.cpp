// The host's remainder against the C library's, bit for bit, where it takes its short cuts and
// around them; the host's exp and log at the view extents of the Linux and Windows comparison.
#include "sim/runtime_callbacks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "sim/fpu_control.h"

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

// The view's half extent is exp(log(1e-17) * (m + 29) / 129) * 10000. The expected values are
// the correctly rounded results, from a 200-bit evaluation; the arguments are those of the
// magnifications that the comparison of Linux and Windows renders uses. Run in the state the
// host gives the module: under the 53-bit x87 word MinGW's exp was one unit in the last place
// off for 3.7, 9 and 41.7, and the views moved.
TEST(HostMath, ViewExtentsAreCorrectlyRounded) {
    SetHostFloatingPointState();
    const struct {
        const char* name;
        double (*f)(double);
        std::uint64_t x, want;
    } cases[] = {
        {"log(1e-17)", HostLog, 0x3c670ef54646d497, 0xc043926cd770aa67},
        {"exp at magnification 3.7", HostExp, 0xc023d8568bdc35b6, 0x3f09b844d4efa474},
        {"exp at magnification 9", HostExp, 0xc0270fc1bc5d103a, 0x3ee499bb0500cc81},
        {"exp at magnification 41.7", HostExp, 0xc035740c241ca2f8, 0x3e008eba5f078c0a},
        {"exp at magnification 0", HostExp, 0xc021997fa3f62e11, 0x3f23c2c3b89363ea},
        {"exp at magnification 2.5", HostExp, 0xc0231de75568178e, 0x3f12823d8e9202b8},
        {"exp at magnification 4.5", HostExp, 0xc02454a0b0299f26, 0x3f042d211c1cc616},
        {"exp at magnification 7.3", HostExp, 0xc02607a42f38902c, 0x3ef140e9ff3bd741},
        {"exp at magnification -3.7", HostExp, 0xc01eb55178204cd9, 0x3f3e5d68043e2105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(c.f(std::bit_cast<double>(c.x))), c.want);
    }
}

}  // namespace
}  // namespace zv::sim

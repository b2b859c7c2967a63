// The kernels: the counts and recorded entries of the worked cases, and every equation against
// a plain reference loop over a grid of points, bit for bit.
#include "engine/iterate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "params/param_index.h"
#include "support/fixture_host.h"

namespace zv {
namespace {

using test::FixtureHost;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Marks entries the loop must not touch.
constexpr std::uint64_t kUntouchedBits = 0x7FF4DEADBEEF0000;

// Fills both halves of every entry with the marker, so that a write to either half shows up
// afterwards.
std::vector<OrbitEntry> Untouched(std::size_t entries) {
    const double u = std::bit_cast<double>(kUntouchedBits);
    return std::vector<OrbitEntry>(entries, OrbitEntry{u, u});
}

// Stricter than == on zeros, since 0.0 and -0.0 differ here, and looser on NaN, since a NaN equals
// itself when its bits match. The marker is a NaN, so == could not recognise it.
bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool Untouched(const OrbitEntry& e) {
    return std::bit_cast<std::uint64_t>(e.im) == kUntouchedBits &&
           std::bit_cast<std::uint64_t>(e.re) == kUntouchedBits;
}

// The returned reference points into the caller's optional, so view must outlive every use of it.
// Building has to fill view, because it is dereferenced without a check.
const RenderContext& ContextFor(FixtureHost& f, std::int32_t equation,
                                std::optional<RenderContext>* view) {
    f.SetPopup(PARAM_EQUATION, equation);
    (void)BuildRenderContext(&f.in(), f.params(), nullptr, false, view);
    return **view;
}

// The iteration as plainly as it can be written: powers by repeated multiplication, each new
// part in the written order, the escape test on the z the update started from.
struct Reference {
    // The power of z: 2, 3 or 5, and Step treats any other value as 7.
    int p;
    // Holds the count after Plain or Recorded returns; each run overwrites it.
    std::uint32_t n = 0;
    std::vector<OrbitEntry> orbit;

    // Expands z^p + c into real and imaginary parts. The grouping of the products and sums
    // matters: regrouping them can change the rounding, and the results are compared bit for bit.
    void Step(double& x, double& y, double cr, double ci) const {
        // The index is the exponent, so xp[3] is x cubed.
        double xp[8] = {1, x}, yp[8] = {1, y};
        for (int i = 2; i < 8; ++i) {
            xp[i] = xp[i - 1] * x;
            yp[i] = yp[i - 1] * y;
        }
        double nx = 0, ny = 0;
        if (p == 2) {
            nx = xp[2] - yp[2] + cr;
            ny = (x + x) * y + ci;
        } else if (p == 3) {
            nx = (xp[3] - (x * 3) * yp[2]) + cr;
            ny = ((xp[2] * 3) * y - yp[3]) + ci;
        } else if (p == 5) {
            nx = ((xp[5] - (xp[3] * 10) * yp[2]) + (x * 5) * yp[4]) + cr;
            ny = (((xp[4] * 5) * y - (xp[2] * 10) * yp[3]) + yp[5]) + ci;
        } else {
            nx = (((xp[7] - (xp[5] * 21) * yp[2]) + (xp[3] * 35) * yp[4]) - (x * 7) * yp[6]) + cr;
            ny = ((((xp[6] * 7) * y - (xp[4] * 35) * yp[3]) + (xp[2] * 21) * yp[5]) - yp[7]) + ci;
        }
        // x and y change only after both new parts are computed, since each part needs the old
        // values of both.
        x = nx;
        y = ny;
    }

    // Counts updates, including the one made from the z that escaped. With z0 = 0 and c = 1, z
    // goes 0, 1, 2; the third pass sees 2 * 2 = 4 and returns 3. An orbit that stays inside
    // returns limit + 1.
    void Plain(double x, double y, double cr, double ci, std::uint32_t limit) {
        for (n = 1;; ++n) {
            // Written as a negated "less than" so that a NaN, which fails every comparison, counts
            // as escaped.
            const bool escaped = !(x * x + y * y < 4.0);
            Step(x, y, cr, ci);
            if (n == limit + 1 || escaped) return;
        }
    }

    // Needs a limit of at least 2, because the orbit has limit entries and the first pass already
    // writes entry 1. An inside orbit returns limit - 1, not limit + 1 as in Plain.
    void Recorded(double x, double y, double cr, double ci, std::uint32_t limit) {
        orbit = Untouched(limit);
        // Entries hold the imaginary part first. Entry 0 is c rather than z0.
        orbit[0] = {ci, cr};
        for (n = 1;; ++n) {
            const bool escaped = !(x * x + y * y < 4.0);
            Step(x, y, cr, ci);
            orbit[n] = {y, x};
            // This check comes before the escape branch so that the copy to entry n + 1 stays
            // inside the buffer. With limit 3 and c = 1, the loop ends at n = 2 and makes no copy.
            if (n + 1 >= limit) return;
            if (escaped) {
                orbit[n + 1] = orbit[n];
                return;
            }
        }
    }
};

struct Case {
    const char* name;
    std::int32_t equation;
    double z0_re, z0_im, c_re, c_im;
    std::uint32_t limit;
    // Chooses between the recording loop and the plain one, which count differently: the origin
    // with limit 300 gives 299 recorded and 301 plain.
    bool record;
    std::uint32_t expected;
};

TEST(IterateEquation, WorkedCounts) {
    // A NaN in z0 fails the first escape test and counts 1. A NaN in c reaches z only through the
    // first update, so it counts 2.
    const Case cases[] = {
        {"origin never escapes", 1, 0, 0, 0, 0, 300, false, 301},
        {"origin never escapes, recorded", 1, 0, 0, 0, 0, 300, true, 299},
        {"z0 = 2 escapes at once", 1, 2, 0, 0, 0, 300, false, 1},
        {"z0 = 2 escapes at once, recorded", 1, 2, 0, 0, 0, 300, true, 1},
        {"NaN z0", 1, kNaN, 0, 0, 0, 300, false, 1},
        {"NaN z0, recorded", 1, 0, kNaN, 0, 0, 300, true, 1},
        {"NaN c", 1, 0, 0, kNaN, 0, 300, false, 2},
        {"NaN c, recorded", 1, 0, 0, 0, kNaN, 300, true, 2},
        {"limit 2 recorded, inside", 1, 0, 0, 0, 0, 2, true, 1},
        {"limit 2 recorded, escaping", 1, 2, 0, 0, 0, 2, true, 1},
        {"limit 1 recorded", 1, 0, 0, 0, 0, 1, true, 1},
        {"limit 0", 1, 0, 0, 0, 0, 0, false, 1},
        {"c = 1", 1, 0, 0, 1, 0, 300, false, 3},
        {"c = 1, recorded", 1, 0, 0, 1, 0, 300, true, 3},
        {"z^3, c = 1", 2, 0, 0, 1, 0, 300, false, 3},
        {"z^5, c = 1", 3, 0, 0, 1, 0, 300, false, 3},
        {"z^5, c = 1, recorded", 3, 0, 0, 1, 0, 300, true, 3},
        {"z^7, origin", 4, 0, 0, 0, 0, 300, false, 301},
        {"equation 0 counts as 1", 0, 0, 0, 1, 0, 300, false, 3},
        {"equation 9 counts as 4", 9, 0, 0, 0, 0, 300, false, 301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHost f;
        std::optional<RenderContext> view;
        const RenderContext& ctx = ContextFor(f, c.equation, &view);
        // Recording with limit 1 still writes entries 0 and 1, so the buffer never has fewer than
        // two.
        std::vector<OrbitEntry> orbit = Untouched(c.limit < 2 ? 2 : c.limit);
        EXPECT_EQ(IterateEquation(ctx, c.z0_re, c.z0_im, c.c_re, c.c_im, c.limit,
                                  c.record ? orbit.data() : nullptr),
                  c.expected);
    }
}

// Entries as (im, re) pairs.
TEST(IterateEquation, RecordedEntries) {
    const struct {
        const char* name;
        std::int32_t equation;
        // Both imaginary parts are 0 in these cases, so each orbit stays on the real axis. For z^5
        // with c = 1 the entries go 1, 2, then 2^5 + 1 = 33, which is stored twice.
        double z0_re, c_re;
        std::uint32_t limit;
        std::vector<OrbitEntry> written;  // entries 0 onward; the rest stays untouched
    } cases[] = {
        {"worked example", 1, 0, 1, 300, {{0, 1}, {0, 1}, {0, 2}, {0, 5}, {0, 5}}},
        {"z0 = 2", 1, 2, 0, 300, {{0, 0}, {0, 4}, {0, 4}}},
        {"z^5 with c = 1", 3, 0, 1, 300, {{0, 1}, {0, 1}, {0, 2}, {0, 33}, {0, 33}}},
        {"limit 2 writes entries 0 and 1", 1, 2, 0, 2, {{0, 0}, {0, 4}}},
        {"limit 1 writes entries 0 and 1", 1, 0, 0, 1, {{0, 0}, {0, 0}}},
        {"limit 3 ends without the copy", 1, 0, 1, 3, {{0, 1}, {0, 1}, {0, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHost f;
        std::optional<RenderContext> view;
        const RenderContext& ctx = ContextFor(f, c.equation, &view);
        // Eight entries are enough even where the limit is 300, because those orbits escape and
        // stop by entry 4. A new case with a longer orbit needs a larger buffer.
        std::vector<OrbitEntry> orbit = Untouched(8);
        (void)IterateEquation(ctx, c.z0_re, 0, c.c_re, 0, c.limit, orbit.data());
        for (std::size_t i = 0; i < orbit.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "entry " << i);
            if (i < c.written.size()) {
                EXPECT_EQ(orbit[i].im, c.written[i].im);
                EXPECT_EQ(orbit[i].re, c.written[i].re);
            } else {
                EXPECT_TRUE(Untouched(orbit[i]));
            }
        }
    }
}

// Every equation, both loops, over a grid around each set's boundary: counts and every entry
// (written or not) must carry the reference's exact bits.
TEST(IterateEquation, MatchesTheReferenceLoopBitForBit) {
    constexpr std::uint32_t kLimit = 60;
    for (int eq = 1; eq <= 4; ++eq) {
        FixtureHost f;
        std::optional<RenderContext> view;
        const RenderContext& ctx = ContextFor(f, eq, &view);
        // Equations 1 to 4 are the powers 2, 3, 5 and 7.
        const int p = eq == 1 ? 2 : eq == 2 ? 3 : eq == 3 ? 5 : 7;
        // The first pass starts at 0 and takes c from the grid; the second starts at the grid
        // point and keeps c fixed.
        for (int julia = 0; julia < 2; ++julia) {
            for (int i = 0; i < 41; ++i) {
                for (int j = 0; j < 33; ++j) {
                    const double re = -2.1 + i * 0.0771;
                    const double im = -1.3 + j * 0.0813;
                    const double z0_re = julia ? re : 0, z0_im = julia ? im : 0;
                    const double c_re = julia ? -0.12 : re, c_im = julia ? 0.74 : im;
                    SCOPED_TRACE(testing::Message() << "equation " << eq << " julia " << julia
                                                    << " point " << re << ", " << im);
                    Reference ref{p, 0, {}};
                    ref.Plain(z0_re, z0_im, c_re, c_im, kLimit);
                    // This comparison must come before Recorded runs, which replaces ref.n with
                    // its own count.
                    ASSERT_EQ(IterateEquation(ctx, z0_re, z0_im, c_re, c_im, kLimit, nullptr),
                              ref.n);
                    ref.Recorded(z0_re, z0_im, c_re, c_im, kLimit);
                    std::vector<OrbitEntry> orbit = Untouched(kLimit);
                    ASSERT_EQ(IterateEquation(ctx, z0_re, z0_im, c_re, c_im, kLimit, orbit.data()),
                              ref.n);
                    for (std::uint32_t k = 0; k < kLimit; ++k) {
                        // Both buffers start with the same marker, so an entry that only one side
                        // wrote also fails here.
                        ASSERT_TRUE(SameBits(orbit[k].im, ref.orbit[k].im) &&
                                    SameBits(orbit[k].re, ref.orbit[k].re))
                            << "entry " << k;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zv

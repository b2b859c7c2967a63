// The SIMD lanes where their bookkeeping is delicate: lanes that fail shortly after their limit
// (a chunk is stopped at its limit only at the next look), lanes that get their count while
// their neighbours run on, lanes that escape at any step of a block run without tests after a
// quiet one, cycles of every period, and the largest limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/iterate.h"
#include "engine/iterate_simd.h"
#include "support/sample_arrays.h"

namespace zv {
namespace {

using Samples = test::SampleArrays;

std::vector<LaneSet> AvailableSets() {
    std::vector<LaneSet> sets;
    for (const LaneSet set : kLaneSets) {
        if (LaneSetAvailable(set)) sets.push_back(set);
    }
    return sets;
}

// Runs the lanes over `s` in batches of `batch` and compares every count with the plain loop.
void ExpectPlainCounts(const Samples& s, std::uint32_t row, std::uint32_t limit,
                       std::size_t batch) {
    std::vector<std::uint32_t> got(s.size());
    for (const LaneSet set : AvailableSets()) {
        std::fill(got.begin(), got.end(), 0xFFFFFFFFu);
        for (std::size_t i = 0; i < s.size(); i += batch) {
            const std::size_t n = std::min(batch, s.size() - i);
            IterateBatchWith(set, row, {&s.zr[i], &s.zi[i], &s.cr[i], &s.ci[i]}, n, limit, &got[i]);
        }
        for (std::size_t i = 0; i < s.size(); ++i) {
            const std::uint32_t want =
                IterateReference(row, s.zr[i], s.zi[i], s.cr[i], s.ci[i], limit);
            ASSERT_EQ(got[i], want)
                << "lanes " << static_cast<int>(set) << ", row " << row << ", limit " << limit
                << ", batch " << batch << ", sample " << i;
        }
    }
}

// Every limit from 0 to 150 over points that escape after 1 to a few hundred updates, mixed
// with inside points in the same vectors: for every limit some lanes fail between reaching it
// and the next look, and some get their count while the lanes beside them go on.
TEST(Lanes, EveryLimitAroundTheEscapes) {
    Samples s;
    for (int i = 0; i < 96; ++i) {
        const double t = i / 96.0;
        s.Add(0, 0, -0.75 + 0.002 * i, 0.1 * t);     // the neck: slow escapes and inside points
        s.Add(0, 0, 0.26 + 0.0004 * i, 0.0);         // just right of the cusp: long escapes
        s.Add(0, 0, -1.8 + 3.0 * t, 1.1 - 1.1 * t);  // a diagonal across the set
    }
    for (std::uint32_t row = 0; row < 4; ++row) {
        for (std::uint32_t limit = 0; limit <= 150; ++limit) {
            ExpectPlainCounts(s, row, limit, 64);
        }
    }
    for (const std::size_t batch : {std::size_t{1}, std::size_t{5}, std::size_t{37}}) {
        ExpectPlainCounts(s, 0, 97, batch);
    }
}

// One point of z^2 from 0 for each count from `low` to `high`, just right of the cusp at 1/4 on
// the real axis, where the count grows without bound as the point nears the cusp: none of them
// is a cycle or known inside, so every count is made update by update.
std::map<std::uint32_t, double> CuspPointsByCount(std::uint32_t low, std::uint32_t high,
                                                  std::uint32_t limit) {
    std::map<std::uint32_t, double> by_count;
    for (int i = 0; i < 40000 && by_count.size() < high - low + 1; ++i) {
        const double c = 0.25 + 2e-5 * (1 + i / 400.0) * (1 + i / 400.0);
        const std::uint32_t n = IterateReference(0, 0, 0, c, 0, limit);
        if (n >= low && n <= high) by_count.emplace(n, c);
    }
    return by_count;
}

// Long orbits let whole blocks run without the escape tests; the lanes then escape at every
// step within a block, alone, all of a vector at once (so its stream takes the next chunk in
// the middle of a block) or one after another, in vectors whose neighbours run on or are idle,
// and some reach the limit in between. Every count must be exact.
TEST(Lanes, EscapesAtEveryStepOfAnUntestedBlock) {
    const std::map<std::uint32_t, double> by_count = CuspPointsByCount(200, 264, 2000);
    ASSERT_EQ(by_count.size(), 65u);
    std::vector<double> points;
    for (const auto& [count, c] : by_count) points.push_back(c);
    Samples s;
    // Each count on its own beside seven lanes that run for longer.
    for (const double c : points) {
        s.Add(0, 0, c, 0);
        for (int j = 0; j < 7; ++j) s.Add(0, 0, points.back(), 0);
    }
    // Whole vectors escaping together, one for each count.
    for (const double c : points) {
        for (int j = 0; j < 8; ++j) s.Add(0, 0, c, 0);
    }
    // Vectors whose lanes escape one step after another, starting at every offset.
    for (std::size_t first = 0; first + 8 <= points.size(); ++first) {
        for (std::size_t j = 0; j < 8; ++j) s.Add(0, 0, points[first + j], 0);
    }
    // The same counts in the reverse order of the vectors, so that streams go idle at other
    // steps.
    std::vector<double> reversed = s.cr;
    std::reverse(reversed.begin(), reversed.end());
    for (const double c : reversed) s.Add(0, 0, c, 0);
    for (std::uint32_t row = 0; row < 4; ++row) {
        for (const std::uint32_t limit : {2000u, 230u, 231u, 232u, 240u, 255u, 256u, 257u}) {
            for (const std::size_t batch : {std::size_t{64}, std::size_t{200}, s.size()}) {
                ExpectPlainCounts(s, row, limit, batch);
            }
        }
    }
}

// The largest limit: inside points must be found as cycles (the plain loop would take four
// billion updates), whatever their period, and escaping points still count exactly.
TEST(Lanes, CyclesOfEveryPeriodAtTheLargestLimit) {
    constexpr std::uint32_t kLimit = 0xFFFFFFFEu;
    struct Case {
        const char* what;
        double zr, cr, ci;
        std::uint32_t want;
    };
    const Case cases[] = {
        {"fixed point at once", 0, 0.0, 0.0, kLimit + 1},
        {"period 2", 0, -1.0, 0.0, kLimit + 1},
        {"main cardioid", 0, -0.1, 0.1, kLimit + 1},
        {"period 3 bulb", 0, -0.1226, 0.7449, kLimit + 1},
        {"period 3 on the real axis", 0, -1.7549, 0.0, kLimit + 1},
        {"period 4 bulb", 0, -1.3107, 0.0, kLimit + 1},
        {"period 5 bulb", 0, -0.5043, 0.5627, kLimit + 1},
        {"z0 = 2 escapes at once", 2, 0.0, 0.0, 1},
        {"c = 2.5 escapes from z1", 0, 2.5, 0.0, 2},
        {"just right of the cusp", 0, 0.26, 0.0, 31},
    };
    Samples s;
    for (const Case& c : cases) s.Add(c.zr, 0, c.cr, c.ci);
    std::vector<std::uint32_t> got(s.size());
    for (const LaneSet set : AvailableSets()) {
        for (const std::size_t batch : {std::size_t{1}, s.size()}) {
            for (std::size_t i = 0; i < s.size(); i += batch) {
                const std::size_t n = std::min(batch, s.size() - i);
                IterateBatchWith(set, 0, {&s.zr[i], &s.zi[i], &s.cr[i], &s.ci[i]}, n, kLimit,
                                 &got[i]);
            }
            for (std::size_t i = 0; i < s.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "lanes " << static_cast<int>(set) << ", batch "
                                                << batch << ": " << cases[i].what);
                EXPECT_EQ(got[i], cases[i].want);
            }
        }
    }
}

}  // namespace
}  // namespace zv

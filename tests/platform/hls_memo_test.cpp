// The remembered HLS conversions against the conversion itself, through evictions.
#include "sim/hls_memo.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv::sim {
namespace {

// Both depths of one lookup against the conversion, alpha kept; a message naming the triple
// when they differ.
::testing::AssertionResult Agrees(HlsMemo& memo, const HlsColor& hls) {
    Pixel8 want8{}, got8{77, 1, 2, 3};
    HlsToPixel8(hls, &want8);
    memo.ToPixel8(hls, &got8);
    Pixel16 want16{}, got16{1234, 1, 2, 3};
    HlsToPixel16(hls, &want16);
    memo.ToPixel16(hls, &got16);
    if (got8.alpha == 77 && got8.red == want8.red && got8.green == want8.green &&
        got8.blue == want8.blue && got16.alpha == 1234 && got16.red == want16.red &&
        got16.green == want16.green && got16.blue == want16.blue) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "hue " << hls.hue << " lightness " << hls.lightness
                                         << " saturation " << hls.saturation;
}

// Triples that differ in one field only (so that many share a slot with a triple that is the
// same but for that field), the all-zero triple the slots start with, triples far outside the
// ranges, and many more distinct triples than the memo has slots, asked in random order, some
// twice in a row (the triple converted last is tried first).
TEST(HlsMemo, GivesTheConversionsBitsThroughEveryEviction) {
    std::vector<HlsColor> pool = {{0, 0, 0}};
    for (Fixed n = 0; n < 3000; ++n) {
        pool.push_back({n * 7919 - 11796480, 32768, 65536});
        pool.push_back({100 * 65536, n * 22, 65536});
        pool.push_back({200 * 65536, 40000, n * 22});
        pool.push_back({n * 977 - 50000, n * 1231 - 70000, n * 313 - 100000});
    }
    HlsMemo memo;
    std::uint64_t seed = 12345;
    for (int i = 0; i < 400000; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const HlsColor& hls = pool[(seed >> 33) % pool.size()];
        ASSERT_TRUE(Agrees(memo, hls)) << " at lookup " << i;
        if ((seed & 3) == 0) {
            ASSERT_TRUE(Agrees(memo, hls)) << " again at lookup " << i;
        }
    }
}

// Each triple follows one that differs from it in a single field, or in the sign of one, and
// has another colour, so the last triple must never be taken for the next; the first follows
// the all-zero triple the memo starts with.
TEST(HlsMemo, TellsTheLastTripleFromItsNeighbours) {
    const HlsColor kSequence[] = {
        {0, 32768, 0},
        {0, 32768, 65536},
        {0, 32768, 65536},
        {0, 16384, 65536},
        {120 << 16, 16384, 65536},
        {-(120 << 16), 16384, 65536},
        {-(120 << 16), 49152, 65536},
        {-(120 << 16), 49152, 32768},
        {0, 0, 0},
    };
    HlsMemo memo;
    for (const HlsColor& hls : kSequence) EXPECT_TRUE(Agrees(memo, hls));
}

}  // namespace
}  // namespace zv::sim

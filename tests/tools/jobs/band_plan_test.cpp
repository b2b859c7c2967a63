// The band plan: every row in exactly one band, in order; the balanced plan's sizes; the margin
// clipped at the image's edges.
#include "jobs/band_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::tools {
namespace {

TEST(BandPlan, BalancedTopsCoverEveryRowOnceWithBandsBetweenTheirBounds) {
    struct Case {
        std::int32_t height;
        int jobs;
    };
    const Case cases[] = {{1, 1},    {1, 15},    {2, 4},     {7, 3},       {100, 1},
                          {1080, 4}, {1080, 15}, {2160, 15}, {2160, 1024}, {32767, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " rows, " + std::to_string(c.jobs) + " jobs");
        const std::vector<std::int32_t> tops = BalancedBandTops(c.height, c.jobs);
        ASSERT_GE(tops.size(), 2u);
        EXPECT_EQ(tops.front(), 0);
        EXPECT_EQ(tops.back(), c.height);
        // A third of a worker's share at most; a sixteenth at least, but for the last band.
        const std::int32_t most = std::max(1, (c.height + 3 * c.jobs - 1) / (3 * c.jobs));
        const std::int32_t least = std::max(1, c.height / (16 * c.jobs));
        for (std::size_t i = 1; i < tops.size(); ++i) {
            const std::int32_t rows = tops[i] - tops[i - 1];
            EXPECT_GE(rows, 1);
            EXPECT_LE(rows, most);
            if (i + 1 < tops.size()) {
                EXPECT_GE(rows, least);
            }
        }
    }
}

TEST(BandPlan, BalancedBandsShrinkTowardsTheEnd) {
    // 1080 rows on 4 workers: bands of 90 (a third of 270) while at least 360 rows are left,
    // then the rows left shared by the workers, down to the sixteenth of a share (16 rows).
    const std::vector<std::int32_t> tops = BalancedBandTops(1080, 4);
    // 810 + ceil(270 / 4) = 878, + ceil(202 / 4) = 929, ... then 16 rows, and the 15 left.
    const std::vector<std::int32_t> expected = {0,    90,   180,  270,  360, 450, 540,
                                                630,  720,  810,  878,  929, 967, 996,
                                                1017, 1033, 1049, 1065, 1080};
    EXPECT_EQ(tops, expected);
}

TEST(BandPlan, EvenBandsSplitTheRowsByWholeNumbers) {
    struct Case {
        std::int32_t height, bands;
        std::vector<std::int32_t> tops;
    };
    const Case cases[] = {{9, 3, {0, 3, 6, 9}},
                          {10, 3, {0, 3, 6, 10}},
                          {2, 3, {0, 0, 1, 2}},
                          {32767, 2, {0, 16383, 32767}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " rows in " + std::to_string(c.bands));
        std::vector<std::int32_t> tops;
        for (std::int32_t b = 0; b <= c.bands; ++b)
            tops.push_back(EvenBandTop(c.height, b, c.bands));
        EXPECT_EQ(tops, c.tops);
    }
}

TEST(BandPlan, TheMarginStopsAtTheImagesEdges) {
    struct Case {
        std::int32_t top, bottom, height, margin;
        std::int32_t render_top, render_bottom;
    };
    const Case cases[] = {
        {0, 10, 30, 1, 0, 11},    // the first band: nothing above
        {10, 20, 30, 1, 9, 21},   // a middle band
        {20, 30, 30, 1, 19, 30},  // the last band: nothing below
        {0, 30, 30, 1, 0, 30},    // one band
        {5, 6, 30, 0, 5, 6},      // no margin
        {1, 2, 3, 5, 0, 3},       // a margin beyond both edges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rows " + std::to_string(c.top) + " to " + std::to_string(c.bottom));
        const Band b = BandWithMargin(c.top, c.bottom, c.height, c.margin);
        EXPECT_EQ(b.top, c.top);
        EXPECT_EQ(b.bottom, c.bottom);
        EXPECT_EQ(b.render_top, c.render_top);
        EXPECT_EQ(b.render_bottom, c.render_bottom);
    }
}

}  // namespace
}  // namespace zv::tools

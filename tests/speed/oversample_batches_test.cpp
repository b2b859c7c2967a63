// Oversampling with the sub-samples of many pixels counted together gives the reference bytes:
// the smallest, the default and the largest factor, in the brute-force and the edge pass, on
// rows longer than one batch, with transparent layer pixels that the batches must skip.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "module_render.h"

namespace zv::test {
namespace {

struct Case {
    std::int32_t factor;
    std::int32_t method;  // 1 Edge Detect, 2 Brute Force
    bool deep;
    std::int32_t width;  // more columns than one batch holds at this factor
};

constexpr Case kCases[] = {
    {2, 2, false, 150}, {2, 1, true, 150}, {4, 2, true, 90},
    {4, 1, false, 90},  {16, 2, false, 9}, {16, 1, true, 9},
};

// The default view's edge at escape limit 60 (bands a few pixels wide), and a Julia set for
// the inverse mode, so that runs of edge pixels alternate with uniform stretches.
std::vector<FrameSetup> Frames(const Case& c) {
    std::vector<FrameSetup> frames;
    for (const std::int32_t set : {1, 6}) {
        FrameSetup f;
        f.width = c.width;
        f.height = 7;
        f.deep = c.deep;
        f.high_quality = true;
        f.params = {{PARAM_SET_CHOICE, set},
                    {PARAM_OVERSAMPLE_METHOD, c.method},
                    {PARAM_OVERSAMPLE_FACTOR, c.factor},
                    {PARAM_MANDEL_ESCAPE_LIMIT, 60},
                    {PARAM_MANDEL_MAGNIFICATION, 10},
                    {PARAM_MANDEL_X, -0.75},
                    {PARAM_MANDEL_Y, 0.1},
                    {PARAM_JULIA_ESCAPE_LIMIT, 60},
                    {PARAM_OFFSET_X, -0.4}};
        f.transparent = {{1, 3}, {5, 3}, {6, 3}, {c.width - 2, 3}, {c.width / 2, 4}};
        frames.push_back(f);
    }
    return frames;
}

std::vector<std::vector<std::uint8_t>> RenderAll(const char* module) {
    std::vector<std::vector<std::uint8_t>> out;
    ModuleRender r(module);
    EXPECT_TRUE(r.Ok()) << r.Error();
    if (!r.Ok()) return out;
    for (const Case& c : kCases) {
        for (const FrameSetup& f : Frames(c)) {
            std::vector<std::uint8_t> bytes;
            EXPECT_EQ(r.Render(f, &bytes), 0);
            out.push_back(std::move(bytes));
        }
    }
    return out;
}

TEST(OversampleBatches, RenderTheReferenceBytes) {
    const auto fast = RenderAll(ZELVANE_MODULE_PATH);
    const auto reference = RenderAll(ZELVANE_REFERENCE_MODULE_PATH);
    ASSERT_EQ(fast.size(), reference.size());
    std::size_t i = 0;
    for (const Case& c : kCases) {
        for (const std::int32_t set : {1, 6}) {
            SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", method " << c.method
                                            << (c.deep ? ", 16" : ", 8") << " bits, set " << set);
            EXPECT_FALSE(fast[i].empty());
            EXPECT_TRUE(fast[i] == reference[i]);
            ++i;
        }
    }
}

}  // namespace
}  // namespace zv::test

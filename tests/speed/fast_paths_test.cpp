// The module with its fast paths and the reference build without them render the same bytes:
// every equation, set choice and palette, both depths and every combination of passes, on small
// frames that cross each set's boundary and hold a few transparent layer pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "module_render.h"

namespace zv::test {
namespace {

struct Passes {
    const char* name;
    bool high;
    int method;  // 1 Edge Detect, 2 Brute Force
    int highlight;
    int overlay;
};

constexpr Passes kPasses[] = {
    {"low", false, 1, 0, 0},
    {"low, highlight", false, 1, 1, 0},
    {"high, edge detect", true, 1, 0, 0},
    {"high, edge detect, highlight", true, 1, 1, 0},
    {"high, brute force", true, 2, 0, 0},
    {"high, brute force, highlight", true, 2, 1, 0},
    {"low, overlay", false, 1, 0, 1},
    {"high, edge detect, overlay", true, 1, 0, 1},
    {"high, brute force, overlay", true, 2, 0, 1},
};

struct Render {
    std::string what;
    ErrCode code;
    std::vector<std::uint8_t> bytes;
};

// Every case, rendered by one module. The Julia group sits on a connected Julia set's edge and
// the offset moves the inverse modes' picture, so that every set choice has escaping and
// inside pixels.
std::vector<Render> RenderAll(const char* module) {
    std::vector<Render> out;
    ModuleRender r(module);
    EXPECT_TRUE(r.Ok()) << r.Error();
    if (!r.Ok()) return out;
    for (int deep = 0; deep < 2; ++deep) {
        for (int eq = 1; eq <= 4; ++eq) {
            for (int set = 1; set <= 6; ++set) {
                for (int palette = 1; palette <= 7; ++palette) {
                    for (const Passes& p : kPasses) {
                        FrameSetup f;
                        f.width = 19;
                        f.height = 11;
                        f.deep = deep != 0;
                        f.high_quality = p.high;
                        f.params = {
                            {PARAM_SET_CHOICE, set},        {PARAM_EQUATION, eq},
                            {PARAM_PALETTE, palette},       {PARAM_OVERSAMPLE_METHOD, p.method},
                            {PARAM_OVERSAMPLE_FACTOR, 3},   {PARAM_EDGE_HIGHLIGHT, p.highlight},
                            {PARAM_OVERLAY, p.overlay},     {PARAM_MANDEL_ESCAPE_LIMIT, 120},
                            {PARAM_JULIA_X, -0.12},         {PARAM_JULIA_Y, 0.74},
                            {PARAM_JULIA_ESCAPE_LIMIT, 90}, {PARAM_OFFSET_X, -0.4},
                            {PARAM_OFFSET_Y, 0.1},          {PARAM_TRANSPARENCY, palette % 2}};
                        f.transparent = {{0, 0}, {7, 5}, {8, 5}, {18, 10}};
                        Render one;
                        one.what = std::string(p.name) + ", depth " + (deep ? "16" : "8") +
                                   ", equation " + std::to_string(eq) + ", set " +
                                   std::to_string(set) + ", palette " + std::to_string(palette);
                        one.code = r.Render(f, &one.bytes);
                        out.push_back(std::move(one));
                    }
                }
            }
        }
    }
    return out;
}

TEST(FastPaths, RenderTheReferenceBytes) {
    const std::vector<Render> fast = RenderAll(ZELVANE_MODULE_PATH);
    const std::vector<Render> reference = RenderAll(ZELVANE_REFERENCE_MODULE_PATH);
    ASSERT_EQ(fast.size(), reference.size());
    for (std::size_t i = 0; i < fast.size(); ++i) {
        SCOPED_TRACE(fast[i].what);
        EXPECT_EQ(fast[i].code, reference[i].code);
        EXPECT_EQ(fast[i].code, 0);
        EXPECT_TRUE(fast[i].bytes == reference[i].bytes);
    }
}

}  // namespace
}  // namespace zv::test

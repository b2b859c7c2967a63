// The plain pass's row batch: a kept count is used only while everything it depends on is as it
// was; after any change the pixel is what EvaluatePoint gives for it now.
#include "engine/sample_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "engine/evaluate.h"
#include "engine/module_state.h"
#include "params/param_index.h"
#include "support/fixture_host.h"

bool operator==(const Pixel8& a, const Pixel8& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}
std::ostream& operator<<(std::ostream& os, const Pixel8& p) {
    return os << "(" << int(p.alpha) << ", " << int(p.red) << ", " << int(p.green) << ", "
              << int(p.blue) << ")";
}

namespace zv {
namespace {

using test::FixtureHost;

// Grey levels that tell counts below 256 apart.
void Prepare(FixtureHost& f) {
    f.SetLayer(32, 8);
    f.SetPopup(PARAM_PALETTE, 6);  // Grayscale
    f.SetSlider(PARAM_CYCLE_STEPS, 256);
    f.SetSlider(PARAM_JULIA_X, -0.12);
    f.SetSlider(PARAM_JULIA_Y, 0.74);
}

Pixel8 Fresh(RenderContext& ctx, std::int32_t x, std::int32_t y) {
    const PlanePoint p = PixelToPlane(ctx, x, y, 0, 0);
    Pixel8 px{255, 9, 9, 9};
    EXPECT_EQ(EvaluatePoint(ctx, p.re, p.im, &px), Err::None);
    return px;
}

Pixel8 Batched(RenderContext& ctx, std::int32_t x, std::int32_t y) {
    Pixel8 px{255, 9, 9, 9};
    EXPECT_EQ(EvaluatePixel(ctx, x, y, &px), Err::None);
    return px;
}

TEST(RowBatch, AChangeBetweenCallsIsSeen) {
    const struct {
        const char* name;
        std::int32_t set_choice;
        std::function<void(FixtureHost&, RenderContext&)> change;
    } cases[] = {
        {"set choice", 1, [](FixtureHost& f, RenderContext&) { f.SetPopup(PARAM_SET_CHOICE, 3); }},
        {"equation", 1, [](FixtureHost& f, RenderContext&) { f.SetPopup(PARAM_EQUATION, 2); }},
        {"Mandelbrot centre, the Julia constant", 5,
         [](FixtureHost& f, RenderContext&) { f.SetSlider(PARAM_MANDEL_X, -0.2); }},
        {"Mandelbrot centre, imaginary", 5,
         [](FixtureHost& f, RenderContext&) { f.SetSlider(PARAM_MANDEL_Y, 0.3); }},
        {"Julia centre, the start", 3,
         [](FixtureHost& f, RenderContext&) { f.SetSlider(PARAM_JULIA_X, 0.3); }},
        {"Julia centre, imaginary", 3,
         [](FixtureHost& f, RenderContext&) { f.SetSlider(PARAM_JULIA_Y, 0.2); }},
        {"offset", 2, [](FixtureHost& f, RenderContext&) { f.SetSlider(PARAM_OFFSET_X, -0.7); }},
        {"offset, imaginary", 2,
         [](FixtureHost& f, RenderContext&) { f.SetSlider(PARAM_OFFSET_Y, 0.4); }},
        {"overlay pass", 1, [](FixtureHost&, RenderContext&) { OverlayPass = 1; }},
        // The module changes a built context's own values only with a new generation.
        {"escape limit", 1,
         [](FixtureHost&, RenderContext& c) {
             c.escape_limit = 5;
             ++c.generation;
         }},
        {"view", 1,
         [](FixtureHost&, RenderContext& c) {
             c.view_re_min += 0.25;
             ++c.generation;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHost f;
        Prepare(f);
        f.SetPopup(PARAM_SET_CHOICE, c.set_choice);
        RenderContext ctx;
        (void)BuildRenderContext(&f.in(), f.params(), nullptr, false, &ctx);
        // Walking along row 3 fills the batch with the counts of the columns ahead.
        Pixel8 before[32];
        for (std::int32_t x = 0; x < 32; ++x) before[x] = Fresh(ctx, x, 3);
        for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(Batched(ctx, x, 3), before[x]);
        c.change(f, ctx);
        bool differs = false;
        for (std::int32_t x = 4; x < 32; ++x) {
            SCOPED_TRACE(testing::Message() << "column " << x);
            const Pixel8 now = Fresh(ctx, x, 3);
            EXPECT_EQ(Batched(ctx, x, 3), now);
            differs = differs || !(now == before[x]);
        }
        EXPECT_TRUE(differs) << "the change shows in no pixel of the row";
        OverlayPass = 0;
    }
}

}  // namespace
}  // namespace zv

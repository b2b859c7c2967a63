// The plain pass's row batch: a kept count is the count of the inputs it was made from, and is
// used only while the pass still evaluates with those inputs.
#include "engine/sample_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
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

Pixel8 Fresh(const RenderContext& ctx, std::int32_t x, std::int32_t y) {
    const PlanePoint p = PixelToPlane(ctx, x, y, 0, 0);
    Pixel8 px{255, 9, 9, 9};
    EXPECT_EQ(EvaluatePoint(ctx, p.re, p.im, &px), Err::None);
    return px;
}

Pixel8 Batched(PassCache& pass, std::int32_t x, std::int32_t y) {
    Pixel8 px{255, 9, 9, 9};
    EXPECT_EQ(EvaluatePixel(pass, x, y, &px), Err::None);
    return px;
}

// Every value a set choice reads reaches the counts a pass keeps: walking along a row (which
// makes the counts of the columns ahead) gives what EvaluatePoint gives, and the value shows in
// the row.
TEST(RowBatch, KeptCountsAreWhatEvaluatePointGives) {
    const struct {
        const char* name;
        std::int32_t set_choice;
        std::function<void(FixtureHost&)> change;
    } cases[] = {
        {"set choice", 1, [](FixtureHost& f) { f.SetPopup(PARAM_SET_CHOICE, 3); }},
        {"equation", 1, [](FixtureHost& f) { f.SetPopup(PARAM_EQUATION, 2); }},
        {"Mandelbrot centre, the Julia constant", 5,
         [](FixtureHost& f) { f.SetSlider(PARAM_MANDEL_X, -0.2); }},
        {"Mandelbrot centre, imaginary", 5,
         [](FixtureHost& f) { f.SetSlider(PARAM_MANDEL_Y, 0.3); }},
        {"Julia centre, the start", 3, [](FixtureHost& f) { f.SetSlider(PARAM_JULIA_X, 0.3); }},
        {"Julia centre, imaginary", 3, [](FixtureHost& f) { f.SetSlider(PARAM_JULIA_Y, 0.2); }},
        {"offset", 2, [](FixtureHost& f) { f.SetSlider(PARAM_OFFSET_X, -0.7); }},
        {"offset, imaginary", 2, [](FixtureHost& f) { f.SetSlider(PARAM_OFFSET_Y, 0.4); }},
        {"escape limit", 1, [](FixtureHost& f) { f.SetSlider(PARAM_MANDEL_ESCAPE_LIMIT, 5); }},
        {"view", 1, [](FixtureHost& f) { f.SetSlider(PARAM_MANDEL_X, -0.45); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHost f;
        Prepare(f);
        f.SetPopup(PARAM_SET_CHOICE, c.set_choice);
        std::optional<RenderContext> before;
        (void)BuildRenderContext(&f.in(), f.params(), nullptr, false, &before);
        c.change(f);
        std::optional<RenderContext> view;
        (void)BuildRenderContext(&f.in(), f.params(), nullptr, false, &view);
        PassCache pass(*view);
        bool differs = false;
        for (std::int32_t x = 0; x < 32; ++x) {
            SCOPED_TRACE(testing::Message() << "column " << x);
            const Pixel8 now = Fresh(*view, x, 3);
            EXPECT_EQ(Batched(pass, x, 3), now);
            differs = differs || !(now == Fresh(*before, x, 3));
        }
        EXPECT_TRUE(differs) << "the change shows in no pixel of the row";
    }
}

// The overlay pass is what differs between the passes of one view: counts kept before it was
// set are not used after, and the other way round.
TEST(RowBatch, AnOverlayPassSwapBetweenCallsIsSeen) {
    for (const std::uint8_t first : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "overlay pass first " << int{first});
        FixtureHost f;
        Prepare(f);
        std::optional<RenderContext> view;
        (void)BuildRenderContext(&f.in(), f.params(), nullptr, false, &view);
        PassCache pass(*view);
        OverlayPass = first;
        for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(Batched(pass, x, 3), Fresh(*view, x, 3));
        OverlayPass = first == 0 ? 1 : 0;
        bool differs = false;
        for (std::int32_t x = 4; x < 32; ++x) {
            SCOPED_TRACE(testing::Message() << "column " << x);
            const Pixel8 now = Fresh(*view, x, 3);
            EXPECT_EQ(Batched(pass, x, 3), now);
            OverlayPass = first;
            differs = differs || !(now == Fresh(*view, x, 3));
            OverlayPass = first == 0 ? 1 : 0;
        }
        EXPECT_TRUE(differs);
        OverlayPass = 0;
    }
}

}  // namespace
}  // namespace zv

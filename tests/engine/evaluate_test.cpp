// Set modes: which values start the iteration and which is the constant, the inversion, the
// overlay swap, and evaluation with contexts that bad host values would break.
#include "engine/evaluate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/module_state.h"
#include "params/param_index.h"
#include "support/context_fixture.h"
#include "support/fixture_host.h"

namespace zv {
namespace {

using test::FixtureHost;

constexpr double kUntouched = -12345.0;

class EvaluateTest : public test::ContextFixture {
protected:
    // Escape Angle by default, so the context records the orbit: entry 0 shows c, entry 1 z1.
    const RenderContext& Build(std::int32_t set_choice, std::int32_t palette = 5,
                               bool deep = false) {
        f_.SetPopup(PARAM_SET_CHOICE, set_choice);
        f_.SetPopup(PARAM_PALETTE, palette);
        BuildContext(deep);
        if (ctx_->orbit != nullptr) {
            for (std::uint32_t i = 0; i < ctx_->escape_limit; ++i) {
                ctx_->orbit[i] = {kUntouched, kUntouched};
            }
        }
        f_.ClearHlsCalls();
        return *ctx_;
    }
};

TEST_F(EvaluateTest, TransparentSourceIsNotIterated) {
    for (std::int32_t set = 1; set <= 6; ++set) {
        for (std::int32_t palette = 1; palette <= 7; ++palette) {
            SCOPED_TRACE(testing::Message() << "set " << set << " palette " << palette);
            const RenderContext& ctx8 = Build(set, palette);
            Pixel8 px8{0, 9, 9, 9};
            EXPECT_EQ(EvaluatePoint(ctx8, 0.1, 0.1, &px8), Err::None);
            EXPECT_EQ(px8.alpha + px8.red + px8.green + px8.blue, 0);
            if (ctx8.orbit != nullptr) {
                EXPECT_EQ(ctx8.orbit[0].re, kUntouched);
            }
            const RenderContext& ctx16 = Build(set, palette, true);
            Pixel16 px16{0, 9, 9, 9};
            EXPECT_EQ(EvaluatePoint(ctx16, 0.1, 0.1, &px16), Err::None);
            EXPECT_EQ(px16.alpha + px16.red + px16.green + px16.blue, 0);
            EXPECT_TRUE(f_.HlsCalls().empty());
        }
    }
}

// With the point (0.5, 0), offset 0, Mandelbrot centre (0.25, 0) and Julia centre (1, 0).
TEST_F(EvaluateTest, SetChoicesPickStartAndConstant) {
    const struct {
        std::int32_t set;
        std::uint8_t overlay;
        double c_re;
        double z1_re;
    } cases[] = {
        {1, 0, 0.5, 0.5},   // z0 = 0, c = the point
        {2, 0, 2, 2},       // z0 = 0, c = 1 / 0.5
        {3, 0, 0.5, 1.5},   // z0 = Julia centre
        {4, 0, 2, 3},       // z0 = Julia centre, c inverted
        {5, 0, 0.25, 0.5},  // z0 = the point, c = Mandelbrot centre
        {6, 0, 0.25, 4.25},
        // The overlay draws the companion set plainly.
        {1, 1, 0.25, 0.5},
        {2, 1, 0.25, 0.5},
        {3, 1, 0.25, 0.5},
        {4, 1, 0.25, 0.5},
        {5, 1, 0.5, 0.5},
        {6, 1, 0.5, 0.5},
        // Values outside the popup take the nearest choice.
        {0, 0, 0.5, 0.5},
        {7, 0, 0.25, 4.25},
    };
    f_.SetSlider(PARAM_MANDEL_X, 0.25);
    f_.SetSlider(PARAM_MANDEL_Y, 0);
    f_.SetSlider(PARAM_JULIA_X, 1);
    f_.SetSlider(PARAM_JULIA_Y, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " overlay " << int{c.overlay});
        const RenderContext& ctx = Build(c.set);
        OverlayPass = c.overlay;
        Pixel8 px{255, 0, 0, 0};
        EXPECT_EQ(EvaluatePoint(ctx, 0.5, 0, &px), Err::None);
        OverlayPass = 0;
        EXPECT_EQ(ctx.orbit[0].re, c.c_re);
        EXPECT_EQ(ctx.orbit[0].im, 0);
        EXPECT_EQ(ctx.orbit[1].re, c.z1_re);
        EXPECT_EQ(ctx.orbit[1].im, 0);
    }
}

TEST_F(EvaluateTest, InversionAtTheOriginGivesTheOffset) {
    f_.SetSlider(PARAM_OFFSET_X, 0.3);
    f_.SetSlider(PARAM_OFFSET_Y, -0.2);
    const RenderContext& ctx = Build(2);
    Pixel8 px{255, 0, 0, 0};
    EXPECT_EQ(EvaluatePoint(ctx, 0, 0, &px), Err::None);
    EXPECT_EQ(ctx.orbit[0].re, 0.3);
    EXPECT_EQ(ctx.orbit[0].im, -0.2);
}

// (0.5, 0) inverts to c = (2, 0): z1 = 2, z2 = 6, so the count is 2 and entry 3 repeats z2.
TEST_F(EvaluateTest, InvertedPointEscapesAtTwo) {
    f_.SetSlider(PARAM_MANDEL_ESCAPE_LIMIT, 100000);
    const RenderContext& ctx = Build(2);
    Pixel8 px{255, 0, 0, 0};
    EXPECT_EQ(EvaluatePoint(ctx, 0.5, 0, &px), Err::None);
    EXPECT_EQ(ctx.orbit[2].re, 6);
    EXPECT_EQ(ctx.orbit[3].re, 6);
    EXPECT_EQ(ctx.orbit[4].re, kUntouched);
    ASSERT_EQ(f_.HlsCalls().size(), 1u);
    EXPECT_EQ(f_.HlsCalls()[0], (HlsColor{0, 32768, 65536}));  // the last step points along +re
}

TEST_F(EvaluateTest, JuliaPointThatNeverEscapes) {
    f_.SetSlider(PARAM_MANDEL_X, 0);
    f_.SetSlider(PARAM_MANDEL_Y, 0);
    for (const std::int32_t palette : {1, 5}) {
        for (const std::int32_t transparency : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << "palette " << palette << " transparency " << transparency);
            f_.SetCheckbox(PARAM_TRANSPARENCY, transparency);
            const RenderContext& ctx = Build(5, palette);
            Pixel8 px{255, 0, 0, 0};
            EXPECT_EQ(EvaluatePoint(ctx, 0.5, 0.5, &px), Err::None);
            EXPECT_EQ(px.alpha, transparency ? 0 : 255);
            EXPECT_EQ(px.red + px.green + px.blue, 0);
            EXPECT_TRUE(f_.HlsCalls().empty());
            if (palette == 5) {
                EXPECT_NE(ctx.orbit[299].re, kUntouched);  // entry L - 1 is the last written
            }
        }
    }
}

// With the Julia centre at 0, "Mandelbrot over Julia" is the Mandelbrot set: same orbits.
TEST_F(EvaluateTest, MandelbrotOverJuliaAtZeroIsMandelbrot) {
    f_.SetSlider(PARAM_JULIA_X, 0);
    f_.SetSlider(PARAM_JULIA_Y, 0);
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 9; ++j) {
            const double re = -2.0 + i * 0.23, im = -1.1 + j * 0.27;
            SCOPED_TRACE(testing::Message() << re << ", " << im);
            Pixel8 a{255, 0, 0, 0}, b{255, 0, 0, 0};
            const RenderContext& ctx1 = Build(1);
            (void)EvaluatePoint(ctx1, re, im, &a);
            std::vector<OrbitEntry> first(ctx1.orbit, ctx1.orbit + ctx1.escape_limit);
            const RenderContext& ctx3 = Build(3);
            (void)EvaluatePoint(ctx3, re, im, &b);
            for (std::uint32_t k = 0; k < ctx3.escape_limit; ++k) {
                ASSERT_EQ(first[k].re, ctx3.orbit[k].re) << k;
                ASSERT_EQ(first[k].im, ctx3.orbit[k].im) << k;
            }
            EXPECT_EQ(a.red, b.red);
            EXPECT_EQ(a.green, b.green);
            EXPECT_EQ(a.blue, b.blue);
        }
    }
}

// Escape Angle whose OrbitBuffer could not be allocated reports no memory rather than
// reading through a null buffer; samples inside need no buffer.
TEST_F(EvaluateTest, EscapeAngleWithoutOrbitBuffer) {
    f_.FailNthHandle(1);
    const RenderContext& ctx = Build(1);
    ASSERT_EQ(ctx.orbit, nullptr);
    Pixel8 px{255, 0, 0, 0};
    EXPECT_EQ(EvaluatePoint(ctx, 1, 0, &px), Err::NoMemory);
    EXPECT_EQ(ToHost(Err::NoMemory), 4);
    EXPECT_EQ(EvaluatePoint(ctx, 0, 0, &px), Err::None);
}

// An escape limit of 1 records c and z1: the buffer must have room for both.
TEST_F(EvaluateTest, EscapeLimitOneRecordsInsideTheBuffer) {
    f_.SetSlider(PARAM_MANDEL_ESCAPE_LIMIT, 1);
    for (const double re : {0.0, 3.0}) {
        SCOPED_TRACE(re);
        const RenderContext& ctx = Build(1);
        Pixel8 px{255, 0, 0, 0};
        EXPECT_EQ(EvaluatePoint(ctx, re, 0, &px), Err::None);
        EXPECT_EQ(px.red, 0);  // inside: every count is at least L - 1
    }
}

// An escape limit that the host sends negative, NaN or huge would become an unsigned count of
// four billion or an undefined conversion; evaluation must end promptly and stay inside the
// buffer.
TEST_F(EvaluateTest, BadEscapeLimitsEndPromptly) {
    for (const double limit : {-5.0, 0.0, std::numeric_limits<double>::quiet_NaN(), -1e300}) {
        for (const std::int32_t palette : {1, 5}) {
            SCOPED_TRACE(testing::Message() << limit << " palette " << palette);
            f_.SetSlider(PARAM_MANDEL_ESCAPE_LIMIT, limit);
            const RenderContext& ctx = Build(1, palette);
            Pixel8 px{255, 0, 0, 0};
            EXPECT_EQ(EvaluatePoint(ctx, 0, 0, &px), Err::None);
            EXPECT_EQ(px.red + px.green + px.blue, 0);
        }
    }
}

// A layer of width or height 0 maps every pixel to a non-number or an infinity; every palette
// in both depths must still give a defined colour. NaN hues become 0.
TEST_F(EvaluateTest, ZeroSizedLayer) {
    for (const bool deep : {false, true}) {
        for (std::int32_t palette = 1; palette <= 7; ++palette) {
            SCOPED_TRACE(testing::Message() << "palette " << palette << (deep ? " 16" : " 8"));
            Build(1, palette, deep);
            f_.SetLayer(0, 0, deep);
            (void)BuildRenderContext(&f_.in(), f_.params(), nullptr, false, &ctx_);
            const RenderContext& ctx = *ctx_;
            const PlanePoint p = PixelToPlane(ctx, 0, 0, 0, 0);
            ASSERT_TRUE(std::isnan(p.re));
            Pixel16 px16{255, 0, 0, 0};
            Pixel8 px8{255, 0, 0, 0};
            EXPECT_EQ(EvaluatePoint(ctx, p.re, p.im, deep ? static_cast<void*>(&px16) : &px8),
                      Err::None);
            if (palette == 5) {
                ASSERT_EQ(f_.HlsCalls().size(), 1u);
                EXPECT_EQ(f_.HlsCalls()[0], (HlsColor{0, 32768, 65536}));
            }
        }
    }
}

}  // namespace
}  // namespace zv

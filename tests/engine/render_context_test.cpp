// The render context: rounding, the view rectangle, group selection, angles, the OrbitBuffer,
// and host values outside their ranges.
#include "engine/render_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "params/param_index.h"
#include "support/fixture_host.h"

namespace zv {
namespace {

using test::FixtureHost;

// NaN equals nothing, itself included. As an input it tests what a bad host value turns into; as
// the fallback result of FieldOf it makes the comparison fail whatever the row expects.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The Mandelbrot centre that tests find when they leave the slider alone. It is the float nearest
// -0.703 widened to double, which is not the double -0.703, so the exact comparisons below need
// the cast.
constexpr double kMandelX = static_cast<double>(-0.703f);
// exp(log(1e-17) * 29 / 129) * 10000: the half extent at magnification 0. Computed through the
// host's own exp and log, whose last bits differ between C runtimes.
double S0(FixtureHost& f) {
    const UtilityCallbacks& u = f.utils();
    // The exponent runs from 0 at magnification -29 to 1 at magnification 100, so the half extent
    // runs from 10000 down to 1e-17 * 10000 = 1e-13. At 0 it is 29 / 129, about 0.225, which gives
    // about 1.507.
    return u.exp(u.log(1e-17) * ((0.0 + 29) / 129)) * 10000;
}

// Builds a context and expects success. The reference returned points into the caller's optional,
// so it holds only until that optional is reset, built into again or destroyed; callers that
// compare two contexts need two optionals.
const RenderContext& Build(std::optional<RenderContext>* view, FixtureHost& f,
                           bool other_group = false) {
    EXPECT_EQ(BuildRenderContext(&f.in(), f.params(), nullptr, other_group, view), Err::None);
    return **view;
}

// The ties tell this rule from its neighbours: 2.5 to 3 rules out rounding halves to even, and
// -2.5 to -2 rules out rounding them away from zero. 2147483647.5 would round up to 2^31, one more
// than the type holds, so it stays at INT32_MAX.
TEST(RoundHalfUp, HalvesGoTowardPositiveInfinity) {
    const struct {
        double x;
        std::int32_t expected;
    } cases[] = {
        {2.5, 3},
        {-2.5, -2},
        {-1.5, -1},
        {-1.6, -2},
        {299.5, 300},
        {300.4, 300},
        {0.0, 0},
        {-0.3, 0},
        {0.49, 0},
        {-7.0, -7},
        // Values no 32-bit integer holds saturate; NaN gives 0.
        {kNaN, 0},
        {1e300, INT32_MAX},
        {-1e300, INT32_MIN},
        {kInf, INT32_MAX},
        {-kInf, INT32_MIN},
        {2147483647.5, INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RoundHalfUp(c.x), c.expected);
    }
}

// With equal sides and square pixels both axes get the same half extent, S0, around the default
// centre.
TEST(RenderContext, SquareLayerAtMagnificationZero) {
    FixtureHost f;
    f.SetLayer(100, 100);
    std::optional<RenderContext> ctx_view;
    const RenderContext& ctx = Build(&ctx_view, f);
    EXPECT_NEAR(S0(f), 1.51, 0.01);
    // Exact equality is meant: S0 goes through the same host exp and log, so even the last bit
    // should agree. The 0.01 tolerance above only checks that S0 itself has the expected size.
    EXPECT_EQ(ctx.view_re_min, kMandelX - S0(f));
    EXPECT_EQ(ctx.view_re_max, kMandelX + S0(f));
    EXPECT_EQ(ctx.view_im_min, 0 - S0(f));
    EXPECT_EQ(ctx.view_im_max, 0 + S0(f));
    // Without downsampling a layer pixel is an output pixel, so the limit lies the full layer size
    // past the origin.
    EXPECT_EQ(ctx.limit_x - ctx.origin_x, 100);
    EXPECT_EQ(ctx.limit_y - ctx.origin_y, 100);
}

TEST(RenderContext, MagnificationEnds) {
    FixtureHost f;
    f.SetLayer(10, 10);
    // With the centre at 0, view_re_max is the half extent itself. Around -0.703 a half extent of
    // 1e-13 would lose most of its digits in the sum, since doubles there are about 1e-16 apart.
    f.SetSlider(PARAM_MANDEL_X, 0);
    f.SetSlider(PARAM_MANDEL_MAGNIFICATION, -29);
    std::optional<RenderContext> view;
    // The exponent is (-29 + 29) / 129 = 0 and exp(0) is exactly 1, so this end can be compared
    // exactly. The field is read before the second Build replaces the context in the same
    // optional.
    EXPECT_EQ(Build(&view, f).view_re_max, 10000);
    f.SetSlider(PARAM_MANDEL_MAGNIFICATION, 100);
    // Here the exponent is 129 / 129 = 1, but log followed by exp does not return 1e-17 to the
    // last bit, hence a tolerance of one part in 1e13.
    EXPECT_NEAR(Build(&view, f).view_re_max, 1e-13, 1e-26);
}

// The shorter side of the layer spans S0 to either side of the centre and the longer one S0 times
// the ratio of the sides: 128 by 64 gives 2 * S0 across and S0 down. The pixel aspect ratio scales
// the real axis only, also when the layer is tall.
TEST(RenderContext, AspectAndPixelAspect) {
    const struct {
        const char* name;
        std::int32_t w, h;
        Rational par;
        // half_re = (re * S0) * par_scale, half_im = S0 * im
        double re, par_scale, im;
    } cases[] = {
        {"wide", 128, 64, {1, 1}, 2, 1, 1},
        {"tall", 64, 128, {1, 1}, 1, 1, 2},
        {"wide, pixel aspect 10/11", 128, 64, {10, 11}, 2, 10.0 / 11, 1},
        {"tall, pixel aspect 10/11", 64, 128, {10, 11}, 1, 10.0 / 11, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHost f;
        f.SetLayer(c.w, c.h);
        f.SetPixelAspect(c.par);
        // The centres differ in size and sign, so swapped axes or a flipped imaginary axis would
        // show in the four edges.
        f.SetSlider(PARAM_MANDEL_X, 0.25);
        f.SetSlider(PARAM_MANDEL_Y, -0.5);
        std::optional<RenderContext> ctx_view;
        const RenderContext& ctx = Build(&ctx_view, f);
        // Factors of 1 and 2 scale a double without rounding, so only the product with 10.0 / 11
        // can round. That is why these edges can be compared exactly.
        const double half_re = (c.re * S0(f)) * c.par_scale;
        const double half_im = S0(f) * c.im;
        EXPECT_EQ(ctx.view_re_min, 0.25 - half_re);
        EXPECT_EQ(ctx.view_re_max, 0.25 + half_re);
        EXPECT_EQ(ctx.view_im_min, -0.5 - half_im);
        EXPECT_EQ(ctx.view_im_max, -0.5 + half_im);
    }
}

// The view follows from the layer's full size, while the pixel rectangle follows from the
// downsampled one: 640 by 480 at one half is 320 by 240 pixels over the same piece of the plane.
TEST(RenderContext, DownsamplingHalvesThePixelsNotTheView) {
    FixtureHost f;
    f.SetLayer(640, 480);
    f.SetOrigin(10, 20);
    std::optional<RenderContext> full_view;
    const RenderContext& full = Build(&full_view, f);
    f.SetDownsample({1, 2}, {1, 2});
    std::optional<RenderContext> half_view;
    const RenderContext& half = Build(&half_view, f);
    // The origin is taken as the host gives it and is not scaled by the downsample factor; only
    // the distance from origin to limit is.
    EXPECT_EQ(half.origin_x, 10);
    EXPECT_EQ(half.origin_y, 20);
    EXPECT_EQ(half.limit_x - half.origin_x, 320);
    EXPECT_EQ(half.limit_y - half.origin_y, 240);
    EXPECT_EQ(half.view_re_min, full.view_re_min);
    EXPECT_EQ(half.view_re_max, full.view_re_max);
    EXPECT_EQ(half.view_im_min, full.view_im_min);
    EXPECT_EQ(half.view_im_max, full.view_im_max);

    // The pixel's corner maps to the view's corner; the limit to the opposite one.
    const PlanePoint first = PixelToPlane(half, 10, 20, 0, 0);
    EXPECT_EQ(first.re, half.view_re_min);
    EXPECT_EQ(first.im, half.view_im_min);
    // Pixel (330, 260) is the limit itself, 10 + 320 and 20 + 240, one past the last pixel. Its
    // fraction of the view is 1 on both axes.
    const PlanePoint last = PixelToPlane(half, 330, 260, 0, 0);
    EXPECT_EQ(last.re, half.view_re_max);
    EXPECT_EQ(last.im, half.view_im_max);
    // The last two arguments are offsets within the pixel, added before the origin is taken off:
    // (169 + 1 - 10) / 320 and (139 + 1 - 20) / 240 are both one half.
    const PlanePoint mid = PixelToPlane(half, 169, 139, 1, 1);  // 160/320 and 120/240
    EXPECT_EQ(mid.re, 0.5 * (half.view_re_max - half.view_re_min) + half.view_re_min);
    EXPECT_EQ(mid.im, 0.5 * (half.view_im_max - half.view_im_min) + half.view_im_min);
}

// LayerToPlane takes positions in full-size layer pixels and PlaneToLayer gives them back, so
// neither the origin of 100 nor the halved resolution may enter the result.
TEST(RenderContext, LayerPositionsRoundTrip) {
    FixtureHost f;
    f.SetLayer(640, 480);
    f.SetOrigin(100, 100);
    f.SetDownsample({1, 2}, {1, 2});
    std::optional<RenderContext> ctx_view;
    const RenderContext& ctx = Build(&ctx_view, f);
    const PlanePoint corner = LayerToPlane(ctx, 0, 0);  // ignores origin and downsampling
    EXPECT_EQ(corner.re, ctx.view_re_min);
    EXPECT_EQ(corner.im, ctx.view_im_min);
    // 320 / 640 is one half and 360 / 480 is three quarters. The fractions differ, so a mix-up of
    // the axes cannot pass.
    const PlanePoint p = LayerToPlane(ctx, 320, 360);
    EXPECT_EQ(p.re, 0.5 * (ctx.view_re_max - ctx.view_re_min) + ctx.view_re_min);
    EXPECT_EQ(p.im, 0.75 * (ctx.view_im_max - ctx.view_im_min) + ctx.view_im_min);
    double u = 0, v = 0;
    PlaneToLayer(ctx, p.re, p.im, &u, &v);
    // The way back subtracts the view's edge and divides by its extent, and both steps may round,
    // so the comparison allows a few units in the last place instead of asking for equality.
    EXPECT_DOUBLE_EQ(u, 320);
    EXPECT_DOUBLE_EQ(v, 360);
}

// Goes through the six set choices with and without the other-group flag, which swaps the group
// that the set choice would pick. The two groups hold different values, so each field shows which
// one it was read from.
TEST(RenderContext, GroupSelection) {
    for (std::int32_t set = 1; set <= 6; ++set) {
        for (const bool other : {false, true}) {
            SCOPED_TRACE(testing::Message() << "set choice " << set << " other group " << other);
            FixtureHost f;
            f.SetLayer(10, 10);
            f.SetPopup(PARAM_SET_CHOICE, set);
            f.SetSlider(PARAM_MANDEL_X, 1);
            f.SetSlider(PARAM_MANDEL_ESCAPE_LIMIT, 111);
            f.SetSlider(PARAM_JULIA_X, 2);
            f.SetSlider(PARAM_JULIA_ESCAPE_LIMIT, 222);
            // Magnification -29 makes the Julia group's half extent exactly 10000, so its left
            // edge is 2 - 10000 = -9998, against about -0.507 for the Mandelbrot group. A centre
            // from one group paired with the magnification of the other would match neither.
            f.SetSlider(PARAM_JULIA_MAGNIFICATION, -29);
            // Set choices 5 and 6 use the Julia group, and the flag inverts that: set choice 5
            // with the flag reads the Mandelbrot group, and set choice 1 with the flag reads the
            // Julia group.
            const bool julia = (set >= 5) != other;
            std::optional<RenderContext> ctx_view;
            const RenderContext& ctx = Build(&ctx_view, f, other);
            EXPECT_EQ(ctx.group_offset, julia ? 6 : 0);
            EXPECT_EQ(ctx.escape_limit, julia ? 222u : 111u);
            EXPECT_EQ(ctx.view_re_min, julia ? 2 - 10000.0 : 1 - S0(f));
        }
    }
}

// Angles come as degrees times 65536 and are wrapped by whole turns: 765 - 2 * 360 = 45. INT32_MIN
// is -32768 degrees, and 92 turns added to it give 352. A full turn gives 0, not 360.
TEST(RenderContext, AnglesAreNormalized) {
    const struct {
        Fixed fixed;
        double degrees;
    } cases[] = {
        {-90 * 65536, 270}, {360 * 65536, 0}, {0, 0},       {765 * 65536, 45},
        {-720 * 65536, 0},  {INT32_MIN, 352}, {32768, 0.5}, {-32768, 359.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixed);
        FixtureHost f;
        // Both angle parameters get the same input, so hue and cycle offset are held to the same
        // rule.
        f.SetAngle(PARAM_HUE, c.fixed);
        f.SetAngle(PARAM_CYCLE_OFFSET, c.fixed);
        std::optional<RenderContext> ctx_view;
        const RenderContext& ctx = Build(&ctx_view, f);
        EXPECT_EQ(ctx.hue, c.degrees);
        EXPECT_EQ(ctx.cycle_offset, c.degrees);
    }
}

TEST(RenderContext, ReadParamOfMarkersAndBadIndicesIsZero) {
    FixtureHost f;
    // Markers are answered without reading the parameter list: their entries may be anything,
    // here null. The layer's entry is read by the build itself; ReadParam of it is still 0.
    const std::uint16_t markers[] = {3, 8, 9, 14, 15, 18, 19, 27, 28, 31};
    std::array<ParamDef*, PARAM_COUNT> list;
    // Only the pointers are copied. The markers can be nulled in this list while the host's own
    // list stays whole, and the other entries still point at the host's parameters.
    std::copy_n(f.params(), PARAM_COUNT, list.begin());
    for (std::uint16_t i : markers) list[i] = nullptr;
    std::optional<RenderContext> view;
    // The build must succeed with the markers null, so it must not read through them either. A
    // failure ends the test here, before the empty optional would be dereferenced.
    ASSERT_EQ(BuildRenderContext(&f.in(), list.data(), nullptr, false, &view), Err::None);
    const RenderContext& ctx = *view;
    EXPECT_EQ(ReadParam(ctx, PARAM_INPUT), 0.0);
    for (std::uint16_t i : markers) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ReadParam(ctx, i), 0.0);
    }
    for (std::uint16_t i : {32, 999}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ReadParam(ctx, i), 0.0);
    }
    // Two real parameters show that the zeros above come from the index and not from a ReadParam
    // that answers 0 to everything.
    EXPECT_EQ(ReadParam(ctx, PARAM_MANDEL_X), kMandelX);
    EXPECT_EQ(ReadParam(ctx, PARAM_OVERSAMPLE_FACTOR), 4.0);
}

// Only palette 5, Escape Angle, needs the orbit, so the other six must not allocate. A new host
// per palette starts the count of live handles from nothing.
TEST(RenderContext, OrbitBufferOnlyForEscapeAngle) {
    for (std::int32_t palette = 1; palette <= 7; ++palette) {
        SCOPED_TRACE(palette);
        FixtureHost f;
        f.SetPopup(PARAM_PALETTE, palette);
        std::optional<RenderContext> view;
        const RenderContext& ctx = Build(&view, f);
        if (palette == 5) {
            ASSERT_NE(ctx.orbit_handle, nullptr);
            EXPECT_NE(ctx.orbit, nullptr);
            // The default escape limit of 300 gives 300 entries of 16 bytes each, 4800 bytes.
            EXPECT_EQ(f.LastHandleBytes(), 300u * 16);
            EXPECT_EQ(f.LiveHandles(), 1);
        } else {
            EXPECT_EQ(ctx.orbit_handle, nullptr);
            EXPECT_EQ(ctx.orbit, nullptr);
            EXPECT_EQ(f.LiveHandles(), 0);
        }
        view.reset();  // the view gives its buffer back
        EXPECT_EQ(f.LiveHandles(), 0);
    }
}

// A failed allocation does not fail the build: Build still expects Err::None, and the context
// shows the loss only by its two null pointers. Code that uses the orbit has to check for null
// even when the palette is 5.
TEST(RenderContext, FailedOrbitAllocationLeavesNoBuffer) {
    FixtureHost f;
    f.SetPopup(PARAM_PALETTE, 5);
    f.FailNthHandle(1);
    std::optional<RenderContext> view;
    const RenderContext& ctx = Build(&view, f);
    EXPECT_EQ(ctx.orbit_handle, nullptr);
    EXPECT_EQ(ctx.orbit, nullptr);
    // Destroying a context that got no buffer must be possible too and must leave the host's
    // handle count at 0.
    view.reset();
    EXPECT_EQ(f.LiveHandles(), 0);
}

// The buffer has a floor of two entries: a limit of 1 asks for 32 bytes, not 16, while
// escape_limit itself stays 1.
TEST(RenderContext, EscapeLimitOneStillGetsTwoEntries) {
    FixtureHost f;
    f.SetPopup(PARAM_PALETTE, 5);
    f.SetSlider(PARAM_MANDEL_ESCAPE_LIMIT, 1);
    std::optional<RenderContext> view;
    const RenderContext& ctx = Build(&view, f);
    EXPECT_EQ(ctx.escape_limit, 1u);
    EXPECT_EQ(f.LastHandleBytes(), 2u * 16);
}

// Host values outside a parameter's valid range are brought into it where they are read.
TEST(RenderContext, OutOfRangeHostValuesAreClamped) {
    // Each row changes one slider but lists all three fields, so the two it leaves alone must keep
    // the defaults 300, 29 and 4. NaN gives the default of its own parameter, while infinities and
    // other values out of range go to the nearest end.
    const struct {
        const char* name;
        std::uint16_t index;
        double value;
        std::uint32_t escape_limit;
        double cycle_steps;
        std::int16_t oversample;
    } cases[] = {
        {"escape limit 0", PARAM_MANDEL_ESCAPE_LIMIT, 0, 1, 29, 4},
        {"escape limit 0.4", PARAM_MANDEL_ESCAPE_LIMIT, 0.4, 1, 29, 4},
        {"negative escape limit", PARAM_MANDEL_ESCAPE_LIMIT, -5, 1, 29, 4},
        {"escape limit NaN", PARAM_MANDEL_ESCAPE_LIMIT, kNaN, 300, 29, 4},
        {"escape limit 2e6", PARAM_MANDEL_ESCAPE_LIMIT, 2e6, 1000000, 29, 4},
        {"escape limit inf", PARAM_MANDEL_ESCAPE_LIMIT, kInf, 1000000, 29, 4},
        {"cycle steps 0", PARAM_CYCLE_STEPS, 0, 300, 1, 4},
        {"cycle steps 0.5", PARAM_CYCLE_STEPS, 0.5, 300, 1, 4},
        {"negative cycle steps", PARAM_CYCLE_STEPS, -3, 300, 1, 4},
        {"cycle steps NaN", PARAM_CYCLE_STEPS, kNaN, 300, 29, 4},
        {"cycle steps 1e12", PARAM_CYCLE_STEPS, 1e12, 300, 32768, 4},
        {"cycle steps 2.9", PARAM_CYCLE_STEPS, 2.9, 300, 2, 4},
        {"oversample 0", PARAM_OVERSAMPLE_FACTOR, 0, 300, 29, 2},
        {"oversample 1", PARAM_OVERSAMPLE_FACTOR, 1, 300, 29, 2},
        {"oversample 100", PARAM_OVERSAMPLE_FACTOR, 100, 300, 29, 16},
        {"oversample 1e9", PARAM_OVERSAMPLE_FACTOR, 1e9, 300, 29, 16},
        {"oversample NaN", PARAM_OVERSAMPLE_FACTOR, kNaN, 300, 29, 4},
        {"oversample 5.9", PARAM_OVERSAMPLE_FACTOR, 5.9, 300, 29, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHost f;
        f.SetSlider(c.index, c.value);
        std::optional<RenderContext> ctx_view;
        const RenderContext& ctx = Build(&ctx_view, f);
        EXPECT_EQ(ctx.escape_limit, c.escape_limit);
        EXPECT_EQ(ctx.cycle_steps, c.cycle_steps);
        EXPECT_EQ(ctx.oversample_factor, c.oversample);
        // The derived fields must come from the clamped factor, not from the host's value: a
        // slider at 100 gives 16, so the square is 256 and the step is 1 / 17.
        EXPECT_EQ(ctx.oversample_factor_sq, c.oversample * c.oversample);
        EXPECT_EQ(ctx.oversample_step, 1.0 / (c.oversample + 1));
    }
}

TEST(RenderContext, PopupsAndCheckboxesOutsideTheirItems) {
    // The palette is held within 1 to 7, so INT32_MIN gives 1 and INT32_MAX gives 7. Transparency
    // looks at the low byte alone and is stored as 0 or 1: 256 has a low byte of 0 and is off,
    // while -1 has 255 there and is stored as 1.
    const struct {
        std::int32_t palette_value;
        std::int32_t transparency_value;
        std::uint32_t palette;
        std::uint8_t transparent;
    } cases[] = {
        {0, 0, 1, 0}, {-4, 1, 1, 1}, {9, 2, 7, 1}, {INT32_MAX, 256, 7, 0}, {INT32_MIN, -1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.palette_value);
        FixtureHost f;
        f.SetPopup(PARAM_PALETTE, c.palette_value);
        f.SetCheckbox(PARAM_TRANSPARENCY, c.transparency_value);
        std::optional<RenderContext> ctx_view;
        const RenderContext& ctx = Build(&ctx_view, f);
        EXPECT_EQ(ctx.palette, c.palette);
        EXPECT_EQ(ctx.transparent, c.transparent);
        // None of the clamped palettes is 5, so no orbit buffer may have been allocated.
        EXPECT_EQ(f.LiveHandles(), 0);
    }
}

// A layer without pixels, or a downsample factor over 0, gives a context whose mapping is
// not a number; building it and mapping with it must stay defined.
TEST(RenderContext, DegenerateGeometry) {
    // A factor over 0 makes the extent infinite, and the limit then saturates: INT32_MAX with
    // origin 100 leaves a span of INT32_MAX - 100. Zero over zero is NaN, which rounds to 0, so
    // the limit falls on the origin.
    const struct {
        const char* name;
        std::int32_t w, h;
        Rational ds;
        std::int32_t origin;
        std::int32_t span;
        bool finite;
    } cases[] = {
        {"zero by zero", 0, 0, {1, 1}, 0, 0, false},
        {"zero wide", 0, 480, {1, 1}, 5, 0, false},
        {"zero high", 640, 0, {1, 1}, -5, 640, false},
        {"denominator 0", 640, 480, {1, 0}, 100, INT32_MAX - 100, true},
        {"negative denominator 0", 640, 480, {-1, 0}, -100, INT32_MIN + 100, true},
        {"zero over zero", 640, 480, {0, 0}, 100, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureHost f;
        f.SetLayer(c.w, c.h);
        f.SetOrigin(c.origin, c.origin);
        f.SetDownsample(c.ds, c.ds);
        std::optional<RenderContext> ctx_view;
        const RenderContext& ctx = Build(&ctx_view, f);
        // The subtraction is done in 64 bits because a saturated limit less an origin of the
        // opposite sign would not fit in 32.
        EXPECT_EQ(static_cast<std::int64_t>(ctx.limit_x) - ctx.origin_x, c.span);
        const PlanePoint p = PixelToPlane(ctx, c.origin, c.origin, 0.5, 0.5);
        // A saturated span is huge but not zero, so half a pixel divided by it is a tiny finite
        // fraction and the mapping stays finite. With a span of 0, or a layer without height, the
        // mapping has a zero divisor and does not.
        EXPECT_EQ(std::isfinite(p.re) && std::isfinite(p.im), c.finite);
    }
}

// Every rule by which the context reads a parameter into a field: rounding half up, truncation,
// the clamps and what NaN and infinities take, the low byte, the angle normalization. Each
// rounding row is chosen so that the other rule would give another value: 299.5 and 2.5
// truncated give 299 and 2, cycle steps 1.5 rounded give 2.
enum class Setter { Slider, Popup, Checkbox, Angle };
// What a row of EveryReadRule compares; FieldOf turns it into a value. A new entry needs a case
// there.
enum class Field {
    EscapeLimit,
    OrbitBytes,  // of the Escape Angle palette's OrbitBuffer
    CycleSteps,
    Oversample,
    Palette,
    Transparent,
    Hue,
    CycleOffset,
    EquationRow,
    EdgeHighlight,
    SetChoice,
    Group,
};

// Returns the chosen field as a double so that one table column can hold every expectation. The
// integers in the table are far below 2^53, so the conversion loses nothing.
double FieldOf(const RenderContext& ctx, Field field, const FixtureHost& f) {
    switch (field) {
        case Field::EscapeLimit:
            return ctx.escape_limit;
        case Field::OrbitBytes:
            // The size is not taken from the context but from the host's record of its last
            // allocation, so it means the orbit buffer only when the context was built with
            // palette 5.
            return static_cast<double>(f.LastHandleBytes());
        case Field::CycleSteps:
            return ctx.cycle_steps;
        case Field::Oversample:
            return ctx.oversample_factor;
        case Field::Palette:
            return ctx.palette;
        case Field::Transparent:
            return ctx.transparent;
        case Field::Hue:
            return ctx.hue;
        case Field::CycleOffset:
            return ctx.cycle_offset;
        case Field::EquationRow:
            return ctx.equation_row;
        case Field::EdgeHighlight:
            return ctx.edge_highlight ? 1 : 0;
        case Field::SetChoice:
            // The clamped set choice is read from the first of the context's sample inputs.
            return ctx.sample_inputs[0].set_choice;
        case Field::Group:
            return ctx.group_offset;
    }
    // Reached only by a value without a case. NaN is unequal to any expectation, so such a row
    // fails instead of passing by chance.
    return kNaN;
}

TEST(RenderContext, EveryReadRule) {
    // The lowest set choice that selects the Julia group. Rows on that group's escape limit need
    // it, since the context takes its limit from the active group alone.
    constexpr std::int32_t kJulia = 5;
    const struct {
        const char* name;
        Setter setter;
        std::uint16_t index;
        double value;  // popups, checkboxes and angles take it as an integer
        Field field;
        double expected;
        // The last two members have defaults, so most rows leave them out. Rows on the Julia group
        // set the first to 5, and rows on the orbit buffer set the second to 5.
        std::int32_t set_choice = 1;
        std::int32_t palette = 1;
    } rows[] = {
        // Escape limit: clamped to 1 to 1,000,000 (NaN the default 300), then rounded half up.
        {"limit 299.5", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, 299.5, Field::EscapeLimit, 300},
        {"limit 300.4", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, 300.4, Field::EscapeLimit, 300},
        {"limit 300.5", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, 300.5, Field::EscapeLimit, 301},
        {"limit 2.5", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, 2.5, Field::EscapeLimit, 3},
        {"limit 1.5", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, 1.5, Field::EscapeLimit, 2},
        {"limit 2.49", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, 2.49, Field::EscapeLimit, 2},
        {"limit 0.5", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, 0.5, Field::EscapeLimit, 1},
        {"limit 999999.5", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, 999999.5, Field::EscapeLimit,
         1000000},
        {"limit 1000000.5", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, 1000000.5,
         Field::EscapeLimit, 1000000},
        {"limit -inf", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, -kInf, Field::EscapeLimit, 1},
        {"limit NaN", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, kNaN, Field::EscapeLimit, 300},
        {"Julia group's limit 2.5", Setter::Slider, PARAM_JULIA_ESCAPE_LIMIT, 2.5,
         Field::EscapeLimit, 3, kJulia},
        {"Julia group's limit 299.5", Setter::Slider, PARAM_JULIA_ESCAPE_LIMIT, 299.5,
         Field::EscapeLimit, 300, kJulia},
        // The OrbitBuffer holds one entry per update of the rounded limit.
        {"orbit of limit 2.5", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, 2.5, Field::OrbitBytes,
         3 * 16, 1, 5},
        {"orbit of limit 299.5", Setter::Slider, PARAM_MANDEL_ESCAPE_LIMIT, 299.5,
         Field::OrbitBytes, 300 * 16, 1, 5},
        // Cycle steps: clamped to 1 to 32768 (NaN the default 29), then truncated.
        {"cycle steps 1.5", Setter::Slider, PARAM_CYCLE_STEPS, 1.5, Field::CycleSteps, 1},
        {"cycle steps 29.5", Setter::Slider, PARAM_CYCLE_STEPS, 29.5, Field::CycleSteps, 29},
        {"cycle steps 32768.9", Setter::Slider, PARAM_CYCLE_STEPS, 32768.9, Field::CycleSteps,
         32768},
        {"cycle steps 0.99", Setter::Slider, PARAM_CYCLE_STEPS, 0.99, Field::CycleSteps, 1},
        {"cycle steps -inf", Setter::Slider, PARAM_CYCLE_STEPS, -kInf, Field::CycleSteps, 1},
        // Oversample factor: clamped to 2 to 16 (NaN the default 4), then truncated.
        {"oversample 2.5", Setter::Slider, PARAM_OVERSAMPLE_FACTOR, 2.5, Field::Oversample, 2},
        {"oversample 15.9", Setter::Slider, PARAM_OVERSAMPLE_FACTOR, 15.9, Field::Oversample, 15},
        {"oversample 16.5", Setter::Slider, PARAM_OVERSAMPLE_FACTOR, 16.5, Field::Oversample, 16},
        {"oversample 1.9", Setter::Slider, PARAM_OVERSAMPLE_FACTOR, 1.9, Field::Oversample, 2},
        {"oversample -inf", Setter::Slider, PARAM_OVERSAMPLE_FACTOR, -kInf, Field::Oversample, 2},
        // Palette: the item, held within 1 to 7.
        {"palette 4", Setter::Popup, PARAM_PALETTE, 4, Field::Palette, 4},
        {"palette 0", Setter::Popup, PARAM_PALETTE, 0, Field::Palette, 1},
        {"palette 8", Setter::Popup, PARAM_PALETTE, 8, Field::Palette, 7},
        // Transparency: any non-zero low byte is on.
        {"transparency 1", Setter::Checkbox, PARAM_TRANSPARENCY, 1, Field::Transparent, 1},
        {"transparency 256", Setter::Checkbox, PARAM_TRANSPARENCY, 256, Field::Transparent, 0},
        {"transparency 257", Setter::Checkbox, PARAM_TRANSPARENCY, 257, Field::Transparent, 1},
        {"transparency -256", Setter::Checkbox, PARAM_TRANSPARENCY, -256, Field::Transparent, 0},
        // Angles: 16.16 degrees into [0, 360).
        {"hue -90", Setter::Angle, PARAM_HUE, -90 * 65536, Field::Hue, 270},
        {"hue 360", Setter::Angle, PARAM_HUE, 360 * 65536, Field::Hue, 0},
        {"hue 0.5", Setter::Angle, PARAM_HUE, 32768, Field::Hue, 0.5},
        {"cycle offset -0.5", Setter::Angle, PARAM_CYCLE_OFFSET, -32768, Field::CycleOffset, 359.5},
        {"cycle offset 765", Setter::Angle, PARAM_CYCLE_OFFSET, 765 * 65536, Field::CycleOffset,
         45},
        // Equation: the item held within 1 to 4, as the row 0 to 3.
        {"equation 3", Setter::Popup, PARAM_EQUATION, 3, Field::EquationRow, 2},
        {"equation 0", Setter::Popup, PARAM_EQUATION, 0, Field::EquationRow, 0},
        {"equation 5", Setter::Popup, PARAM_EQUATION, 5, Field::EquationRow, 3},
        // Edge Highlight: any non-zero value is on.
        {"edge highlight 2", Setter::Checkbox, PARAM_EDGE_HIGHLIGHT, 2, Field::EdgeHighlight, 1},
        {"edge highlight -1", Setter::Checkbox, PARAM_EDGE_HIGHLIGHT, -1, Field::EdgeHighlight, 1},
        {"edge highlight 0", Setter::Checkbox, PARAM_EDGE_HIGHLIGHT, 0, Field::EdgeHighlight, 0},
        // Set choice: held within 1 to 6; the group is Julia's from 5 on, before the hold.
        {"set choice 4", Setter::Popup, PARAM_SET_CHOICE, 4, Field::SetChoice, 4},
        {"set choice 0", Setter::Popup, PARAM_SET_CHOICE, 0, Field::SetChoice, 1},
        {"set choice 9", Setter::Popup, PARAM_SET_CHOICE, 9, Field::SetChoice, 6},
        {"group of set choice 4", Setter::Popup, PARAM_SET_CHOICE, 4, Field::Group, 0},
        {"group of set choice 5", Setter::Popup, PARAM_SET_CHOICE, 5, Field::Group, 6},
        {"group of set choice 9", Setter::Popup, PARAM_SET_CHOICE, 9, Field::Group, 6},
        {"group of set choice -3", Setter::Popup, PARAM_SET_CHOICE, -3, Field::Group, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        FixtureHost f;
        // The row's surroundings are set before its own value. Rows that test the set choice or
        // the palette write the same popup again below, and the later value must win.
        f.SetPopup(PARAM_SET_CHOICE, r.set_choice);
        f.SetPopup(PARAM_PALETTE, r.palette);
        // Only integer settings are cast: a slider's row may hold NaN or an infinity.
        const auto whole = [&] { return static_cast<std::int32_t>(r.value); };
        // A row's index has to name a parameter of the kind its setter writes; the table pairs
        // them by hand.
        switch (r.setter) {
            case Setter::Slider:
                f.SetSlider(r.index, r.value);
                break;
            case Setter::Popup:
                f.SetPopup(r.index, whole());
                break;
            case Setter::Checkbox:
                f.SetCheckbox(r.index, whole());
                break;
            case Setter::Angle:
                f.SetAngle(r.index, whole());
                break;
        }
        std::optional<RenderContext> view;
        const RenderContext& ctx = Build(&view, f);
        EXPECT_EQ(FieldOf(ctx, r.field, f), r.expected);
    }
}

// The pixel rectangle's extent is the layer size times the downsample factor, rounded half up:
// 101 / 2 gives 51 pixels (truncation would give 50), and -101 / 2 gives -50 (halves away
// from zero would give -51).
TEST(RenderContext, PixelLimitsRoundHalfUp) {
    // The negative factors put the limit before the origin: 99 * -1 / 2 = -49.5 rounds up to -49.
    // In the rows with quarters the axes have different factors, so 7 * 3 / 4 = 5.25 gives 5 and
    // 10 * 3 / 4 = 7.5 gives 8.
    const struct {
        std::int32_t width, height;
        Rational ds_x, ds_y;
        std::int32_t span_x, span_y;
    } cases[] = {
        {101, 99, {1, 2}, {1, 2}, 51, 50},    {101, 99, {-1, 2}, {-1, 2}, -50, -49},
        {5, 7, {1, 4}, {3, 4}, 1, 5},   // 1.25 and 5.25
        {6, 10, {1, 4}, {3, 4}, 2, 8},  // 1.5 and 7.5
        {640, 480, {1, 3}, {1, 3}, 213, 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " by " << c.ds_x.num << "/" << c.ds_x.den);
        FixtureHost f;
        f.SetLayer(c.width, c.height);
        // An origin other than 0 on both axes, one of them negative, shows that the rounding of
        // the extent does not depend on it. Rounding half up commutes with adding a whole number:
        // -3 + 49.5 = 46.5 rounds to 47, which is again 50 past the origin.
        f.SetOrigin(7, -3);
        f.SetDownsample(c.ds_x, c.ds_y);
        std::optional<RenderContext> view;
        const RenderContext& ctx = Build(&view, f);
        EXPECT_EQ(ctx.limit_x - ctx.origin_x, c.span_x);
        EXPECT_EQ(ctx.limit_y - ctx.origin_y, c.span_y);
    }
}

}  // namespace
}  // namespace zv

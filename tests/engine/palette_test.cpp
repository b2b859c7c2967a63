// The palettes: the exact triples handed to the host, the channels written directly in both
// depths, the inside tests, Transparency and the overlay pass.
#include "engine/palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/module_state.h"
#include "engine/palette_rules.h"
#include "engine/pass_cache.h"
#include "params/param_index.h"
#include "support/context_fixture.h"
#include "support/fixture_host.h"

namespace zv {
namespace {

using test::FixtureHost;

// Checks how ApplyPalette turns a count and a render context into one pixel. A test describes a
// view in Settings, Build hands it to the fixture host and makes an 8-bit or 16-bit context, and
// ApplyPalette then either passes a hue, lightness, saturation triple to the host's converter or
// writes the channels itself. The host logs the triples, so palettes 1, 2, 4 and 5 are judged by
// that log and palettes 3, 6 and 7 by the pixel. Build empties the log, so what it shows belongs
// to the calls made since the latest Build. OverlayPass and Color16Suite are globals outside the
// context, which single tests set by hand.
constexpr Fixed kDeg = 65536;

// One view in host units. Tests name just the members they change, so the expected values rest on
// these defaults: 29 steps, no offset, hue 0, limit 300. The designated initializers must follow
// the order of the members, so reordering them here breaks the cases below.
struct Settings {
    std::int32_t palette = 1;
    double cycle_steps = 29;
    Fixed cycle_offset = 0;  // 16.16 degrees
    Fixed hue = 0;
    double escape_limit = 300;
    std::int32_t transparency = 0;
};

class PaletteTest : public test::ContextFixture {
protected:
    // Goes through the host's parameters and BuildContext instead of filling a context by hand, so
    // the clamping and the derived cycle terms are under test too. The reference is to what ctx_
    // holds, and a test asks for a new one after each change of settings.
    const RenderContext& Build(const Settings& s, bool deep = false) {
        f_.SetPopup(PARAM_PALETTE, s.palette);
        f_.SetSlider(PARAM_CYCLE_STEPS, s.cycle_steps);
        f_.SetAngle(PARAM_CYCLE_OFFSET, s.cycle_offset);
        f_.SetAngle(PARAM_HUE, s.hue);
        f_.SetSlider(PARAM_MANDEL_ESCAPE_LIMIT, s.escape_limit);
        f_.SetCheckbox(PARAM_TRANSPARENCY, s.transparency);
        BuildContext(deep);
        // Emptied after the context is built, so that the one call a test counts comes from
        // ApplyPalette.
        f_.ClearHlsCalls();
        return *ctx_;
    }
};

struct TripleCase {
    const char* name;
    Settings settings;
    std::uint32_t n;
    HlsColor expected;
};

// The gradient triples fit a hue of 337.5 + 1.5 n degrees and a lightness of n / 30: count 1 gives
// 339 and 65536 / 30, rounded to 2185; count 30 gives 382.5, which wraps to 22.5 (1474560), and
// lightness 0. An offset of 180 moves 339 to 519, wrapped to 159. The hue wheel runs backwards:
// 360 - 360 n / 29 - hue, so count 1 gives 347.586 degrees (22779410) and hue 90 at count 29 gives
// 270.
TEST_F(PaletteTest, TriplesHandedToTheHost) {
    const TripleCase cases[] = {
        {"gradient, count 1", {.palette = 1}, 1, {339 * kDeg, 2185, 65536}},
        {"gradient, count 15: the hue sum is 360", {.palette = 1}, 15, {0, 32768, 65536}},
        {"gradient, count 30", {.palette = 1}, 30, {1474560, 0, 65536}},
        {"gradient, offset 180",
         {.palette = 1, .cycle_offset = 180 * kDeg},
         1,
         {159 * kDeg, 2185, 65536}},
        {"hue wheel, count 1", {.palette = 2}, 1, {22779410, 32768, 65536}},
        {"hue wheel, count 29", {.palette = 2}, 29, {0, 32768, 65536}},
        {"hue wheel, hue 90, count 29",
         {.palette = 2, .hue = 90 * kDeg},
         29,
         {270 * kDeg, 32768, 65536}},
        {"solid colour, the set", {.palette = 4, .hue = 45 * kDeg}, 300, {45 * kDeg, 32768, 65536}},
        {"solid colour with transparency, outside",
         {.palette = 4, .hue = 45 * kDeg, .transparency = 1},
         299,
         {45 * kDeg, 32768, 65536}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The triple must not depend on the depth; just the pixel type that the host fills
        // differs.
        for (const bool deep : {false, true}) {
            SCOPED_TRACE(deep ? "16-bit" : "8-bit");
            const RenderContext& ctx = Build(c.settings, deep);
            Pixel16 px16{200, 0, 0, 0};
            Pixel8 px8{200, 0, 0, 0};
            // The cast gives both branches of the conditional one type, void*, because Pixel16*
            // and Pixel8* have no common one.
            EXPECT_EQ(ApplyPalette(ctx, c.n, deep ? static_cast<void*>(&px16) : &px8), Err::None);
            // An assertion that ends the test, because the next line indexes the log.
            ASSERT_EQ(f_.HlsCalls().size(), 1u);
            EXPECT_EQ(f_.HlsCalls()[0], c.expected);
            // 200 is neither clear nor opaque, so an alpha overwritten with 0 or full would show.
            EXPECT_EQ(deep ? px16.alpha : px8.alpha, 200);
        }
    }
}

// The direction of the last orbit step, from entries n - 1 and n.
TEST_F(PaletteTest, EscapeAngleTriples) {
    // The hue is the angle of last - prev plus the Hue parameter. With {0, 0} to {1, 0} the
    // imaginary part grows by 1, which is 90 degrees; with Hue 300 the sum 390 wraps to 30. A
    // negative sum is handed over as it is, so straight down is -90 and not 270.
    const struct {
        const char* name;
        Fixed hue;
        // The imaginary part comes first, so {0, 2} is the point 2 on the real axis.
        OrbitEntry prev, last;  // (im, re)
        HlsColor expected;
    } cases[] = {
        {"along the real axis", 0, {0, 2}, {0, 5}, {0, 32768, 65536}},
        {"straight up", 0, {0, 0}, {1, 0}, {90 * kDeg, 32768, 65536}},
        {"straight down stays negative", 0, {0, 0}, {-1, 0}, {-90 * kDeg, 32768, 65536}},
        {"hue 300 plus 90 wraps once", 300 * kDeg, {0, 0}, {1, 0}, {30 * kDeg, 32768, 65536}},
        {"backwards", 0, {0, 1}, {0, -1}, {180 * kDeg, 32768, 65536}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderContext& ctx = Build({.palette = 5, .hue = c.hue});
        // The buffer is written through below, and a context can exist without one when the host
        // refuses the memory.
        ASSERT_NE(ctx.orbit, nullptr);
        // Count 3 reads entries 2 and 3. The context is const, but the entries its pointer leads
        // to are not, so the test can plant an orbit without iterating.
        ctx.orbit[2] = c.prev;
        ctx.orbit[3] = c.last;
        Pixel8 px{255, 0, 0, 0};
        EXPECT_EQ(ApplyPalette(ctx, 3, &px), Err::None);
        ASSERT_EQ(f_.HlsCalls().size(), 1u);
        EXPECT_EQ(f_.HlsCalls()[0], c.expected);
    }
}

// For the palettes that bypass the converter. The two depths have their own expected channels
// because each is scaled and truncated separately, not converted from the other.
struct ChannelCase {
    const char* name;
    Settings settings;
    std::uint32_t n;
    std::uint8_t r8, g8, b8;
    std::uint16_t r16, g16, b16;
};

TEST_F(PaletteTest, ChannelsWrittenDirectly) {
    const ChannelCase cases[] = {
        {"grey, count 1", {.palette = 6}, 1, 8, 8, 8, 1129, 1129, 1129},
        {"grey, count 28", {.palette = 6}, 28, 246, 246, 246, 31638, 31638, 31638},
        {"grey, count 29", {.palette = 6}, 29, 0, 0, 0, 0, 0, 0},
        {"grey, offset 180 shifts by 14",
         {.palette = 6, .cycle_offset = 180 * kDeg},
         15,
         0,
         0,
         0,
         0,
         0,
         0},
        {"black and white, odd", {.palette = 3}, 1, 255, 255, 255, 32768, 32768, 32768},
        {"black and white, even", {.palette = 3}, 2, 0, 0, 0, 0, 0, 0},
        {"black and white, offset 1 degree, odd",
         {.palette = 3, .cycle_offset = kDeg},
         1,
         0,
         0,
         0,
         0,
         0,
         0},
        {"black and white, offset 1 degree, even",
         {.palette = 3, .cycle_offset = kDeg},
         2,
         255,
         255,
         255,
         32768,
         32768,
         32768},
        {"apple, count 1", {.palette = 7}, 1, 64, 127, 255, 8191, 16383, 32767},
        {"apple, count 2", {.palette = 7}, 2, 127, 127, 127, 16383, 16383, 16383},
        {"apple, count 3", {.palette = 7}, 3, 64, 127, 127, 8191, 16383, 16383},
        {"apple, offset 24 degrees is one step",
         {.palette = 7, .cycle_offset = 24 * kDeg},
         1,
         127,
         127,
         127,
         16383,
         16383,
         16383},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pixel8 px8{200, 0, 0, 0};
        // The context is built inside the call, so the 8-bit and the 16-bit check each get a fresh
        // one.
        EXPECT_EQ(ApplyPalette(Build(c.settings), c.n, &px8), Err::None);
        EXPECT_EQ(px8.alpha, 200);
        EXPECT_EQ(px8.red, c.r8);
        EXPECT_EQ(px8.green, c.g8);
        EXPECT_EQ(px8.blue, c.b8);
        Pixel16 px16{200, 0, 0, 0};
        EXPECT_EQ(ApplyPalette(Build(c.settings, true), c.n, &px16), Err::None);
        EXPECT_EQ(px16.alpha, 200);
        EXPECT_EQ(px16.red, c.r16);
        EXPECT_EQ(px16.green, c.g16);
        EXPECT_EQ(px16.blue, c.b16);
        // These palettes must not reach the host's converter at all.
        EXPECT_TRUE(f_.HlsCalls().empty());
    }
}

// The table has 15 entries, so one step is 360 / 15 = 24 degrees of offset. Count 1 falls on the
// last entry and count 2 on the first, which is why the loop runs over counts 2 to 16. Full
// intensity is 32767 here, while black and white writes 32768 in 16 bits.
TEST_F(PaletteTest, AppleColoursInBothDepths) {
    // Entry i shows at count i + 2 with offset 0.
    const struct {
        std::uint8_t r8, g8, b8;
        std::uint16_t r16, g16, b16;
    } entries[15] = {
        {127, 127, 127, 16383, 16383, 16383}, {64, 127, 127, 8191, 16383, 16383},
        {255, 64, 255, 32767, 8191, 32767},   {64, 0, 255, 8191, 0, 32767},
        {191, 0, 64, 24575, 0, 8191},         {255, 255, 255, 32767, 32767, 32767},
        {127, 191, 191, 16383, 24575, 24575}, {191, 255, 64, 24575, 32767, 8191},
        {64, 255, 0, 8191, 32767, 0},         {255, 127, 127, 32767, 16383, 16383},
        {127, 127, 127, 16383, 16383, 16383}, {255, 127, 0, 32767, 16383, 0},
        {127, 127, 0, 16383, 16383, 0},       {191, 127, 255, 24575, 16383, 32767},
        {64, 127, 255, 8191, 16383, 32767},
    };
    for (std::uint32_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        const auto& e = entries[i];
        // An alpha of 9 is not a table value, so a channel written to the wrong member shows up.
        Pixel8 px8{9, 0, 0, 0};
        (void)ApplyPalette(Build({.palette = 7}), i + 2, &px8);
        EXPECT_EQ(px8.alpha, 9);
        EXPECT_EQ(px8.red, e.r8);
        EXPECT_EQ(px8.green, e.g8);
        EXPECT_EQ(px8.blue, e.b8);
        Pixel16 px16{9, 0, 0, 0};
        (void)ApplyPalette(Build({.palette = 7}, true), i + 2, &px16);
        EXPECT_EQ(px16.alpha, 9);
        EXPECT_EQ(px16.red, e.r16);
        EXPECT_EQ(px16.green, e.g16);
        EXPECT_EQ(px16.blue, e.b16);
    }
}

// Inside: the pixel keeps black and its alpha, or becomes transparent; Solid Color has its own
// threshold and paints the side that Transparency does not clear.
TEST_F(PaletteTest, InsideTestsAndTransparency) {
    // kColoured means a triple went to the converter, kBlack that the pixel kept its alpha and
    // zero channels, kClear that the alpha became 0 as well.
    enum Outcome { kColoured, kBlack, kClear };
    const struct {
        const char* name;
        std::int32_t palette;
        double limit;
        std::uint32_t n;
        std::int32_t transparency;
        Outcome expected;
    } cases[] = {
        {"count L - 2 is coloured", 1, 300, 298, 0, kColoured},
        {"count L - 1 is inside", 1, 300, 299, 0, kBlack},
        {"count L is inside", 1, 300, 300, 0, kBlack},
        {"count L + 1 is inside", 1, 300, 301, 0, kBlack},
        {"count L - 1 with transparency", 1, 300, 299, 1, kClear},
        {"count L + 1 with transparency", 1, 300, 301, 1, kClear},
        {"count L - 2 with transparency", 1, 300, 298, 1, kColoured},
        {"black and white inside", 3, 300, 299, 0, kBlack},
        {"grayscale inside, transparent", 6, 300, 300, 1, kClear},
        {"apple inside", 7, 300, 301, 0, kBlack},
        {"escape angle inside needs no orbit", 5, 300, 299, 0, kBlack},
        {"solid: count L - 1 is outside, cleared", 4, 300, 299, 0, kClear},
        {"solid: count L is the set, painted", 4, 300, 300, 0, kColoured},
        {"solid: with transparency, outside painted", 4, 300, 299, 1, kColoured},
        {"solid: with transparency, the set cleared", 4, 300, 300, 1, kClear},
        {"limit 1: every count inside", 1, 1, 1, 0, kBlack},
        {"limit 1: solid paints everything", 4, 1, 1, 0, kColoured},
        {"limit 1: solid with transparency clears everything", 4, 1, 1, 1, kClear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pixel8 px{255, 0, 0, 0};
        const RenderContext& ctx =
            Build({.palette = c.palette, .escape_limit = c.limit, .transparency = c.transparency});
        EXPECT_EQ(ApplyPalette(ctx, c.n, &px), Err::None);
        // A logged call stands for "coloured". That works because the kColoured rows use palettes
        // 1 and 4, which both go through the host; a row with palette 3, 6 or 7 would need another
        // sign.
        const bool converted = !f_.HlsCalls().empty();
        switch (c.expected) {
            case kColoured:
                EXPECT_TRUE(converted);
                EXPECT_EQ(px.alpha, 255);
                break;
            case kBlack:
                EXPECT_FALSE(converted);
                // The pixel starts opaque, so alpha 255 tells black from clear; the channels are 0
                // in both.
                EXPECT_EQ(px.alpha, 255);
                EXPECT_EQ(px.red + px.green + px.blue, 0);
                break;
            case kClear:
                EXPECT_FALSE(converted);
                EXPECT_EQ(px.alpha, 0);
                EXPECT_EQ(px.red + px.green + px.blue, 0);
                break;
        }
    }
}

TEST_F(PaletteTest, OverlayPassForcesBlackAndWhite) {
    // Not one of the Settings, so it holds through all the Build calls of the loop.
    OverlayPass = 1;
    for (std::int32_t palette = 1; palette <= 7; ++palette) {
        SCOPED_TRACE(palette);
        Pixel16 odd{7, 0, 0, 0};
        EXPECT_EQ(ApplyPalette(Build({.palette = palette}, true), 1, &odd), Err::None);
        // Count 1 is odd and becomes white whatever palette the view has chosen.
        EXPECT_EQ(odd.red, 32768);
        EXPECT_EQ(odd.blue, 32768);
        Pixel8 even{7, 0, 0, 0};
        EXPECT_EQ(ApplyPalette(Build({.palette = palette}), 2, &even), Err::None);
        EXPECT_EQ(even.red, 0);
        // The inside test applies, Solid Color included: black, alpha kept.
        Pixel8 inside{7, 0, 0, 0};
        // 299 is odd, so the black comes from the inside test and not from the parity. Solid Color
        // on its own would clear the pixel at this count, yet here the alpha of 7 stays.
        EXPECT_EQ(ApplyPalette(Build({.palette = palette}), 299, &inside), Err::None);
        EXPECT_EQ(inside.alpha, 7);
        EXPECT_EQ(inside.red, 0);
        EXPECT_TRUE(f_.HlsCalls().empty());
    }
}

TEST_F(PaletteTest, ConversionErrorsArePassedOn) {
    // Palette 1 is tried in 8 bits and palette 2 in 16, so the host's code must come back through
    // both converters, wrapped by FromHost.
    f_.SetHlsResult(-33);
    Pixel8 px8{255, 0, 0, 0};
    EXPECT_EQ(ApplyPalette(Build({.palette = 1}), 1, &px8), FromHost(-33));
    Pixel16 px16{255, 0, 0, 0};
    EXPECT_EQ(ApplyPalette(Build({.palette = 2}, true), 1, &px16), FromHost(-33));
}

// A 16-bit conversion with no Color16 suite held reports the suite error instead of calling
// through a null table.
TEST_F(PaletteTest, SixteenBitWithoutTheSuite) {
    // Count 1 is outside the set, so the palette does get as far as needing the converter.
    Color16Suite = nullptr;
    Pixel16 px{255, 0, 0, 0};
    EXPECT_EQ(ApplyPalette(Build({.palette = 1}, true), 1, &px), Err::Suite);
    // The log takes the calls of both depths, so an empty one also rules out a fall back to the
    // 8-bit converter.
    EXPECT_TRUE(f_.HlsCalls().empty());
}

// Cycle Steps of 0 from the host would divide by zero in Hue Wheel and Grayscale.
TEST_F(PaletteTest, CycleStepsBelowOne) {
    // The context raises 0, -1 and 0.4 to 1 step and replaces NaN with the default 29, so the
    // palettes divide by at least 1.
    for (const double steps : {0.0, -1.0, 0.4, std::numeric_limits<double>::quiet_NaN()}) {
        for (const std::int32_t palette : {2, 6}) {
            SCOPED_TRACE(testing::Message() << steps << " palette " << palette);
            Pixel8 px{255, 0, 0, 0};
            EXPECT_EQ(ApplyPalette(Build({.palette = palette, .cycle_steps = steps}), 5, &px),
                      Err::None);
        }
    }
    // Steps of 1: the grey ramp has one level, the hue wheel one hue.
    Pixel8 px{255, 0, 0, 0};
    (void)ApplyPalette(Build({.palette = 6, .cycle_steps = 0}), 5, &px);
    // With one step, 5 mod 1 is 0, the darkest level.
    EXPECT_EQ(px.red, 0);
    (void)ApplyPalette(Build({.palette = 2, .cycle_steps = 0}), 5, &px);
    // Five steps of 360 degrees are whole turns, so the hue comes out as 0.
    EXPECT_EQ(f_.HlsCalls().back(), (HlsColor{0, 32768, 65536}));
}

// The terms a view keeps are made from its own cycle values, whatever another view had.
TEST_F(PaletteTest, ViewsColourByTheirOwnCycleValues) {
    // One pixel and one fixture serve a chain of views, so a cycle term left over from an earlier
    // view would colour a later one wrongly.
    Pixel8 px{255, 0, 0, 0};
    EXPECT_EQ(ApplyPalette(Build({.palette = 1, .cycle_offset = 180 * kDeg}), 1, &px), Err::None);
    EXPECT_EQ(f_.HlsCalls().back(), (HlsColor{159 * kDeg, 2185, 65536}));

    // One step.
    EXPECT_EQ(ApplyPalette(Build({.palette = 7, .cycle_offset = 24 * kDeg}), 1, &px), Err::None);
    EXPECT_EQ(px.red, 127);
    // Without the offset, count 1 would have blue 255, so 127 shows that the step was taken.
    EXPECT_EQ(px.blue, 127);

    // Reset because the previous view left colour in the channels.
    px = {255, 0, 0, 0};
    EXPECT_EQ(ApplyPalette(Build({.palette = 3, .cycle_offset = 1 * kDeg}), 2, &px), Err::None);
    // Count 2 is black without an offset; the single degree makes it white.
    EXPECT_EQ(px.red, 255);

    // 9 steps: count 9 is a whole turn.
    const RenderContext& ctx = Build({.palette = 2, .cycle_steps = 9});
    // A step is now 360 / 9 = 40 degrees, and the wheel runs backwards: 360 - 40 = 320.
    EXPECT_EQ(ApplyPalette(ctx, 1, &px), Err::None);
    EXPECT_EQ(f_.HlsCalls().back(), (HlsColor{320 * kDeg, 32768, 65536}));
    EXPECT_EQ(ApplyPalette(ctx, 9, &px), Err::None);
    EXPECT_EQ(f_.HlsCalls().back(), (HlsColor{0, 32768, 65536}));
}

// A pass remembers the colours it gave by count. Over counts that share a memo slot, and for
// views of other hues and cycle values, every triple is the one the palette hands over without
// a memo.
TEST_F(PaletteTest, RememberedColoursAreTheColoursOfTheirCount) {
    const struct {
        const char* name;
        Fixed hue;
        Fixed cycle_offset;
        double cycle_steps;
    } views[] = {
        {"defaults", 0, 0, 29},
        {"hue", 47 * kDeg + kDeg / 2, 0, 29},
        {"cycle offset", 0, 200 * kDeg, 29},
        {"cycle steps", 0, 0, 7},
    };
    // 1, 1025 and 2049 lie multiples of 1024 apart, and so do 6 and 1030. Going back to 1 after
    // 1025, and to 6 after 1030, shows a memo that answers by slot without comparing the count;
    // the repeated 2 and 6 ask for a count given shortly before.
    constexpr std::uint32_t kCounts[] = {1, 1025, 1, 2, 2049, 2, 1030, 6, 6, 5000};
    // Both palettes hand triples to the host, which is what makes a remembered colour comparable.
    for (const std::int32_t palette : {1, 2}) {
        for (const auto& v : views) {
            SCOPED_TRACE(std::string(v.name) + ", palette " + std::to_string(palette));
            // The high limit keeps counts up to 5000 outside the set. With the default 300, 1025
            // would be inside and no triple would be made.
            const RenderContext& ctx = Build({.palette = palette,
                                              .cycle_steps = v.cycle_steps,
                                              .cycle_offset = v.cycle_offset,
                                              .hue = v.hue,
                                              .escape_limit = 100000});
            // One cache for all the counts of a view; made anew inside the loop it would have
            // nothing to remember.
            PassCache pass(ctx);
            for (const std::uint32_t n : kCounts) {
                SCOPED_TRACE(n);
                Pixel8 px{255, 0, 0, 0};
                ASSERT_EQ(
                    palette_rules::ApplyTo(
                        ctx, {&pass.palette_memo, nullptr, CurrentInputs(ctx).palette}, n, &px),
                    Err::None);
                // Copied before ApplyPalette runs, because that call adds its own triple at the
                // end of the log.
                const HlsColor remembered = f_.HlsCalls().back();
                ASSERT_EQ(ApplyPalette(ctx, n, &px), Err::None);
                EXPECT_EQ(remembered, f_.HlsCalls().back());
            }
        }
    }
}

}  // namespace
}  // namespace zv

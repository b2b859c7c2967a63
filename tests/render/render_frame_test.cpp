// The render driver's cross-hair, its failure paths and its first-error clean-up, and renders
// of areas and images that do not fit together.
#include <algorithm>
#include <cstring>

#include "sim/host_errors.h"
#include "host/suites.h"
#include "render_fixture.h"

namespace zv::test {
namespace {

constexpr ErrCode kSuiteError = 516;
constexpr ErrCode kBadRenderInput = 0x206;
constexpr ErrCode kInjected = 0x7777;
constexpr std::int32_t kEscapeAngle = 5;

// Transparency on and every sample inside: the frame is transparent black, so that the
// cross-hair's black shows.
class CrossHairTest : public RenderTest {};

TEST_F(CrossHairTest, SitsAtTheCentre) {
    struct Case {
        std::int32_t width, height;
        bool deep;
        std::int32_t cx, cy;
    };
    const Case cases[] = {{640, 480, false, 320, 240}, {101, 21, true, 50, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Frame(c.width, c.height, c.deep);
        AllInside();
        SetCheckbox(PARAM_TRANSPARENCY, true);
        SetCheckbox(PARAM_OVERLAY, true);
        ASSERT_EQ(Render(), 0);
        const std::uint32_t full = c.deep ? 32768 : 255;
        const auto colour = [&](std::int32_t x, std::int32_t y) -> char {
            std::uint32_t a, r, g, b;
            if (c.deep) {
                const Pixel16 p = At16(x, y);
                a = p.alpha, r = p.red, g = p.green, b = p.blue;
            } else {
                const Pixel8 p = At8(x, y);
                a = p.alpha, r = p.red, g = p.green, b = p.blue;
            }
            if (a == full && r == 0 && g == 0 && b == 0) return 'B';
            if (a == full && r == full && g == full && b == full) return 'W';
            if (a == 0 && r == 0 && g == 0 && b == 0) return '.';
            return '?';
        };
        const std::int32_t cx = c.cx, cy = c.cy;
        for (std::int32_t d = -5; d <= 5; ++d) {
            SCOPED_TRACE(testing::Message() << "offset " << d);
            EXPECT_EQ(colour(cx, cy + d), d == -1 ? 'W' : 'B');
            EXPECT_EQ(colour(cx + d, cy), d == -1 ? 'W' : 'B');
            EXPECT_EQ(colour(cx - 1, cy - 1 + d), 'W');
            EXPECT_EQ(colour(cx - 1 + d, cy - 1), 'W');
        }
        EXPECT_EQ(colour(cx, cy + 6), '.');
        EXPECT_EQ(colour(cx + 6, cy), '.');
        EXPECT_EQ(colour(cx + 1, cy + 1), '.');
    }
}

TEST_F(RenderTest, FailedReferenceImageRunsNoPassAndLeaksNothing) {
    Frame(8, 6, false);
    SetCheckbox(PARAM_EDGE_HIGHLIGHT, true);
    SetCheckbox(PARAM_OVERLAY, true);
    SetPopup(PARAM_PALETTE, kEscapeAngle);  // both contexts own an orbit buffer
    host.Faults().FailNext(sim::HostCall::NewWorld, kInjected);
    EXPECT_EQ(Render(), kInjected);
    EXPECT_TRUE(Passes().empty());
    const auto count = [&](sim::HostCall kind) {
        return std::count_if(Log().begin(), Log().end(), [&](auto& c) { return c.kind == kind; });
    };
    EXPECT_EQ(count(sim::HostCall::NewWorld), 1);
    EXPECT_EQ(count(sim::HostCall::DisposeWorld), 0);
    EXPECT_EQ(count(sim::HostCall::NewHandle), count(sim::HostCall::DisposeHandle));
}

TEST_F(RenderTest, WithoutSuiteServicesTheOverlayFailsAtTheFirstFill) {
    Frame(16, 12, false);
    SetCheckbox(PARAM_EDGE_HIGHLIGHT, true);  // both temporary images
    SetCheckbox(PARAM_OVERLAY, true);
    host.In().suites = nullptr;
    EXPECT_EQ(Render(), kSuiteError);
    EXPECT_EQ(Passes().size(), 4u);  // overlay, main, edge, composite
    EXPECT_NE(host.Out().flags & kOutFlagMessage, 0u);
    EXPECT_STREQ(host.Out().message, "Not able to acquire KZFX Suite.");
    EXPECT_EQ(sim::Images(host).fills, 0);
    EXPECT_EQ(host.Faults().Count(sim::HostCall::DisposeWorld), 2);
}

TEST_F(RenderTest, SixteenBitRenderWithoutColourSuiteDoesNothing) {
    Frame(4, 4, true);
    host.Suites().Withhold(kColor16SuiteName, kColor16SuiteVersion);
    EXPECT_EQ(Render(), kSuiteError);
    EXPECT_STREQ(host.Out().message,
                 "Couldn\xE2\x80\x99t load App suite.");  // as the host expands it
    EXPECT_TRUE(Passes().empty());
    EXPECT_EQ(host.Suites().Released(kColor16SuiteName, kColor16SuiteVersion), 0);
    host.Suites().Withhold(kColor16SuiteName, kColor16SuiteVersion, false);
}

TEST_F(RenderTest, ColourSuiteReportedWithAnErrorButHandedOutStillRenders) {
    Frame(4, 4, true);
    host.Suites().SetCodeWithTable(kInjected);
    EXPECT_EQ(Render(), 0);
    EXPECT_EQ(host.Out().flags & kOutFlagMessage, 0u);
    host.Suites().SetCodeWithTable(0);
}

// The first error is returned; clean-up runs after any failure and gives back everything.
TEST_F(RenderTest, FirstErrorWinsAndCleanUpRunsOnEveryPath) {
    struct Case {
        const char* name;
        sim::HostCall kind;
        std::int64_t nth;
        ErrCode code;
        ErrCode expected;
        std::size_t passes;
    };
    // Highlight, overlay and the Escape Angle palette: two images and two orbit buffers.
    const Case cases[] = {
        {"overlay image", sim::HostCall::NewWorld, 2, 0x7101, 0x7101, 0},
        // Without its orbit buffer the main pass cannot colour an escaped sample.
        {"main orbit buffer", sim::HostCall::NewHandle, 1, 0x7109, 4, 2},
        {"overlay pass", sim::HostCall::IteratePixels8, 1, 0x7102, 0x7102, 1},
        {"main pass", sim::HostCall::IteratePixels8, 2, 0x7103, 0x7103, 2},
        {"edge pass", sim::HostCall::IteratePixels8, 3, 0x7104, 0x7104, 3},
        {"composite", sim::HostCall::IteratePixels8, 4, 0x7105, 0x7105, 4},
        {"second fill", sim::HostCall::FillRect, 2, 0x7106, 0x7106, 4},
        {"first dispose", sim::HostCall::DisposeWorld, 1, 0x7107, 0x7107, 4},
        {"second dispose", sim::HostCall::DisposeWorld, 2, 0x7108, 0x7108, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame(8, 6, false);
        SetCheckbox(PARAM_EDGE_HIGHLIGHT, true);
        SetCheckbox(PARAM_OVERLAY, true);
        SetPopup(PARAM_PALETTE, kEscapeAngle);
        host.Faults().Reset();
        host.Faults().FailNth(c.kind, c.nth, c.code);
        // A later dispose failing must not replace the first error.
        if (c.kind != sim::HostCall::DisposeWorld) {
            host.Faults().FailNth(sim::HostCall::DisposeWorld, 2, 0x7200);
        }
        EXPECT_EQ(Render(), c.expected);
        const auto passes = std::count_if(Log().begin(), Log().end(), [](auto& l) {
            return l.kind == sim::HostCall::IteratePixels8;
        });
        EXPECT_EQ(static_cast<std::size_t>(passes), c.passes);
        EXPECT_EQ(sim::Images(host).module_worlds.Live(), 0u);
        EXPECT_EQ(LiveHandles(), handles_before_);
        EXPECT_EQ(host.Suites().Outstanding(), 0);
    }
}

// Areas and images that do not fit together: the render stays inside every image.
TEST_F(RenderTest, AreaIsClippedToTheImages) {
    Frame(6, 4, false);
    SetPopup(PARAM_PALETTE, 3);
    ASSERT_EQ(Render(), 0);
    std::vector<Pixel8> whole;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) whole.push_back(At8(x, y));

    struct Case {
        const char* name;
        Rect extent;
        bool high;
        Rect asked;     // the area every pass hands to the host
        Rect rendered;  // what ends up written
    };
    // Empty areas still run the passes; they visit nothing.
    const Case cases[] = {
        {"reaches out on every side", {-3, -2, 9, 7}, true, {0, 0, 6, 4}, {0, 0, 6, 4}},
        {"inside", {1, 1, 4, 3}, false, {1, 1, 4, 3}, {1, 1, 4, 3}},
        {"empty", {2, 2, 2, 4}, false, {2, 2, 2, 4}, {0, 0, 0, 0}},
        {"inverted", {5, 3, 1, 1}, false, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {"entirely outside", {10, 10, 20, 20}, false, {6, 4, 6, 4}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame(6, 4, false);
        SetCheckbox(PARAM_EDGE_HIGHLIGHT, false);
        host.In().quality = c.high ? kQualityHigh : 0;
        host.Output().extent = c.extent;
        EXPECT_EQ(Render(), 0);
        EXPECT_EQ(Passes().size(), c.high ? 2u : 1u);
        for (const auto& call : Passes()) {
            EXPECT_EQ(call.area.left, c.asked.left);
            EXPECT_EQ(call.area.top, c.asked.top);
            EXPECT_EQ(call.area.right, c.asked.right);
            EXPECT_EQ(call.area.bottom, c.asked.bottom);
        }
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                const bool inside = x >= c.rendered.left && x < c.rendered.right &&
                                    y >= c.rendered.top && y < c.rendered.bottom;
                SCOPED_TRACE(testing::Message() << x << "," << y);
                if (!inside) {
                    EXPECT_EQ(At8(x, y), (Pixel8{0, 0, 0, 0}));
                } else if (!c.high) {
                    EXPECT_EQ(At8(x, y), whole[y * 6 + x]);
                }
            }
        }
    }
}

// An empty area renders nothing, but the render's other steps still happen: the 16-bit colour
// suite is asked for, and the cross-hair is drawn over the whole output image.
TEST_F(RenderTest, EmptyAreaStillRunsEveryOtherStep) {
    Frame(16, 12, false);
    SetCheckbox(PARAM_OVERLAY, true);
    host.Output().extent = {3, 3, 3, 9};
    EXPECT_EQ(Render(), 0);
    EXPECT_EQ(Passes().size(), 3u);  // overlay, main, composite
    for (const auto& call : Passes()) EXPECT_EQ(call.progress_total, 3 * 6);
    EXPECT_EQ(At8(8, 6), (Pixel8{255, 0, 0, 0}));  // black bar through the centre (8, 6)
    EXPECT_EQ(At8(7, 5), (Pixel8{255, 255, 255, 255}));
    EXPECT_EQ(At8(0, 0), (Pixel8{0, 0, 0, 0}));

    Frame(4, 4, true);
    host.Output().extent = {1, 1, 1, 1};
    host.Suites().Withhold(kColor16SuiteName, kColor16SuiteVersion);
    EXPECT_EQ(Render(), kSuiteError);
    EXPECT_STREQ(host.Out().message, "Couldn\xE2\x80\x99t load App suite.");
    host.Suites().Withhold(kColor16SuiteName, kColor16SuiteVersion, false);
}

TEST_F(RenderTest, ImagesThatCannotBeRenderedTogether) {
    // A layer smaller than the output: only the part both cover is rendered.
    Frame(6, 4, false);
    World& layer = host.Param(PARAM_INPUT).u.layer;
    layer.width = 3;
    layer.height = 2;
    SetCheckbox(PARAM_OVERLAY, true);
    SetCheckbox(PARAM_EDGE_HIGHLIGHT, true);
    EXPECT_EQ(Render(), 0);
    for (const auto& call : Passes()) {
        EXPECT_EQ(call.area.right, 3);
        EXPECT_EQ(call.area.bottom, 2);
    }
    layer.width = 6;
    layer.height = 4;

    // Depths that differ, and rows shorter than their pixels, are refused before anything runs.
    host.Output().flags |= kWorldFlagDeep;
    EXPECT_EQ(Render(), kBadRenderInput);
    EXPECT_TRUE(Log().empty());
    host.Output().flags &= ~kWorldFlagDeep;
    const std::int32_t stride = host.Output().row_bytes;
    host.Output().row_bytes = 8;
    EXPECT_EQ(Render(), kBadRenderInput);
    host.Output().row_bytes = stride;
    Frame(6, 4, true);
    host.Output().row_bytes = 6 * 8 + 1;  // 16-bit rows on odd addresses
    EXPECT_EQ(Render(), kBadRenderInput);
    EXPECT_TRUE(Log().empty());
    Frame(6, 4, false);

    // An output image with no pixels: nothing to do.
    World saved = host.Output();
    host.Output().data = nullptr;
    EXPECT_EQ(Render(), 0);
    EXPECT_TRUE(Log().empty());
    host.Output() = saved;
}

// Edge Highlight turns oversampling off: every quality and method gives the low-quality image.
TEST_F(RenderTest, HighlightLooksTheSameAtEveryQuality) {
    Frame(24, 16, false);
    SetCheckbox(PARAM_EDGE_HIGHLIGHT, true);
    const auto frame = [&] {
        std::vector<Pixel8> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) pixels.push_back(At8(x, y));
        return pixels;
    };
    ASSERT_EQ(Render(), 0);
    const std::vector<Pixel8> low = frame();
    for (const std::int32_t method : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        host.In().quality = kQualityHigh;
        SetPopup(PARAM_OVERSAMPLE_METHOD, method);
        ASSERT_EQ(Render(), 0);
        EXPECT_TRUE(frame() == low);
    }
}

}  // namespace
}  // namespace zv::test

// Draw events through FilterMain: the orbit polyline the theme strokes, and the drawing
// library's suites, references and errors around it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kel_report.h"
#include "overlay_fixture.h"

namespace zv::test {
namespace {

constexpr ErrCode kSuiteCode = 0x204;
constexpr const char* kDrawingSuites[][2] = {{kInkvaneDrawSuiteName, "1"},
                                             {kInkvaneSupplierSuiteName, "1"},
                                             {kInkvaneSurfaceSuiteName, "2"},
                                             {kInkvanePathSuiteName, "1"}};

struct Seg {
    char op;
    float x;
    float y;
};

class OrbitTest : public OverlayTest {
protected:
    std::vector<Seg> OnlyPath() {
        std::vector<Seg> out;
        EXPECT_EQ(Window().stroked().size(), 1u);
        if (Window().stroked().empty()) return out;
        EXPECT_EQ(Window().stroked()[0].flag, 1);
        for (const sim::PathSegment& s : Window().stroked()[0].segments) {
            out.push_back({s.op, s.x, s.y});
        }
        return out;
    }
    void ExpectPath(const std::vector<Seg>& expected) {
        const std::vector<Seg> got = OnlyPath();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].op, expected[i].op);
            EXPECT_EQ(got[i].x, expected[i].x);
            EXPECT_EQ(got[i].y, expected[i].y);
        }
    }
    void ExpectDrawingSuitesGotAndGivenBack(std::int64_t times) {
        for (const auto& s : kDrawingSuites) {
            SCOPED_TRACE(s[0]);
            const std::int32_t v = s[1][0] - '0';
            EXPECT_EQ(host_.Suites().Acquired(s[0], v), times);
            EXPECT_EQ(host_.Suites().Released(s[0], v), times);
        }
    }
    // The window column of re on the view centred on X = 1 at magnification 0 (400 x 300).
    static float ColumnOf(double re) {
        const double hr = (400.0 / 300.0) * HalfExtent(0);
        const double u = (re - (1 - hr)) / ((1 + hr) - (1 - hr)) * 400;
        return static_cast<float>(std::floor(u));
    }
};

// The worked orbit of c = 1: 1, 2, 5, then the repeated 5 ends the line.
TEST_F(OrbitTest, OrbitOfOneIsTheMoveAndThreeLines) {
    Slider(PARAM_MANDEL_X, 1.0);  // the centre pixel is then exactly c = 1 + 0i
    ShowOrbitAt(200, 150);
    ASSERT_EQ(Draw(), 0);
    ExpectPath(
        {{'M', 200, 150}, {'L', 200, 150}, {'L', ColumnOf(2), 150}, {'L', ColumnOf(5), 150}});
    EXPECT_EQ(ColumnOf(2), 299.0f);  // typed from the view: 200 + 200 / half_re
    ExpectDrawingSuitesGotAndGivenBack(1);
    EXPECT_EQ(Drawing().paths_made(), 1);
    EXPECT_EQ(Drawing().release_calls(), 1);
}

// The same orbit with the layer 300 window pixels further right: c = 2 lands at window x of
// about -0.7, which is pixel -1 (toward negative infinity), not 0.
TEST_F(OrbitTest, WindowPixelsLeftOfTheOriginRoundDown) {
    Slider(PARAM_MANDEL_X, 1.0);
    Window().SetTransform({1.0, -300.0, 0.0});
    ShowOrbitAt(-100, 150);
    ASSERT_EQ(Draw(), 0);
    ExpectPath({{'M', -100, 150}, {'L', -100, 150}, {'L', -1, 150}, {'L', ColumnOf(5) - 300, 150}});
}

TEST_F(OrbitTest, EscapeAnglePaletteRecordsInTheContextsBuffer) {
    Slider(PARAM_MANDEL_X, 1.0);
    Popup(PARAM_PALETTE, 5);
    ShowOrbitAt(200, 150);
    host_.Faults().Reset();
    ASSERT_EQ(Draw(), 0);
    EXPECT_EQ(host_.Faults().Count(sim::HostCall::NewHandle), 1);  // the context's own
    ExpectPath(
        {{'M', 200, 150}, {'L', 200, 150}, {'L', ColumnOf(2), 150}, {'L', ColumnOf(5), 150}});
}

// No Color16 suite is held at a draw event; the orbit of a 16-bit layer is the same.
TEST_F(OrbitTest, DeepLayerDrawsTheSameOrbit) {
    Slider(PARAM_MANDEL_X, 1.0);
    host_.Param(0).u.layer.flags = kWorldFlagDeep;
    ShowOrbitAt(200, 150);
    ASSERT_EQ(Draw(), 0);
    ExpectPath(
        {{'M', 200, 150}, {'L', 200, 150}, {'L', ColumnOf(2), 150}, {'L', ColumnOf(5), 150}});
}

TEST_F(OrbitTest, EscapeLimitOneStrokesTheMoveAlone) {
    Slider(PARAM_MANDEL_ESCAPE_LIMIT, 1.0);
    ShowOrbitAt(123, 45);
    ASSERT_EQ(Draw(), 0);
    ExpectPath({{'M', 123, 45}});
}

// A host value outside the escape limit's valid range draws the orbit of the limit the image is
// rendered with (brought into 1 to 1,000,000, NaN the default 300), never past the buffer.
TEST_F(OrbitTest, EscapeLimitOutsideItsRangeDrawsTheRenderedLimit) {
    struct Case {
        const char* name;
        double limit;
        std::int32_t palette;
        std::size_t segments;
    };
    const Case cases[] = {
        {"negative, Escape Angle buffer", -3.0, 5, 1},
        {"negative, own buffer", -3.0, 3, 1},
        {"not a number", std::nan(""), 3, 4},
    };
    Slider(PARAM_MANDEL_X, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slider(PARAM_MANDEL_ESCAPE_LIMIT, c.limit);
        Popup(PARAM_PALETTE, c.palette);
        Window().ClearStroked();
        ShowOrbitAt(200, 150);
        ASSERT_EQ(Draw(), 0);
        EXPECT_EQ(OnlyPath().size(), c.segments);
    }
}

// The line's length from the loop's two ends: the previous pixel starts as (0, 0), so an orbit
// starting there stops at once; the 2-cycle of c = -1 never repeats a pixel and gets N - 1 lines.
TEST_F(OrbitTest, PolylineEnds) {
    struct Case {
        const char* name;
        double x;
        std::int32_t mouse_x;
        std::int32_t mouse_y;
        std::size_t segments;
    };
    const Case cases[] = {
        {"first iterate on pixel (0, 0)", -0.5, 0, 0, 1},
        {"cycle of c = -1, limit 300", -1.0, 200, 150, 1 + 299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slider(PARAM_MANDEL_X, c.x);
        Window().ClearStroked();
        ShowOrbitAt(c.mouse_x, c.mouse_y);
        ASSERT_EQ(Draw(), 0);
        const std::vector<Seg> path = OnlyPath();
        EXPECT_EQ(path.size(), c.segments);
        if (!path.empty()) {
            EXPECT_EQ(path.back().y, static_cast<float>(c.mouse_y));
        }
    }
}

TEST_F(OrbitTest, SettlingOrbitStopsAtTheFirstRepeatedPixel) {
    // 30 pixels right of the centre c is about -0.2, whose orbit settles on the fixed point
    // (1 - sqrt(1 - 4c)) / 2 within a few iterations.
    ShowOrbitAt(230, 150);
    ASSERT_EQ(Draw(), 0);
    const std::vector<Seg> path = OnlyPath();
    ASSERT_GE(path.size(), 3u);
    EXPECT_LT(path.size() - 1, 299u);
    for (std::size_t i = 2; i < path.size(); ++i) {
        EXPECT_FALSE(path[i].x == path[i - 1].x && path[i].y == path[i - 1].y) << i;
    }
    const double c = -0.5 + 30 * PixelWidth(0);
    const double fixed = (1 - std::sqrt(1 - 4 * c)) / 2;
    EXPECT_NEAR(path.back().x, 200 + (fixed + 0.5) / PixelWidth(0), 1.5);
    EXPECT_EQ(path.back().y, 150);
}

// Iterates far outside the window have no 16.16 point: the line ends at the previous point.
TEST_F(OrbitTest, OrbitBeyondTheFixedPointRangeEndsTheLine) {
    Slider(PARAM_MANDEL_X, 1.0);
    Slider(PARAM_MANDEL_MAGNIFICATION, 100.0);  // half extent 1e-13: 2 lies ~1e15 pixels away
    ShowOrbitAt(200, 150);
    ASSERT_EQ(Draw(), 0);
    ExpectPath({{'M', 200, 150}, {'L', 200, 150}});
}

TEST_F(OrbitTest, FailingCallbackEndsTheLine) {
    Slider(PARAM_MANDEL_X, 1.0);
    ShowOrbitAt(200, 150);
    for (sim::HostCall call :
         {sim::HostCall::LayerToComposition, sim::HostCall::CompositionToWindow}) {
        SCOPED_TRACE(static_cast<int>(call));
        Window().ClearStroked();
        host_.Faults().Reset();
        host_.Faults().FailNth(call, 2, 40);
        ASSERT_EQ(Draw(), 0);
        ExpectPath({{'M', 200, 150}, {'L', 200, 150}});
    }
}

TEST_F(OrbitTest, NothingToDrawStillGetsAndGivesBackTheDrawingSuites) {
    struct Case {
        const char* name;
        Tool tool;
        bool shown;
    };
    const Case cases[] = {{"hand tool", Tool::Hand, true}, {"orbit not shown", Tool::Arrow, false}};
    std::int64_t draws = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shown) {
            ShowOrbitAt(200, 150);
        } else {
            SetTool(Tool::Arrow);
            ASSERT_EQ(Drag(200, 150, 0x800, true), 0);
        }
        SetTool(c.tool);
        ASSERT_EQ(Draw(), 0);
        ExpectDrawingSuitesGotAndGivenBack(++draws);
        EXPECT_TRUE(Window().stroked().empty());
        EXPECT_EQ(Drawing().paths_made(), 0);
    }
}

TEST_F(OrbitTest, OtherWindowsRequestNoDrawingSuite) {
    ShowOrbitAt(200, 150);
    Window().SetWindowKind(2);
    ASSERT_EQ(Draw(), 0);
    Window().SetWindowKind(0);
    for (const auto& s : kDrawingSuites) {
        EXPECT_EQ(host_.Suites().Requests(s[0], s[1][0] - '0'), 0);
    }
    EXPECT_TRUE(Window().stroked().empty());
}

TEST_F(OrbitTest, UnmappableMouseStrokesAnEmptyPath) {
    ShowOrbitAt(40000, 150);
    ASSERT_EQ(Draw(), 0);
    ExpectPath({});
    ShowOrbitAt(200, 150);
    Window().ClearStroked();
    host_.Faults().FailNth(sim::HostCall::NewHandle,
                           host_.Faults().Count(sim::HostCall::NewHandle) + 1, 1);
    ASSERT_EQ(Draw(), 0);
    ExpectPath({});
}

// Codes raised inside the drawing come back as the event's result; the path is released once
// and every suite goes back, whatever failed.
TEST_F(OrbitTest, DrawingFailuresBecomeTheEventsCode) {
    struct Case {
        const char* name;
        sim::HostCall call;
        ErrCode code;
        ErrCode result;
        int paths_made;
    };
    const Case cases[] = {
        {"stroke", sim::HostCall::ThemeStrokePath, 9, 9, 1},
        {"supplier", sim::HostCall::SupplierOfDrawRef, 21, 21, 0},
        {"line", sim::HostCall::PathLineTo, 22, 22, 1},
        {"move", sim::HostCall::PathMoveTo, 23, 23, 1},
        {"tool query", sim::HostCall::QueryActiveTool, 25, 25, 0},
        {"colour of the point", sim::HostCall::HlsToRgb8, 26, 26, 1},
        // A failed creation travels as INKVANE_Exception and is reported by the support library.
        {"new path", sim::HostCall::SupplierNewPath, 24, kKelReportedCode, 0},
        {"release after success", sim::HostCall::SupplierReleaseRef, 11, kKelReportedCode, 1},
    };
    Slider(PARAM_MANDEL_X, 1.0);
    Popup(PARAM_PALETTE, 2);  // a palette that converts through the host
    ShowOrbitAt(200, 150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kel_ClearReported();
        Window().ClearStroked();
        const int made = Drawing().paths_made();
        const int releases = Drawing().release_calls();
        host_.Faults().FailNext(c.call, c.code);
        EXPECT_EQ(Draw(), c.result);
        EXPECT_EQ(Drawing().paths_made() - made, c.paths_made);
        EXPECT_EQ(Drawing().release_calls() - releases, c.paths_made);
        const bool reported = c.result == kKelReportedCode;
        EXPECT_EQ(Kel_ReportCount(), reported ? 1 : 0);
        if (reported) {
            EXPECT_EQ(Kel_LastReportedText(), "Unknown exception");
        }
        Drawing().ReleaseRefused();
    }
    ExpectDrawingSuitesGotAndGivenBack(static_cast<std::int64_t>(std::size(cases)));
}

// The stroke failed and the path release fails too while the drawing is being left: the first
// error is the event's, nothing is thrown out of the path's destructor, nothing is retried.
TEST_F(OrbitTest, FailingReleaseWhileLeavingKeepsTheFirstError) {
    ShowOrbitAt(200, 150);
    host_.Faults().FailNext(sim::HostCall::ThemeStrokePath, 9);
    host_.Faults().FailNext(sim::HostCall::SupplierReleaseRef, 11);
    Kel_ClearReported();
    EXPECT_EQ(Draw(), 9);
    EXPECT_EQ(Drawing().release_calls(), 1);
    EXPECT_EQ(Kel_ReportCount(), 0);
    EXPECT_EQ(Drawing().live_paths(), 1);  // the library refused it
    Drawing().ReleaseRefused();
}

TEST_F(OrbitTest, DrawingReferenceFailure) {
    // Without an orbit to draw the result is the reference's code; with one, the first error
    // the drawing raises wins over it.
    host_.Faults().FailNext(sim::HostCall::DrawRefOfContext, 30);
    EXPECT_EQ(Draw(), 30);
    ShowOrbitAt(200, 150);
    host_.Faults().FailNext(sim::HostCall::DrawRefOfContext, 30);
    host_.Faults().FailNext(sim::HostCall::QueryActiveTool, 25);
    EXPECT_EQ(Draw(), 25);
    host_.Faults().FailNext(sim::HostCall::DrawRefOfContext, 30);
    EXPECT_EQ(Draw(), sim::kInkvaneBadRef);  // no reference to draw on
    host_.ClearOut();
    host_.Suites().Withhold(kCustomUISuiteName, 1);
    EXPECT_EQ(Draw(), sim::kInkvaneBadRef);
    EXPECT_STREQ(host_.Out().message, "Not able to acquire KZFX Suite.");
    host_.Suites().Withhold(kCustomUISuiteName, 1, false);
}

TEST_F(OrbitTest, MissingSurfaceSuite) {
    ShowOrbitAt(200, 150);
    host_.ClearOut();
    host_.Suites().Withhold(kInkvaneSurfaceSuiteName, 2);
    EXPECT_EQ(Draw(), kSuiteCode);
    EXPECT_EQ(host_.Out().flags, 0x100u);
    EXPECT_STREQ(host_.Out().message, "Not able to acquire KZFX Suite.");
    EXPECT_EQ(host_.Suites().Acquired(kInkvaneDrawSuiteName, 1), 1);
    EXPECT_EQ(host_.Suites().Acquired(kInkvaneSupplierSuiteName, 1), 1);
    EXPECT_EQ(host_.Suites().Requests(kInkvanePathSuiteName, 1), 0);
    EXPECT_TRUE(Window().stroked().empty());
}

TEST_F(OrbitTest, SuiteHandedOutWithAnErrorCodeCountsAsGot) {
    Slider(PARAM_MANDEL_ESCAPE_LIMIT, 1.0);
    ShowOrbitAt(10, 20);
    host_.Suites().SetCodeWithTable(7);
    EXPECT_EQ(Draw(), 0);
    host_.Suites().SetCodeWithTable(0);
    ExpectPath({{'M', 10, 20}});
}

}  // namespace
}  // namespace zv::test

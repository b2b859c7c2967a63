// Clicks, drags and keys through FilterMain: which parameters move, by how much, and what the
// event record and the host's suites see.
#include <gtest/gtest.h>

#include "overlay_fixture.h"

namespace zv::test {
namespace {

constexpr std::uint32_t kKeyZoomOut = 0x8000002C;
constexpr std::uint32_t kKeyZoomIn = 0x8000002E;
constexpr ErrCode kSuiteCode = 0x204;
// Expected when a window x lies outside -32768 to 32767. A coordinate callback that fails is
// reported with its own code instead.
constexpr ErrCode kBadWindowPoint = 0x207;

using EventTest = OverlayTest;

// Modifier 0x800 turns the zoom click's step from +3 to -3. The click lands on the centre of the
// view, so the centre keeps its value of (-0.5, 0), and both sliders are reset before each case so
// that the steps do not add up.
TEST_F(EventTest, ZoomClickCentresAndChangesMagnification) {
    struct Case {
        std::uint32_t mods;
        double magnification;
    };
    for (const Case c : {Case{0, 3.0}, Case{0x800, -3.0}}) {
        SCOPED_TRACE(c.mods);
        Slider(PARAM_MANDEL_X, -0.5);
        Slider(PARAM_MANDEL_MAGNIFICATION, 0.0);
        ClearChanged();
        SetTool(Tool::Zoom);
        EXPECT_EQ(Click(200, 150, c.mods), 0);
        EXPECT_DOUBLE_EQ(Value(PARAM_MANDEL_X), -0.5);
        EXPECT_EQ(Value(PARAM_MANDEL_Y), 0.0);
        EXPECT_EQ(Value(PARAM_MANDEL_MAGNIFICATION), c.magnification);
        // The centre parameters count as changed even though their values stay the same, because
        // the click writes them regardless.
        for (std::uint16_t i : {PARAM_MANDEL_X, PARAM_MANDEL_Y, PARAM_MANDEL_MAGNIFICATION}) {
            EXPECT_TRUE(Changed(i)) << i;
        }
        EXPECT_FALSE(Changed(PARAM_JULIA_X));
        EXPECT_EQ(Window().record().result_flags, 1);
        EXPECT_EQ(Window().record().want_drag, 0);
    }
}

// These clicks only ask for drag events through want_drag; the parameters move later, in the
// drags. Modifier 0x100 is what makes a zoom click start a drag instead of zooming at once, and it
// is the one case with result flags 3.
TEST_F(EventTest, ClicksThatStartADragChangeNoParameter) {
    struct Case {
        Tool tool;
        std::uint32_t mods;
        std::int32_t result_flags;
        std::uint32_t out_flags;
    };
    const Case cases[] = {
        {Tool::Zoom, 0x100, 3, 0},
        {Tool::Hand, 0, 1, 0},
        {Tool::Arrow, 0x800, 1, 0x20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        host_.ClearOut();
        SetTool(c.tool);
        // -7 differs from the click position, so a handler that stores the position is told apart
        // from one that leaves the fields alone. Zoom and hand store it as the start for the drag;
        // the arrow does not.
        Window().record().carry_x = -7;
        Window().record().carry_y = -7;
        EXPECT_EQ(Click(123, 45, c.mods), 0);
        EXPECT_EQ(Window().record().want_drag, 1);
        EXPECT_EQ(Window().record().result_flags, c.result_flags);
        EXPECT_EQ(host_.Out().flags, c.out_flags);
        const bool carries = c.tool != Tool::Arrow;
        EXPECT_EQ(Window().record().carry_x, carries ? 123 : -7);
        EXPECT_EQ(Window().record().carry_y, carries ? 45 : -7);
        for (std::uint16_t i = 1; i < PARAM_COUNT; ++i) EXPECT_FALSE(Changed(i)) << i;
    }
}

// A click can be ignored because of its modifiers, its tool or its window. In all three cases the
// event still succeeds with 0 and asks for neither a drag nor a result flag.
TEST_F(EventTest, ClicksThatDoNothing) {
    struct Case {
        const char* name;
        Tool tool;
        std::uint32_t mods;
        std::int32_t window_kind;
    };
    const Case cases[] = {
        {"arrow without 0x800", Tool::Arrow, 0, 0},
        {"another tool", static_cast<Tool>(3), 0x800, 0},
        {"another window", Tool::Zoom, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.ClearOut();
        SetTool(c.tool);
        Window().SetWindowKind(c.window_kind);
        EXPECT_EQ(Click(200, 150, c.mods), 0);
        EXPECT_EQ(Window().record().want_drag, 0);
        EXPECT_EQ(Window().record().result_flags, 0);
        EXPECT_EQ(host_.Out().flags, 0u);
        for (std::uint16_t i = 1; i < PARAM_COUNT; ++i) EXPECT_FALSE(Changed(i)) << i;
    }
    Window().SetWindowKind(0);
}

// The picture follows the mouse, so the centre moves the opposite way: 10 pixels to the right
// lower the centre's x by 10 pixel widths at magnification 0. The drag then stores its own
// position in carry_x, which makes each movement relative to the previous event and not to the
// click.
TEST_F(EventTest, HandDragMovesTheViewByTheMouseMovement) {
    SetTool(Tool::Hand);
    ASSERT_EQ(Click(200, 150), 0);
    ASSERT_EQ(Drag(210, 150), 0);
    EXPECT_NEAR(Value(PARAM_MANDEL_X), -0.5 - 10 * PixelWidth(0), 1e-15);
    EXPECT_EQ(Value(PARAM_MANDEL_Y), 0.0);
    EXPECT_EQ(Window().record().carry_x, 210);
    EXPECT_EQ(State().orbit_x, 210);
    EXPECT_EQ(State().orbit_y, 150);
    EXPECT_EQ(State().show_orbit, 0);
    // The next drag goes on from where this one ended.
    ASSERT_EQ(Drag(210, 160), 0);
    EXPECT_NEAR(Value(PARAM_MANDEL_Y), -10 * PixelHeight(0), 1e-15);
}

// Magnification 20 gives the Julia group a pixel size different from the Mandelbrot group's, so
// the result shows whose measure was used. A drag with 0x100 uses the moved group's own, unlike a
// key with 0x100, which uses the active group's.
TEST_F(EventTest, HandDragWithOtherGroupMovesJuliaByItsOwnView) {
    Slider(PARAM_JULIA_MAGNIFICATION, 20.0);
    SetTool(Tool::Hand);
    ASSERT_EQ(Click(200, 150), 0);
    ASSERT_EQ(Drag(210, 150, 0x100), 0);
    EXPECT_NEAR(Value(PARAM_JULIA_X), -10 * PixelWidth(20), 1e-17);
    EXPECT_EQ(Value(PARAM_MANDEL_X), -0.5);
    EXPECT_FALSE(Changed(PARAM_MANDEL_X));
}

// The mouse stays at (200, 150), so the position plays no part in the change. The final 0.5 fits
// one step of +0.5, one of -0.5 for the drag with 0x800, and another of +0.5.
TEST_F(EventTest, ZoomDragFollowsTheMouse) {
    SetTool(Tool::Zoom);
    ASSERT_EQ(Click(200, 150, 0x100), 0);
    ASSERT_EQ(Drag(200, 150), 0);
    ASSERT_EQ(Drag(200, 150, 0x800), 0);
    ASSERT_EQ(Drag(200, 150), 0);
    EXPECT_EQ(Value(PARAM_MANDEL_MAGNIFICATION), 0.5);
    EXPECT_EQ(Window().record().result_flags, 0);  // drags never write it
}

// The last drag event hides the orbit but still records its position, so orbit_x ends at 71 with
// show_orbit at 0.
TEST_F(EventTest, ArrowDragShowsTheOrbitUntilTheLastEvent) {
    SetTool(Tool::Arrow);
    ASSERT_EQ(Click(50, 60, 0x800), 0);
    ASSERT_EQ(Drag(70, 80, 0x800), 0);
    EXPECT_EQ(State().show_orbit, 1);
    EXPECT_EQ(State().orbit_x, 70);
    EXPECT_EQ(State().orbit_y, 80);
    ASSERT_EQ(Drag(71, 81, 0x800, true), 0);
    EXPECT_EQ(State().show_orbit, 0);
    EXPECT_EQ(State().orbit_x, 71);
    for (std::uint16_t i = 1; i < PARAM_COUNT; ++i) EXPECT_FALSE(Changed(i)) << i;
}

// Keys 42 and 43 move x down and up, 44 and 45 do the same for y. The step is 10 pixels, or 1 with
// 0x200, and 0x100 picks the other group; 0x300 therefore moves the other group by 1 pixel. The
// zoom key ignores 0x100 and changes the active group's magnification by 2.
TEST_F(EventTest, KeysPanAndZoom) {
    struct Case {
        std::uint32_t code;
        std::uint32_t mods;
        std::uint16_t index;
        double change;
    };
    const Case cases[] = {
        {42, 0, PARAM_MANDEL_X, -10 * PixelWidth(0)},
        {42, 0x200, PARAM_MANDEL_X, -1 * PixelWidth(0)},
        {43, 0, PARAM_MANDEL_X, 10 * PixelWidth(0)},
        {44, 0, PARAM_MANDEL_Y, -10 * PixelHeight(0)},
        {45, 0x200, PARAM_MANDEL_Y, 1 * PixelHeight(0)},
        // The other group moves by the active group's measure.
        {42, 0x100, PARAM_JULIA_X, -10 * PixelWidth(0)},
        {45, 0x300, PARAM_JULIA_Y, 1 * PixelHeight(0)},  // each bit counts on its own
        {kKeyZoomIn, 0x100, PARAM_MANDEL_MAGNIFICATION, 2},
        {kKeyZoomOut, 0, PARAM_MANDEL_MAGNIFICATION, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " mods " << c.mods);
        // With the Julia group at 20 and the active group at 0, the two pixel sizes differ, so the
        // rows with 0x100 would fail if the step came from the Julia view.
        Slider(PARAM_JULIA_MAGNIFICATION, 20.0);
        const double before = Value(c.index);
        Window().record().result_flags = 0;
        EXPECT_EQ(Key(c.code, c.mods), 0);
        EXPECT_NEAR(Value(c.index) - before, c.change, 1e-15);
        EXPECT_TRUE(Changed(c.index));
        EXPECT_EQ(Window().record().result_flags, 1);
        // The moved value is put back and the change flags cleared, so that the next row starts
        // from the same view.
        Slider(c.index, before);
        ClearChanged();
    }
    // Nothing requested a suite.
    EXPECT_EQ(host_.Suites().Requests(kHelperSuiteName, 1), 0);
}

// Two steps of 2 take 99 to 103: the key handler adds without clamping.
TEST_F(EventTest, MagnificationKeysGoPastTheValidMaximum) {
    Slider(PARAM_MANDEL_MAGNIFICATION, 99.0);
    ASSERT_EQ(Key(kKeyZoomIn), 0);
    ASSERT_EQ(Key(kKeyZoomIn), 0);
    EXPECT_EQ(Value(PARAM_MANDEL_MAGNIFICATION), 103.0);
}

// Set choice 5 makes the Julia group the active one, so a key without modifiers moves it, measured
// by its own magnification of 20.
TEST_F(EventTest, KeysMoveTheJuliaGroupForJuliaSets) {
    Popup(PARAM_SET_CHOICE, 5);
    Slider(PARAM_JULIA_MAGNIFICATION, 20.0);
    ASSERT_EQ(Key(43), 0);
    EXPECT_NEAR(Value(PARAM_JULIA_X), 10 * PixelWidth(20), 1e-17);
    EXPECT_FALSE(Changed(PARAM_MANDEL_X));
    ASSERT_EQ(Key(1234), 0);  // any other key: nothing
    EXPECT_EQ(Window().record().result_flags, 0);
}

TEST_F(EventTest, OtherEventKindsRequestNoSuite) {
    for (std::int32_t kind : {0, 1, 5, 6, 7, 8, 9, 11, 99, -1}) {
        SCOPED_TRACE(kind);
        EventRecord& ev = Window().Begin(kind);
        // A position and a valid pan key are filled in, so a handler run for the wrong kind would
        // have something to act on and would show up in the checks below.
        ev.point_x = 200;
        ev.key_code = 42;
        EXPECT_EQ(Send(ev), 0);
        EXPECT_EQ(ev.result_flags, 0);
    }
    EXPECT_EQ(host_.Suites().Requests(kOverlayThemeSuiteName, 1), 0);
    EXPECT_EQ(host_.Suites().Requests(kHelperSuiteName, 1), 0);
    for (std::uint16_t i = 1; i < PARAM_COUNT; ++i) EXPECT_FALSE(Changed(i)) << i;
}

// The tool is asked for before anything is stored. When the query fails, its code 77 is returned
// and carry_x keeps 5, with the orbit state untouched.
TEST_F(EventTest, FailingToolQueryChangesNothing) {
    struct Case {
        Tool tool;
        bool click;
    };
    for (const Case c :
         {Case{Tool::Zoom, true}, Case{Tool::Hand, false}, Case{Tool::Arrow, false}}) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        SetTool(c.tool);
        Window().record().carry_x = 5;
        host_.Faults().FailNext(sim::HostCall::QueryActiveTool, 77);
        EXPECT_EQ(c.click ? Click(210, 150) : Drag(210, 150), 77);
        EXPECT_EQ(Window().record().carry_x, 5);
        EXPECT_EQ(Window().record().result_flags, 0);
        EXPECT_EQ(State().orbit_x, 0);
        EXPECT_EQ(State().show_orbit, 0);
        for (std::uint16_t i = 1; i < PARAM_COUNT; ++i) EXPECT_FALSE(Changed(i)) << i;
    }
}

// A mapping that fails changes no parameter; the handler reports the code and otherwise does
// what it always does.
TEST_F(EventTest, FailingMappingChangesNoParameter) {
    struct Case {
        const char* name;
        // kCount means that no callback is made to fail; the row's x is what causes the error.
        sim::HostCall call;  // the callback that fails, or none for an out-of-range position
        std::int32_t x;
        ErrCode code;
    };
    const Case cases[] = {
        {"window to composition", sim::HostCall::WindowToComposition, 200, 31},
        {"composition to layer", sim::HostCall::CompositionToLayer, 200, 32},
        {"x beyond 32767", sim::HostCall::kCount, 32768, kBadWindowPoint},
        {"x below -32768", sim::HostCall::kCount, -40000, kBadWindowPoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTool(Tool::Zoom);
        if (c.call != sim::HostCall::kCount) host_.Faults().FailNext(c.call, c.code);
        Window().record().result_flags = 0;
        EXPECT_EQ(Click(c.x, 150), c.code);
        // The zoom click sets its result flag even though no parameter could be written.
        EXPECT_EQ(Window().record().result_flags, 1);
        SetTool(Tool::Hand);
        // The hand click comes before the failure is armed, because the failure applies to the
        // next matching call and is meant for the drag.
        ASSERT_EQ(Click(200, 150), 0);
        if (c.call != sim::HostCall::kCount) host_.Faults().FailNext(c.call, c.code);
        EXPECT_EQ(Drag(c.x, 150), c.code);
        // The failed drag still stores its position, so a following drag measures from here and
        // the lost movement is not caught up.
        EXPECT_EQ(Window().record().carry_x, c.x);
        EXPECT_EQ(State().orbit_x, c.x);
        // A key event takes no position from the table, so only the callback rows can make it
        // fail.
        if (c.call != sim::HostCall::kCount) {
            host_.Faults().FailNext(c.call, c.code);
            EXPECT_EQ(Key(42), c.code);
            EXPECT_EQ(Window().record().result_flags, 1);
        }
        for (std::uint16_t i = 1; i < PARAM_COUNT; ++i) EXPECT_FALSE(Changed(i)) << i;
    }
}

TEST_F(EventTest, CoordinateCallbacksGetTheCurrentTime) {
    SetTool(Tool::Zoom);
    ASSERT_EQ(Click(200, 150), 0);
    EXPECT_EQ(Window().seen_time(), 12);
    EXPECT_EQ(Window().seen_time_scale(), 24u);
}

TEST_F(EventTest, WindowScaleAndOffsetAreUndone) {
    Window().SetTransform({2.0, 30.0, -20.0});
    SetTool(Tool::Zoom);
    // The window position is layer x 2 plus the offset: 200 x 2 + 30 = 430 and 150 x 2 - 20 = 280.
    // Undone correctly, the click hits the view's centre and leaves it in place.
    ASSERT_EQ(Click(430, 280), 0);  // layer (200, 150)
    EXPECT_DOUBLE_EQ(Value(PARAM_MANDEL_X), -0.5);
    EXPECT_EQ(Value(PARAM_MANDEL_Y), 0.0);
}

TEST_F(EventTest, SuitesThatCannotBeGot) {
    struct Case {
        const char* withheld;
        const char* text;
    };
    const Case cases[] = {
        {kOverlayThemeSuiteName, "Couldn\xE2\x80\x99t load App suite."},
        {kHelperSuiteName, "Couldn\xE2\x80\x99t load Helper suite."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withheld);
        host_.ClearOut();
        host_.Suites().Withhold(c.withheld, 1);
        SetTool(Tool::Zoom);
        EXPECT_EQ(Click(200, 150), kSuiteCode);
        EXPECT_EQ(host_.Out().flags, 0x100u);
        EXPECT_STREQ(host_.Out().message, c.text);
        EXPECT_EQ(Window().record().result_flags, 0);  // no handler ran
        EXPECT_FALSE(Changed(PARAM_MANDEL_MAGNIFICATION));
        host_.Suites().Withhold(c.withheld, 1, false);
    }
    // In the second case the theme suite was already acquired when the helper suite failed, so
    // equal counts show that it was given back on the error path.
    EXPECT_EQ(host_.Suites().Acquired(kOverlayThemeSuiteName, 1),
              host_.Suites().Released(kOverlayThemeSuiteName, 1));
}

}  // namespace
}  // namespace zv::test

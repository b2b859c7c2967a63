// The host calls of interface events in the order they are made, one row per event kind and
// path: the instance handle locked first and unlocked last, the theme suite got before the
// helper suite and given back after it, no suites for keys and other kinds, the context built
// before the tool is asked for, and the draw event's four drawing suites, drawing reference,
// orbit evaluation, path, own buffer and stroke.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "overlay_fixture.h"
#include "support/call_sequence.h"

namespace zv::test {
namespace {

constexpr ErrCode kSuiteCode = 0x204;
constexpr ErrCode kNotSetUp = 0x205;
constexpr ErrCode kInjected = 0x7788;
constexpr std::int32_t kEscapeAngle = 5;
constexpr std::int32_t kHostConvertingPalette = 2;

const char kLoadAppSuite[] = "Couldn\xE2\x80\x99t load App suite.";
const char kLoadHelperSuite[] = "Couldn\xE2\x80\x99t load Helper suite.";

class EventOrderTest : public OverlayTest {
public:
    using OverlayTest::Click;
    using OverlayTest::Drag;
    using OverlayTest::Draw;
    using OverlayTest::Key;
    using OverlayTest::Popup;
    using OverlayTest::SetTool;
    using OverlayTest::ShowOrbitAt;
    using OverlayTest::Slider;
    sim::SimHost& host() { return host_; }
    sim::EventWindow& window() { return Window(); }
};

using Steps = std::vector<std::string>;

Steps Join(std::initializer_list<Steps> parts) {
    Steps all;
    for (const Steps& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Click, drag and draw: the theme suite, then the helper suite, each with its text looked up
// as the call's argument; given back helper first.
const Steps kSuitesGot = {
    "LoadLocalizedString 0029", "AcquireSuite PF Effect Custom UI Overlay Theme Suite 1",
    "LoadLocalizedString 0031", "AcquireSuite KZ Plugin Helper Suite 1"};
const Steps kSuitesGivenBack = {
    "LoadLocalizedString 0032", "ReleaseSuite KZ Plugin Helper Suite 1",
    "LoadLocalizedString 0030", "ReleaseSuite PF Effect Custom UI Overlay Theme Suite 1"};
// One window point mapped to the layer.
const Steps kMapPoint = {"WindowToComposition", "CompositionToLayer"};
// The drawing suites in the order draw, supplier, surface, path, given back in the same order.
const Steps kDrawingSuitesGot = {
    "AcquireSuite INKVANE Draw Suite 1", "AcquireSuite INKVANE Supplier Suite 1",
    "AcquireSuite INKVANE Surface Suite 2", "AcquireSuite INKVANE Path Suite 1"};
const Steps kDrawingSuitesGivenBack = {
    "ReleaseSuite INKVANE Draw Suite 1", "ReleaseSuite INKVANE Supplier Suite 1",
    "ReleaseSuite INKVANE Surface Suite 2", "ReleaseSuite INKVANE Path Suite 1"};
const Steps kDrawRef = {"AcquireSuite PF Effect Custom UI Suite 1", "DrawRefOfContext",
                        "ReleaseSuite PF Effect Custom UI Suite 1"};

// Clicks, drags, keys and the other kinds, from Event dispatch and the mouse handlers.
Steps Event(const Steps& middle, bool suites) {
    if (!suites) return Join({{"LockHandle instance"}, middle, {"UnlockHandle instance"}});
    return Join({{"LockHandle instance"}, kSuitesGot, middle, kSuitesGivenBack,
                 {"UnlockHandle instance"}});
}

struct Row {
    const char* name;
    std::function<void(EventOrderTest&)> prepare;  // not logged
    std::function<ErrCode(EventOrderTest&)> send;
    ErrCode result;
    std::vector<std::string> handles;  // roles of the handles made, in order
    Steps calls;
    bool samples = false;  // the colour conversions logged too (the math functions left out)
};

TEST_F(EventOrderTest, CallsOfEveryEventInTheOrderWritten) {
    const auto tool = [](Tool t) { return [t](EventOrderTest& e) { e.SetTool(t); }; };
    const auto escape_angle_and = [](Tool t) {
        return [t](EventOrderTest& e) {
            e.SetTool(t);
            e.Popup(PARAM_PALETTE, kEscapeAngle);
        };
    };
    const auto click = [](std::uint32_t mods) {
        return [mods](EventOrderTest& e) { return e.Click(200, 150, mods); };
    };
    const auto drag = [](std::uint32_t mods) {
        return [mods](EventOrderTest& e) { return e.Drag(210, 150, mods); };
    };
    const auto key = [](std::uint32_t code) {
        return [code](EventOrderTest& e) { return e.Key(code); };
    };
    const auto draw = [](EventOrderTest& e) { return e.Draw(); };
    // The orbit of c = 1 under the mouse: 1, 2, 5, and the repeated 5 ends the line. Column
    // 299 is 200 + 200 / half_re and 597 is 200 + 800 / half_re, half_re = 4/3 x 1.5081.
    const auto orbit_of_one = [](EventOrderTest& e) {
        e.Slider(PARAM_MANDEL_X, 1.0);
        e.ShowOrbitAt(200, 150);
    };
    const Steps orbit_of_one_path = {
        "PathMoveTo 200 150",  "LayerToComposition", "CompositionToWindow", "PathLineTo 200 150",
        "LayerToComposition",  "CompositionToWindow", "PathLineTo 299 150", "LayerToComposition",
        "CompositionToWindow", "PathLineTo 597 150",  "LayerToComposition", "CompositionToWindow"};

    const Row rows[] = {
        {"key: no suites", tool(Tool::Hand), key(42), 0, {},
         Event(Join({kMapPoint, kMapPoint}), false)},
        {"zoom key", tool(Tool::Hand), key(0x8000002E), 0, {}, Event({}, false)},
        {"unknown key", tool(Tool::Hand), key(7), 0, {}, Event({}, false)},
        {"an event of no kind", tool(Tool::Hand),
         [](EventOrderTest& e) { return e.host().Run(Command::Event, &e.window().Begin(0)); }, 0,
         {}, Event({}, false)},
        {"hand click", tool(Tool::Hand), click(0), 0, {}, Event({"QueryActiveTool"}, true)},
        {"zoom click", tool(Tool::Zoom), click(0), 0, {},
         Event(Join({{"QueryActiveTool"}, kMapPoint}), true)},
        {"click in another window: suites, and nothing asked",
         [](EventOrderTest& e) {
             e.SetTool(Tool::Zoom);
             e.window().SetWindowKind(2);
         },
         click(0), 0, {}, Event({}, true)},
        {"hand drag: the context before the tool", escape_angle_and(Tool::Hand), drag(0), 0,
         {"context orbit"},
         Event(Join({{"NewHandle context orbit", "LockHandle context orbit", "QueryActiveTool"},
                     kMapPoint, kMapPoint,
                     {"UnlockHandle context orbit", "DisposeHandle context orbit"}}),
               true)},
        {"hand drag of the other group", escape_angle_and(Tool::Hand), drag(0x100), 0,
         {"context orbit", "other orbit"},
         Event(Join({{"NewHandle context orbit", "LockHandle context orbit", "QueryActiveTool",
                      "NewHandle other orbit", "LockHandle other orbit"},
                     kMapPoint, kMapPoint,
                     {"UnlockHandle other orbit", "DisposeHandle other orbit",
                      "UnlockHandle context orbit", "DisposeHandle context orbit"}}),
               true)},
        {"drag with a failing tool query",
         [](EventOrderTest& e) {
             e.SetTool(Tool::Hand);
             e.host().Faults().FailNext(sim::HostCall::QueryActiveTool, kInjected);
         },
         drag(0), kInjected, {}, Event({"QueryActiveTool"}, true)},
        {"theme suite withheld: nothing else",
         [](EventOrderTest& e) {
             e.SetTool(Tool::Zoom);
             e.host().Suites().Withhold(kOverlayThemeSuiteName, 1);
         },
         click(0), kSuiteCode, {},
         {"LockHandle instance", "LoadLocalizedString 0029",
          "AcquireSuite PF Effect Custom UI Overlay Theme Suite 1",
          std::string("strcpy ") + kLoadAppSuite, "UnlockHandle instance"}},
        {"helper suite withheld: the theme suite goes back",
         [](EventOrderTest& e) {
             e.SetTool(Tool::Zoom);
             e.host().Suites().Withhold(kHelperSuiteName, 1);
         },
         click(0), kSuiteCode, {},
         {"LockHandle instance", "LoadLocalizedString 0029",
          "AcquireSuite PF Effect Custom UI Overlay Theme Suite 1", "LoadLocalizedString 0031",
          "AcquireSuite KZ Plugin Helper Suite 1", std::string("strcpy ") + kLoadHelperSuite,
          "LoadLocalizedString 0030", "ReleaseSuite PF Effect Custom UI Overlay Theme Suite 1",
          "UnlockHandle instance"}},
        {"instance handle that cannot be locked: nothing else, no unlock",
         [](EventOrderTest& e) {
             e.SetTool(Tool::Zoom);
             e.host().Faults().FailNext(sim::HostCall::LockHandle, 1);
         },
         click(0), kNotSetUp, {}, {"LockHandle instance"}},
        // The point is evaluated before the move to it; the drawing's own buffer is given back
        // before the stroke, the path after it.
        {"orbit draw", orbit_of_one, draw, 0, {"own orbit"},
         Event(Join({kDrawingSuitesGot, kDrawRef,
                     {"QueryActiveTool", "SupplierOfDrawRef", "SupplierNewPath",
                      "NewHandle own orbit", "LockHandle own orbit"},
                     kMapPoint, orbit_of_one_path,
                     {"UnlockHandle own orbit", "DisposeHandle own orbit", "ThemeStrokePath",
                      "SupplierReleaseRef"},
                     kDrawingSuitesGivenBack}),
               true)},
        {"orbit draw with Escape Angle: the context's buffer, released last",
         [&](EventOrderTest& e) {
             orbit_of_one(e);
             e.Popup(PARAM_PALETTE, kEscapeAngle);
         },
         draw, 0, {"context orbit"},
         Event(Join({{"NewHandle context orbit", "LockHandle context orbit"}, kDrawingSuitesGot,
                     kDrawRef,
                     {"QueryActiveTool", "SupplierOfDrawRef", "SupplierNewPath"}, kMapPoint,
                     orbit_of_one_path, {"ThemeStrokePath", "SupplierReleaseRef"},
                     kDrawingSuitesGivenBack,
                     {"UnlockHandle context orbit", "DisposeHandle context orbit"}}),
               true)},
        // A palette that converts through the host: the point's one conversion comes before
        // the move; when it fails, nothing is added to the path and the path is released.
        {"orbit draw, converting palette",
         [&](EventOrderTest& e) {
             orbit_of_one(e);
             e.Popup(PARAM_PALETTE, kHostConvertingPalette);
         },
         draw, 0, {"own orbit"},
         Event(Join({kDrawingSuitesGot, kDrawRef,
                     {"QueryActiveTool", "SupplierOfDrawRef", "SupplierNewPath",
                      "NewHandle own orbit", "LockHandle own orbit"},
                     kMapPoint, {"HlsToRgb8"}, orbit_of_one_path,
                     {"UnlockHandle own orbit", "DisposeHandle own orbit", "ThemeStrokePath",
                      "SupplierReleaseRef"},
                     kDrawingSuitesGivenBack}),
               true),
         true},
        {"orbit draw, failing conversion",
         [&](EventOrderTest& e) {
             orbit_of_one(e);
             e.Popup(PARAM_PALETTE, kHostConvertingPalette);
             e.host().Faults().FailNext(sim::HostCall::HlsToRgb8, kInjected);
         },
         draw, kInjected, {"own orbit"},
         Event(Join({kDrawingSuitesGot, kDrawRef,
                     {"QueryActiveTool", "SupplierOfDrawRef", "SupplierNewPath",
                      "NewHandle own orbit", "LockHandle own orbit"},
                     kMapPoint,
                     {"UnlockHandle own orbit", "DisposeHandle own orbit", "SupplierReleaseRef"},
                     kDrawingSuitesGivenBack}),
               true)},
        {"draw with the hand: the drawing suites all the same", tool(Tool::Hand), draw, 0, {},
         Event(Join({kDrawingSuitesGot, kDrawRef, {"QueryActiveTool"}, kDrawingSuitesGivenBack}),
               true)},
        {"draw in another window: no drawing suite",
         [](EventOrderTest& e) { e.window().SetWindowKind(2); }, draw, 0, {}, Event({}, true)},
        {"surface suite withheld: the path suite is not asked for",
         [](EventOrderTest& e) {
             e.host().Suites().Withhold(kInkvaneSurfaceSuiteName, kInkvaneSurfaceSuiteVersion);
         },
         draw, kSuiteCode, {},
         Event({"AcquireSuite INKVANE Draw Suite 1", "AcquireSuite INKVANE Supplier Suite 1",
                "AcquireSuite INKVANE Surface Suite 2",
                "strcpy Not able to acquire KZFX Suite.", "ReleaseSuite INKVANE Draw Suite 1",
                "ReleaseSuite INKVANE Supplier Suite 1"},
               true)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare(*this);
        host_.Calls().Start(row.samples);
        EXPECT_EQ(row.send(*this), row.result);
        host_.Calls().Stop();
        CallNames roles({}, row.handles);
        roles.Name(host_.In().instance_data, "instance");
        const Steps got = Lines(host_.Calls(), roles,
                                {sim::HostCall::Atan2, sim::HostCall::Exp, sim::HostCall::Fmod,
                                 sim::HostCall::Log});
        EXPECT_EQ(got, row.calls) << FirstDifference(got, row.calls);
        // Every lock the event took is given back by its end.
        EXPECT_EQ(host_.Handles().Locks(host_.In().instance_data), 0);
        EXPECT_EQ(host_.Handles().LockedLive(), 0u);

        host_.Faults().Reset();
        host_.Suites().Withhold(kOverlayThemeSuiteName, 1, false);
        host_.Suites().Withhold(kHelperSuiteName, 1, false);
        host_.Suites().Withhold(kInkvaneSurfaceSuiteName, kInkvaneSurfaceSuiteVersion, false);
        Window().SetWindowKind(0);
        // Back to the fixture's view: clicks and drags move it.
        Popup(PARAM_PALETTE, 3);
        Slider(PARAM_MANDEL_X, -0.5);
        Slider(PARAM_MANDEL_Y, 0.0);
        Slider(PARAM_MANDEL_MAGNIFICATION, 0.0);
        Slider(PARAM_JULIA_X, 0.0);
        Slider(PARAM_JULIA_Y, 0.0);
        ClearChanged();
        host_.ClearOut();
    }
}

// The orbit stays shown on every drag event of the arrow that is not the last one: a last-drag
// value other than 0 and 1 is not the last.
TEST_F(EventOrderTest, ShowOrbitFollowsTheLastDragValue) {
    const struct {
        std::uint8_t last_drag;
        std::uint8_t show_orbit;
    } cases[] = {{0, 1}, {1, 0}, {2, 1}, {255, 1}};
    SetTool(Tool::Arrow);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.last_drag));
        ASSERT_EQ(Click(50, 60, 0x800), 0);
        EventRecord& ev = Window().Begin(EventKind::Drag);
        ev.point_x = 70;
        ev.point_y = 80;
        ev.modifiers = 0x800;
        ev.last_drag = c.last_drag;
        ASSERT_EQ(Send(ev), 0);
        EXPECT_EQ(State().show_orbit, c.show_orbit);
    }
}

}  // namespace
}  // namespace zv::test

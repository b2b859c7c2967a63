// The n-th host call of one kind fails, for every kind the host can fail and every n until the
// command runs clean, over renders with every pass on and over each kind of interface event.
// Each attempt must end with the injected code or the code the module defines for that
// failure, with the module's message where it defines one, and leave nothing behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/drawing.h"
#include "sim/host_errors.h"
#include "host/suites.h"
#include "kel_report.h"
#include "rig.h"

namespace zv::test {
namespace {

using sim::HostCall;

constexpr ErrCode kInjected = sim::kHostErrInjected;
constexpr ErrCode kNoMemory = 4;
constexpr ErrCode kSuite = 0x204;
constexpr ErrCode kNotSetUp = 0x205;

// What the module may answer when a call of one kind fails.
struct Answer {
    bool injected;   // the host's code, passed on
    bool absorbed;   // the module goes on without the call and succeeds
    ErrCode own[2];  // codes the module or the host answers for this failure (0: none)
};

Answer AnswerFor(HostCall kind) {
    switch (kind) {
        case HostCall::NewHandle:  // an orbit buffer: Escape Angle has no direction to read
            return {false, true, {kNoMemory, 0}};
        case HostCall::LockHandle:  // the same, or the instance record of an event
            return {false, true, {kNoMemory, kNotSetUp}};
        case HostCall::AcquireSuite:  // a draw without its reference draws nothing
            return {false, false, {kSuite, sim::kInkvaneBadRef}};
        case HostCall::DrawRefOfContext:
            return {true, false, {sim::kInkvaneBadRef, 0}};
        case HostCall::ReleaseSuite:        // the module does not look at the code
        case HostCall::LayerToComposition:  // the polyline ends at the previous point
        case HostCall::CompositionToWindow:
            return {false, true, {0, 0}};
        case HostCall::WindowToComposition:  // a draw draws nothing; other events change nothing
        case HostCall::CompositionToLayer:
            return {true, true, {0, 0}};
        case HostCall::SupplierNewPath:  // reported through the support library
        case HostCall::SupplierReleaseRef:
            return {false, false, {kKelReportedCode, 0}};
        default:
            return {true, false, {0, 0}};
    }
}

// The text each refused suite request leaves in the message buffer.
std::string AcquireText(const std::string& suite) {
    if (suite == kColor16SuiteName || suite == kOverlayThemeSuiteName) {
        return "Couldn\u2019t load App suite.";
    }
    if (suite == kHelperSuiteName) return "Couldn\u2019t load Helper suite.";
    return "Not able to acquire KZFX Suite.";
}

struct Scenario {
    const char* name;
    std::function<void(Rig&)> prepare;  // frame and parameters, before faults are planned
    std::function<ErrCode(Rig&)> run;   // the command under test
};

ErrCode Render(Rig& rig) { return rig.host().Run(Command::Render); }

// Every pass of a render: overlay, high quality, Escape Angle, on a 4 x 4 frame whose corners
// escape and whose centre does not.
std::function<void(Rig&)> AllPasses(bool deep, std::int32_t method, bool highlight) {
    return [=](Rig& rig) {
        rig.Frame(4, 4, deep);
        rig.host().In().quality = kQualityHigh;
        rig.Checkbox(PARAM_OVERLAY, true);
        rig.Popup(PARAM_PALETTE, 5);
        rig.Popup(PARAM_OVERSAMPLE_METHOD, method);
        rig.Checkbox(PARAM_EDGE_HIGHLIGHT, highlight);
        rig.Slider(PARAM_OVERSAMPLE_FACTOR, 2);
        rig.Slider(PARAM_MANDEL_ESCAPE_LIMIT, 40);
        rig.Slider(PARAM_JULIA_ESCAPE_LIMIT, 40);
    };
}

std::vector<Scenario> RenderScenarios() {
    return {
        {"8-bit edge detect", AllPasses(false, 1, false), Render},
        {"16-bit edge detect", AllPasses(true, 1, false), Render},
        {"8-bit brute force", AllPasses(false, 2, false), Render},
        {"16-bit brute force", AllPasses(true, 2, false), Render},
        {"16-bit highlight", AllPasses(true, 1, true), Render},
    };
}

// An event on a 400 x 300 layer; `before` runs without faults (the click that starts a drag,
// the drag that shows an orbit).
struct EventPlan {
    Tool tool;
    std::int32_t palette;
    bool deep;
    std::function<void(Rig&)> before;
    std::function<ErrCode(Rig&)> event;
};

Scenario EventScenario(const char* name, EventPlan plan) {
    return {name,
            [plan](Rig& rig) {
                rig.EventLayer(plan.deep);
                rig.Popup(PARAM_PALETTE, plan.palette);
                rig.Window().SetTool(static_cast<std::int32_t>(plan.tool));
                if (plan.before) plan.before(rig);
            },
            plan.event};
}

ErrCode ClickAt(Rig& rig, std::uint32_t mods) { return rig.Send(EventKind::Click, 200, 150, mods); }
ErrCode DragTo(Rig& rig, std::uint32_t mods) { return rig.Send(EventKind::Drag, 210, 140, mods); }

std::vector<Scenario> EventScenarios() {
    const auto click = [](std::uint32_t mods) {
        return [mods](Rig& rig) { return ClickAt(rig, mods); };
    };
    const auto drag = [](std::uint32_t mods) {
        return [mods](Rig& rig) { return DragTo(rig, mods); };
    };
    const auto key = [](std::uint32_t code, std::uint32_t mods) {
        return [code, mods](Rig& rig) {
            EventRecord& ev = rig.Window().Begin(EventKind::Key);
            ev.key_code = code;
            ev.modifiers = mods;
            return rig.Send(ev);
        };
    };
    const auto orbit_shown = [](Rig& rig) { ASSERT_EQ(DragTo(rig, kModOut), 0); };
    const auto draw = [](Rig& rig) { return rig.Send(EventKind::Draw); };
    const auto started = [](Rig& rig) { ASSERT_EQ(ClickAt(rig, kModOther), 0); };
    return {
        EventScenario("zoom click", {Tool::Zoom, 3, false, nullptr, click(0)}),
        EventScenario("zoom drag start", {Tool::Zoom, 3, false, nullptr, click(kModOther)}),
        EventScenario("orbit click", {Tool::Arrow, 3, false, nullptr, click(kModOut)}),
        EventScenario("hand drag of the other group",
                      {Tool::Hand, 5, false, started, drag(kModOther)}),
        EventScenario("zoom drag", {Tool::Zoom, 5, false, started, drag(kModOut)}),
        EventScenario("orbit drag", {Tool::Arrow, 3, false, nullptr, drag(kModOut)}),
        EventScenario("orbit draw", {Tool::Arrow, 3, false, orbit_shown, draw}),
        EventScenario("orbit draw, Escape Angle", {Tool::Arrow, 5, false, orbit_shown, draw}),
        EventScenario("orbit draw, 16-bit layer", {Tool::Arrow, 1, true, orbit_shown, draw}),
        EventScenario("draw with the hand", {Tool::Hand, 3, false, nullptr, draw}),
        EventScenario("pan key, other group", {Tool::Hand, 5, false, nullptr, key(42, kModOther)}),
        EventScenario("zoom key", {Tool::Hand, 5, false, nullptr, key(0x8000002E, 0)}),
        EventScenario("an event of no kind",
                      {Tool::Hand, 3, false, nullptr,
                       [](Rig& rig) { return rig.Send(rig.Window().Begin(0)); }}),
    };
}

// One attempt: a fresh host, the scenario, the n-th call of `kind` failing. False once the
// command ran without the fault firing: there is no n-th call.
bool Attempt(const Scenario& s, HostCall kind, std::int64_t n) {
    SCOPED_TRACE(std::string(sim::InfoOf(kind).name) + " #" + std::to_string(n));
    Rig rig;
    s.prepare(rig);
    rig.ClearMessage();
    Kel_ClearReported();
    rig.host().Faults().Reset();
    rig.host().Faults().FailNth(kind, n, kInjected);

    rig.host().Calls().Start();
    const ErrCode r = s.run(rig);
    rig.host().Calls().Stop();
    const bool fired = rig.host().Faults().Injected() != 0;
    // Names of the suites requested, in request order.
    std::vector<std::string> requests;
    for (const sim::LoggedCall& c : rig.host().Calls().Calls()) {
        if (c.kind == HostCall::AcquireSuite) requests.push_back(c.text);
    }

    if (!fired) {
        EXPECT_EQ(r, 0) << "the command fails without a fault";
    } else {
        const Answer a = AnswerFor(kind);
        const bool expected = (a.injected && r == kInjected) || (a.absorbed && r == 0) ||
                              (r != 0 && (r == a.own[0] || r == a.own[1]));
        EXPECT_TRUE(expected) << "result " << r;
        if (kind == HostCall::AcquireSuite && n <= static_cast<std::int64_t>(requests.size())) {
            EXPECT_TRUE(rig.MessageFlag());
            EXPECT_EQ(rig.Message(), AcquireText(requests[n - 1])) << requests[n - 1];
        }
        if (r == kKelReportedCode) {
            EXPECT_EQ(Kel_ReportCount(), 1);
        }
    }
    rig.ExpectNothingLeftByCommand();
    rig.ExpectCleanTeardown();
    return fired;
}

void Sweep(const std::vector<Scenario>& scenarios) {
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        for (int k = 0; k < sim::kHostCallKinds; ++k) {
            const auto kind = static_cast<HostCall>(k);
            if (!sim::InfoOf(kind).can_fail) continue;
            std::int64_t n = 1;
            while (Attempt(s, kind, n) && !::testing::Test::HasFailure()) ++n;
        }
    }
}

TEST(FaultSweep, EveryFailingHostCallOfARenderEndsCleanly) { Sweep(RenderScenarios()); }

TEST(FaultSweep, EveryFailingHostCallOfAnEventEndsCleanly) { Sweep(EventScenarios()); }

}  // namespace
}  // namespace zv::test

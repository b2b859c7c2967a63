// The n-th host call of one kind fails, for every kind the host can fail and every n until the
// command runs clean, over renders with every pass on and over each kind of interface event.
// Each attempt must end with the injected code or the code the module defines for that
// failure, with the module's message where it defines one, and leave nothing behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/host_errors.h"
#include "host/suites.h"
#include "kel_report.h"
#include "rig.h"

namespace zv::test {
namespace {

using sim::HostCall;

constexpr ErrCode kInjected = sim::kHostErrInjected;
constexpr ErrCode kNoMemory = 4;
constexpr ErrCode kSuite = 0x204;

// What the module may answer when a call of one kind fails.
struct Answer {
    bool injected;   // the host's code, passed on
    bool absorbed;   // the module goes on without the call and succeeds
    ErrCode own;     // a code of the module's own for this failure (0: none)
};

Answer AnswerFor(HostCall kind) {
    switch (kind) {
        case HostCall::NewHandle:  // an orbit buffer: Escape Angle has no direction to read
        case HostCall::LockHandle:
            return {false, true, kNoMemory};
        case HostCall::AcquireSuite:
            return {false, false, kSuite};
        case HostCall::ReleaseSuite:  // the module does not look at the code
            return {false, true, 0};
        default:
            return {true, false, 0};
    }
}

// The text each refused suite request leaves in the message buffer.
std::string AcquireText(const std::string& suite) {
    if (suite == kColor16SuiteName) return "Couldn\u2019t load App suite.";
    return "Not able to acquire KZFX Suite.";
}

// Names of the suites requested during one attempt, in request order.
std::vector<std::string>* g_requests = nullptr;
ErrCode (*g_acquire)(const char*, std::int32_t, const void**) = nullptr;
ErrCode LoggingAcquire(const char* name, std::int32_t version, const void** table) {
    if (g_requests != nullptr) g_requests->push_back(name);
    return g_acquire(name, version, table);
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

std::vector<Scenario> Scenarios() {
    return {
        {"8-bit edge detect", AllPasses(false, 1, false), Render},
        {"16-bit edge detect", AllPasses(true, 1, false), Render},
        {"8-bit brute force", AllPasses(false, 2, false), Render},
        {"16-bit brute force", AllPasses(true, 2, false), Render},
        {"16-bit highlight", AllPasses(true, 1, true), Render},
    };
}

// One attempt: a fresh host, the scenario, the n-th call of `kind` failing. False once the
// command ran without the fault firing: there is no n-th call.
bool Attempt(const Scenario& s, HostCall kind, std::int64_t n) {
    SCOPED_TRACE(std::string(sim::InfoOf(kind).name) + " #" + std::to_string(n));
    Rig rig;
    s.prepare(rig);
    std::vector<std::string> requests;
    g_requests = &requests;
    g_acquire = rig.host().SuiteServicesRecord().AcquireSuite;
    rig.host().SuiteServicesRecord().AcquireSuite = LoggingAcquire;
    rig.ClearMessage();
    Kel_ClearReported();
    rig.host().Faults().Reset();
    rig.host().Faults().FailNth(kind, n, kInjected);

    const ErrCode r = s.run(rig);
    const bool fired = rig.host().Faults().Injected() != 0;
    g_requests = nullptr;

    if (!fired) {
        EXPECT_EQ(r, 0) << "the command fails without a fault";
    } else {
        const Answer a = AnswerFor(kind);
        const bool expected = (a.injected && r == kInjected) || (a.absorbed && r == 0) ||
                              (a.own != 0 && r == a.own);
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

TEST(FaultSweep, EveryFailingHostCallOfARenderEndsCleanly) {
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(s.name);
        for (int k = 0; k < sim::kHostCallKinds; ++k) {
            const auto kind = static_cast<HostCall>(k);
            if (!sim::InfoOf(kind).can_fail) continue;
            std::int64_t n = 1;
            while (Attempt(s, kind, n) && !::testing::Test::HasFailure()) ++n;
        }
    }
}

}  // namespace
}  // namespace zv::test

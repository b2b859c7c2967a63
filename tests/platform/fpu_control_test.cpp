// The x87 state the simulated host gives the module on Windows: 53-bit precision, as a host
// built with Microsoft's compiler runs, not the 64-bit setting MinGW's startup code leaves.
#include "sim/fpu_control.h"

#include "sim/runtime_callbacks.h"
#include "support/module_fixture.h"

namespace zv::test {
namespace {

void SetX87ControlWord(std::uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

TEST_F(ModuleTest, HostCallsTheModuleAtDoublePrecision) {
    struct Case {
        const char* call;
        ErrCode (*run)(sim::SimHost&);
    };
    const Case cases[] = {
        {"registration", [](sim::SimHost& h) { return h.RunRegistration(); }},
        {"FilterMain", [](sim::SimHost& h) { return h.Run(Command::GlobalSetup); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        SetX87ControlWord(0x037F);
        EXPECT_EQ(c.run(host), 0);
        EXPECT_EQ(sim::ReadX87ControlWord(), 0x027F);
    }

    // The word takes effect: 1 + 2^-60 needs a 64-bit significand and rounds back to 1.
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-60L;
    const long double sum = one + tiny;
    EXPECT_EQ(sum, 1.0L);
}

// The host's maths runs at the precision MinGW's routines are written for and gives the host's
// word back: the module, which called it, goes on at 53 bits.
TEST(RuntimeMathState, MathCallbacksGiveTheHostsWordBack) {
    const struct {
        const char* name;
        double (*call)();
    } cases[] = {
        {"exp", [] { return sim::HostExp(-9.9); }},
        {"log", [] { return sim::HostLog(1e-17); }},
        {"atan2", [] { return sim::HostAtan2(0.3, -0.7); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SetHostFloatingPointState();
        c.call();
        EXPECT_EQ(sim::ReadX87ControlWord(), 0x027F);
    }
    {
        sim::SetHostFloatingPointState();
        const sim::RuntimeMathState state;
        EXPECT_EQ(sim::ReadX87ControlWord(), 0x037F);
    }
    EXPECT_EQ(sim::ReadX87ControlWord(), 0x027F);
}

}  // namespace
}  // namespace zv::test

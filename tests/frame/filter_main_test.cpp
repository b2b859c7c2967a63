// FilterMain's commands on the loaded module: the values handed to the host, the failure paths
// of module, parameter and instance setup, and commands that must change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/filter_main.h"
#include "params/strings.h"
#include "sim/host_errors.h"
#include "overlay/handle_event.h"
#include "render/render_frame.h"
#include "support/call_sequence.h"
#include "support/module_fixture.h"

namespace zv::test {
namespace {

// The code for a command that lacks what it needs: a missing input or output record, no global
// data, or an event without an instance.
constexpr ErrCode kNotSetUp = 0x205;
constexpr ErrCode kNoMemory = 4;
constexpr char kSetupFailed[] = "Zelvane could not be initialized.";

using sim::HostCall;

// A byte image of the output record, to prove a command left it alone.
struct OutSnapshot {
    // The copy covers the whole record byte by byte, message text included, so a write to a field
    // that no test names still shows up in Same.
    explicit OutSnapshot(const OutData& out) { std::memcpy(bytes, &out, sizeof out); }
    bool Same(const OutData& out) const { return std::memcmp(bytes, &out, sizeof out) == 0; }
    unsigned char bytes[sizeof(OutData)];
};

// Against a cleared record a stray write of zero would go unseen; against 0x5A bytes it shows. The
// pattern also overwrites the handle slots with values that point nowhere, so a test that goes on
// using the record has to put real values or nulls back.
void FillPattern(OutData& out) { std::memset(&out, 0x5A, sizeof out); }

// Without a line break find gives npos, and substr then returns the whole text.
std::string FirstLine(const char* text) {
    const std::string s = text;
    return s.substr(0, s.find('\n'));
}

using FilterMainTest = ModuleTest;

// No exception can leave FilterMain: its dispatch and the two handlers it hands commands on to
// are noexcept, and the drawing's exceptions become codes inside the draw event.
static_assert(noexcept(RunCommand({}, 0, nullptr, nullptr, nullptr, nullptr, nullptr)));
// The operand of noexcept is checked by the compiler and never run, so the null arguments here are
// not passed to anything.
static_assert(noexcept(RenderFrame(nullptr, nullptr, nullptr, nullptr)));
static_assert(noexcept(HandleEvent(nullptr, nullptr, nullptr, nullptr, nullptr)));

TEST_F(FilterMainTest, ModuleSetupHandsOverVersionFlagsAndGlobalData) {
    host.Out().flags = 0x1;  // assigned whole, not OR-ed
    ASSERT_EQ(host.Run(Command::GlobalSetup), 0);
    EXPECT_EQ(host.Out().version, 0x100605u);
    // The starting bit 0x1 is not part of this value: OR-ing would have given 0x2008441.
    EXPECT_EQ(host.Out().flags, 0x2008440u);
    ASSERT_NE(host.In().global_data, nullptr);
    EXPECT_EQ(host.Out().global_data, host.In().global_data);
    // The size is written out as a number, so a change in how much setup allocates for the record
    // shows here.
    EXPECT_EQ(host.Handles().SizeOf(host.In().global_data), 8u);
    EXPECT_EQ(host.Handles().Live(), 1u);
    EXPECT_EQ(host.Strings().Live(), 1u);
    EXPECT_EQ(host.Strings().LastSelector(), 5034);
    EXPECT_EQ(host.Strings().LastModuleBase(), host.Module().Base());
    // A handle points to the pointer to its block, hence the dereference before the cast.
    const auto* global = static_cast<const GlobalData*>(*host.In().global_data);
    EXPECT_NE(global->string_cache, nullptr);
}

TEST_F(FilterMainTest, ModuleSetupFailuresReleaseTheCacheAndWriteNoSlot) {
    struct Case {
        const char* name;
        HostCall fail;
        // When true, the failing creation still hands over a cache. Setup then has to release it
        // in spite of the error code, which is why the second row expects a ReleaseStringCache
        // that the first does not.
        bool cache_left_behind;
        ErrCode expected;
        std::vector<std::string> calls;  // the cache goes back before the message is written
    };
    // The log writes a copied text as "strcpy " and the text, so the message can be compared as
    // one more step in the order of calls.
    const std::string message = std::string("strcpy ") + kSetupFailed;
    const Case cases[] = {
        {"cache creation fails",
         HostCall::CreateStringCache,
         false,
         0x1234,
         {"CreateStringCache", message}},
        {"cache creation fails but leaves a cache",
         HostCall::CreateStringCache,
         true,
         0x1234,
         {"CreateStringCache", "ReleaseStringCache", message}},
        {"no memory for GlobalData",
         HostCall::NewHandle,
         false,
         kNoMemory,
         {"CreateStringCache", "NewHandle null", "ReleaseStringCache", message}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Faults().Reset();
        host.Strings().SetLeaveCacheOnFailure(c.cache_left_behind);
        // The injected 0x1234 comes back unchanged when cache creation fails. A failed NewHandle
        // yields no handle instead, and setup reports its own code 4.
        host.Faults().FailNext(c.fail, 0x1234);
        // A recognisable number that must survive: the version may only be written once nothing
        // can fail any more. The flags start at 0, so the 0x100 expected below is the message flag
        // alone.
        host.Out().version = 77;
        host.Out().flags = 0;
        host.Calls().Start();
        EXPECT_EQ(host.Run(Command::GlobalSetup), c.expected);
        host.Calls().Stop();
        EXPECT_EQ(Lines(host.Calls()), c.calls);
        EXPECT_EQ(host.Out().version, 77u);
        EXPECT_EQ(host.Out().flags, 0x100u);
        EXPECT_STREQ(host.Out().message, kSetupFailed);
        EXPECT_EQ(host.In().global_data, nullptr);
        EXPECT_EQ(host.Out().global_data, nullptr);
        EXPECT_EQ(host.Strings().Live(), 0u);
        EXPECT_EQ(host.Handles().Live(), 0u);
    }
}

TEST_F(FilterMainTest, TeardownReleasesEverythingAndIsHarmlessTwice) {
    ASSERT_EQ(host.Run(Command::GlobalSetup), 0);
    ASSERT_EQ(host.Run(Command::GlobalTeardown), 0);
    EXPECT_EQ(host.In().global_data, nullptr);
    EXPECT_EQ(host.Out().global_data, nullptr);
    EXPECT_EQ(host.Handles().Live(), 0u);
    EXPECT_EQ(host.Strings().Live(), 0u);
    FillPattern(host.Out());
    // The pattern would leave a pointer to nowhere in this slot, so it is put back to the null
    // that the first teardown stored. Every other byte keeps the pattern, and the second teardown
    // must not touch it.
    host.Out().global_data = nullptr;
    const OutSnapshot before(host.Out());
    EXPECT_EQ(host.Run(Command::GlobalTeardown), 0);
    EXPECT_TRUE(before.Same(host.Out()));
}

TEST_F(FilterMainTest, CommandsThatDoNothingLeaveTheOutputRecordAlone) {
    ASSERT_EQ(host.SetUpAll(), 0);
    // Together with the list in MissingRecordsAreRefusedWithoutACrash these numbers cover 0 to 16
    // exactly once. A command that gains a handler has to move from this list to that one. The
    // last three values lie far outside the range, on both sides.
    const std::int32_t commands[] = {2, 9, 10, 12, 13, 14, 16, 100, 0x7FFFFFFF, -1};
    for (const std::int32_t command : commands) {
        SCOPED_TRACE(command);
        const OutData saved = host.Out();
        FillPattern(host.Out());
        const OutSnapshot before(host.Out());
        // The setup above has already allocated handles, so the count is compared with its value
        // before the command and not with zero.
        const std::int64_t calls = host.Faults().Count(HostCall::NewHandle);
        EXPECT_EQ(host.Run(command), 0);
        EXPECT_TRUE(before.Same(host.Out()));
        EXPECT_EQ(host.Faults().Count(HostCall::NewHandle), calls);
        // Puts back the real slots, flags and text that the pattern replaced before the next
        // command runs.
        host.Out() = saved;
    }
}

TEST_F(FilterMainTest, CommandsBeforeSetupTouchNothing) {
    struct Case {
        const char* name;
        Command command;
        bool module_set_up;
    };
    // The row that sets the module up has to stay last: nothing tears the module down between
    // rows, so a row after it would no longer run without global data.
    const Case cases[] = {
        {"parameter setup before module setup", Command::ParamsSetup, false},
        {"render before module setup", Command::Render, false},
        {"event before module setup", Command::Event, false},
        {"event before instance setup", Command::Event, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.module_set_up) {
            ASSERT_EQ(host.Run(Command::GlobalSetup), 0);
        }
        // Clears the call counts as well. Module setup in the last row makes host calls of its
        // own, which would otherwise break the check for zero calls below.
        host.Faults().Reset();
        FillPattern(host.Out());
        const OutSnapshot before(host.Out());
        const InData in_before = host.In();
        EventRecord event{};
        EXPECT_EQ(host.Run(c.command, &event), kNotSetUp);
        EXPECT_TRUE(before.Same(host.Out()));
        EXPECT_EQ(std::memcmp(&in_before, &host.In(), sizeof(InData)), 0);
        for (int k = 0; k < sim::kHostCallKinds; ++k) {
            EXPECT_EQ(host.Faults().Count(static_cast<HostCall>(k)), 0)
                << sim::InfoOf(static_cast<HostCall>(k)).name;
        }
        host.ClearOut();
        // The input record still holds the true handle, or null if the module was not set up, so
        // the output slot is filled from there after the pattern.
        host.Out().global_data = host.In().global_data;
    }
}

// Unlike the commands in the test above, this one succeeds without global data: with no string
// cache to read from, the text cannot come from the string table.
TEST_F(FilterMainTest, AboutBeforeSetupShowsAFixedText) {
    host.Out().flags = 0;
    EXPECT_EQ(host.Run(Command::About), 0);
    EXPECT_EQ(FirstLine(host.Out().message), "Zelvane v2.0");
    EXPECT_EQ(host.Out().flags, 0u);
    EXPECT_EQ(host.Faults().Count(HostCall::LoadLocalizedString), 0);
}

TEST_F(FilterMainTest, AboutFormatsEntryZeroWithVersionTwoPointZero) {
    host.Strings().SetCopyYear(2031);
    ASSERT_EQ(host.Run(Command::GlobalSetup), 0);
    host.Out().flags = 0;
    EXPECT_EQ(host.Run(Command::About), 0);
    const std::string text = host.Out().message;
    EXPECT_EQ(FirstLine(text.c_str()), "Zelvane v2.0");
    EXPECT_NE(text.find("Copyright \xC2\xA9 2031"), std::string::npos) << text;
    EXPECT_EQ(host.Out().flags, 0u);  // no message flag for the about text
}

TEST_F(FilterMainTest, ParameterSetupRegistersAllAndAsksForCompositionEvents) {
    ASSERT_EQ(host.Run(Command::GlobalSetup), 0);
    host.Out().num_params = -7;
    ASSERT_EQ(host.Run(Command::ParamsSetup), 0);
    // One more than the 31 definitions registered: their indices start at 1, and index 0 is
    // counted without being registered.
    EXPECT_EQ(host.Out().num_params, 32);
    EXPECT_EQ(host.Registry().Count(), 31u);
    for (const auto& call : host.Registry().Calls()) EXPECT_EQ(call.index, -1);
    ASSERT_EQ(host.Registry().CustomUI().size(), 1u);
    // Eleven 32-bit values, so the comparison covers the first 44 bytes of the record handed to
    // the host. Only the second value is set.
    const std::int32_t expected[11] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&host.Registry().CustomUI()[0], expected, sizeof expected), 0);
}

TEST_F(FilterMainTest, ParameterSetupStopsAtTheFirstHostError) {
    struct Case {
        const char* name;
        HostCall fail;
        std::int64_t nth;
        std::size_t registered;
        std::size_t custom_ui;
    };
    // A rejected fifth AddParam leaves 4 definitions; a rejected interface registration comes
    // after all 31. The second row expects 31 and not 4 + 31 = 35, so the registry has to start
    // afresh with each parameter setup.
    const Case cases[] = {
        {"host rejects parameter 5", HostCall::AddParam, 5, 4, 0},
        {"host rejects the interface registration", HostCall::RegisterCustomUI, 1, 31, 0},
    };
    ASSERT_EQ(host.Run(Command::GlobalSetup), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Faults().Reset();
        host.Faults().FailNth(c.fail, c.nth, 0x4242);
        host.Out().num_params = -7;
        EXPECT_EQ(host.Run(Command::ParamsSetup), 0x4242);
        EXPECT_EQ(host.Registry().Count(), c.registered);
        EXPECT_EQ(host.Registry().CustomUI().size(), c.custom_ui);
        // The count is written only after every registration has succeeded, so the old value stays
        // on either failure.
        EXPECT_EQ(host.Out().num_params, -7);
    }
}

TEST_F(FilterMainTest, InstanceSetupMakesAZeroedRecordInBothSlots) {
    ASSERT_EQ(host.Run(Command::GlobalSetup), 0);
    ASSERT_EQ(host.Run(Command::SequenceSetup), 0);
    const HostHandle first = host.In().instance_data;
    ASSERT_NE(first, nullptr);
    // Resetup makes a new record and does not release the one in the slot, so two are live from
    // here on.
    ASSERT_EQ(host.Run(Command::SequenceResetup), 0);
    const HostHandle second = host.In().instance_data;
    EXPECT_NE(second, first);
    EXPECT_EQ(host.Out().instance_data, second);
    EXPECT_GE(host.Handles().SizeOf(second), sizeof(InteractionState));
    const auto* state = static_cast<const unsigned char*>(*second);
    for (std::size_t i = 0; i < sizeof(InteractionState); ++i) EXPECT_EQ(state[i], 0) << i;
    // The earlier record belongs to the host, which gives it back itself.
    EXPECT_TRUE(host.Handles().IsLive(first));
    // The test stands in for the host here: no slot refers to the first record any more, so no
    // later command could release it.
    host.Handles().Dispose(first);
}

TEST_F(FilterMainTest, InstanceSetupWithoutMemoryLeavesTheSlots) {
    ASSERT_EQ(host.Run(Command::SequenceSetup), 0);
    const HostHandle earlier = host.In().instance_data;
    host.Faults().FailNext(HostCall::NewHandle, 1);
    // The injected code 1 is not passed on; a null handle is reported as 4. The slots may only
    // change once the new handle exists, or the earlier record would be lost.
    EXPECT_EQ(host.Run(Command::SequenceSetup), kNoMemory);
    EXPECT_EQ(host.In().instance_data, earlier);
    EXPECT_EQ(host.Out().instance_data, earlier);
}

TEST_F(FilterMainTest, InstanceReleaseClearsBothSlots) {
    for (const Command release : {Command::SequenceTeardown, Command::SequenceFlatten}) {
        SCOPED_TRACE(static_cast<int>(release));
        EXPECT_EQ(host.Run(release), 0);  // nothing to release
        ASSERT_EQ(host.Run(Command::SequenceSetup), 0);
        EXPECT_EQ(host.Run(release), 0);
        EXPECT_EQ(host.In().instance_data, nullptr);
        EXPECT_EQ(host.Out().instance_data, nullptr);
        // Module setup is not run in this test, so there is no global handle and the instance
        // alone accounts for the count.
        EXPECT_EQ(host.Handles().Live(), 0u);
    }
}

TEST_F(FilterMainTest, FullLifecycleLeavesNothingBehind) {
    ASSERT_EQ(host.SetUpAll(), 0);
    EXPECT_EQ(host.Run(Command::About), 0);
    EXPECT_EQ(host.TearDownAll(), 0);
    EXPECT_EQ(host.Handles().Live(), 0u);
    EXPECT_EQ(host.Strings().Live(), 0u);
}

TEST_F(FilterMainTest, MissingRecordsAreRefusedWithoutACrash) {
    const std::int32_t needing_records[] = {0, 1, 3, 4, 5, 6, 7, 8, 11, 15};
    for (const std::int32_t command : needing_records) {
        SCOPED_TRACE(command);
        // Only one of the two records is missing in each call, so the check for either must stand
        // by itself.
        EXPECT_EQ(host.RunWith(command, nullptr, &host.Out(), nullptr, nullptr, nullptr),
                  kNotSetUp);
        EXPECT_EQ(host.RunWith(command, &host.In(), nullptr, nullptr, nullptr, nullptr),
                  kNotSetUp);
    }
    // A command that does nothing reads no record, so it succeeds even with both missing.
    EXPECT_EQ(host.RunWith(2, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// Every call the lifecycle makes into the host, failed in turn: whatever the module got before
// the failure is given back by the end of the lifecycle.
TEST_F(FilterMainTest, AnyFailingHostCallDuringTheLifecycleLeavesNothingBehind) {
    // A first pass without faults counts the calls of each kind. The counts are copied out before
    // the loop, because Reset clears them.
    ASSERT_EQ(host.SetUpAll(), 0);
    ASSERT_EQ(host.TearDownAll(), 0);
    std::int64_t calls[sim::kHostCallKinds];
    for (int k = 0; k < sim::kHostCallKinds; ++k) {
        calls[k] = host.Faults().Count(static_cast<HostCall>(k));
    }
    for (int k = 0; k < sim::kHostCallKinds; ++k) {
        const auto kind = static_cast<HostCall>(k);
        if (!sim::InfoOf(kind).can_fail) continue;
        // One round per counted call: a kind called three times is failed at n = 1, 2 and 3, each
        // time in a fresh lifecycle.
        for (std::int64_t n = 1; n <= calls[k]; ++n) {
            SCOPED_TRACE(std::string(sim::InfoOf(kind).name) + " #" + std::to_string(n));
            host.Faults().Reset();
            host.Faults().FailNth(kind, n, 0x4321);
            const ErrCode setup = host.SetUpAll();
            // The counts include teardown's calls, yet setup is expected to fail in every round. A
            // call that can fail, if added to teardown, would therefore break this line, since
            // setup would succeed.
            EXPECT_NE(setup, 0);
            // The result is left unchecked: after a setup that stopped halfway, what matters is
            // that everything obtained is given back.
            host.TearDownAll();
            std::string why;
            EXPECT_TRUE(host.Clean(&why)) << why;
            host.ClearOut();
        }
    }
}

}  // namespace
}  // namespace zv::test

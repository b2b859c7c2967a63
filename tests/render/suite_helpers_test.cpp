// Requesting and giving back suites on a hand-made host: the code, the flag and the texts.
#include "render/suite_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/suites.h"

namespace zv {
namespace {

// Drives AcquireHostSuite and ReleaseHostSuite against two fake host callbacks and checks the
// returned Err, the message text and the flags. The callbacks are plain functions with no context
// argument, so the tests steer and observe them through the global g_fake, which SetUp resets
// before each test. Setting in_.suites to null takes the fakes out of play, and both helpers must
// then fail.
constexpr FillMatteSuite2 kTable{nullptr};

struct FakeSuites {
    ErrCode code = 0;      // what AcquireSuite answers
    bool hand_out = true;  // whether it fills the pointer
    int releases = 0;
};
FakeSuites g_fake;

// The pointer follows hand_out alone and the result follows code alone, so a test can pair an
// error code with a table, or code 0 with null.
ErrCode Acquire(const char*, std::int32_t, const void** table) {
    *table = g_fake.hand_out ? &kTable : nullptr;
    return g_fake.code;
}
ErrCode Release(const char*, std::int32_t) {
    ++g_fake.releases;
    // Being nonzero, this answer lets the Err::None expected of ReleaseHostSuite show that the
    // host's release code is dropped.
    return 0x7400;  // never reported
}
char* Copy(char* dst, const char* src) { return std::strcpy(dst, src); }

class SuiteHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_fake = FakeSuites{};
        utils_.strcpy = Copy;
        in_.utils = &utils_;
        in_.suites = &services_;
    }
    UtilityCallbacks utils_{};
    SuiteServices services_{Acquire, Release};
    InData in_{};
    OutData out_{};
    const void* table_ = nullptr;
};

TEST_F(SuiteHelperTest, WithoutSuiteServicesEveryCallFailsWithItsText) {
    in_.suites = nullptr;
    struct Case {
        bool acquire;
        const char* text;
        const char* expected;
    };
    // A null text brings out the helper's own wording, which differs between acquire and release;
    // a given text must arrive unchanged.
    const Case cases[] = {
        {true, nullptr, "Not able to acquire KZFX Suite."},
        {false, nullptr, "Not able to release KZFX Suite."},
        {true, "Couldn#{rsquo}t load App suite.", "Couldn#{rsquo}t load App suite."},
        {false, "Couldn#{rsquo}t release App suite.", "Couldn#{rsquo}t release App suite."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Without this reset, the flag and text left by one case could satisfy the next.
        out_ = OutData{};
        const Err e = c.acquire
                          ? AcquireHostSuite(&in_, &out_, kFillMatteSuiteName, 2, c.text, &table_)
                          : ReleaseHostSuite(&in_, &out_, kFillMatteSuiteName, 2, c.text);
        EXPECT_EQ(e, Err::Suite);
        EXPECT_EQ(out_.flags, kOutFlagMessage);
        EXPECT_STREQ(out_.message, c.expected);
    }
}

TEST_F(SuiteHelperTest, SuccessIsToldByTheTableNotTheCode) {
    g_fake.code = 0x7401;
    EXPECT_EQ(AcquireHostSuite(&in_, &out_, kFillMatteSuiteName, 2, nullptr, &table_), Err::None);
    EXPECT_EQ(table_, &kTable);
    EXPECT_EQ(out_.flags, 0u);

    // Puts code back to 0, so the failure below can come only from the null table.
    g_fake = FakeSuites{};
    g_fake.hand_out = false;
    EXPECT_EQ(AcquireHostSuite(&in_, &out_, kFillMatteSuiteName, 2, "withheld", &table_),
              Err::Suite);
    EXPECT_STREQ(out_.message, "withheld");

    EXPECT_EQ(ReleaseHostSuite(&in_, &out_, kFillMatteSuiteName, 2, nullptr), Err::None);
    // The count restarted with the reset above, so 1 also shows that the failed acquire released
    // nothing itself.
    EXPECT_EQ(g_fake.releases, 1);
}

TEST_F(SuiteHelperTest, TheLaterFailureLeavesItsTextAndTheFlagStays) {
    in_.suites = nullptr;
    out_.flags = 0x8;
    EXPECT_EQ(
        AcquireHostSuite(&in_, &out_, kFillMatteSuiteName, 2, "a much longer first text", &table_),
        Err::Suite);
    EXPECT_EQ(ReleaseHostSuite(&in_, &out_, kFillMatteSuiteName, 2, "second"), Err::Suite);
    // The second text is shorter than the first, so a leftover tail would break this comparison.
    EXPECT_STREQ(out_.message, "second");
    EXPECT_EQ(out_.flags, 0x8u | kOutFlagMessage);
}

}  // namespace
}  // namespace zv

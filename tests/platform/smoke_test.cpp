/*
 * Sets the host up, runs About and tears it down; a failed setup ends the test before the later
 * checks.
 */
#include "support/module_fixture.h"
namespace zv::test { namespace {
TEST_F(ModuleTest, Smoke) {
    ASSERT_EQ(host.SetUpAll(), 0);
    EXPECT_EQ(host.Registry().Count(), 31u);
    EXPECT_EQ(host.Out().num_params, 32);
    EXPECT_EQ(host.Run(Command::About), 0);
    printf("%s\n", host.Out().message);
    EXPECT_EQ(host.Strings().LastModuleBase(), host.Module().Base());
    EXPECT_EQ(host.TearDownAll(), 0);
}
}}

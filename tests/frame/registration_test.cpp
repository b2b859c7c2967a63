// The registration entry of the loaded module: one call of the host's callback with the exact
// texts and numbers, and the callback's error passed back.
#include <gtest/gtest.h>

#include "support/module_fixture.h"

namespace zv::test {
namespace {

using RegistrationTest = ModuleTest;

TEST_F(RegistrationTest, RegistersTheOneEffectWithoutAnyModuleState) {
    EXPECT_EQ(host.RunRegistration(), 0);
    ASSERT_EQ(host.Effects().Effects().size(), 1u);
    const sim::RegisteredEffect& e = host.Effects().Effects()[0];
    EXPECT_EQ(e.host_ref, host.RegistrationRef());
    EXPECT_EQ(e.name_key, "$$$/KZ/Effect/Name/Zelvane=Zelvane");
    EXPECT_EQ(e.match_name, "VEXO Zelvane");
    EXPECT_EQ(e.category_key, "$$$/Pellumo/FiltersAndEffects/Category/Generate=Generate");
    EXPECT_EQ(e.entry_point, "FilterMain");
    EXPECT_EQ(e.kind_code, 0x65464B54);
    EXPECT_EQ(e.arg13, 13);
    EXPECT_EQ(e.arg21, 21);
    EXPECT_EQ(e.reserved, 0);
    for (int k = 0; k < sim::kHostCallKinds; ++k) {
        const auto kind = static_cast<sim::HostCall>(k);
        if (kind != sim::HostCall::RegisterEffect) {
            EXPECT_EQ(host.Faults().Count(kind), 0) << sim::InfoOf(kind).name;
        }
    }
}

TEST_F(RegistrationTest, TheCallbacksErrorIsReturned) {
    host.Faults().FailNext(sim::HostCall::RegisterEffect, 7);
    EXPECT_EQ(host.RunRegistration(), 7);
    EXPECT_EQ(host.Effects().Effects().size(), 1u);
}

}  // namespace
}  // namespace zv::test

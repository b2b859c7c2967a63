// A test fixture that loads the built module into a fresh simulated host and, at the end of
// each test, tears the module down as a host would and checks that nothing is left behind: no
// live handle or string cache, every suite given back, no call on something never handed out.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sim/sim_host.h"

namespace zv::test {

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.Load(ZELVANE_MODULE_PATH, &error)) << error;
    }

    void TearDown() override {
        host.Faults().Reset();
        if (host.In().instance_data != nullptr) host.Run(Command::SequenceTeardown);
        if (host.In().global_data != nullptr) host.Run(Command::GlobalTeardown);
        std::string why;
        EXPECT_TRUE(host.Clean(&why)) << why;
    }

    sim::SimHost host;
};

}  // namespace zv::test

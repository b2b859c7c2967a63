// The definition routine called directly (through the frame library, not the loaded module):
// an index outside 1 to 31 registers nothing and reports 514 with the message flag.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/params.h"
#include "sim/sim_host.h"

namespace zv::test {
namespace {

TEST(DefineParamTest, IndexOutsideTheTableGives514AndTheMessageFlagOnly) {
    for (const std::int32_t index : {0, 32, -1, 1000}) {
        SCOPED_TRACE(index);
        sim::SimHost host;
        std::memset(host.Out().message, 'm', sizeof host.Out().message);
        host.Out().flags = 0x4;
        EXPECT_EQ(DefineParam(index, host.In(), host.Out(), host.Params(), &host.Output()),
                  Err::BadParamIndex);
        EXPECT_EQ(ToHost(Err::BadParamIndex), 514);
        EXPECT_EQ(host.Out().flags, 0x104u);
        EXPECT_EQ(host.Out().message[0], 'm');  // no text is written
        EXPECT_EQ(host.Registry().Count(), 0u);
        EXPECT_EQ(host.Faults().Count(sim::HostCall::AddParam), 0);
        EXPECT_EQ(host.Faults().Count(sim::HostCall::LoadLocalizedString), 0);
    }
}

}  // namespace
}  // namespace zv::test

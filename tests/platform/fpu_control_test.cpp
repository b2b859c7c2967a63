// The x87 state the simulated host sets before it calls the module (Windows builds only).
#include "host/fpu_control.h"

#include <gtest/gtest.h>

namespace {

TEST(HostFloatingPoint, RunsX87CodeAtDoublePrecision) {
    zv::sim::SetHostFloatingPointState();
    EXPECT_EQ(zv::sim::ReadX87ControlWord(), 0x027F);

    // 1 + 2^-60 needs a 64-bit significand; at 53 bits the sum rounds back to 1.
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-60L;
    const long double sum = one + tiny;
    EXPECT_EQ(sum, 1.0L);
}

}  // namespace

// The room's test binary, which is also the pool tests' worker when run as `zelvane worker`.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include "echo_worker.h"
#endif

int main(int argc, char** argv) {
#if !defined(_WIN32)
    if (zv::test::IsEchoWorker(argc, argv)) return zv::test::EchoWorkerMain();
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The libFuzzer entry of the view's target: a broken contract aborts, so libFuzzer keeps the
// input like a crash.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/view_requests.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string error;
    if (!zv::fuzz::OpenViewSession(&error)) {
        std::fprintf(stderr, "cannot open the view's instance: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zv::fuzz::ViewOutcome outcome = zv::fuzz::RunViewRequests(data, size);
    if (!outcome.kept) {
        std::fprintf(stderr, "view contract broken: %s\n", outcome.why.c_str());
        std::abort();
    }
    return 0;
}

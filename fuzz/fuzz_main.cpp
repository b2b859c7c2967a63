// The libFuzzer entry: every input is one session against the module; a session that leaves
// anything behind aborts, so libFuzzer keeps the input like a crash.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loaded before the first input, so that libFuzzer sees the module's coverage counters.
    std::string error;
    if (!zv::fuzz::PinModule(&error)) {
        std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zv::fuzz::Outcome outcome = zv::fuzz::RunSession(data, size);
    if (!outcome.clean) {
        std::fprintf(stderr, "session left something behind: %s\n", outcome.why.c_str());
        std::abort();
    }
    return 0;
}

// The libFuzzer entry of the parsers' target: a broken contract aborts, so libFuzzer keeps the
// input like a crash.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/parsers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string error;
    if (!zv::fuzz::LoadParameterDefinitions(&error)) {
        std::fprintf(stderr, "cannot register the parameters: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zv::fuzz::ParserOutcome outcome = zv::fuzz::RunParsers(data, size);
    if (!outcome.kept) {
        std::fprintf(stderr, "parser contract broken: %s\n", outcome.why.c_str());
        std::abort();
    }
    return 0;
}

// One batch of samples straight into the engine's kernels, beside the module: the input picks
// the lane set, the equation, the limit and the samples, and every count of every fast kernel
// must be the plain loop's; the batch's set-up in the same lanes (positions, starts) must give
// the scalar code's bits. The module takes the best lane set of the processor it runs on;
// this is how the fuzzer reaches the others, and the plain loop the module's fast paths skip.
#pragma once

#include <string>

#include "fuzz/fuzz_reader.h"

namespace zv::fuzz {

// Reads the batch from `in` and runs it. `budget` is the iterations still allowed and is lowered
// by what the batch may cost; a batch that cannot afford a limit of 0 is skipped. False with
// what differed.
bool KernelBatch(Reader& in, double* budget, std::string* why);

}  // namespace zv::fuzz

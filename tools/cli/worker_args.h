// The worker processes' side of the command line: --jobs, and the options a worker is started
// with.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "jobs/worker_pool.h"

namespace zv::tools {

// --jobs N of `options`, fallback when it is not given: false with a reason for N outside 1 to
// kMaxJobs, or N above 1 where WorkersAvailable says no.
bool ReadJobs(const Options& options, int fallback, int* jobs, std::string* error);

// The options of `options` that set up a session (everything of `zelvane render` but the
// output, the parameters and --quiet) as arguments for a worker.
std::vector<std::string> SessionArgs(const Options& options);

}  // namespace zv::tools

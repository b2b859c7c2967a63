// The session options handed to a worker process.
#include <cstring>
#include <string>

#include "cli/worker_args.h"

#include "cli/render_options.h"

namespace zv::tools {

bool ReadJobs(const Options& options, int fallback, int* jobs, std::string* error) {
    const long long n = options.Integer("jobs", fallback);
    if (n < 1 || n > kMaxJobs) {
        *error = "--jobs takes 1 to " + std::to_string(kMaxJobs) + ", not " + std::to_string(n);
        return false;
    }
    std::string why;
    if (n > 1 && !WorkersAvailable(&why)) {
        *error = "--jobs " + std::to_string(n) + ": " + why;
        return false;
    }
    *jobs = static_cast<int>(n);
    return true;
}

std::vector<std::string> SessionArgs(const Options& options) {
    // Everything else the worker reads as the command did; its parameters come again with each
    // job (after a reset), and it writes no file.
    static constexpr const char* kNotForWorkers[] = {"output", "jobs", "quiet"};
    std::vector<std::string> args;
    for (int i = 0; i < kRenderOptionCount; ++i) {
        const OptionRow& row = kRenderOptionRows[i];
        bool skip = false;
        for (const char* name : kNotForWorkers) skip = skip || std::strcmp(row.name, name) == 0;
        if (skip) continue;
        for (const std::string& value : options.All(row.name)) {
            args.push_back(std::string("--") + row.name +
                           (row.kind == OptionKind::Flag ? "" : "=" + value));
        }
    }
    return args;
}

}  // namespace zv::tools

// The session options handed to a worker process.
#include "cli/worker_args.h"

#include <string>

#include "cli/render_options.h"
#include "text/quoted.h"

namespace zv::tools {

// The fallback passes the same checks as a given value. The range is tested on the long long,
// before the cast to int.
bool ReadJobs(const std::optional<long long>& given, int fallback, int* jobs, std::string* error) {
    const long long n = given ? *given : fallback;
    if (n < 1 || n > kMaxJobs) {
        *error = "--jobs takes 1 to " + std::to_string(kMaxJobs) + ", not " + std::to_string(n);
        return false;
    }
    std::string why;
    // Asked only above one job, so --jobs 1 is accepted where workers are unavailable.
    if (n > 1 && !WorkersAvailable(&why)) {
        *error = "--jobs " + std::to_string(n) + ": " + why;
        return false;
    }
    *jobs = static_cast<int>(n);
    return true;
}

std::vector<std::string> SessionArgs(const SessionCommandLine& line) {
    std::vector<std::string> args = SessionArguments(line.render);
    // Passed on only when given; otherwise the worker's line has no --module either.
    if (line.module) {
        args.push_back(std::string("--") + kModuleOption.name);
        args.push_back(*line.module);
    }
    return args;
}

std::string ShellWords(const std::vector<std::string>& args) {
    std::string text;
    // The leading blank lets the result follow a command name directly; no arguments give an empty
    // string.
    for (const std::string& a : args) text += " " + ShellWord(a);
    return text;
}

}  // namespace zv::tools

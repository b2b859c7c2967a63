// The worker processes' side of the command line: --jobs, and the options a worker is started
// with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/render_options.h"
#include "jobs/worker_pool.h"

namespace zv::tools {

// --jobs N as given, fallback when it is not: false with a reason for N outside 1 to kMaxJobs,
// or N above 1 where WorkersAvailable says no.
bool ReadJobs(const std::optional<long long>& given, int fallback, int* jobs, std::string* error);

// The arguments that open a worker's session as the command's own: the settings' session
// options as their rows write them back, and --module as given. A worker's parameters come
// again with each job (after a reset), and it writes no file of its own.
std::vector<std::string> SessionArgs(const SessionCommandLine& line);

// Arguments as words of a POSIX shell's command line, each after a blank.
std::string ShellWords(const std::vector<std::string>& args);

}  // namespace zv::tools

// Builds without POSIX processes (Windows): --jobs takes 1 only.
#include <string>

#include "jobs/worker_pool.h"

namespace zv::tools {
namespace {

constexpr char kWhy[] =
    "this build starts no worker processes: use --jobs 1 (animate: or one command per "
    "--frame-range)";

}  // namespace

int UsableCores() { return 1; }

bool WorkersAvailable(std::string* why) {
    *why = kWhy;
    return false;
}

bool RunOnWorkers(int, const std::vector<std::string>&, std::int64_t, const PoolCallbacks&,
                  std::string* error) {
    *error = kWhy;
    return false;
}

}  // namespace zv::tools

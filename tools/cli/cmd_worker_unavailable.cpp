// Builds without POSIX processes (Windows): there is no worker to run.
#include "cli/subcommand.h"

namespace zv::tools {
namespace {

int RunWorker(const Subcommand&, const Options&) { return kFailureStatus; }

}  // namespace

const Subcommand kWorkerCommand = {
    "worker", "", "", nullptr, 0, RunWorker, nullptr, nullptr, true,
};

}  // namespace zv::tools

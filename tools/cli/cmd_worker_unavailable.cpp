// Builds without POSIX processes (Windows): there is no worker to run.
#include "cli/subcommand.h"

namespace zv::tools {
namespace {

int RunWorker(const Subcommand&, const Options&) { return kFailureStatus; }

}  // namespace

const Subcommand kWorkerCommand = {
    .name = "worker",
    .summary = "",
    .usage = "",
    .options = nullptr,
    .option_count = 0,
    .run = RunWorker,
    .hidden = true,
};

}  // namespace zv::tools

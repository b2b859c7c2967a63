// `zelvane view` in a build without the HTTP server library (the Windows cross build): the
// command is listed and says why it cannot run.
#include <cstdio>

#include "cli/subcommand.h"

namespace zv::tools {
namespace {

int RunView(const Subcommand&, const Options&) {
    std::fprintf(stderr,
                 "zelvane view: this build has no web server (cpp-httplib and nlohmann-json were "
                 "not found when it was built); use a Linux build\n");
    return kFailureStatus;
}

}  // namespace

const Subcommand kViewCommand = {
    .name = "view",
    .summary = "serve a composition window to a browser (not in this build)",
    .usage = "[OPTIONS]",
    .options = nullptr,
    .option_count = 0,
    .run = RunView,
};

}  // namespace zv::tools

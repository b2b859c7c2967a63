// `zelvane view` handed to the zelvane-view program, which is the whole command with the web
// server linked in. The server's libraries (HTTP, TLS, compression) are then loaded by `zelvane
// view` alone: every other command starts without linking and initialising them. The program
// replaces this process, so the process id, the signals and the exit status are the command's.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/module_option.h"
#include "cli/subcommand.h"

namespace zv::tools {
namespace {

constexpr char kViewProgram[] = "zelvane-view";

// Beside this executable (a build tree), else in ../lib/zelvane (an installed prefix), where
// the module is too.
std::filesystem::path ViewProgram() {
    const std::filesystem::path exe = ExecutablePath();
    const std::filesystem::path beside = exe.parent_path() / kViewProgram;
    const std::filesystem::path installed =
        exe.parent_path().parent_path() / "lib" / "zelvane" / kViewProgram;
    std::error_code ec;
    if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec)) {
        return installed;
    }
    return beside;
}

int HandOff(int, char** argv) {
    const std::string program = ViewProgram().string();
    std::fflush(stdout);
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "zelvane view: cannot start %s: %s\n", program.c_str(),
                 std::strerror(errno));
    return kFailureStatus;
}

int NotRunHere(const Subcommand&, const Options&) { return kFailureStatus; }

}  // namespace

const Subcommand kViewCommand = {
    .name = "view",
    .summary = kViewSummary,
    .usage = "[OPTIONS]",
    .options = nullptr,
    .option_count = 0,
    .run = NotRunHere,
    .hand_off = HandOff,
};

}  // namespace zv::tools

// The zelvane command: picks a subcommand from the table and hands it its parsed options.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/names.h"
#include "cli/progress_bar.h"
#include "cli/subcommand.h"

namespace zv::tools {
namespace {

// One line per subcommand, each defined in its own cmd_NAME.cpp.
const Subcommand* const kSubcommands[] = {
    &kInfoCommand,
    &kRenderCommand,
    &kAnimateCommand,
    &kInteractCommand,
    &kViewCommand,
    &kPresetsCommand,
    &kWorkerCommand,
};

const Subcommand* FindSubcommand(const char* name) {
    for (const Subcommand* c : kSubcommands) {
        if (std::strcmp(c->name, name) == 0) return c;
    }
    return nullptr;
}

void PrintOverview() {
    std::printf(
        "Usage: zelvane COMMAND [OPTIONS]\n\n"
        "Drives the Zelvane effect module in a simulated host.\n\nCommands:\n");
    for (const Subcommand* c : kSubcommands) {
        if (!c->hidden) std::printf("  %-12s%s\n", c->name, c->summary);
    }
    std::printf("\nRun 'zelvane COMMAND --help' for the options of a command.\n");
}

// What was printed must reach standard output: a write that failed there (a full disk, a closed
// pipe's end) makes a command that went well fail, with the system's reason. A command that
// failed has said why already.
int CheckedExit(const char* name, int status) {
    if (status != 0) return status;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && std::ferror(stdout) == 0) return status;
    std::fprintf(stderr, "zelvane%s%s: cannot write to standard output: %s\n", *name ? " " : "",
                 name, errno != 0 ? std::strerror(errno) : "a write failed");
    return kFailureStatus;
}

}  // namespace
}  // namespace zv::tools

int main(int argc, char** argv) {
    using namespace zv::tools;
#if !defined(_WIN32)
    // Past a file-size limit a write fails and the command says so, instead of being killed
    // with a half-written file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // A buffer that holds any help or report whole, so that a failed write of it is seen, with
    // its reason, at the one flush before exit.
    static char out_buffer[1 << 16];
    if (!IsTerminal(stdout)) std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    if (argc < 2) {
        std::fprintf(stderr, "zelvane: no command given (see 'zelvane --help')\n");
        return kUsageStatus;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        PrintOverview();
        return CheckedExit("", 0);
    }
    const Subcommand* command = FindSubcommand(argv[1]);
    if (command == nullptr) {
        std::vector<std::string> names;
        for (const Subcommand* c : kSubcommands) {
            if (!c->hidden) names.emplace_back(c->name);
        }
        std::fprintf(stderr, "zelvane: unknown command %s%s (see 'zelvane --help')\n",
                     Quoted(argv[1]).c_str(), DidYouMean(names, argv[1]).c_str());
        return kUsageStatus;
    }
    if (command->hand_off != nullptr) return command->hand_off(argc, argv);
    bool help = false;
    const auto options = ParseOptions(*command, argc, argv, 2, &help);
    if (!options) return kUsageStatus;
    if (help) {
        std::fputs(CommandHelp(*command).c_str(), stdout);
        if (command->help_tail != nullptr) std::fputs(command->help_tail(*options).c_str(), stdout);
        return CheckedExit(command->name, 0);
    }
    // The command's boundary: a failed allocation anywhere in it (an image copy, a decoder's
    // row, a container that would outgrow memory) ends it with one line and status 1. The
    // output writer removes its temporary file as the stack unwinds, so the old output stays.
    const char* failure = nullptr;
    try {
        return CheckedExit(command->name, command->run(*command, *options));
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    } catch (const std::length_error&) {
        failure = "out of memory";
    }
    std::fprintf(stderr, "zelvane %s: %s\n", command->name, failure);
    return kFailureStatus;
}

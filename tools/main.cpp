// The zelvane command: picks a subcommand from the table and hands it its parsed options.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "names.h"
#include "subcommand.h"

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

}  // namespace
}  // namespace zv::tools

int main(int argc, char** argv) {
    using namespace zv::tools;
#if !defined(_WIN32)
    // Past a file-size limit a write fails and the command says so, instead of being killed
    // with a half-written file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (argc < 2) {
        std::fprintf(stderr, "zelvane: no command given (see 'zelvane --help')\n");
        return kUsageStatus;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        PrintOverview();
        return 0;
    }
    const Subcommand* command = FindSubcommand(argv[1]);
    if (command == nullptr) {
        std::vector<std::string> names;
        for (const Subcommand* c : kSubcommands) {
            if (!c->hidden) names.emplace_back(c->name);
        }
        std::fprintf(stderr, "zelvane: unknown command '%s'%s (see 'zelvane --help')\n", argv[1],
                     DidYouMean(names, argv[1]).c_str());
        return kUsageStatus;
    }
    bool help = false;
    const auto options = ParseOptions(*command, argc, argv, 2, &help);
    if (!options) return kUsageStatus;
    if (help) {
        std::fputs(CommandHelp(*command).c_str(), stdout);
        if (command->help_tail != nullptr) std::fputs(command->help_tail(*options).c_str(), stdout);
        return 0;
    }
    // The command's boundary: a failed allocation anywhere in it (an image copy, a decoder's
    // row, a container that would outgrow memory) ends it with one line and status 1. The
    // output writer removes its temporary file as the stack unwinds, so the old output stays.
    const char* failure = nullptr;
    try {
        return command->run(*command, *options);
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    } catch (const std::length_error&) {
        failure = "out of memory";
    }
    std::fprintf(stderr, "zelvane %s: %s\n", command->name, failure);
    return 1;
}

// The zelvane command: picks a subcommand from the table and hands it its parsed options.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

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
    for (const Subcommand* c : kSubcommands) std::printf("  %-12s%s\n", c->name, c->summary);
    std::printf("\nRun 'zelvane COMMAND --help' for the options of a command.\n");
}

}  // namespace
}  // namespace zv::tools

int main(int argc, char** argv) {
    using namespace zv::tools;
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
        std::fprintf(stderr, "zelvane: unknown command '%s' (see 'zelvane --help')\n", argv[1]);
        return kUsageStatus;
    }
    bool help = false;
    const auto options = ParseOptions(*command, argc, argv, 2, &help);
    if (!options) return kUsageStatus;
    if (help) {
        std::fputs(CommandHelp(*command).c_str(), stdout);
        return 0;
    }
    return command->run(*command, *options);
}

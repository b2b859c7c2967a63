// The shape of a zelvane subcommand and the list of them. Each subcommand lives in its own
// cmd_NAME.cpp and is declared here once; main.cpp's table lists it.
#pragma once

#include <string>

#include "cli/options.h"

namespace zv::tools {

struct Subcommand {
    const char* name;
    const char* summary;  // one line for `zelvane --help`
    const char* usage;    // what follows "zelvane NAME" in its own help
    const OptionRow* options;
    int option_count;
    // Runs with the parsed options; the exit status (0 success, 1 failure, 2 usage error).
    int (*run)(const Subcommand& self, const Options& options);
    const char* details = nullptr;  // more help after the options, or null
    // Help that needs the module or other data (the parameters), after details; or null.
    std::string (*help_tail)(const Options& options) = nullptr;
    bool hidden = false;  // run by zelvane itself; not in `zelvane --help`
    // Runs the command in another program with the command line as given (argv[1] is the
    // command's name), before any option is parsed; returns only if that program cannot start.
    // Null for a command that runs here.
    int (*hand_off)(int argc, char** argv) = nullptr;
};

// `zelvane view`'s line in `zelvane --help`, the same whether it runs here or is handed off.
inline constexpr char kViewSummary[] =
    "serve a composition window and the effect's controls to a browser on this machine";

extern const Subcommand kInfoCommand;
extern const Subcommand kRenderCommand;
extern const Subcommand kAnimateCommand;
extern const Subcommand kInteractCommand;
extern const Subcommand kViewCommand;
extern const Subcommand kPresetsCommand;
extern const Subcommand kWorkerCommand;

}  // namespace zv::tools

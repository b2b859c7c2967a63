// The shape of a zelvane subcommand and the list of them. Each subcommand lives in its own
// cmd_NAME.cpp and is declared here once; main.cpp's table lists it.
#pragma once

#include <string>

#include "options.h"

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
};

extern const Subcommand kInfoCommand;
extern const Subcommand kRenderCommand;
extern const Subcommand kAnimateCommand;
extern const Subcommand kInteractCommand;
extern const Subcommand kViewCommand;
extern const Subcommand kPresetsCommand;
extern const Subcommand kWorkerCommand;

}  // namespace zv::tools

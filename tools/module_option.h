// The --module option every subcommand shares, and loading the module it names into a
// simulated host.
#pragma once

#include <string>

#include "host/sim_host.h"
#include "options.h"

namespace zv::tools {

struct Subcommand;

// "--module PATH": the module to load; by default the one built next to the executable.
inline constexpr OptionRow kModuleOption = {"module", OptionKind::Text, "PATH",
                                            "effect module to load (default: " ZELVANE_MODULE_FILE
                                            " next to the zelvane executable)"};

// The module file beside the running executable.
std::string DefaultModulePath();

// Loads --module (or the default) into host. On failure writes one line to stderr and
// returns false.
bool LoadModule(const Subcommand& command, const Options& options, sim::SimHost& host);

}  // namespace zv::tools

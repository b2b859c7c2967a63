// The --module option every subcommand shares, and loading the module it names into a
// simulated host.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/bound_options.h"
#include "cli/options.h"
#include "session/render_settings.h"
#include "sim/sim_host.h"

namespace zv::tools {

struct Subcommand;

// "--module PATH": the module to load; by default $ZELVANE_MODULE, else the one beside the
// executable (a build tree), else the one in ../lib/zelvane (an installed prefix).
inline constexpr OptionRow kModuleOption = {
    "module", OptionKind::Text, "PATH",
    "effect module to load (default: $ZELVANE_MODULE, else " ZELVANE_MODULE_FILE
    " beside the zelvane executable or in ../lib/zelvane)"};

// The --module row, bound to the field of a command's settings that keeps it as given.
template <typename Settings>
BoundOption<Settings> ModuleOption(std::optional<std::string> Settings::*field) {
    return Bound(field, kModuleOption.name, kModuleOption.value_name, kModuleOption.help);
}

// The running executable's own file, or an empty path where the system does not say.
std::filesystem::path ExecutablePath();

// The module --module defaults to: $ZELVANE_MODULE, else the file beside the running
// executable, else the one in the installed lib/zelvane beside its bin/.
std::string DefaultModulePath();

// The module a command line names: --module as given, else DefaultModulePath().
std::string ModulePath(const std::optional<std::string>& given);

// Loads the module (--module as given, or the default) into host. On failure writes one line to
// stderr and returns false.
bool LoadModule(const Subcommand& command, const std::optional<std::string>& module,
                sim::SimHost& host);

}  // namespace zv::tools

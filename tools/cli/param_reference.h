// What `zelvane info` and the help of the rendering commands say about the parameters, taken
// from the definitions the module registers: every --param name with its kind, its range or
// its items and their other names, and its default. Nothing here is a second list of them.
#pragma once

#include <string>
#include <vector>

#include "host/param_def.h"
#include "cli/options.h"

namespace zv::tools {

// defs[i] is the definition of parameter i + 1, as parameter setup registered it; the texts
// they point to must still be alive (before module teardown).
std::string ParameterReference(const std::vector<const ParamDef*>& defs);

// Each popup's items, numbered, with the other names each item is known by.
std::string PopupItemList(const std::vector<const ParamDef*>& defs);

// The parameter reference of the module that options name (--module, else the default one),
// loaded into a host of its own for the purpose; a line saying why when it cannot be loaded.
std::string ParameterHelp(const Options& options);

}  // namespace zv::tools

// Options of `zelvane render`: the rows of the command line and reading them into settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "session/param_values.h"
#include "session/render_settings.h"

namespace zv::tools {

// The option rows of `zelvane render`, and what its help says after them.
extern const OptionRow kRenderOptionRows[];
extern const int kRenderOptionCount;
extern const char kRenderHelpDetails[];

// False with a one-line reason in *error. Values that need the registered parameters are only
// collected here.
bool ReadRenderOptions(const Options& options, RenderOptions* out, std::string* error);

}  // namespace zv::tools

// Opening a render session the way the render and animate commands do: the --layer PNG's alpha
// read first, then the module set up with the command's options.
#pragma once

#include <string>

#include "options.h"
#include "render_options.h"
#include "render_session.h"

namespace zv::tools {

// False with a one-line reason in *error (an unreadable --layer file, or a module failure).
bool OpenSessionFromOptions(const Options& options, const RenderOptions& o,
                            RenderSession* session, std::string* error);

}  // namespace zv::tools

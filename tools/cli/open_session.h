// Opening a render session the way the render and animate commands do: the --layer PNG's alpha
// read first, then the module set up with the command's options.
#pragma once

#include <string>

#include "cli/render_options.h"
#include "session/render_session.h"

namespace zv::tools {

// False with a one-line reason in *error: a --layer file that cannot be read (then *bad_input,
// when given, is set: the command exits with status 2), or a module failure.
bool OpenSessionFromOptions(const SessionCommandLine& line, RenderSession* session,
                            std::string* error, bool* bad_input = nullptr);

}  // namespace zv::tools

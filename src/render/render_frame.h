// The render command.
#pragma once

#include "host/err.h"
#include "host/records.h"

namespace zv {

Err RenderFrame(InData* in, OutData* out, ParamDef** params, World* output);

}  // namespace zv

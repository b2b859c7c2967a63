// The render command.
#pragma once

#include "host/err.h"
#include "host/records.h"

namespace zv {

// Renders the extent of `output`, clipped to the output and layer images. Images that cannot be
// used together give Err::BadRenderInput; an empty area renders nothing and gives 0.
Err RenderFrame(InData* in, OutData* out, ParamDef** params, World* output) noexcept;

}  // namespace zv

// Placeholder until the render driver lands: renders nothing.
#include "render/render_frame.h"

namespace zv {

Err RenderFrame(InData*, OutData*, ParamDef**, World*) { return Err::None; }

}  // namespace zv

// Placeholder until event dispatch lands: handles nothing.
#include "overlay/handle_event.h"

namespace zv {

Err HandleEvent(InData*, OutData*, ParamDef**, World*, EventRecord*) { return Err::None; }

}  // namespace zv

// Click, drag and key events: panning and zooming by writing X, Y and Magnification, and
// following the mouse for the orbit preview.
#pragma once

#include "host/err.h"
#include "host/event.h"
#include "host/records.h"
#include "overlay/handle_event.h"

namespace zv {

// Click and drag need the helper suite held by HandleEvent.
Err HandleClick(InData* in, OutData* out, ParamDef** params, World* output,
                EventRecord* event) noexcept;
Err HandleDrag(InData* in, OutData* out, ParamDef** params, World* output, EventRecord* event,
               InteractionState* state) noexcept;
Err HandleKey(InData* in, OutData* out, ParamDef** params, World* output,
              EventRecord* event) noexcept;

}  // namespace zv

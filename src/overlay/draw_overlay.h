// The draw event: the orbit of the point under the mouse as a polyline over the image.
// DrawOverlay is the boundary where exceptions of the drawing become the event's code.
#pragma once

#include "engine/render_context.h"
#include "host/err.h"
#include "host/event.h"
#include "host/records.h"
#include "overlay/handle_event.h"
#include "overlay/inkvane_wrappers.h"

namespace zv {

// Needs the theme and helper suites held by HandleEvent. No exception leaves it.
Err DrawOverlay(InData* in, OutData* out, ParamDef** params, World* output, EventRecord* event,
                InteractionState* state) noexcept;

// Builds the orbit of window position (x, y) as a path and has the theme stroke it. Raises a
// plain ErrCode for a failed host or library call and INKVANE_Exception for a failed creation
// or release of the path; whatever it raises, every handle and the path are given back.
void DrawOrbit(const RenderContext& ctx, std::int32_t x, std::int32_t y,
               const InkvaneSuites& suites, INKVANE_DrawRef draw_ref);

}  // namespace zv

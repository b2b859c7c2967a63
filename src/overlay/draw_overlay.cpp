// The draw event and its boundary: the drawing raises codes as exceptions, and here they become
// the event's result. Nothing thrown inside may leave DrawOverlay.
#include "overlay/draw_overlay.h"

#include "host/host_calls.h"
#include "host/kel.h"
#include "overlay/event_context.h"
#include "render/suite_helpers.h"

namespace zv {

namespace {

// The drawing reference of the event's context, through the custom-UI suite. A failure does not
// stop the event: its code is returned and the reference stays null.
Err GetDrawRef(InData* in, OutData* out, EventContext* context, INKVANE_DrawRef* ref) {
    const void* table = nullptr;
    const Err got =
        AcquireHostSuite(in, out, kCustomUISuiteName, kCustomUISuiteVersion, nullptr, &table);
    if (got != Err::None) return got;
    const Err r0 = host::DrawRefOfContext(*static_cast<const CustomUISuite1*>(table), context, ref);
    (void)ReleaseHostSuite(in, out, kCustomUISuiteName, kCustomUISuiteVersion, nullptr);
    return r0;
}

// Runs the drawing and turns what it raises into a code: a plain code as it is, a standard
// exception through the support library.
template <typename Body>
Err ConvertExceptions(Body&& body) noexcept {
    try {
        body();
        return Err::None;
    } catch (ErrCode code) {
        return FromHost(code);
    } catch (const std::exception& e) {
        return FromHost(Kel_TranslateAndReportException(e));
    }
}

}  // namespace

Err DrawOverlay(InData* in, OutData* out, ParamDef** params, World*, EventRecord* event,
                InteractionState* state) noexcept {
    EventRenderContext ctx(in, params, event, false);
    if (event->event_context == nullptr ||
        event->event_context->window_kind != kWindowComposition) {
        return Err::None;
    }
    InkvaneSuites suites;
    if (const Err e = KZFX_AcquireInkvaneSuites(in, out, &suites); e != Err::None) return e;

    INKVANE_DrawRef draw_ref = nullptr;
    const Err r0 = GetDrawRef(in, out, event->event_context, &draw_ref);

    const Err e = ConvertExceptions([&] {
        std::int32_t tool = 0;
        if (const Err q = host::QueryActiveTool(*HelperSuite, &tool); q != Err::None) {
            throw ToHost(q);
        }
        if (tool == static_cast<std::int32_t>(Tool::Arrow) && state->show_orbit == 1) {
            DrawOrbit(ctx.get(), state->orbit_x, state->orbit_y, suites, draw_ref);
        }
    });

    (void)KZFX_ReleaseInkvaneSuites(in, out);
    return e != Err::None ? e : r0;
}

}  // namespace zv

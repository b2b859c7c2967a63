// The simulated composition window: coordinate callbacks in 16.16 (each conversion rounds half
// away from zero, and fails rather than wrap), the active tool, the drawing surface and the
// theme. Every call counts itself with the fault injector first.
#include "sim/event_window.h"

#include "sim/event_services.h"
#include "sim/sim_host.h"

namespace zv::sim {

// Plays the composition window for interface events. EventWindow::Begin prepares the record with
// its context and callbacks, and the static functions in WindowCalls answer both those callbacks
// and the suite tables. They reach the window through the current SimHost, so the host that owns a
// record must be current while it is used. Apart from the theme placeholders, each call is logged
// and counted first, then its arguments are checked, then the work is done. Conversions end in
// ToFixed16, which refuses what 16.16 cannot hold.
bool ToFixed16(double v, Fixed* out) {
    const double scaled = v >= 0 ? v * 65536.0 + 0.5 : v * 65536.0 - 0.5;
    // The cast drops the fraction, so the limits sit one past the 32-bit range: -2147483648.7
    // still becomes -2147483648, while 2147483648.0 is refused. NaN fails both comparisons and is
    // refused too.
    if (!(scaled > -2147483649.0 && scaled < 2147483648.0)) return false;
    *out = static_cast<Fixed>(scaled);
    return true;
}

struct WindowCalls {
    static EventWindow& Window() { return EventServicesOf(SimHost::Current()).window; }
    // Logs the call, then counts it: true when it is to fail.
    static bool Fault(HostCall call, ErrCode* code, const void* subject = nullptr) {
        SimHost& h = SimHost::Current();
        h.Calls().Note(call, subject);
        return h.Faults().Take(call, code);
    }
    // Reference and context must both be the current window's own, compared by address, so a
    // record from another window is turned away.
    static bool Known(void* ref, EventContext* context) {
        EventWindow& w = Window();
        return ref == &w && context == &w.context_;
    }

    // Applies the transform or its inverse. With scale 2 and offset 10, composition 3.5 (229376)
    // maps to window 17.0 (1114112), and (17 - 10) / 2 leads back to 3.5.
    static ErrCode Scale(FixedPoint* p, bool to_window) {
        const WindowTransform& t = Window().transform_;
        const double x = p->x / 65536.0;
        const double y = p->y / 65536.0;
        const double wx = to_window ? x * t.scale + t.offset_x : (x - t.offset_x) / t.scale;
        const double wy = to_window ? y * t.scale + t.offset_y : (y - t.offset_y) / t.scale;
        // Both results go into a local first, so when one does not fit, the caller's point keeps
        // its old values. A zero scale in the inverse direction also ends here, as the division
        // gives infinity or NaN.
        FixedPoint r{};
        if (!ToFixed16(wx, &r.x) || !ToFixed16(wy, &r.y)) return kWindowBadPoint;
        *p = r;
        return 0;
    }
    static ErrCode WindowToComposition(void* ref, EventContext* context, FixedPoint* p) {
        if (ErrCode code = 0; Fault(HostCall::WindowToComposition, &code, context)) return code;
        if (!Known(ref, context) || p == nullptr) return kWindowNoSurface;
        return Scale(p, false);
    }
    static ErrCode CompositionToWindow(void* ref, EventContext* context, FixedPoint* p) {
        if (ErrCode code = 0; Fault(HostCall::CompositionToWindow, &code, context)) return code;
        if (!Known(ref, context) || p == nullptr) return kWindowNoSurface;
        return Scale(p, true);
    }
    static ErrCode Layer(HostCall call, void* ref, EventContext* context, std::int32_t time,
                         std::uint32_t time_scale, FixedPoint* p) {
        if (ErrCode code = 0; Fault(call, &code, context)) return code;
        if (!Known(ref, context) || p == nullptr) return kWindowNoSurface;
        // Stored only once the arguments pass, so a failed call leaves the earlier times in place.
        Window().seen_time_ = time;
        Window().seen_time_scale_ = time_scale;
        return 0;
    }
    static ErrCode CompositionToLayer(void* ref, EventContext* context, std::int32_t time,
                                      std::uint32_t time_scale, FixedPoint* p) {
        return Layer(HostCall::CompositionToLayer, ref, context, time, time_scale, p);
    }
    static ErrCode LayerToComposition(void* ref, EventContext* context, std::int32_t time,
                                      std::uint32_t time_scale, FixedPoint* p) {
        return Layer(HostCall::LayerToComposition, ref, context, time, time_scale, p);
    }

    static ErrCode QueryActiveTool(std::int32_t* tool) {
        if (ErrCode code = 0; Fault(HostCall::QueryActiveTool, &code)) return code;
        if (tool == nullptr) return kWindowNoSurface;
        *tool = Window().tool_;
        return 0;
    }
    static ErrCode DrawRefOfContext(EventContext* context, INKVANE_DrawRef* ref) {
        if (ErrCode code = 0; Fault(HostCall::DrawRefOfContext, &code, context)) return code;
        EventWindow& w = Window();
        if (context != &w.context_ || ref == nullptr) return kWindowNoSurface;
        *ref = w.drawing_.Surface();
        return 0;
    }
    static ErrCode ThemeStrokePath(INKVANE_DrawRef draw, INKVANE_PathRef path, std::uint8_t flag) {
        if (ErrCode code = 0; Fault(HostCall::ThemeStrokePath, &code, path)) return code;
        EventWindow& w = Window();
        const std::vector<PathSegment>* segments = w.drawing_.Segments(path);
        if (draw == nullptr || draw != w.drawing_.Surface() || segments == nullptr) {
            return kWindowNoSurface;
        }
        // Copies the segments, so the record of the stroke outlasts the path itself.
        w.stroked_.push_back({*segments, flag});
        return 0;
    }
    static void Unused() {}
};

EventWindow::EventWindow(DrawingLibrary& drawing) : drawing_(drawing) { Begin(0); }

EventRecord& EventWindow::Begin(std::int32_t kind) {
    // Saved because the reset below wipes the whole record, pointers included, which is why
    // context and callbacks are filled in again each time. The storage is reused: a reference from
    // an earlier Begin shows the new event.
    const std::int64_t carry_x = record_.carry_x;
    const std::int64_t carry_y = record_.carry_y;
    record_ = EventRecord{};
    record_.event_context = &context_;
    record_.event_kind = kind;
    record_.carry_x = carry_x;
    record_.carry_y = carry_y;
    record_.callback_ref = this;
    record_.WindowToComposition = &WindowCalls::WindowToComposition;
    record_.CompositionToLayer = &WindowCalls::CompositionToLayer;
    record_.LayerToComposition = &WindowCalls::LayerToComposition;
    record_.CompositionToWindow = &WindowCalls::CompositionToWindow;
    return record_;
}

const HelperSuite1& EventWindow::HelperSuite() {
    static const HelperSuite1 suite{&WindowCalls::QueryActiveTool};
    return suite;
}

const CustomUISuite1& EventWindow::CustomUISuite() {
    static const CustomUISuite1 suite{&WindowCalls::DrawRefOfContext};
    return suite;
}

const OverlayThemeSuite1& EventWindow::ThemeSuite() {
    // Filled by position: the placeholders hold the first five slots so that ThemeStrokePath lands
    // in the sixth.
    static const OverlayThemeSuite1 suite{&WindowCalls::Unused, &WindowCalls::Unused,
                                          &WindowCalls::Unused, &WindowCalls::Unused,
                                          &WindowCalls::Unused, &WindowCalls::ThemeStrokePath};
    return suite;
}

}  // namespace zv::sim

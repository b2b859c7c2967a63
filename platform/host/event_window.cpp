// The simulated composition window: coordinate callbacks in 16.16 (each conversion rounds half
// away from zero and fails rather than wrap), the active tool, the drawing surface and the theme.
#include "event_window.h"

namespace zv::sim {

namespace {
// Plays the window behind an interface event. Begin prepares a record that carries the coordinate
// callbacks and the window's own address; the callbacks check that address against g_window, while
// the suite calls, which get no such reference, use g_window directly. Points are converted
// through doubles and go back to 16.16 by ToFixed16. Stroked paths are looked up in the drawing
// library and copied into the window, where they stay until they are cleared.
EventWindow* g_window = nullptr;
}  // namespace

bool ToFixed16(double v, Fixed* out) {
    // The cast below truncates toward zero, so adding the half with v's sign rounds away from
    // zero: 0.00001 scales to 0.65536, becomes 1.15536 and gives 1, and -0.00001 gives -1.
    const double scaled = v >= 0 ? v * 65536.0 + 0.5 : v * 65536.0 - 0.5;
    // The bounds apply before truncation, so -2147483648.5 still passes and becomes -2147483648,
    // while v = 32768 gives 2147483648.5 and fails. Written as a negation so that NaN fails as
    // well.
    if (!(scaled > -2147483649.0 && scaled < 2147483648.0)) return false;
    *out = static_cast<Fixed>(scaled);
    return true;
}

struct WindowCalls {
    // Only compares the reference, never reads through it; a null or foreign one gives null.
    static EventWindow* Of(void* ref) { return ref == g_window ? g_window : nullptr; }

    // window = composition x scale + offset; the composition and the layer coincide.
    static ErrCode Convert(EventWindow* w, FixedPoint* p, bool to_window) {
        if (p == nullptr) return kWindowBadPoint;
        const WindowTransform& t = w->transform_;
        const double x = p->x / 65536.0;
        const double y = p->y / 65536.0;
        // The two directions are inverses: with scale 2 and offset 10, composition 5 becomes
        // window 20, and window 20 goes back to 5. A scale of zero makes the division infinite or
        // NaN, which ToFixed16 refuses.
        const double cx = to_window ? x * t.scale + t.offset_x : (x - t.offset_x) / t.scale;
        const double cy = to_window ? y * t.scale + t.offset_y : (y - t.offset_y) / t.scale;
        FixedPoint r{};
        // Both coordinates go into a local first, so a failure in either leaves the caller's point
        // as it was.
        if (!ToFixed16(cx, &r.x) || !ToFixed16(cy, &r.y)) return kWindowBadPoint;
        *p = r;
        return 0;
    }
    static ErrCode WindowToComposition(void* ref, EventContext*, FixedPoint* p) {
        EventWindow* w = Of(ref);
        if (w == nullptr) return kWindowBadPoint;
        if (const ErrCode e = w->Fault("WindowToComposition"); e != 0) return e;
        return Convert(w, p, false);
    }
    static ErrCode CompositionToWindow(void* ref, EventContext*, FixedPoint* p) {
        EventWindow* w = Of(ref);
        if (w == nullptr) return kWindowBadPoint;
        if (const ErrCode e = w->Fault("CompositionToWindow"); e != 0) return e;
        return Convert(w, p, true);
    }
    // The layer coincides with the composition, so the point is left unchanged in both directions;
    // the call only notes the time and scale it was given. A call that fails leaves the earlier
    // values.
    static ErrCode Layer(const char* call, void* ref, std::int32_t time, std::uint32_t scale,
                         FixedPoint* p) {
        EventWindow* w = Of(ref);
        if (w == nullptr || p == nullptr) return kWindowBadPoint;
        if (const ErrCode e = w->Fault(call); e != 0) return e;
        w->seen_time_ = time;
        w->seen_time_scale_ = scale;
        return 0;
    }
    static ErrCode CompositionToLayer(void* ref, EventContext*, std::int32_t time,
                                      std::uint32_t scale, FixedPoint* p) {
        return Layer("CompositionToLayer", ref, time, scale, p);
    }
    static ErrCode LayerToComposition(void* ref, EventContext*, std::int32_t time,
                                      std::uint32_t scale, FixedPoint* p) {
        return Layer("LayerToComposition", ref, time, scale, p);
    }

    static ErrCode QueryActiveTool(std::int32_t* tool) {
        EventWindow* w = g_window;
        if (w == nullptr || tool == nullptr) return kWindowBadPoint;
        if (const ErrCode e = w->Fault("QueryActiveTool"); e != 0) return e;
        *tool = w->tool_;
        return 0;
    }
    static ErrCode DrawRefOfContext(EventContext* context, INKVANE_DrawRef* ref) {
        EventWindow* w = g_window;
        // Only the context that Begin puts into the record is accepted.
        if (w == nullptr || context != &w->context_ || ref == nullptr) return kWindowNoSurface;
        if (const ErrCode e = w->Fault("DrawRefOfContext"); e != 0) return e;
        *ref = w->drawing_.Surface();
        return 0;
    }
    static ErrCode ThemeStrokePath(INKVANE_DrawRef draw, INKVANE_PathRef path, std::uint8_t flag) {
        EventWindow* w = g_window;
        if (w == nullptr) return kWindowNoSurface;
        if (const ErrCode e = w->Fault("ThemeStrokePath"); e != 0) return e;
        const std::vector<PathSegment>* segments = w->drawing_.Segments(path);
        if (draw == nullptr || draw != w->drawing_.Surface() || segments == nullptr) {
            return kWindowNoSurface;
        }
        // Copies the segments, because the module may release the path right after stroking it.
        w->stroked_.push_back({*segments, flag});
        return 0;
    }
    static void Unused() {}
};

EventWindow::EventWindow(DrawingLibrary& drawing) : drawing_(drawing) {
    g_window = this;
    // Gives record() its callbacks and context before the first event is begun.
    Begin(0);
}

EventWindow::~EventWindow() {
    if (g_window == this) g_window = nullptr;
}

EventRecord& EventWindow::Begin(EventKind kind) { return Begin(static_cast<std::int32_t>(kind)); }

EventRecord& EventWindow::Begin(std::int32_t kind) {
    // Saved first because the reset below wipes the whole record. The record is reused in place,
    // so a reference from an earlier Begin sees the new event.
    const std::int64_t carry_x = record_.carry_x;
    const std::int64_t carry_y = record_.carry_y;
    record_ = EventRecord{};
    record_.event_context = &context_;
    record_.event_kind = kind;
    record_.carry_x = carry_x;
    record_.carry_y = carry_y;
    // The callbacks accept no other reference than the current window's address.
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
    // Filled by position: the stroke call belongs in the sixth slot.
    static const OverlayThemeSuite1 suite{&WindowCalls::Unused, &WindowCalls::Unused,
                                          &WindowCalls::Unused, &WindowCalls::Unused,
                                          &WindowCalls::Unused, &WindowCalls::ThemeStrokePath};
    return suite;
}

}  // namespace zv::sim

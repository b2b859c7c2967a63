// Click, drag and key events. Every view change is a parameter write; nothing else persists
// except the InteractionState fields and the values the host carries from event to event.
// A mapping that fails changes no parameter and its code becomes the handler's result.
#include "overlay/mouse_handlers.h"

#include <array>

#include "host/host_calls.h"
#include "overlay/event_context.h"
#include "overlay/window_mapping.h"
#include "params/param_index.h"

namespace zv {

namespace {

constexpr double kClickZoom = 3.0;
constexpr double kDragZoom = 0.5;
constexpr double kKeyZoom = 2.0;
constexpr std::int32_t kKeyPanPixels = 10;
constexpr std::int32_t kKeyPanPixelsFine = 1;

// Panning keys: the window offset, in units of d pixels, whose plane distance is added.
struct PanKey {
    std::uint32_t code;
    std::int32_t dx;
    std::int32_t dy;
};
constexpr std::array<PanKey, 4> kPanKeys = {{
    {42, 1, 0},   // left: X decreases
    {43, -1, 0},  // right
    {44, 0, 1},   // up: Y decreases, the top row shows the smallest imaginary part
    {45, 0, -1},  // down
}};

struct ZoomKey {
    std::uint32_t code;
    double change;
};
constexpr std::array<ZoomKey, 2> kZoomKeys = {{{0x8000002C, -kKeyZoom}, {0x8000002E, kKeyZoom}}};

bool Has(const EventRecord& ev, std::uint32_t bit) { return (ev.modifiers & bit) != 0; }

bool InComposition(const EventRecord& ev) {
    return ev.event_context != nullptr && ev.event_context->window_kind == kWindowComposition;
}

// Centres group g on the mapped window point and changes its magnification.
Err ZoomAt(const RenderContext& ctx, std::int32_t x, std::int32_t y, double change) {
    OrbitEntry p{};
    const Err e = WindowToPlane(x, y, ctx, &p);
    if (e != Err::None) return e;
    const std::uint16_t g = ctx.group_offset;
    WriteParam(ctx, g + kCentreX, Write::Set, p.re);
    WriteParam(ctx, g + kCentreY, Write::Set, p.im);
    WriteParam(ctx, g + kMagnification, Write::Add, change);
    return Err::None;
}

// Moves group g by the plane distance from window point b to window point a, measured in the
// view of `view`.
Err PanBy(const RenderContext& view, std::uint16_t g, std::int32_t ax, std::int32_t ay,
          std::int32_t bx, std::int32_t by) {
    OrbitEntry a{};
    OrbitEntry b{};
    Err e = WindowToPlane(ax, ay, view, &a);
    if (e == Err::None) e = WindowToPlane(bx, by, view, &b);
    if (e != Err::None) return e;
    WriteParam(view, g + kCentreX, Write::Add, a.re - b.re);
    WriteParam(view, g + kCentreY, Write::Add, a.im - b.im);
    return Err::None;
}

void Carry(EventRecord& ev, std::int32_t x, std::int32_t y) {
    ev.carry_x = x;
    ev.carry_y = y;
}

// Only the low 32 bits of a carried value are the position.
std::int32_t Carried(std::int64_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

Err HandleClick(InData* in, OutData* out, ParamDef** params, World*, EventRecord* event) noexcept {
    EventRecord& ev = *event;
    if (!InComposition(ev)) return Err::None;
    std::int32_t tool = 0;
    if (const Err e = host::QueryActiveTool(*HelperSuite, &tool); e != Err::None) return e;

    switch (static_cast<Tool>(tool)) {
        case Tool::Arrow:
            if (Has(ev, kModOut)) {
                out->flags |= kOutFlagRedrawUI;
                ev.want_drag = 1;
                ev.result_flags = kResultHandled;
            }
            return Err::None;
        case Tool::Hand:
            ev.want_drag = 1;
            Carry(ev, ev.point_x, ev.point_y);
            ev.result_flags = kResultHandled;
            return Err::None;
        case Tool::Zoom: {
            ev.result_flags = kResultHandled;
            if (Has(ev, kModOther)) {
                ev.want_drag = 1;
                ev.result_flags = kResultZoomDrag;
                Carry(ev, ev.point_x, ev.point_y);
                return Err::None;
            }
            EventRenderContext ctx(in, params, event, false);
            return ZoomAt(ctx.get(), ev.point_x, ev.point_y,
                          Has(ev, kModOut) ? -kClickZoom : kClickZoom);
        }
    }
    return Err::None;
}

Err HandleDrag(InData* in, OutData*, ParamDef** params, World*, EventRecord* event,
               InteractionState* state) noexcept {
    EventRecord& ev = *event;
    EventRenderContext ctx(in, params, event, false);
    std::int32_t tool = 0;
    if (const Err e = host::QueryActiveTool(*HelperSuite, &tool); e != Err::None) return e;

    Err result = Err::None;
    switch (static_cast<Tool>(tool)) {
        case Tool::Arrow:
            state->show_orbit = ev.last_drag != 1 ? 1 : 0;
            break;
        case Tool::Hand: {
            const std::int32_t cx = Carried(ev.carry_x);
            const std::int32_t cy = Carried(ev.carry_y);
            if (Has(ev, kModOther)) {
                EventRenderContext other(in, params, event, true);
                result = PanBy(other.get(), OtherGroup(ctx.get().group_offset), cx, cy, ev.point_x,
                               ev.point_y);
            } else {
                result = PanBy(ctx.get(), ctx.get().group_offset, cx, cy, ev.point_x, ev.point_y);
            }
            break;
        }
        case Tool::Zoom:
            result = ZoomAt(ctx.get(), ev.point_x, ev.point_y,
                            Has(ev, kModOut) ? -kDragZoom : kDragZoom);
            break;
    }
    state->orbit_x = ev.point_x;
    state->orbit_y = ev.point_y;
    Carry(ev, ev.point_x, ev.point_y);
    return result;
}

Err HandleKey(InData* in, OutData*, ParamDef** params, World*, EventRecord* event) noexcept {
    EventRecord& ev = *event;
    EventRenderContext ctx(in, params, event, false);
    const RenderContext& c = ctx.get();
    const std::uint16_t g = c.group_offset;

    for (const PanKey& k : kPanKeys) {
        if (ev.key_code != k.code) continue;
        const std::int32_t d = Has(ev, kModFine) ? kKeyPanPixelsFine : kKeyPanPixels;
        // Measured in the active group's view even when the other group moves.
        const std::uint16_t target = Has(ev, kModOther) ? OtherGroup(g) : g;
        ev.result_flags = kResultHandled;
        return PanBy(c, target, 0, 0, k.dx * d, k.dy * d);
    }
    for (const ZoomKey& k : kZoomKeys) {
        if (ev.key_code != k.code) continue;
        WriteParam(c, g + kMagnification, Write::Add, k.change);
        ev.result_flags = kResultHandled;
        return Err::None;
    }
    return Err::None;
}

}  // namespace zv

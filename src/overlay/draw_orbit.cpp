// The orbit polyline: one recorded evaluation of the point under the mouse, each iterate
// placed in window pixels through the event's reverse callbacks. Raises codes as exceptions;
// must only be called inside DrawOverlay's converting region.
#include <algorithm>
#include <optional>

#include "engine/evaluate.h"
#include "host/host_calls.h"
#include "overlay/draw_overlay.h"
#include "overlay/event_context.h"
#include "overlay/window_mapping.h"

namespace zv {

namespace {

void ThrowIf(Err e) {
    if (e != Err::None) throw ToHost(e);
}

// The drawing's own OrbitBuffer, when the context has none: made, locked, and given back
// either explicitly before the stroke or when an error leaves the drawing.
class OwnOrbitBuffer {
public:
    OwnOrbitBuffer(const InData& in, std::uint64_t entries) noexcept : in_(in) {
        handle_ = host::NewHandle(in, entries * sizeof(OrbitEntry));
        if (handle_ == nullptr) return;
        entries_ = static_cast<OrbitEntry*>(host::LockHandle(in, handle_));
        if (entries_ == nullptr) {  // never locked, so given back without an unlock
            host::DisposeHandle(in, handle_);
            handle_ = nullptr;
        }
    }
    ~OwnOrbitBuffer() { Dispose(); }
    OwnOrbitBuffer(const OwnOrbitBuffer&) = delete;
    OwnOrbitBuffer& operator=(const OwnOrbitBuffer&) = delete;

    OrbitEntry* entries() const noexcept { return entries_; }
    void Dispose() noexcept {
        if (handle_ == nullptr) return;
        host::UnlockHandle(in_, handle_);
        host::DisposeHandle(in_, handle_);
        handle_ = nullptr;
        entries_ = nullptr;
    }

private:
    const InData& in_;
    HostHandle handle_ = nullptr;
    OrbitEntry* entries_ = nullptr;
};

// Records the orbit of entry 0's point into `buffer`. The colour is not used, so the point is
// evaluated as an 8-bit pixel: no Color16 suite is held during a draw event, and the recorded
// iterates do not depend on the depth.
Err RecordOrbit(const RenderContext& ctx, OrbitEntry* buffer) {
    Pixel8 scratch{255, 0, 0, 0};
    return EvaluatePointWith(ctx, buffer[0].re, buffer[0].im, &scratch, buffer, false);
}

// Layer position to window pixel; false when there is none (no 16.16 point, or a callback
// failed), which ends the polyline.
bool LayerToWindowPixel(const RenderContext& ctx, double u, double v, std::int32_t* px,
                        std::int32_t* py) {
    FixedPoint p{};
    if (!ToFixed(u, &p.x) || !ToFixed(v, &p.y)) return false;
    if (host::LayerToComposition(*ctx.host, *ctx.event, &p) != Err::None) return false;
    if (host::CompositionToWindow(*ctx.event, &p) != Err::None) return false;
    *px = p.x >> 16;  // arithmetic: toward negative infinity
    *py = p.y >> 16;
    return true;
}

void AddPolyline(const RenderContext& ctx, const OrbitEntry* orbit, std::uint32_t n,
                 const INKVANE_PathSuite1& path_suite, INKVANE_PathRef path) {
    std::int32_t lx = 0;
    std::int32_t ly = 0;
    for (std::uint32_t i = 1; i < n; ++i) {
        double u = 0;
        double v = 0;
        PlaneToLayer(ctx, orbit[i].re, orbit[i].im, &u, &v);
        std::int32_t px = 0;
        std::int32_t py = 0;
        if (!LayerToWindowPixel(ctx, u, v, &px, &py)) return;
        // A repeated pixel ends the line: the repeated last entry of an escaped orbit, or an
        // orbit that settles.
        if (px == lx && py == ly) return;
        ThrowIf(host::PathLineTo(path_suite, path, static_cast<float>(px), static_cast<float>(py)));
        lx = px;
        ly = py;
    }
}

}  // namespace

void DrawOrbit(const RenderContext& ctx, std::int32_t x, std::int32_t y,
               const InkvaneSuites& suites, INKVANE_DrawRef draw_ref) {
    const InData& in = *ctx.host;
    // The active group's escape limit as the context brought it into range: the evaluation
    // records by it and the context's buffer is sized by it, so the polyline must not read past.
    const std::uint32_t n = ctx.escape_limit;

    INKVANE_SupplierRef supplier = nullptr;
    ThrowIf(host::SupplierOfDrawRef(*suites.draw, draw_ref, &supplier));
    INKVANE_PathP path(nullptr, suites.supplier);
    if (const Err e = host::SupplierNewPath(*suites.supplier, supplier, path.address());
        e != Err::None) {
        throw INKVANE_Exception(ToHost(e));
    }

    {
        // Recording writes entries 0 and 1 even for an escape limit below 2.
        std::optional<OwnOrbitBuffer> own;
        OrbitEntry* orbit = ctx.orbit;
        if (ctx.orbit_handle == nullptr || orbit == nullptr) {
            own.emplace(in, std::max<std::uint64_t>(n, 2));
            orbit = own->entries();
        }
        if (orbit != nullptr && WindowToPlane(x, y, ctx, &orbit[0]) == Err::None) {
            ThrowIf(RecordOrbit(ctx, orbit));
            ThrowIf(host::PathMoveTo(*suites.path, path.get(), static_cast<float>(x),
                                     static_cast<float>(y)));
            AddPolyline(ctx, orbit, n, *suites.path, path.get());
        }
    }

    ThrowIf(host::ThemeStrokePath(*ThemeSuite, draw_ref, path.get()));
    path.Release();
}

}  // namespace zv

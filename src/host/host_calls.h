// The one place that calls through the host's function tables. Each wrapper makes one call and
// one translation, so the rest of the module sees typed calls and never a raw table.
#pragma once

#include <cstdint>

#include "host/err.h"
#include "host/event.h"
#include "host/inkvane.h"
#include "host/records.h"
#include "host/suites.h"

namespace zv::host {

// Handles. NewHandle gives null on failure; callers turn that into Err::NoMemory.
inline HostHandle NewHandle(const InData& in, std::uint64_t bytes) {
    // A handle that is not null may still point to a null block, so callers test both h and *h,
    // and dispose of the handle when only the block is missing.
    return in.utils->NewHandle(bytes);
}
inline void* LockHandle(const InData& in, HostHandle h) { return in.utils->LockHandle(h); }
inline void UnlockHandle(const InData& in, HostHandle h) { in.utils->UnlockHandle(h); }
// The handle comes in by value, so the caller's copy still points at the freed block.
// InstanceRelease therefore clears both instance slots afterwards, which makes a second release
// find null and do nothing.
inline void DisposeHandle(const InData& in, HostHandle h) { in.utils->DisposeHandle(h); }

// Images.
[[nodiscard]] inline Err NewWorld(const InData& in, std::int32_t w, std::int32_t h,
                                  std::int32_t flags, World* world) {
    // The image record belongs to the caller and is filled in through the pointer; DisposeWorld
    // gives back what was obtained here.
    return FromHost(in.utils->NewWorld(in.effect_ref, w, h, flags, world));
}
[[nodiscard]] inline Err DisposeWorld(const InData& in, World* world) {
    return FromHost(in.utils->DisposeWorld(in.effect_ref, world));
}

// Pixel iteration.
[[nodiscard]] inline Err IteratePixels(InData& in, std::int16_t base, std::int16_t total,
                                       World* src, const Rect* area, void* refcon,
                                       PixelFunc8 func, World* dst) {
    // The type of func alone selects this overload: a PixelFunc8 reaches the 8-bit iterator and a
    // PixelFunc16 the one below. The images must have the matching pixel depth, because nothing
    // here compares them.
    return FromHost(in.utils->IteratePixels8(&in, base, total, src, area, refcon, func, dst));
}
[[nodiscard]] inline Err IteratePixels(InData& in, std::int16_t base, std::int16_t total,
                                       World* src, const Rect* area, void* refcon,
                                       PixelFunc16 func, World* dst) {
    return FromHost(in.utils->IteratePixels16(&in, base, total, src, area, refcon, func, dst));
}

// Colour conversion of 8-bit pixels (16-bit pixels go through the Color16 suite).
[[nodiscard]] inline Err HlsToRgb8(const InData& in, const HlsColor& hls, Pixel8* pixel) {
    return FromHost(in.utils->HlsToRgb8(in.effect_ref, &hls, pixel));
}

// The host's math, not <cmath>: results must match the host's bits.
inline double Atan2(const InData& in, double y, double x) { return in.utils->atan2(y, x); }
inline double Exp(const InData& in, double x) { return in.utils->exp(x); }
inline double Fmod(const InData& in, double x, double y) { return in.utils->fmod(x, y); }
inline double Log(const InData& in, double x) { return in.utils->log(x); }

// No length is passed, so dst must have room for the whole text and its terminator.
inline void Strcpy(const InData& in, char* dst, const char* src) { in.utils->strcpy(dst, src); }
// The arguments go to the host unconverted and unchecked against the format. Each must have
// exactly the type its conversion expects, which is why the version constants are long for %ld.
template <typename... Args>
inline void Sprintf(const InData& in, char* dst, const char* format, Args... args) {
    in.utils->sprintf(dst, format, args...);
}

// String cache.
[[nodiscard]] inline Err CreateStringCache(const InData& in, Kel_ZLStrCache_Opaque** cache,
                                           const void* module_base) {
    // The variable behind cache is read as well as written: GlobalSetup puts the string table
    // reference in it before the call. It can still be non-null after a failure, and the caller
    // then releases it.
    return FromHost(in.CreateStringCache(cache, kStringCacheSelector, module_base));
}
inline const char* LoadLocalizedString(const InData& in, Kel_ZLStrCache_Opaque* cache,
                                       std::int32_t entry) {
    return in.LoadLocalizedString(cache, entry, 0, 0);
}
inline void ReleaseStringCache(const InData& in, Kel_ZLStrCache_Opaque** cache) {
    // Takes the address of the caller's variable. GlobalTeardown passes a local copy, so it has to
    // clear the field in GlobalData itself.
    in.ReleaseStringCache(cache);
}

// Parameter registration.
[[nodiscard]] inline Err AddParam(const InData& in, const ParamDef& def) {
    // The second argument is -1 for every definition, so the parameter's index is not told to the
    // host here. The host sees only the order of the calls, which is why ParamsSetup must go
    // through the table in ascending order.
    return FromHost(in.AddParam(in.effect_ref, -1, &def));
}
[[nodiscard]] inline Err RegisterCustomUI(const InData& in, const CustomUIRegistration& reg) {
    return FromHost(in.RegisterCustomUI(in.effect_ref, &reg));
}

// Suite services. Whether a request succeeded is told by the table pointer, not the code.
inline bool HasSuiteServices(const InData& in) { return in.suites != nullptr; }
// Call only after HasSuiteServices has returned true, since in.suites is used unchecked. Set
// *table to null first: the returned code is dropped, so a stale pointer left by a failed request
// would look like success.
inline void AcquireSuite(const InData& in, const char* name, std::int32_t version,
                         const void** table) {
    (void)in.suites->AcquireSuite(name, version, table);
}
// Name and version must be the same pair that was given to AcquireSuite. The table pointer must
// not be used after this call.
inline void ReleaseSuite(const InData& in, const char* name, std::int32_t version) {
    (void)in.suites->ReleaseSuite(name, version);
}

// Suite functions. Callers hold the table for as long as the suite is acquired.
[[nodiscard]] inline Err HlsToRgb16(const InData& in, const Color16Suite1& suite,
                                    const HlsColor& hls, Pixel16* pixel) {
    // The suite is a reference, so the caller must have checked the acquired table pointer for
    // null before getting here. The same holds for the other suite wrappers below.
    return FromHost(suite.HlsToRgb16(in.effect_ref, &hls, pixel));
}
[[nodiscard]] inline Err FillRect(const InData& in, const FillMatteSuite2& suite,
                                  const FloatColor& color, const Rect& rect, World* world) {
    return FromHost(suite.FillRect(in.effect_ref, &color, &rect, world));
}
[[nodiscard]] inline Err QueryActiveTool(const HelperSuite1& suite, std::int32_t* tool) {
    return FromHost(suite.QueryActiveTool(tool));
}
[[nodiscard]] inline Err DrawRefOfContext(const CustomUISuite1& suite, EventContext* context,
                                          INKVANE_DrawRef* draw_ref) {
    return FromHost(suite.DrawRefOfContext(context, draw_ref));
}
[[nodiscard]] inline Err ThemeStrokePath(const OverlayThemeSuite1& suite, INKVANE_DrawRef draw_ref,
                                         INKVANE_PathRef path) {
    return FromHost(suite.ThemeStrokePath(draw_ref, path, 1));
}

// Coordinate callbacks of the event record; the point is converted in place. A record that
// lacks the callback gives Err::BadEventInput.
[[nodiscard]] inline Err WindowToComposition(const EventRecord& ev, FixedPoint* p) {
    // The point is in 16.16, so window pixel 10 goes in as 10 * 65536 = 655360. The largest whole
    // pixel that fits 32 bits is 32767, giving 2147418112; 32768 would overflow, hence
    // Err::BadWindowPoint.
    if (ev.WindowToComposition == nullptr) return Err::BadEventInput;
    return FromHost(ev.WindowToComposition(ev.callback_ref, ev.event_context, p));
}
[[nodiscard]] inline Err CompositionToLayer(const InData& in, const EventRecord& ev,
                                            FixedPoint* p) {
    // Second step from window to layer: p must already hold composition coordinates from
    // WindowToComposition. The layer conversions also take a time, passed as current_time in units
    // of time_scale.
    if (ev.CompositionToLayer == nullptr) return Err::BadEventInput;
    return FromHost(
        ev.CompositionToLayer(ev.callback_ref, ev.event_context, in.current_time, in.time_scale, p));
}
[[nodiscard]] inline Err LayerToComposition(const InData& in, const EventRecord& ev,
                                            FixedPoint* p) {
    // Uses the same time as CompositionToLayer, so within one event a point goes out and back at
    // the same instant.
    if (ev.LayerToComposition == nullptr) return Err::BadEventInput;
    return FromHost(
        ev.LayerToComposition(ev.callback_ref, ev.event_context, in.current_time, in.time_scale, p));
}
[[nodiscard]] inline Err CompositionToWindow(const EventRecord& ev, FixedPoint* p) {
    // Last step from layer to window; it expects the composition point that LayerToComposition
    // left in p.
    if (ev.CompositionToWindow == nullptr) return Err::BadEventInput;
    return FromHost(ev.CompositionToWindow(ev.callback_ref, ev.event_context, p));
}

// Drawing library.
[[nodiscard]] inline Err SupplierOfDrawRef(const INKVANE_DrawSuite1& suite, INKVANE_DrawRef draw,
                                           INKVANE_SupplierRef* supplier) {
    return FromHost(suite.SupplierOfDrawRef(draw, supplier));
}
[[nodiscard]] inline Err SupplierNewPath(const INKVANE_SupplierSuite1& suite,
                                         INKVANE_SupplierRef supplier, INKVANE_PathRef* path) {
    // The caller owns the new path and must hand it to SupplierReleaseRef when done, also when a
    // later drawing call fails.
    return FromHost(suite.SupplierNewPath(supplier, path));
}
[[nodiscard]] inline Err SupplierReleaseRef(const INKVANE_SupplierSuite1& suite, void* object) {
    // The parameter is void* because the library's references are distinct pointer types, and each
    // converts to it without a cast.
    return FromHost(suite.SupplierReleaseRef(object));
}
[[nodiscard]] inline Err PathMoveTo(const INKVANE_PathSuite1& suite, INKVANE_PathRef path, float x,
                                    float y) {
    // Path coordinates are plain floats, unlike the 16.16 points of the callbacks above. A
    // converted point must be divided by 65536 first: 655360 becomes 10.0.
    return FromHost(suite.PathMoveTo(path, x, y));
}
[[nodiscard]] inline Err PathLineTo(const INKVANE_PathSuite1& suite, INKVANE_PathRef path, float x,
                                    float y) {
    // Extends the path from its current point, so PathMoveTo comes first.
    return FromHost(suite.PathLineTo(path, x, y));
}

}  // namespace zv::host

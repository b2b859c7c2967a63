// The simulated drawing library. Suite functions find their library through the one live
// instance and check every reference against the objects it made, so a stale or null reference
// is an error code, never a crash.
#include "drawing.h"

#include <algorithm>

namespace zv::sim {

namespace {
// Keeps surfaces, suppliers and paths as objects in one list and hands out their addresses as
// opaque references. The static suite functions reach that list through g_library, which the
// constructor sets, and ask the fault hook before they look at a reference. A caller goes from the
// surface to its supplier, from there to a new path, adds moves and lines, and releases the path.
// The recorded segments can be read back only while the path is live.
DrawingLibrary* g_library = nullptr;

enum Kind : int { kSurface, kSupplier, kPath };
}  // namespace

// Held by unique_ptr in objects_, so its address, which is the reference handed out, stays the
// same when the vector grows or other objects are erased.
struct DrawingLibrary::Object {
    int kind;
    std::vector<PathSegment> segments;  // paths only
};

DrawingLibrary::DrawingLibrary() { g_library = this; }
DrawingLibrary::~DrawingLibrary() {
    // A library built later may have taken the pointer over; it must not lose it here.
    if (g_library == this) g_library = nullptr;
}

// Compares addresses and never reads through ref, so a dangling pointer can be passed in. The kind
// must match too: a path given where a supplier is expected gives null.
DrawingLibrary::Object* DrawingLibrary::Find(const void* ref, int kind) const {
    for (const auto& o : objects_) {
        if (o.get() == ref && o->kind == kind) return o.get();
    }
    return nullptr;
}

INKVANE_DrawRef DrawingLibrary::Surface() {
    // Made on the first request and found again afterwards, so repeated calls give the same
    // reference; ThemeStrokePath relies on that when it compares surfaces.
    for (const auto& o : objects_) {
        if (o->kind == kSurface) return reinterpret_cast<INKVANE_DrawRef>(o.get());
    }
    objects_.push_back(std::make_unique<Object>(Object{kSurface, {}}));
    return reinterpret_cast<INKVANE_DrawRef>(objects_.back().get());
}

const std::vector<PathSegment>* DrawingLibrary::Segments(INKVANE_PathRef path) const {
    const Object* o = Find(path, kPath);
    // The pointer leads into the path object and dies with it, so a caller that needs the segments
    // after the release must copy them.
    return o != nullptr ? &o->segments : nullptr;
}

int DrawingLibrary::live_paths() const {
    return static_cast<int>(std::count_if(objects_.begin(), objects_.end(),
                                          [](const auto& o) { return o->kind == kPath; }));
}

void DrawingLibrary::ReleaseRefused() {
    // Goes past the fault hook and leaves release_calls_ alone; the surface and supplier
    // references stay valid.
    std::erase_if(objects_, [](const auto& o) { return o->kind == kPath; });
}

struct DrawingCalls {
    static ErrCode SupplierOfDrawRef(INKVANE_DrawRef draw, INKVANE_SupplierRef* supplier) {
        DrawingLibrary* lib = g_library;
        if (lib == nullptr) return kInkvaneBadRef;
        if (const ErrCode e = lib->Fault("SupplierOfDrawRef"); e != 0) return e;
        if (lib->Find(draw, kSurface) == nullptr || supplier == nullptr) return kInkvaneBadRef;
        // One supplier per surface, owned by the library like the surface itself.
        DrawingLibrary::Object* found = nullptr;
        for (const auto& o : lib->objects_) {
            if (o->kind == kSupplier) found = o.get();
        }
        if (found == nullptr) {
            lib->objects_.push_back(std::make_unique<DrawingLibrary::Object>(
                DrawingLibrary::Object{kSupplier, {}}));
            found = lib->objects_.back().get();
        }
        *supplier = reinterpret_cast<INKVANE_SupplierRef>(found);
        return 0;
    }
    static ErrCode SupplierNewPath(INKVANE_SupplierRef supplier, INKVANE_PathRef* path) {
        DrawingLibrary* lib = g_library;
        if (lib == nullptr) return kInkvaneBadRef;
        if (const ErrCode e = lib->Fault("SupplierNewPath"); e != 0) return e;
        if (lib->Find(supplier, kSupplier) == nullptr || path == nullptr) return kInkvaneBadRef;
        lib->objects_.push_back(
            std::make_unique<DrawingLibrary::Object>(DrawingLibrary::Object{kPath, {}}));
        *path = reinterpret_cast<INKVANE_PathRef>(lib->objects_.back().get());
        // Reached only once the path exists, so refused calls do not count.
        ++lib->paths_made_;
        return 0;
    }
    // Only paths are released through here; surfaces and suppliers belong to the library.
    static ErrCode SupplierReleaseRef(void* object) {
        DrawingLibrary* lib = g_library;
        if (lib == nullptr) return kInkvaneBadRef;
        // Counted before the hook and the look-up, so failed releases count too: one path refused
        // once and then released gives release_calls 2, paths_made 1 and live_paths 0.
        ++lib->release_calls_;
        if (const ErrCode e = lib->Fault("SupplierReleaseRef"); e != 0) return e;
        auto it = std::find_if(lib->objects_.begin(), lib->objects_.end(), [&](const auto& o) {
            return o.get() == object && o->kind == kPath;
        });
        if (it == lib->objects_.end()) return kInkvaneBadRef;
        lib->objects_.erase(it);
        return 0;
    }
    static ErrCode Add(const char* call, char op, INKVANE_PathRef path, float x, float y) {
        DrawingLibrary* lib = g_library;
        if (lib == nullptr) return kInkvaneBadRef;
        if (const ErrCode e = lib->Fault(call); e != 0) return e;
        DrawingLibrary::Object* o = lib->Find(path, kPath);
        if (o == nullptr) return kInkvaneBadRef;
        // Segments are kept in call order and unchecked: a move to (1, 2) and a line to (3, 4)
        // give {'M', 1, 2}, {'L', 3, 4}.
        o->segments.push_back({op, x, y});
        return 0;
    }
    static ErrCode PathMoveTo(INKVANE_PathRef path, float x, float y) {
        return Add("PathMoveTo", 'M', path, x, y);
    }
    static ErrCode PathLineTo(INKVANE_PathRef path, float x, float y) {
        return Add("PathLineTo", 'L', path, x, y);
    }
    static void Unused() {}
};

const INKVANE_DrawSuite1& DrawingLibrary::DrawSuite() {
    static const INKVANE_DrawSuite1 suite{&DrawingCalls::SupplierOfDrawRef};
    return suite;
}

const INKVANE_SupplierSuite1& DrawingLibrary::SupplierSuite() {
    // Filled by position: the new-path call must stay seventh and the release thirteenth, with
    // Unused keeping the slots between them non-null.
    static const INKVANE_SupplierSuite1 suite{
        &DrawingCalls::Unused, &DrawingCalls::Unused, &DrawingCalls::Unused,
        &DrawingCalls::Unused, &DrawingCalls::Unused, &DrawingCalls::Unused,
        &DrawingCalls::SupplierNewPath, &DrawingCalls::Unused, &DrawingCalls::Unused,
        &DrawingCalls::Unused, &DrawingCalls::Unused, &DrawingCalls::Unused,
        &DrawingCalls::SupplierReleaseRef};
    return suite;
}

const INKVANE_SurfaceSuite2& DrawingLibrary::SurfaceSuite() {
    static const INKVANE_SurfaceSuite2 suite{&DrawingCalls::Unused};
    return suite;
}

const INKVANE_PathSuite1& DrawingLibrary::PathSuite() {
    static const INKVANE_PathSuite1 suite{&DrawingCalls::PathMoveTo, &DrawingCalls::PathLineTo};
    return suite;
}

}  // namespace zv::sim

// The simulated drawing library. Every call counts itself with the fault injector first and
// checks each reference against the objects the library made, so a stale or null reference is
// an error code, never a crash.
#include "sim/drawing.h"

#include <algorithm>

#include "sim/event_services.h"
#include "sim/sim_host.h"

namespace zv::sim {

// The reference is only compared with the addresses of the library's objects, never read through,
// so a dangling pointer can be passed in. The kind must match as well: a path handed over as a
// supplier is not found.
DrawingLibrary::Object* DrawingLibrary::Find(const void* ref, Kind kind) const {
    for (const auto& o : objects_) {
        if (o.get() == ref && o->kind == kind) return o.get();
    }
    return nullptr;
}

// Each object has its own allocation, so its address stays the same while objects_ grows.
// References given to the module are these addresses and rely on that. The library keeps
// ownership.
DrawingLibrary::Object* DrawingLibrary::Make(Kind kind) {
    objects_.push_back(std::make_unique<Object>(Object{kind, {}}));
    return objects_.back().get();
}

// Made on the first request and found again on later ones, so repeated calls give the same
// reference.
INKVANE_DrawRef DrawingLibrary::Surface() {
    for (const auto& o : objects_) {
        if (o->kind == Kind::Surface) return reinterpret_cast<INKVANE_DrawRef>(o.get());
    }
    return reinterpret_cast<INKVANE_DrawRef>(Make(Kind::Surface));
}

// Null means the path is unknown or already released; a live path with nothing drawn gives an
// empty list. The pointer leads into the path object and ends with it.
const std::vector<PathSegment>* DrawingLibrary::Segments(INKVANE_PathRef path) const {
    const Object* o = Find(path, Kind::Path);
    return o != nullptr ? &o->segments : nullptr;
}

// Includes paths whose release was refused, as they stay in objects_. With three paths made, one
// released and one refused, this gives 2 and refused_paths() gives 1.
int DrawingLibrary::live_paths() const {
    return static_cast<int>(std::count_if(objects_.begin(), objects_.end(),
                                          [](const auto& o) { return o->kind == Kind::Path; }));
}

int DrawingLibrary::refused_paths() const {
    return static_cast<int>(std::count_if(objects_.begin(), objects_.end(), [](const auto& o) {
        return o->kind == Kind::Path && o->refused;
    }));
}

// Removes them directly, without a logged call, a fault check or a change to release_calls_.
// References to them are unknown to Find afterwards.
void DrawingLibrary::ReleaseRefused() {
    std::erase_if(objects_, [](const auto& o) { return o->kind == Kind::Path && o->refused; });
}

struct DrawingCalls {
    using Kind = DrawingLibrary::Kind;
    static DrawingLibrary& Lib() { return EventServicesOf(SimHost::Current()).drawing; }
    // Logs the call, then counts it: true when it is to fail.
    static bool Fault(HostCall call, ErrCode* code, const void* subject) {
        SimHost& h = SimHost::Current();
        // Logged before the fault is taken, so calls that are made to fail appear in the sequence
        // too.
        h.Calls().Note(call, subject);
        return h.Faults().Take(call, code);
    }

    static ErrCode SupplierOfDrawRef(INKVANE_DrawRef draw, INKVANE_SupplierRef* supplier) {
        if (ErrCode code = 0; Fault(HostCall::SupplierOfDrawRef, &code, draw)) return code;
        DrawingLibrary& lib = Lib();
        if (lib.Find(draw, Kind::Surface) == nullptr || supplier == nullptr) return kInkvaneBadRef;
        DrawingLibrary::Object* found = nullptr;
        // Looks for the supplier made by an earlier call. One is made only when none is found, so
        // every successful call gives the same reference.
        for (const auto& o : lib.objects_) {
            if (o->kind == Kind::Supplier) found = o.get();
        }
        // Make adds to objects_, which would invalidate the loop's iterators, so it runs only once
        // the loop is over.
        if (found == nullptr) found = lib.Make(Kind::Supplier);
        *supplier = reinterpret_cast<INKVANE_SupplierRef>(found);
        return 0;
    }
    static ErrCode SupplierNewPath(INKVANE_SupplierRef supplier, INKVANE_PathRef* path) {
        if (ErrCode code = 0; Fault(HostCall::SupplierNewPath, &code, supplier)) return code;
        DrawingLibrary& lib = Lib();
        if (lib.Find(supplier, Kind::Supplier) == nullptr || path == nullptr) {
            return kInkvaneBadRef;
        }
        *path = reinterpret_cast<INKVANE_PathRef>(lib.Make(Kind::Path));
        // Counts successful creations only, and releasing a path does not lower it.
        ++lib.paths_made_;
        return 0;
    }
    // Only paths are released through here; the surface and its supplier are the library's.
    // A failing release leaves the path alive.
    static ErrCode SupplierReleaseRef(void* object) {
        DrawingLibrary& lib = Lib();
        // Counts every attempt, including those that fail or name no known path. Releasing one
        // path twice gives 0, then kInkvaneBadRef, and adds 2 here.
        ++lib.release_calls_;
        // The search comes before the fault check so that a refused release can mark its path. The
        // iterator is used again for the erase, so nothing in between may add to or remove from
        // objects_.
        const auto it = std::find_if(lib.objects_.begin(), lib.objects_.end(), [&](const auto& o) {
            return o.get() == object && o->kind == Kind::Path;
        });
        if (ErrCode code = 0; Fault(HostCall::SupplierReleaseRef, &code, object)) {
            if (it != lib.objects_.end()) (*it)->refused = true;
            return code;
        }
        if (it == lib.objects_.end()) return kInkvaneBadRef;
        // Destroys the path and its segments, so a pointer obtained from Segments() must not be
        // used after this.
        lib.objects_.erase(it);
        return 0;
    }
    static ErrCode Add(HostCall call, char op, INKVANE_PathRef path, float x, float y) {
        CallLog& log = SimHost::Current().Calls();
        // Does the work of Fault by hand, in the same order, because the point has to be written
        // into the log entry. The reference from At is used at once, before another entry can move
        // it.
        if (log.On()) {
            LoggedCall& c = log.At(log.Add(call, path));
            c.x = x;
            c.y = y;
        }
        if (ErrCode code = 0; SimHost::Current().Faults().Take(call, &code)) return code;
        DrawingLibrary::Object* o = Lib().Find(path, Kind::Path);
        if (o == nullptr) return kInkvaneBadRef;
        // Stored in call order and as given, with no check that a move comes first. PathMoveTo(1,
        // 2) and then PathLineTo(3, 4) leave {'M', 1, 2} and {'L', 3, 4}.
        o->segments.push_back({op, x, y});
        return 0;
    }
    static ErrCode PathMoveTo(INKVANE_PathRef path, float x, float y) {
        return Add(HostCall::PathMoveTo, 'M', path, x, y);
    }
    static ErrCode PathLineTo(INKVANE_PathRef path, float x, float y) {
        return Add(HostCall::PathLineTo, 'L', path, x, y);
    }
    // Fills table slots that must exist for the others to keep their places. A call to it is
    // neither logged nor counted.
    static void Unused() {}
};

// The table is a function-local static: built on first use, then at one address until the program
// ends, so it does not depend on the life of a host or library.
const INKVANE_DrawSuite1& DrawingLibrary::DrawSuite() {
    static const INKVANE_DrawSuite1 suite{&DrawingCalls::SupplierOfDrawRef};
    return suite;
}

const INKVANE_SupplierSuite1& DrawingLibrary::SupplierSuite() {
    // Filled by position: SupplierNewPath has to be the seventh entry and SupplierReleaseRef the
    // thirteenth. Adding or dropping a placeholder would shift them into the wrong slots.
    static const INKVANE_SupplierSuite1 suite{&DrawingCalls::Unused,
                                              &DrawingCalls::Unused,
                                              &DrawingCalls::Unused,
                                              &DrawingCalls::Unused,
                                              &DrawingCalls::Unused,
                                              &DrawingCalls::Unused,
                                              &DrawingCalls::SupplierNewPath,
                                              &DrawingCalls::Unused,
                                              &DrawingCalls::Unused,
                                              &DrawingCalls::Unused,
                                              &DrawingCalls::Unused,
                                              &DrawingCalls::Unused,
                                              &DrawingCalls::SupplierReleaseRef};
    return suite;
}

const INKVANE_SurfaceSuite2& DrawingLibrary::SurfaceSuite() {
    // The suite can be handed out, but its entry does nothing.
    static const INKVANE_SurfaceSuite2 suite{&DrawingCalls::Unused};
    return suite;
}

const INKVANE_PathSuite1& DrawingLibrary::PathSuite() {
    // The order matters here too: both functions have the same signature, so swapping them would
    // compile and record lines as moves.
    static const INKVANE_PathSuite1 suite{&DrawingCalls::PathMoveTo, &DrawingCalls::PathLineTo};
    return suite;
}

}  // namespace zv::sim

// The simulated host's 2-D drawing library: the four INKVANE suites, the draw surface, its
// supplier and paths that record their moves and lines. Counts live paths so tests can prove
// that every path the module made was released.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/inkvane.h"

namespace zv::sim {

// The code the library answers a null, unknown or already released reference with.
inline constexpr ErrCode kInkvaneBadRef = 0x7101;

struct PathSegment {
    char op;  // 'M' move, 'L' line
    float x;
    float y;
};

class DrawingLibrary {
public:
    DrawingLibrary() = default;
    DrawingLibrary(const DrawingLibrary&) = delete;
    DrawingLibrary& operator=(const DrawingLibrary&) = delete;

    // The surface of the composition window; owned by the library, like its supplier.
    INKVANE_DrawRef Surface();

    // The segments of a live path; null for anything else.
    const std::vector<PathSegment>* Segments(INKVANE_PathRef path) const;

    int live_paths() const;
    // Live paths whose release the library refused (an injected fault): the module offered
    // them back, so they are not the module's leak.
    int refused_paths() const;
    int paths_made() const { return paths_made_; }
    int release_calls() const { return release_calls_; }
    // Frees the paths still live, as the host does with what the library refused to release.
    void ReleaseRefused();

    // The suite tables; their functions reach the library of the current SimHost.
    static const INKVANE_DrawSuite1& DrawSuite();
    static const INKVANE_SupplierSuite1& SupplierSuite();
    static const INKVANE_SurfaceSuite2& SurfaceSuite();
    static const INKVANE_PathSuite1& PathSuite();

private:
    enum class Kind { Surface, Supplier, Path };
    struct Object {
        Kind kind;
        std::vector<PathSegment> segments;  // paths only
        bool refused = false;               // a release of this path failed
    };
    friend struct DrawingCalls;

    Object* Find(const void* ref, Kind kind) const;
    Object* Make(Kind kind);

    std::vector<std::unique_ptr<Object>> objects_;
    int paths_made_ = 0;
    int release_calls_ = 0;
};

}  // namespace zv::sim

// The simulated host's 2-D drawing library: the four INKVANE suites, draw surfaces, suppliers
// and paths that record their moves and lines. Counts live paths so tests can prove that every
// path the module made was released.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "host/inkvane.h"

namespace zv::sim {

// Codes the library answers with (besides injected ones).
constexpr ErrCode kInkvaneBadRef = 0x4E01;  // a null, unknown or already released reference

// Answers 0 to let a call go ahead, or the code the call fails with.
using FaultHook = std::function<ErrCode(std::string_view call)>;

struct PathSegment {
    char op;  // 'M' move, 'L' line
    float x;
    float y;
};

// One drawing library; at most one exists at a time, since suite functions carry no context.
class DrawingLibrary {
public:
    DrawingLibrary();
    ~DrawingLibrary();
    DrawingLibrary(const DrawingLibrary&) = delete;
    DrawingLibrary& operator=(const DrawingLibrary&) = delete;

    // Fault injection for every library call, by its name ("SupplierOfDrawRef", "PathMoveTo"...).
    void SetFaultHook(FaultHook hook) { fault_ = std::move(hook); }

    // The surface a draw event draws on; owned by the library.
    INKVANE_DrawRef Surface();

    // The segments of a live path; null for anything else.
    const std::vector<PathSegment>* Segments(INKVANE_PathRef path) const;

    int live_paths() const;
    // Frees the paths still live, as the host does with what the library refused to release.
    void ReleaseRefused();
    int paths_made() const { return paths_made_; }
    int release_calls() const { return release_calls_; }

    static const INKVANE_DrawSuite1& DrawSuite();
    static const INKVANE_SupplierSuite1& SupplierSuite();
    static const INKVANE_SurfaceSuite2& SurfaceSuite();
    static const INKVANE_PathSuite1& PathSuite();

private:
    struct Object;
    friend struct DrawingCalls;

    ErrCode Fault(std::string_view call) const { return fault_ ? fault_(call) : 0; }
    Object* Find(const void* ref, int kind) const;

    FaultHook fault_;
    std::vector<std::unique_ptr<Object>> objects_;
    int paths_made_ = 0;
    int release_calls_ = 0;
};

}  // namespace zv::sim

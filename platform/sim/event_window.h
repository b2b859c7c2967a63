// The simulated host's composition window for interface events: the event record and its
// context, the four coordinate callbacks in 16.16, the active tool ("KZ Plugin Helper Suite"),
// the drawing reference ("PF Effect Custom UI Suite") and the overlay theme that records every
// path it strokes ("PF Effect Custom UI Overlay Theme Suite").
#pragma once

#include <cstdint>
#include <vector>

#include "sim/drawing.h"
#include "host/event.h"
#include "host/suites.h"

namespace zv::sim {

// Codes the window answers with (besides injected ones).
inline constexpr ErrCode kWindowBadPoint = 0x7110;   // a converted point does not fit 16.16
inline constexpr ErrCode kWindowNoSurface = 0x7111;  // an unknown context, surface or path

// window = layer x scale + offset, in window pixels. The layer sits at the composition's
// origin, so the layer callbacks leave points unchanged.
struct WindowTransform {
    double scale = 1.0;
    double offset_x = 0.0;
    double offset_y = 0.0;
};

struct StrokedPath {
    std::vector<PathSegment> segments;
    std::uint8_t flag;
};

class EventWindow {
public:
    explicit EventWindow(DrawingLibrary& drawing);
    EventWindow(const EventWindow&) = delete;
    EventWindow& operator=(const EventWindow&) = delete;

    void SetTransform(const WindowTransform& t) { transform_ = t; }
    const WindowTransform& transform() const { return transform_; }
    // What QueryActiveTool reports; the arrow (1) until set.
    void SetTool(std::int32_t tool) { tool_ = tool; }
    void SetWindowKind(std::int32_t kind) { context_.window_kind = kind; }

    // A fresh record for the next event. Everything is cleared except carry_x and carry_y,
    // which the host keeps from a click to its drags and from one drag to the next.
    EventRecord& Begin(EventKind kind) { return Begin(static_cast<std::int32_t>(kind)); }
    EventRecord& Begin(std::int32_t kind);
    EventRecord& record() { return record_; }

    // The current time and time scale the layer callbacks were last given.
    std::int32_t seen_time() const { return seen_time_; }
    std::uint32_t seen_time_scale() const { return seen_time_scale_; }

    const std::vector<StrokedPath>& stroked() const { return stroked_; }
    void ClearStroked() { stroked_.clear(); }

    // The suite tables; their functions reach the window of the current SimHost.
    static const HelperSuite1& HelperSuite();
    static const CustomUISuite1& CustomUISuite();
    static const OverlayThemeSuite1& ThemeSuite();

private:
    friend struct WindowCalls;

    DrawingLibrary& drawing_;
    WindowTransform transform_;
    std::int32_t tool_ = static_cast<std::int32_t>(Tool::Arrow);
    EventContext context_{kWindowComposition, this};
    EventRecord record_{};
    std::int32_t seen_time_ = 0;
    std::uint32_t seen_time_scale_ = 0;
    std::vector<StrokedPath> stroked_;
};

// v x 65536 rounded half away from zero; false when it does not fit 32 bits.
bool ToFixed16(double v, Fixed* out);

}  // namespace zv::sim

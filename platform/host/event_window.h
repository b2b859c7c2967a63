// The simulated host's composition window for interface events: the event record and its
// context, the four coordinate callbacks, the active tool ("KZ Plugin Helper Suite"), the
// drawing reference ("PF Effect Custom UI Suite") and the overlay theme that records every path
// it strokes ("PF Effect Custom UI Overlay Theme Suite").
#pragma once

#include <cstdint>
#include <vector>

#include "drawing.h"
#include "host/event.h"
#include "host/suites.h"

namespace zv::sim {

// Codes the window answers with (besides injected ones).
constexpr ErrCode kWindowBadPoint = 0x4E10;    // a converted point does not fit 16.16
constexpr ErrCode kWindowNoSurface = 0x4E11;   // the theme was given an unknown surface or path

// window = layer x scale + offset, in window pixels; the layer sits at the composition origin.
struct WindowTransform {
    double scale = 1.0;
    double offset_x = 0.0;
    double offset_y = 0.0;
};

struct StrokedPath {
    std::vector<PathSegment> segments;
    std::uint8_t flag;
};

// One window; at most one exists at a time, since the helper suite's call carries no context.
// It needs the drawing library for the surface it hands out and the paths it strokes.
class EventWindow {
public:
    explicit EventWindow(DrawingLibrary& drawing);
    ~EventWindow();
    EventWindow(const EventWindow&) = delete;
    EventWindow& operator=(const EventWindow&) = delete;

    void SetFaultHook(FaultHook hook) { fault_ = std::move(hook); }
    void SetTransform(const WindowTransform& t) { transform_ = t; }
    const WindowTransform& transform() const { return transform_; }
    void SetTool(std::int32_t tool) { tool_ = tool; }
    void SetWindowKind(std::int32_t kind) { context_.window_kind = kind; }

    // A fresh record for the next event. Everything is cleared except carry_x and carry_y,
    // which the host keeps from a click to its drags and from one drag to the next.
    EventRecord& Begin(EventKind kind);
    EventRecord& Begin(std::int32_t kind);
    EventRecord& record() { return record_; }

    // What the layer callbacks were last given as current time and time scale.
    std::int32_t seen_time() const { return seen_time_; }
    std::uint32_t seen_time_scale() const { return seen_time_scale_; }

    const std::vector<StrokedPath>& stroked() const { return stroked_; }
    void ClearStroked() { stroked_.clear(); }

    static const HelperSuite1& HelperSuite();
    static const CustomUISuite1& CustomUISuite();
    static const OverlayThemeSuite1& ThemeSuite();

private:
    friend struct WindowCalls;
    ErrCode Fault(std::string_view call) const { return fault_ ? fault_(call) : 0; }

    DrawingLibrary& drawing_;
    FaultHook fault_;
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

// The event record of interface events and the host's event context. Declarations only.
#pragma once

#include <cstdint>

#include "host/types.h"

constexpr std::int32_t kWindowComposition = 0;

struct EventContext {
    std::int32_t window_kind;  // 0: the composition window
    void* host_private;
};

enum class EventKind : std::int32_t { Click = 2, Drag = 3, Draw = 4, Key = 10 };

enum class Tool : std::int32_t { Arrow = 1, Hand = 7, Zoom = 8 };

constexpr std::uint32_t kModOther = 0x100;     // zoom drag; pan the other group
constexpr std::uint32_t kModFine = 0x200;      // pan keys move 1 pixel
constexpr std::uint32_t kModOut = 0x800;       // zoom out; arrow tool: orbit drag

constexpr std::int32_t kResultHandled = 1;
constexpr std::int32_t kResultZoomDrag = 3;

// Coordinate conversions of a point in 16.16, converted in place.
using WindowPointFunc = ErrCode (*)(void* callback_ref, EventContext* context, FixedPoint* point);
using LayerPointFunc = ErrCode (*)(void* callback_ref, EventContext* context,
                                   std::int32_t current_time, std::uint32_t time_scale,
                                   FixedPoint* point);

struct EventRecord {
    EventContext* event_context;
    std::int32_t event_kind;
    std::int32_t point_x;          // window pixels
    std::int32_t point_y;
    std::uint32_t key_code;
    std::uint32_t modifiers;
    std::int64_t carry_x;          // kept by the host from event to event of one drag
    std::int64_t carry_y;
    std::uint8_t want_drag;        // a click asks for drag events
    std::uint8_t last_drag;        // 1 on the drag event that ends the drag
    void* callback_ref;
    WindowPointFunc WindowToComposition;
    LayerPointFunc CompositionToLayer;
    LayerPointFunc LayerToComposition;
    WindowPointFunc CompositionToWindow;
    std::int32_t result_flags;
};

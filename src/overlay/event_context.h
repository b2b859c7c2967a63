// The render context that an event handler builds for itself, and the module-wide suite tables
// that are valid only while HandleEvent holds them for a click, drag or draw event.
#pragma once

#include <optional>

#include "engine/render_context.h"
#include "host/suites.h"

namespace zv {

// Set by HandleEvent for click, drag and draw events only, null otherwise. Shared by every
// instance: the host must not overlap events of this module.
extern const OverlayThemeSuite1* ThemeSuite;
extern const HelperSuite1* HelperSuite;

// Builds a view for the event; the view gives back its OrbitBuffer, if it got one, when it goes.
class EventRenderContext {
public:
    EventRenderContext(InData* in, ParamDef** params, EventRecord* event,
                       bool other_group) noexcept {
        (void)BuildRenderContext(in, params, event, other_group, &ctx_);
    }
    EventRenderContext(const EventRenderContext&) = delete;
    EventRenderContext& operator=(const EventRenderContext&) = delete;

    const RenderContext& get() const noexcept { return *ctx_; }

private:
    std::optional<RenderContext> ctx_;
};

}  // namespace zv

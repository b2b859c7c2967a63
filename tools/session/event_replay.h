// Playing the events of a `zelvane interact` script through FilterMain in a render session's
// composition window, and the lines that tell the result: the one path into the module's
// interface events that `zelvane interact` and `zelvane view` share. Writes nothing anywhere.
#pragma once

#include <string>
#include <vector>

#include "sim/event_window.h"
#include "session/interact_script.h"
#include "session/render_session.h"

namespace zv::tools {

// The session's composition window: its tool, transform, carried values and stroked paths.
sim::EventWindow& WindowOf(RenderSession& session);

struct EventReport {
    bool failed = false;  // the module returned a code other than 0
    // Empty when the module reported nothing; else "line N: KIND failed with code C (0xC)",
    // then ": message" when the module left one and " [text]" for a reported exception.
    std::string text;
};

// Sends one event with the frame geometry the session was opened with; a tool line only sets
// the tool the host reports from then on.
EventReport PlayEvent(RenderSession& session, const ScriptEvent& event);

// Every float slider as "name=%.17g", in index order: what --print-params prints.
std::vector<std::string> SliderLines(RenderSession& session);
// Each stroked path as "path M x y L x y ..." (%g, window pixels): what --print-paths prints.
std::vector<std::string> PathLines(const std::vector<sim::StrokedPath>& paths);

}  // namespace zv::tools

// Script events through FilterMain, and the parameter and path lines of their result.
#include "session/event_replay.h"

#include <cinttypes>
#include <cstdio>

#include "sim/event_services.h"
#include "kel_report.h"

namespace zv::tools {
namespace {

// Sends script events to the module one at a time and turns each outcome into a line of text.
// PlayEvent settles a tool line in the window alone; for other kinds it restores the frame
// geometry, fills the window's event record, runs the event command and builds the report. The
// tool and the parameters stay in the session between calls, so events have to be played in script
// order. SliderLines and PathLines then format the resulting values and strokes.
const char* KindName(ScriptEvent::Kind kind) {
    switch (kind) {
        case ScriptEvent::Kind::Tool:
            return "tool";
        case ScriptEvent::Kind::Click:
            return "click";
        case ScriptEvent::Kind::Drag:
            return "drag";
        case ScriptEvent::Kind::Key:
            return "key";
        case ScriptEvent::Kind::Draw:
            return "draw";
    }
    return "event";
}

}  // namespace

sim::EventWindow& WindowOf(RenderSession& session) {
    return sim::EventServicesOf(session.Host()).window;
}

EventReport PlayEvent(RenderSession& session, const ScriptEvent& e) {
    sim::EventWindow& window = WindowOf(session);
    if (e.kind == ScriptEvent::Kind::Tool) {
        window.SetTool(e.tool);
        return {};
    }
    const std::string step = "line " + std::to_string(e.line) + ": " + KindName(e.kind);
    EventReport report;
    // On failure the reason is already in report.text, so it only gains the step in front, and no
    // event is sent.
    if (!session.ResetFrameGeometry(&report.text)) {
        report.failed = true;
        report.text = step + ": " + report.text;
        return report;
    }
    // Indexed by ScriptEvent::Kind, so the order must follow that enum. Slot 0 is filler, since
    // Tool has returned above; Drag, which is 2, picks EventKind::Drag.
    static constexpr EventKind kKinds[] = {EventKind::Click, EventKind::Click, EventKind::Drag,
                                           EventKind::Key, EventKind::Draw};
    EventRecord& ev = window.Begin(kKinds[static_cast<int>(e.kind)]);
    ev.point_x = e.x;
    ev.point_y = e.y;
    ev.key_code = e.key;
    ev.modifiers = e.modifiers;
    ev.last_drag = e.last ? 1 : 0;
    sim::SimHost& host = session.Host();
    host.ClearOut();
    // Emptied before Run, so that a count above 0 afterwards belongs to this event.
    Kel_ClearReported();
    const ErrCode code = host.Run(Command::Event, &ev);
    report.failed = code != 0;
    report.text = ModuleError(host, code, step.c_str());
    if (!report.text.empty() && Kel_ReportCount() > 0) {
        report.text += " [" + Kel_LastReportedText() + "]";
    }
    return report;
}

std::vector<std::string> SliderLines(RenderSession& session) {
    std::vector<std::string> lines;
    // Entry 0 is the layer, so the walk starts at 1 and includes the count itself.
    for (std::uint16_t i = 1; i <= session.ParamCount(); ++i) {
        const ParamDef& p = session.Param(i);
        if (p.kind != ParamKind::FloatSlider) continue;
        char value[40];
        // 17 significant digits read back as the same double; the longest such text has 24
        // characters and fits the buffer.
        std::snprintf(value, sizeof value, "%.17g", p.u.slider.value);
        lines.push_back(std::string(ParamNameOf(i)) + "=" + value);
    }
    return lines;
}

std::vector<std::string> PathLines(const std::vector<sim::StrokedPath>& paths) {
    std::vector<std::string> lines;
    for (const sim::StrokedPath& path : paths) {
        std::string line = "path";
        char buf[64];
        for (const sim::PathSegment& s : path.segments) {
            std::snprintf(buf, sizeof buf, " %c %g %g", s.op, s.x, s.y);
            line += buf;
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace zv::tools

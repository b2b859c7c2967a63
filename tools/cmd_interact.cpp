// `zelvane interact`: replays an event script in the simulated composition window, then prints
// the parameters and the stroked paths and, with -o, renders the frame the events left with the
// orbit drawn over it. Takes every option of `zelvane render`; the geometry is the render's.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "argb_writer.h"
#include "host/event_services.h"
#include "host/image_services.h"
#include "host/sim_host.h"
#include "input_file.h"
#include "interact_script.h"
#include "kel_report.h"
#include "module_option.h"
#include "orbit_lines.h"
#include "png_reader.h"
#include "png_writer.h"
#include "render_options.h"
#include "render_session.h"
#include "subcommand.h"

namespace zv::tools {
namespace {

// Returned when the module or the host fails and when the output cannot be written. Bad options
// and script lines go through UsageError instead.
constexpr int kExitModule = 1;

// Builds the table once, on the first call, and returns the same vector afterwards.
// kInteractCommand keeps its data pointer and size, so the rows must not be added to or moved once
// built.
const std::vector<OptionRow>& InteractOptionRows() {
    static const std::vector<OptionRow> specs = [] {
        // Copies the rows, so the new help texts below leave render's own table as it is.
        std::vector<OptionRow> s(kRenderOptionRows, kRenderOptionRows + kRenderOptionCount);
        // Two render rows read differently here: nothing is rendered without -o, and the
        // --param details are in render's help.
        for (OptionRow& row : s) {
            if (std::string(row.name) == "output") {
                row.help = "render the result to a .png or .argb file (default: no render)";
            } else if (std::string(row.name) == "param") {
                row.help = "set a parameter; repeatable (see 'zelvane render --help')";
            }
        }
        s.push_back({"script", OptionKind::Text, "FILE", "the event script; - reads stdin"});
        s.push_back(
            {"window-scale", OptionKind::Number, "F", "window pixels per layer pixel (default 1)"});
        s.push_back({"window-offset", OptionKind::Text, "DX,DY",
                     "window position of the layer's top left corner (default 0,0)"});
        s.push_back({"print-params", OptionKind::Flag, "",
                     "after the script, print every float slider as name=%.17g"});
        s.push_back({"print-paths", OptionKind::Flag, "",
                     "after the script, print every path the theme stroked"});
        return s;
    }();
    return specs;
}

int Failure(const std::string& error) {
    std::fprintf(stderr, "zelvane interact: %s\n", error.c_str());
    return kExitModule;
}

// A module error: a non-zero code or a message left for the user, with what was reported.
bool ModuleFailed(sim::SimHost& host, ErrCode code, const std::string& step) {
    // Reads what the last call left in the host's out data, so callers run ClearOut before the
    // call they check; otherwise an older message would be reported again.
    const OutData& out = host.Out();
    const bool message = (out.flags & kOutFlagMessage) != 0;
    if (code == 0 && !message) return false;
    std::fprintf(stderr, "zelvane interact: %s failed with code %" PRId32 " (0x%" PRIX32 ")",
                 step.c_str(), code, static_cast<std::uint32_t>(code));
    // The precision stops the print at kMessageSize characters, so a message that fills its buffer
    // without a terminating null is not read past the end.
    if (message) std::fprintf(stderr, ": %.*s", kMessageSize, out.message);
    if (Kel_ReportCount() > 0) std::fprintf(stderr, " [%s]", Kel_LastReportedText().c_str());
    std::fputc('\n', stderr);
    // Only a non-zero code counts as failure for the caller. A message that comes with code 0 is
    // printed, but the run goes on and the exit status is not changed by it.
    return code != 0;
}

// Fills the transform from the two window options, with scale 1 and offset 0,0 as defaults. On
// false, some fields of *t may already be written, so the caller must not use it.
bool ReadWindowOptions(const Options& options, sim::WindowTransform* t, std::string* error) {
    t->scale = options.Number("window-scale", 1.0);
    if (!std::isfinite(t->scale) || !(t->scale > 0)) {
        *error = "--window-scale takes a number above 0";
        return false;
    }
    // Split at the first comma: "10,-5" gives offset_x 10 and offset_y -5. Text without a comma is
    // refused before either half is parsed.
    const std::string offset = options.Text("window-offset", "0,0");
    const auto comma = offset.find(',');
    if (comma == std::string::npos || !ParseFiniteNumber(offset.substr(0, comma), &t->offset_x) ||
        !ParseFiniteNumber(offset.substr(comma + 1), &t->offset_y)) {
        *error = "--window-offset takes DX,DY, not " + Quoted(offset);
        return false;
    }
    return true;
}

// The script's events; a bad line gives its line number and what is wrong in *error.
bool ParseScriptText(const std::string& path, const std::string& text,
                     std::vector<ScriptEvent>* events, std::string* error) {
    std::istringstream in(text);
    ScriptError bad;
    // The error reads like a compiler's, for instance stdin:7: followed by the reason, with a
    // file's path quoted in place of stdin.
    if (ParseScript(in, events, &bad)) return true;
    *error = (path == "-" ? std::string("stdin") : Quoted(path)) + ":" + std::to_string(bad.line) +
             ": " + bad.what;
    return false;
}

// Needs the registered parameters, so it runs after SetUpAll. It stops at the first setting that
// fails, with the earlier ones already applied.
bool SetParams(sim::SimHost& host, const RenderOptions& o, std::string* error) {
    for (const ParamSetting& p : o.params) {
        const std::uint16_t index = ParamIndexOf(p.name);
        std::string why;
        // The index is tested first, so host.Param is never called with one past the list. In that
        // case why stays empty, which is how the message below comes to say "not registered".
        if (index >= host.Registry().ListSize() ||
            !ApplyParamValue(p.value, &host.Param(index), &why)) {
            *error = "--param " + p.name + ": " + (why.empty() ? "not registered" : why);
            return false;
        }
    }
    return true;
}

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

// Sends one event through FilterMain. False when the module reported an error.
bool Replay(sim::SimHost& host, sim::EventWindow& window, const ScriptEvent& e) {
    // A tool line only changes what the window reports to later events; the module is not called
    // for it and it cannot fail.
    if (e.kind == ScriptEvent::Kind::Tool) {
        window.SetTool(e.tool);
        return true;
    }
    // Indexed by the number of ScriptEvent::Kind, so the order here must follow that enum. The
    // first entry only fills the place of Tool, which has returned above.
    static constexpr EventKind kKinds[] = {EventKind::Click, EventKind::Click, EventKind::Drag,
                                           EventKind::Key, EventKind::Draw};
    EventRecord& ev = window.Begin(kKinds[static_cast<int>(e.kind)]);
    ev.point_x = e.x;
    ev.point_y = e.y;
    ev.key_code = e.key;
    ev.modifiers = e.modifiers;
    ev.last_drag = e.last ? 1 : 0;
    // Both are cleared for each event, so that a failure report shows only what this event left.
    host.ClearOut();
    Kel_ClearReported();
    const ErrCode r = host.Run(Command::Event, &ev);
    return !ModuleFailed(host, r, "line " + std::to_string(e.line) + ": " + KindName(e.kind));
}

void PrintParams(sim::SimHost& host) {
    // Starts at 1 because parameter 0 is the input layer, the one RunInteract fills from the layer
    // PNG.
    for (std::size_t i = 1; i < host.Registry().ListSize(); ++i) {
        const ParamDef& p = host.Param(i);
        if (p.kind != ParamKind::FloatSlider) continue;
        // 17 significant digits are enough to read the same double back.
        std::printf("%s=%.17g\n", ParamNameOf(static_cast<std::uint16_t>(i)), p.u.slider.value);
    }
}

void PrintPaths(const std::vector<sim::StrokedPath>& paths) {
    for (const sim::StrokedPath& path : paths) {
        std::string line = "path";
        // Two %g numbers take at most 13 characters each, so a segment with its letter and blanks
        // fits well within the 64.
        char buf[64];
        for (const sim::PathSegment& s : path.segments) {
            std::snprintf(buf, sizeof buf, " %c %g %g", s.op, s.x, s.y);
            line += buf;
        }
        std::puts(line.c_str());
    }
}

// Everything that can be refused without the module is read first. After that the order is setup,
// parameters, frame images, layer pixels, events, printing, rendering, disposal and teardown. Each
// early return after a successful setup undoes what was made up to that point.
int RunInteract(const Subcommand& self, const Options& options) {
    RenderOptions o;
    sim::WindowTransform transform;
    std::vector<ScriptEvent> events;
    std::string error;
    if (!ReadRenderOptions(options, &o, &error) ||
        !ReadWindowOptions(options, &transform, &error)) {
        return UsageError(self, error);
    }
    if (!options.Has("script")) return UsageError(self, "--script FILE (or -) is required");
    // The whole script is read before the module sees any event.
    const std::string script = options.Text("script", "-");
    std::string text;
    if (!ReadInputFile(script, &text, &error)) return InputError(self, error);
    if (!ParseScriptText(script, text, &events, &error)) return UsageError(self, error);
    LayerPng layer_png;
    // Opened before the module is loaded, so a bad file stops the command early; the pixels are
    // filled in later, once the layer's image exists.
    if (!o.layer_png.empty() && !layer_png.Open(o.layer_png, &error)) {
        return InputError(self, error);
    }

    sim::SimHost host;
    if (!LoadModule(self, options, host)) return kExitModule;
    // The input data is set before SetUpAll runs. Width and height stay at full resolution here,
    // with the downsampling given beside them; only the images are made at the reduced size.
    InData& in = host.In();
    in.width = o.width;
    in.height = o.height;
    in.downsample_x = o.downsample;
    in.downsample_y = o.downsample;
    in.pixel_aspect = o.pixel_aspect;
    in.quality = o.high_quality ? kQualityHigh : 0;

    host.ClearOut();
    if (ModuleFailed(host, host.SetUpAll(), "setup")) return kExitModule;
    if (!SetParams(host, o, &error)) {
        (void)host.TearDownAll();
        return UsageError(self, error);
    }
    const std::int32_t width = DownsampledSide(o.width, o.downsample);
    const std::int32_t height = DownsampledSide(o.height, o.downsample);
    // The value of full alpha at each depth, used for the layer when no alpha was given.
    const std::uint32_t full = o.deep ? 32768 : 255;
    if (sim::MakeFrameImages(host, width, height, o.deep, o.alpha_given ? o.alpha : full) != 0) {
        (void)host.TearDownAll();
        return Failure("the host cannot make a " + std::to_string(width) + "x" +
                       std::to_string(height) + " image");
    }
    if (!o.layer_png.empty() && !layer_png.Fill(host.Param(0).u.layer, &error)) {
        sim::DisposeFrameImages(host);
        (void)host.TearDownAll();
        return InputError(self, error);
    }

    sim::EventWindow& window = sim::EventServicesOf(host).window;
    // Set before the first event, and the same transform is used below to draw the stroked paths
    // over the frame.
    window.SetTransform(transform);
    bool failed = false;
    // The |= does not short-circuit, so the remaining events are still replayed after one fails.
    for (const ScriptEvent& e : events) failed |= !Replay(host, window, e);

    // Printed before teardown, while the host still holds the parameters and the paths.
    if (options.Has("print-params")) PrintParams(host);
    if (options.Has("print-paths")) PrintPaths(window.stroked());

    ArgbImage frame;
    const bool render = options.Has("output");
    if (render) {
        host.ClearOut();
        if (ModuleFailed(host, host.Run(Command::Render), "render")) {
            failed = true;
        } else {
            // A copy, because the host's images are disposed of before the file is written, and
            // the paths are drawn on the copy rather than on the host's output.
            frame = CopyImage(host.Output());
            DrawPathsOver(&frame, window.stroked(), transform, o.downsample);
        }
    }
    sim::DisposeFrameImages(host);
    host.ClearOut();
    failed |= ModuleFailed(host, host.TearDownAll(), "teardown");
    // A failed render leaves frame empty, so no file is written for it. A failed event or teardown
    // does not prevent the file, but still makes the exit status 1.
    if (render && frame.width > 0) {
        if (!(o.argb ? WriteArgb(o.output, frame, &error) : WritePng(o.output, frame, &error))) {
            return Failure(error);
        }
    }
    return failed ? kExitModule : 0;
}

constexpr char kInteractDetails[] = R"(The script has one event per line; '#' starts a comment:
  tool arrow|hand|zoom|N       the tool the host reports from then on (1, 7, 8; default arrow)
  click X Y [mod=HEX]          a click at window position (X, Y), e.g. mod=0x800
  drag X Y [mod=HEX] [last]    a drag event; 'last' ends the drag
  key CODE [mod=HEX]           a key: 42 left, 43 right, 44 up, 45 down, 0x8000002C zoom out,
                               0x8000002E zoom in
  draw                         a draw event in the composition window
The host keeps carry_x and carry_y from each event to the next. A bad line stops the command
with its line number and what is wrong (exit status 2) before any event is sent.

Window positions are layer pixels x F + (DX, DY) for --window-scale F and --window-offset DX,DY.
--print-params prints every float-slider parameter as name=VALUE (%.17g), in index order.
--print-paths prints each path the theme stroked as 'path M x y L x y ...' (%g), in window
pixels. With -o, the frame is rendered with the parameters the events left, and every stroked
path is drawn over it as a one-pixel line, black or white by the pixel beneath; without -o
nothing is rendered.
An event the module fails is reported on stderr and the replay goes on; the exit status is then 1.
Every option of 'zelvane render' applies; see 'zelvane render --help'.
)";

}  // namespace

// Filled by position, so the values must keep the order of Subcommand's members. Those after the
// details keep their defaults: no help tail, not hidden, no hand-off.
const Subcommand kInteractCommand = {
    "interact",
    "replay mouse and key events in the composition window; print or draw the result",
    "--script FILE|- [OPTIONS]",
    InteractOptionRows().data(),
    static_cast<int>(InteractOptionRows().size()),
    RunInteract,
    kInteractDetails,
};

}  // namespace zv::tools

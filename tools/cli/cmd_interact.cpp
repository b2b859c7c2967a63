// `zelvane interact`: replays an event script in the simulated composition window, then prints
// the parameters and the stroked paths and, with -o, renders the frame the events left with the
// orbit drawn over it. Takes every option of `zelvane render`; the geometry is the render's.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_lines.h"
#include "cli/open_session.h"
#include "cli/orbit_lines.h"
#include "cli/render_options.h"
#include "cli/subcommand.h"
#include "imageio/argb_writer.h"
#include "imageio/image_files.h"
#include "imageio/input_file.h"
#include "imageio/png_writer.h"
#include "session/event_replay.h"
#include "session/interact_script.h"
#include "session/render_session.h"
#include "sim/event_window.h"

namespace zv::tools {

// The render rows but two that read differently here: nothing is rendered without -o, and the
// --param details are in render's help.
const std::vector<BoundOption<InteractCommandLine>> kInteractRows = RowsOf(
    SessionRows(
        ValueOptions(kParamSeeRender),
        {OutputOption("FILE", "render the result to a .png or .argb file (default: no render)"),
         QuietOption()}),
    {
        Bound(&InteractCommandLine::script, "script", "FILE", "the event script; - reads stdin"),
        Bound(&InteractCommandLine::window_scale, "window-scale", "F",
              "window pixels per layer pixel (default 1)"),
        Bound(&InteractCommandLine::window_offset, "window-offset", "DX,DY",
              "window position of the layer's top left corner (default 0,0)"),
        Bound(&InteractCommandLine::print_params, "print-params", "",
              "after the script, print every float slider as name=%.17g"),
        Bound(&InteractCommandLine::print_paths, "print-paths", "",
              "after the script, print every path the theme stroked"),
    });

namespace {

// Made from the same table that RunInteract parses with, so an option added to kInteractRows is
// both accepted and listed in the help.
const std::vector<OptionRow> kInteractOptions = OptionRowsOf(kInteractRows);

// On failure *t may be partly filled, so a caller must not use it then; RunInteract returns at
// once.
bool ReadWindowOptions(const InteractCommandLine& line, sim::WindowTransform* t,
                       std::string* error) {
    // With scale 2 and offset 10,20 the layer pixel (5, 5) lies at window position (20, 30).
    t->scale = line.window_scale;
    // isfinite turns away NaN and infinity, the comparison zero and negative numbers. A scale of 0
    // would put the whole layer on one window point.
    if (!std::isfinite(t->scale) || !(t->scale > 0)) {
        *error = "--window-scale takes a number above 0";
        return false;
    }
    const std::string& offset = line.window_offset;
    const auto comma = offset.find(',');
    // The test for a missing comma must come first: npos + 1 wraps to 0, so both halves would be
    // the whole text and "5" would pass as 5,5. With a comma, "12,-5" gives offset_x 12 and
    // offset_y -5.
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
    if (ParseScript(in, events, &bad)) return true;
    *error = (path == "-" ? std::string("stdin") : Quoted(path)) + ":" + std::to_string(bad.line) +
             ": " + bad.what;
    return false;
}

// Options and script are checked before a session is opened, and such faults return at once. From
// the first event until the session is closed, failures are only noted in `failed`, so the
// printing, the rendering and Close still take place. The image file is written last.
int RunInteract(const Subcommand& self, const Options& options) {
    InteractCommandLine line;
    sim::WindowTransform transform;
    std::vector<ScriptEvent> events;
    std::string error;
    // The order is needed: ReadWindowOptions reads fields of `line` that ReadSessionLine fills,
    // and || stops at the first failure, so `error` describes that one.
    if (!ReadSessionLine(options, kInteractRows, &line, &error) ||
        !ReadWindowOptions(line, &transform, &error)) {
        return UsageError(self, error);
    }
    const RenderOptions& o = line.render;
    // script is an optional value, so this test has to precede the dereference below.
    if (!line.script) return UsageError(self, "--script FILE (or -) is required");
    // The whole script is read before the module sees any event.
    const std::string& script = *line.script;
    std::string text;
    if (!ReadInputFile(script, &text, &error)) return InputError(self, error);
    if (!ParseScriptText(script, text, &events, &error)) return UsageError(self, error);

    RenderSession session;
    bool bad_input = false;
    // bad_input tells a fault in the user's input from a failure of the session, and so selects
    // how the error is reported and which status is returned.
    if (!OpenSessionFromOptions(line, &session, &error, &bad_input)) {
        return bad_input ? InputError(self, error) : Failure(self, error);
    }
    std::vector<std::string> notes;
    // Set before the replay, so that the events start from the --param values and may change them.
    if (!session.SetParams(o.params, &error, &notes)) return UsageError(self, "--param " + error);
    PrintNotes(self, notes);

    sim::EventWindow& window = WindowOf(session);
    // The script gives window positions, so the transform must be in place before the first event
    // is played.
    window.SetTransform(transform);
    bool failed = false;
    for (const ScriptEvent& e : events) {
        const EventReport report = PlayEvent(session, e);
        // A report can carry text without counting as failed, so the two are looked at separately.
        // Failure's return value is dropped here, because a failed event must not end the replay.
        if (!report.text.empty()) Failure(self, report.text);
        failed |= report.failed;
    }

    if (line.print_params) {
        // Inside this loop `line` is the text being printed and hides the command line of the same
        // name.
        for (const std::string& line : SliderLines(session)) std::puts(line.c_str());
    }
    if (line.print_paths) {
        for (const std::string& line : PathLines(window.stroked())) std::puts(line.c_str());
    }

    // Stays as it is unless a render succeeds; the width test before writing relies on that.
    ArgbImage frame;
    const bool render = line.output_given;
    if (render) {
        if (!session.Render(&error)) {
            Failure(self, error);
            failed = true;
        } else {
            // Taken before Close, so that the picture outlives the session; the paths are then
            // drawn on this copy.
            frame = session.CopyOutput();
            // The stroked paths are in window pixels, so drawing them on the frame needs both the
            // window transform and the downsampling factor.
            DrawPathsOver(&frame, window.stroked(), transform, o.downsample);
        }
    }
    // A failed Close sets the exit status but does not discard the frame, which is still written
    // below.
    if (!session.Close(&error)) {
        Failure(self, error);
        failed = true;
    }
    // After a failed render the width is still 0 and no file is written. Failed events do not
    // prevent writing, so a file can exist although the status is kFailureStatus.
    if (render && frame.width > 0) {
        if (!WriteImageFile(o.format, o.output, RowsOf(frame), &error)) {
            return Failure(self, error);
        }
    }
    return failed ? kFailureStatus : 0;
}

// A raw string, so line breaks and indentation reach the help as typed. It repeats event syntax,
// output formats and exit statuses by hand, so a change to any of these must be made here too.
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

// Points into kInteractOptions, which therefore has to be defined above and keep its size.
const Subcommand kInteractCommand = {
    .name = "interact",
    .summary = "replay mouse and key events in the composition window; print or draw the result",
    .usage = "--script FILE|- [OPTIONS]",
    .options = kInteractOptions.data(),
    .option_count = static_cast<int>(kInteractOptions.size()),
    .run = RunInteract,
    .details = kInteractDetails,
};

}  // namespace zv::tools

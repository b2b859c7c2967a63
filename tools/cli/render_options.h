// Options of the rendering commands: the rows of what a session is opened with, bound to their
// fields, and the checks that need them all.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "cli/bound_options.h"
#include "cli/module_option.h"
#include "cli/options.h"
#include "session/param_values.h"
#include "session/render_settings.h"

namespace zv::tools {

// An option of the rendering commands bound to its field of the settings: how a value given is
// read into it, and how its value is written back as arguments (null for values that only the
// live parameters say, and for options a session is not opened with).
struct RenderOptionRow {
    OptionRow row;
    bool (*read)(const std::string& value, RenderOptions* o, std::string* error) = nullptr;
    void (*write)(const RenderOptions& o, std::vector<std::string>* args) = nullptr;
};

// What every rendering command is told: the session's settings, the module to load and whether
// -o was given (animate and interact do other things without it).
struct SessionCommandLine {
    RenderOptions render;
    std::optional<std::string> module;  // --module as given; none: DefaultModulePath()
    bool output_given = false;
};
using SessionOption = BoundOption<SessionCommandLine>;

// The groups the rendering commands compose: what a session is opened with (size, depth,
// quality, downsample, pixel aspect, the layer's alpha), the parameter values (preset, --param
// and its shortcuts), where the frame goes and the progress bar.
extern const std::span<const RenderOptionRow> kSessionOptions;
// -o: where the frame goes, with the value name and help of the command.
SessionOption OutputOption(const char* value_name = "FILE",
                           const char* help = "output file, .png or .argb (default zelvane.png)");
SessionOption QuietOption(const char* help = "no progress bar");
// The value rows; --param with other help where param_help is not null (the commands whose
// help leaves the parameter list to render's).
std::vector<RenderOptionRow> ValueOptions(const char* param_help = nullptr);
inline constexpr char kParamSeeRender[] =
    "set a parameter; repeatable (see 'zelvane render --help')";

// The session group and --module, the value rows given, then the rest.
std::vector<SessionOption> SessionRows(const std::vector<RenderOptionRow>& values,
                                       std::initializer_list<SessionOption> rest);

// What `zelvane render`'s help says after its options.
extern const char kRenderHelpDetails[];

// Checks what needs every session row read: the layer's alpha given once, the parameters'
// names, the output's format (by its name) and the downsampled size. False with a one-line
// reason in *error. Values that need the registered parameters are only collected here.
bool CheckRenderOptions(RenderOptions* o, std::string* error);

// Reads a rendering command's line, row by row, then checks its session settings.
template <typename Line>
bool ReadSessionLine(const Options& options, const std::vector<BoundOption<Line>>& rows, Line* line,
                     std::string* error) {
    static_assert(std::is_base_of_v<SessionCommandLine, Line>);
    return ReadBoundOptions(options, rows, line, error) && CheckRenderOptions(&line->render, error);
}

// The arguments that open a session with o's settings, as its bound rows write them (the
// defaults left out): what a worker is started with and what "Copy command" prints.
std::vector<std::string> SessionArguments(const RenderOptions& o);

}  // namespace zv::tools

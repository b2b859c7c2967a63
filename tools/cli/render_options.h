// Options of `zelvane render`: the rows of the command line and reading them into settings.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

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

// The groups the rendering commands compose: what a session is opened with (size, depth,
// quality, downsample, pixel aspect, the layer's alpha), the parameter values (preset, --param
// and its shortcuts), where the frame goes and the progress bar.
extern const std::span<const RenderOptionRow> kSessionOptions;
extern const RenderOptionRow kOutputOption;
extern const RenderOptionRow kQuietOption;
// The output option with another value name and help (animate's file pattern, interact's file).
RenderOptionRow OutputOption(const char* value_name, const char* help);
// The value rows; --param with other help where param_help is not null (the commands whose
// help leaves the parameter list to render's).
std::vector<RenderOptionRow> ValueOptions(const char* param_help = nullptr);
inline constexpr char kParamSeeRender[] =
    "set a parameter; repeatable (see 'zelvane render --help')";
// A row that only parses: its command reads the value itself.
inline RenderOptionRow Unbound(const OptionRow& row) { return RenderOptionRow{.row = row}; }

// The session group and --module, the value rows given, then the rest.
std::vector<RenderOptionRow> RenderRows(const std::vector<RenderOptionRow>& values,
                                        std::initializer_list<RenderOptionRow> rest);
std::vector<OptionRow> OptionRowsOf(const std::vector<RenderOptionRow>& rows);

// What `zelvane render`'s help says after its options.
extern const char kRenderHelpDetails[];

// Reads every bound row's values in row order, then checks what needs them all. False with a
// one-line reason in *error. Values that need the registered parameters are only collected here.
bool ReadRenderOptions(const Options& options, const std::vector<RenderOptionRow>& rows,
                       RenderOptions* out, std::string* error);

// The arguments that open a session with o's settings, as its bound rows write them (the
// defaults left out): what a worker is started with and what "Copy command" prints.
std::vector<std::string> SessionArguments(const RenderOptions& o);

}  // namespace zv::tools

// What each subcommand's command line says, as fields, and the option rows bound to them. Each
// command's rows are defined in its cmd_NAME.cpp beside its record (its help lists them in
// their order); what needs more than one option is checked there, after every row is read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/bound_options.h"
#include "cli/render_options.h"

namespace zv::tools {

struct InfoCommandLine {
    std::optional<std::string> module;
};

struct RenderCommandLine : SessionCommandLine {
    std::optional<long long> jobs;
};

struct AnimateCommandLine : SessionCommandLine {
    std::optional<long long> frames;
    std::vector<std::string> keys;  // FRAME:NAME=VALUE[:EASE], in the order given
    std::optional<std::string> frame_range;
    std::optional<std::string> slice;
    bool skip_existing = false;
    bool raw_video = false;
    std::optional<long long> jobs;
};

struct InteractCommandLine : SessionCommandLine {
    std::optional<std::string> script;
    double window_scale = 1.0;
    std::string window_offset = "0,0";
    bool print_params = false;
    bool print_paths = false;
};

struct ViewCommandLine : SessionCommandLine {
    long long port = 0;
    std::string save_dir = ".";
    std::optional<long long> jobs;
};

struct PresetsCommandLine {
    bool names = false;
    std::optional<std::string> delete_name;
};

// A worker is told what its session opens with; its parameters come with each job.
using WorkerCommandLine = SessionCommandLine;

extern const std::vector<BoundOption<InfoCommandLine>> kInfoRows;
extern const std::vector<BoundOption<RenderCommandLine>> kRenderRows;
extern const std::vector<BoundOption<AnimateCommandLine>> kAnimateRows;
extern const std::vector<BoundOption<InteractCommandLine>> kInteractRows;
extern const std::vector<BoundOption<ViewCommandLine>> kViewRows;  // in zelvane-view only
extern const std::vector<BoundOption<PresetsCommandLine>> kPresetsRows;
extern const std::vector<BoundOption<WorkerCommandLine>> kWorkerRows;  // POSIX builds only

}  // namespace zv::tools

// `zelvane presets`: the built-in gallery of named places, each with the settings that
// `--preset NAME` applies.
#include <cstdio>
#include <iterator>

#include "session/presets.h"
#include "cli/subcommand.h"

namespace zv::tools {
namespace {

const OptionRow kPresetsOptions[] = {
    {"names", OptionKind::Flag, "", "only the names, one a line (for scripts)"},
};

const char kPresetsDetails[] =
    R"(Each preset is a set of --param values. `zelvane render --preset NAME` (and animate and the
other rendering commands) applies them first, so --param, --set, --equation and --palette
change what they say: --preset julia-rabbit --palette grayscale. NAME may be shortened to a
unique beginning. docs/gallery.png shows them all.
)";

int RunPresets(const Subcommand&, const Options& options) {
    const bool names_only = options.Has("names");
    for (int i = 0; i < kPresetCount; ++i) {
        const Preset& p = kPresets[i];
        if (names_only) {
            std::printf("%s\n", p.name);
        } else {
            std::printf("%-22s%s\n%-22s%s\n", p.name, p.title, "", p.settings);
        }
    }
    return 0;
}

}  // namespace

const Subcommand kPresetsCommand = {
    "presets",
    "list the built-in gallery of named places for --preset",
    "[--names]",
    kPresetsOptions,
    static_cast<int>(std::size(kPresetsOptions)),
    RunPresets,
    kPresetsDetails,
};

}  // namespace zv::tools

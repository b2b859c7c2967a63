// `zelvane presets`: the built-in gallery of named places, then the user's own (saved by
// `zelvane view`), each with the settings that `--preset NAME` applies; and deleting one of the
// user's.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_lines.h"
#include "cli/subcommand.h"
#include "session/presets.h"
#include "session/user_presets.h"
#include "text/quoted.h"

namespace zv::tools {

// Lists the named presets or deletes one of the user's. RunPresets either hands a name to
// DeletePreset or prints the built-in table and then the presets of a UserPresetStore, both
// through PrintPreset. The store needs the directory from UserPresetDir; without one a deletion
// fails, while a listing ends normally after the built-in presets. A user preset that cannot be
// loaded is reported on stderr and skipped, and shows in the exit status.
const std::vector<BoundOption<PresetsCommandLine>> kPresetsRows = {
    Bound(&PresetsCommandLine::names, "names", "", "only the names, one a line (for scripts)"),
    Bound(&PresetsCommandLine::delete_name, "delete", "NAME",
          "delete the user's preset NAME (its whole name)"),
};

namespace {

// Also the status of a failed deletion and of a preset directory that cannot be listed.
constexpr int kExitDamaged = 1;

// Initialised from kPresetsRows, so it has to follow that table.
const std::vector<OptionRow> kPresetsOptions = OptionRowsOf(kPresetsRows);

const char kPresetsDetails[] =
    R"(Each preset is a set of --param values. `zelvane render --preset NAME` (and animate, view
and the other rendering commands, and the frei0r plug-in's preset=NAME) applies them first, so
--param, --set, --equation and --palette change what they say: --preset julia-rabbit --palette
grayscale. NAME may be shortened to a unique beginning. docs/gallery.png shows the built-in
ones.

The user's presets follow the built-in ones: "Save place" in `zelvane view` writes them, one file
NAME.preset each, into $XDG_CONFIG_HOME/zelvane/presets/ (~/.config/zelvane/presets/ when
XDG_CONFIG_HOME is not set). A file is a line '# zelvane preset', a line 'description: TEXT'
and NAME=VALUE lines in the rules of --param. A damaged file is named with what is wrong in it
and makes the command exit 1 after listing the others.
)";

void PrintPreset(bool names_only, const std::string& name, const std::string& title,
                 const std::string& settings) {
    if (names_only) {
        std::printf("%s\n", name.c_str());
    } else {
        // The empty string padded to 22 places puts the settings on a second line, beneath the
        // title. The width is a minimum, so a longer name is not cut but moves its title to the
        // right.
        std::printf("%-22s%s\n%-22s%s\n", name.c_str(), title.c_str(), "", settings.c_str());
    }
}

int DeletePreset(const std::string& name) {
    std::string dir;
    std::string error;
    // || keeps Delete from running on an empty directory name when UserPresetDir fails; whichever
    // call fails, its text is in `error`.
    if (!UserPresetDir(&dir, &error) || !UserPresetStore(dir).Delete(name, &error)) {
        std::fprintf(stderr, "zelvane presets: %s\n", error.c_str());
        return kExitDamaged;
    }
    std::printf("deleted %s\n", UserPresetStore(dir).PathOf(name).c_str());
    return 0;
}

int RunPresets(const Subcommand& self, const Options& options) {
    PresetsCommandLine line;
    std::string error;
    if (!ReadBoundOptions(options, kPresetsRows, &line, &error)) return UsageError(self, error);
    // Deletion comes first: with --delete nothing is listed and --names has no effect.
    if (line.delete_name) return DeletePreset(*line.delete_name);
    const bool names_only = line.names;
    for (int i = 0; i < kPresetCount; ++i) {
        const Preset& p = kPresets[i];
        PrintPreset(names_only, p.name, p.title, p.settings);
    }
    std::string dir;
    if (!UserPresetDir(&dir, &error)) return 0;  // no home: the gallery is all there is
    const UserPresetStore store(dir);
    std::vector<std::string> names;
    int status = 0;
    // By now the built-in presets are already printed, so a failure here still leaves them on
    // stdout.
    if (!store.Names(&names, &error)) {
        std::fprintf(stderr, "zelvane presets: %s\n", error.c_str());
        return kExitDamaged;
    }
    // Left out with --names, so that a script reads nothing but names, and when the user has no
    // presets.
    if (!names.empty() && !names_only) std::printf("\nThe user's, in %s:\n", Quoted(dir).c_str());
    for (const std::string& name : names) {
        // A new object for each name, so no settings carry over from the preset before.
        UserPreset preset;
        if (!store.Load(name, &preset, &error)) {
            std::fprintf(stderr, "zelvane presets: %s\n", error.c_str());
            // Kept to the end: presets that load later do not set it back to 0.
            status = kExitDamaged;
            continue;
        }
        std::string settings;
        for (const ParamSetting& s : preset.settings) {
            // The blank goes between settings, not before the first: a=1 and b=2 become "a=1 b=2".
            settings += (settings.empty() ? "" : " ") + s.name + "=" + s.value;
        }
        PrintPreset(names_only, name, preset.description, settings);
    }
    return status;
}

}  // namespace

// Keeps a pointer into kPresetsOptions, so that vector must be initialised first and stay
// unchanged.
const Subcommand kPresetsCommand = {
    .name = "presets",
    .summary = "list the named places for --preset: the gallery's, then the user's",
    .usage = "[--names] [--delete NAME]",
    .options = kPresetsOptions.data(),
    .option_count = static_cast<int>(kPresetsOptions.size()),
    .run = RunPresets,
    .details = kPresetsDetails,
};

}  // namespace zv::tools

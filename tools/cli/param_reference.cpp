// The parameter reference, formatted from registered definitions.
#include "cli/param_reference.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "cli/module_option.h"
#include "cli/render_options.h"
#include "session/param_names.h"
#include "session/param_values.h"
#include "sim/sim_host.h"
#include "text/number_text.h"

namespace zv::tools {
namespace {

// Turns the module's registered parameter definitions into help text. ParameterHelp loads the
// module into a SimHost of its own, runs the two setup commands, collects pointers to the
// definitions and hands them to ParameterReference, which writes one line per parameter through
// Describe and adds popup items through Items. PopupItemList prints the same items without the
// ranges and defaults. Throughout, a definition's place in the vector gives its parameter index,
// so callers must pass the whole list in registration order.
std::string Number(double v) { return NumberText(v); }

// What values a parameter takes and its default; empty for group markers.
std::string ValuesOf(const ParamDef& def) {
    switch (def.kind) {
        case ParamKind::Popup:
            return "1 to " + std::to_string(def.u.popup.count) + " or an item below; default " +
                   ParamDefaultText(def);
        case ParamKind::Checkbox:
            return "0, 1, on or off; default " + ParamDefaultText(def);
        case ParamKind::Angle:
            return "degrees; default " + ParamDefaultText(def);
        case ParamKind::FloatSlider:
            return Number(def.u.slider.valid_min) + " to " + Number(def.u.slider.valid_max) +
                   " (host slider " + Number(def.u.slider.slider_min) + " to " +
                   Number(def.u.slider.slider_max) + "); default " + ParamDefaultText(def);
        // A kind with no case here gives an empty text; Describe passes it on and
        // ParameterReference then leaves the parameter out.
        default:
            return {};
    }
}

// The kind and the values of a parameter on one line, the kind in a column of its own.
std::string Describe(const ParamDef& def) {
    const std::string values = ValuesOf(def);
    if (values.empty()) return {};
    std::string kind = ParamKindText(def.kind);
    // Pads the kind to 10 characters but keeps at least one space after it: a 5-letter kind gets 5
    // spaces, a 12-letter one grows to 13.
    kind.resize(std::max<std::size_t>(kind.size() + 1, 10), ' ');
    return kind + values;
}

std::string Items(const ParamDef& def, std::uint16_t index, const char* indent) {
    std::string text;
    const std::vector<std::string> items = PopupItems(def);
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += indent + std::to_string(i + 1) + "  " + items[i];
        const std::vector<std::string> also = ItemAliases(index, static_cast<std::int32_t>(i + 1));
        for (std::size_t k = 0; k < also.size(); ++k) {
            // The first alias opens the bracket and later ones add a comma; the line end below
            // closes it only if there was an alias.
            text += (k == 0 ? "  (also " : ", ") + also[k];
        }
        text += also.empty() ? "\n" : ")\n";
    }
    return text;
}

}  // namespace

std::string ParameterReference(const std::vector<const ParamDef*>& defs) {
    std::string text =
        "Parameters, as the module registers them (NAME for --param and --key; a popup also\n"
        "takes an item's text, another name of it or a unique beginning, whatever the case,\n"
        "spaces and punctuation):\n";
    for (std::size_t i = 0; i < defs.size(); ++i) {
        // Taken from the position before anything is skipped, so defs[0] is parameter 1 and a
        // group marker still uses up its number.
        const auto index = static_cast<std::uint16_t>(i + 1);
        const std::string what = Describe(*defs[i]);
        if (what.empty()) continue;
        // Holds 39 characters and the terminator; snprintf cuts a longer name instead of
        // overrunning.
        char name[40];
        std::snprintf(name, sizeof name, "  %-22s", ParamNameOf(index));
        text += name + what + "\n";
        text += Items(*defs[i], index, "      ");
    }
    return text;
}

std::string PopupItemList(const std::vector<const ParamDef*>& defs) {
    std::string text;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        // Skipping leaves i counting, so the popups after it keep their registered index.
        if (defs[i]->kind != ParamKind::Popup) continue;
        const auto index = static_cast<std::uint16_t>(i + 1);
        text += std::string("  ") + ParamNameOf(index) + " (" + defs[i]->name + ")\n";
        text += Items(*defs[i], index, "    ");
    }
    return text;
}

std::string ParameterHelp(const Options& options) {
    // Help comes before the command reads its line: of that line, only --module is read here.
    struct ModuleOnly {
        std::optional<std::string> module;
    } line;
    const std::vector<BoundOption<ModuleOnly>> rows = {ModuleOption(&ModuleOnly::module)};
    std::string error;
    ReadBoundOptions(options, rows, &line, &error);  // a row of text refuses nothing
    const std::string path = ModulePath(line.module);
    sim::SimHost host;
    // A load failure becomes part of the help text, not an error status, so the rest of the help
    // can still be printed.
    if (!host.Load(path, &error)) {
        return "\nParameters: not listed, the module cannot be loaded: " + error + "\n";
    }
    std::string text;
    // ParamsSetup runs only when GlobalSetup has returned 0.
    if (host.Run(Command::GlobalSetup) == 0 && host.Run(Command::ParamsSetup) == 0) {
        std::vector<const ParamDef*> defs;
        for (std::size_t i = 0; i < host.Registry().Count(); ++i) {
            defs.push_back(&host.Registry().Def(i));
        }
        text = "\n" + ParameterReference(defs);
    } else {
        text = "\nParameters: not listed, the module failed to set up.\n";
    }
    // Runs whether or not setup succeeded, and only after the text is built, because the
    // definitions point to texts that must still be alive while they are read.
    host.Run(Command::GlobalTeardown);
    return text;
}

}  // namespace zv::tools

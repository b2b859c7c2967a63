// `zelvane info`: loads the module, runs module setup, registration and parameter setup, and
// prints what the host learnt: the registration record, the about text and the parameters.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_lines.h"
#include "cli/module_option.h"
#include "cli/param_reference.h"
#include "cli/subcommand.h"
#include "session/param_names.h"
#include "session/param_values.h"
#include "sim/sim_host.h"
#include "text/number_text.h"

namespace zv::tools {

// Brings a module up in a simulated host, prints what it declared and tears it down again. RunInfo
// drives one SimHost through loading, registration, global setup and parameter setup, and the
// print helpers then read the registry, the effect record and the message that those calls left in
// it. RangeOf and DefaultOf turn a parameter into table cells before PrintRow lays them out. Order
// matters, because results are read from the host's shared output between one command and the
// next.
const std::vector<BoundOption<InfoCommandLine>> kInfoRows = {
    ModuleOption(&InfoCommandLine::module),
};

namespace {

// Has to stay below kInfoRows: objects at namespace scope are initialised in the order of their
// definition within a file.
const std::vector<OptionRow> kInfoOptions = OptionRowsOf(kInfoRows);

// The first of the "|"-separated items.
std::string FirstItem(const char* items) {
    // A null list counts as an empty one, since building a std::string from a null pointer is
    // undefined.
    const std::string all = items != nullptr ? items : "";
    // Without a '|' find gives npos and substr returns the whole text, so a single item comes back
    // entire; "A|B|C" gives "A".
    return all.substr(0, all.find('|'));
}

std::string RangeOf(const ParamDef& def) {
    // The kind decides which member of def.u may be read: popup for Popup, slider for FloatSlider.
    // A kind without a case gets an empty range, which PrintRow pads so that the default column
    // stays in line.
    switch (def.kind) {
        case ParamKind::Popup:
            return "items 1.." + std::to_string(def.u.popup.count);
        case ParamKind::Checkbox:
            return "off/on";
        case ParamKind::Angle:
            return "degrees";
        case ParamKind::FloatSlider:
            return NumberText(def.u.slider.valid_min) + ".." + NumberText(def.u.slider.valid_max) +
                   " (slider " + NumberText(def.u.slider.slider_min) + ".." +
                   NumberText(def.u.slider.slider_max) + ")";
        default:
            return "";
    }
}

std::string DefaultOf(const ParamDef& def) {
    switch (def.kind) {
        case ParamKind::Popup:
            return ParamDefaultText(def) + " (" + FirstItem(def.u.popup.items) + ")";
        default:
            return ParamDefaultText(def);
    }
}

void PrintRegistration(const sim::RegisteredEffect& e, std::uint32_t flags) {
    // Unsigned, so that the shifts below bring in zero bits. The characters run from the highest
    // byte down: 0x41424344 prints as 'ABCD'.
    const auto k = static_cast<std::uint32_t>(e.kind_code);
    std::printf("Registration\n");
    std::printf("  name key     %s\n", e.name_key.c_str());
    std::printf("  match name   %s\n", e.match_name.c_str());
    std::printf("  category     %s\n", e.category_key.c_str());
    std::printf("  entry point  %s\n", e.entry_point.c_str());
    std::printf("  kind code    0x%08X '%c%c%c%c'\n", k, static_cast<char>(k >> 24),
                static_cast<char>(k >> 16), static_cast<char>(k >> 8), static_cast<char>(k));
    std::printf("  numbers      %d %d, reserved %d\n", e.arg13, e.arg21, e.reserved);
    std::printf("  flags        0x%08X (the flags word of module setup)\n", flags);
}

// One table row, without trailing blanks where the last columns are empty.
void PrintRow(const std::string& index, const char* identifier, const std::string& id,
              const char* kind, const char* label, const std::string& range,
              const std::string& dflt) {
    // snprintf cuts a row at 319 characters plus the terminator. The column widths are minimums,
    // so a longer cell is kept whole and pushes the rest of its row to the right.
    char buffer[320];
    std::snprintf(buffer, sizeof buffer, "  %-5s %-27s %-3s %-9s %-26s %-40s %s", index.c_str(),
                  identifier, id.c_str(), kind, label, range.c_str(), dflt.c_str());
    std::string row = buffer;
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    row.erase(row.find_last_not_of(' ') + 1);
    std::printf("%s\n", row.c_str());
}

void PrintParameters(sim::SimHost& host) {
    std::printf("Parameters\n");
    PrintRow("index", "identifier", "id", "kind", "label", "range", "default");
    // Holds borrowed pointers, so no host command that could change the registry may run before
    // PopupItemList has used them.
    std::vector<const ParamDef*> defs;
    for (std::size_t i = 0; i < host.Registry().Count(); ++i) {
        const ParamDef& def = host.Registry().Def(i);
        defs.push_back(&def);
        // The registry counts from 0, the printed index and ParamIdentifierOf from 1. def.id is a
        // separate number with its own column.
        const std::string identifier = ParamIdentifierOf(static_cast<std::uint16_t>(i + 1));
        PrintRow(std::to_string(i + 1), identifier.c_str(), std::to_string(def.id),
                 ParamKindText(def.kind), def.name, RangeOf(def), DefaultOf(def));
    }
    std::printf("\nPopup items (by number, text, another name or a unique beginning)\n%s",
                PopupItemList(defs).c_str());
}

// Each line of a multi-line text, indented.
void PrintIndented(const std::string& text) {
    std::size_t start = 0;
    // With <= an empty text still prints one line. For "a\n" start reaches 2, the size of the
    // text, where substr is still valid and gives a last empty line.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        // When no newline is left, end is npos and the length exceeds what remains, so substr
        // stops at the end of the text.
        std::printf("  %s\n", text.substr(start, end - start).c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

int RunInfo(const Subcommand& self, const Options& options) {
    InfoCommandLine line;
    std::string error;
    if (!ReadBoundOptions(options, kInfoRows, &line, &error)) return UsageError(self, error);
    sim::SimHost host;
    if (!LoadModule(self, line.module, host)) return kFailureStatus;
    // Kept apart from err so that the failure line can show both codes; global setup runs whatever
    // this returned.
    const ErrCode registered = host.RunRegistration();
    ErrCode err = host.Run(Command::GlobalSetup);
    if (err == 0) err = host.Run(Command::ParamsSetup);
    // The registration printout describes a single effect, so a module that registers none or two
    // ends here as well, even with both codes 0.
    if (registered != 0 || err != 0 || host.Effects().Effects().size() != 1) {
        std::fprintf(stderr,
                     "zelvane info: the module failed to set up (registration %d, "
                     "setup %d): %s\n",
                     registered, err, host.Out().message);
        host.Run(Command::GlobalTeardown);
        return kFailureStatus;
    }
    // What a user sets comes first; what a host reads of the module after it.
    const std::uint32_t flags = host.Out().flags;
    PrintParameters(host);
    host.Run(Command::About);
    std::printf("\nAbout\n");
    PrintIndented(host.Out().message);
    std::printf("\n");
    PrintRegistration(host.Effects().Effects().front(), flags);
    host.Run(Command::GlobalTeardown);
    return 0;
}

}  // namespace

// The pointer and the count are taken from kInfoOptions once, so that vector must be built earlier
// and must not change size afterwards.
const Subcommand kInfoCommand = {
    .name = "info",
    .summary = "print the parameters a user sets, the about text and the registration record",
    .usage = "[--module PATH]",
    .options = kInfoOptions.data(),
    .option_count = static_cast<int>(kInfoOptions.size()),
    .run = RunInfo,
};

}  // namespace zv::tools

// Parsing and help of subcommand options.
#include "cli/options.h"

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/names.h"
#include "cli/subcommand.h"

namespace zv::tools {
namespace {

// Reads a subcommand's arguments against its table of option rows and builds the help text from
// the same table. ParseOptions finds the row for an argument, takes its value, has
// OptionValueError check it and stores it as text under the long name. The getters of Options
// convert that text again on each call, relying on the check made while parsing. The reporting
// functions write to stderr and return the exit status, so a command can return their result
// directly.
const OptionRow* FindOption(const Subcommand& command, const std::string& name) {
    for (int i = 0; i < command.option_count; ++i) {
        if (name == command.options[i].name) return &command.options[i];
    }
    return nullptr;
}

// A row without a short name holds '\0' there, which must not count as a match.
const OptionRow* FindShortOption(const Subcommand& command, char c) {
    for (int i = 0; i < command.option_count; ++i) {
        if (command.options[i].short_name != '\0' && command.options[i].short_name == c) {
            return &command.options[i];
        }
    }
    return nullptr;
}

}  // namespace

// strtoll reports overflow through errno alone, so errno is cleared first. Text after the number
// fails, as in "12x", while leading blanks and a sign pass. *value is written on success only,
// which lets Options::Integer preset its fallback.
bool ParseInteger(const std::string& text, long long* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *value = v;
    return true;
}

// An empty result means the value is fine. Text and Flag values pass unchecked.
std::string OptionValueError(const OptionRow& row, const std::string& value) {
    long long i = 0;
    double d = 0;
    switch (row.kind) {
        case OptionKind::Integer:
            if (!ParseInteger(value, &i)) return Quoted(value) + " is not a whole number";
            break;
        case OptionKind::Number:
            if (!ParseFiniteNumber(value, &d)) return Quoted(value) + " is not a finite number";
            break;
        case OptionKind::Text:
        case OptionKind::Flag:
            break;
    }
    return {};
}

// When several values are stored for an option, the last one wins; All returns the whole list.
std::string Options::Text(const std::string& name, const std::string& fallback) const {
    const auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second.back();
}

std::vector<std::string> Options::All(const std::string& name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? std::vector<std::string>{} : it->second;
}

long long Options::Integer(const std::string& name, long long fallback) const {
    long long v = fallback;
    const auto it = values_.find(name);
    if (it != values_.end()) ParseInteger(it->second.back(), &v);  // checked while parsing
    return v;
}

double Options::Number(const std::string& name, double fallback) const {
    double v = fallback;
    const auto it = values_.find(name);
    if (it != values_.end()) ParseFiniteNumber(it->second.back(), &v);  // checked while parsing
    return v;
}

int UsageError(const Subcommand& command, const std::string& message) {
    std::fprintf(stderr, "zelvane %s: %s (see 'zelvane %s --help')\n", command.name,
                 message.c_str(), command.name);
    return kUsageStatus;
}

void PrintNotes(const Subcommand& command, const std::vector<std::string>& notes) {
    for (const std::string& n : notes) {
        std::fprintf(stderr, "zelvane %s: note: %s\n", command.name, n.c_str());
    }
}

// Same status as UsageError but without the pointer to --help, for input that the option list
// would not explain.
int InputError(const Subcommand& command, const std::string& message) {
    std::fprintf(stderr, "zelvane %s: %s\n", command.name, message.c_str());
    return kUsageStatus;
}

int Failure(const Subcommand& command, const std::string& message) {
    std::fprintf(stderr, "zelvane %s: %s\n", command.name, message.c_str());
    return kFailureStatus;
}

// Stops at the first bad argument, after printing its message, and returns nullopt; the caller
// only has to exit with the usage status.
std::optional<Options> ParseOptions(const Subcommand& command, int argc, char** argv, int first,
                                    bool* help) {
    Options options;
    *help = false;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        // Parsing goes on after a help request: main passes the options to the command's
        // help_tail, and a bad argument further on still fails.
        if (arg == "--help" || arg == "-h") {
            *help = true;
            continue;
        }
        // A short option is exactly two characters, so a value joined to it, as in "-x5", is
        // refused as an unexpected argument.
        const OptionRow* short_row =
            arg.size() == 2 && arg[0] == '-' ? FindShortOption(command, arg[1]) : nullptr;
        if (short_row == nullptr && (arg.rfind("--", 0) != 0 || arg.size() == 2)) {
            UsageError(command, "unexpected argument " + Quoted(arg));
            return std::nullopt;
        }
        const std::size_t eq = short_row != nullptr ? std::string::npos : arg.find('=');
        // For "--size=640" eq is 6, and substr(2, 4) gives "size". A short option takes its row's
        // long name, so both spellings share one entry.
        const std::string name =
            short_row != nullptr ? short_row->name
                                 : arg.substr(2, eq == std::string::npos ? eq : eq - 2);
        const OptionRow* row = short_row != nullptr ? short_row : FindOption(command, name);
        if (row == nullptr) {
            std::vector<std::string> names;
            for (int k = 0; k < command.option_count; ++k) {
                names.emplace_back(command.options[k].name);
            }
            UsageError(command, "unknown option " + Quoted("--" + name) + DidYouMean(names, name, "--"));
            return std::nullopt;
        }
        std::string value;
        if (row->kind == OptionKind::Flag) {
            if (eq != std::string::npos) {
                UsageError(command, "--" + name + " takes no value");
                return std::nullopt;
            }
        } else if (eq != std::string::npos) {
            // The cut is at the first '=', so the value may contain more of them. "--size=" gives
            // an empty value, which the check below refuses for numeric kinds.
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, so "-5" works as a value, and
            // "--help" in this place is a value too. The increment keeps the loop from reading it
            // again as an option.
            value = argv[++i];
        } else {
            UsageError(command, "--" + name + " needs a value " + row->value_name);
            return std::nullopt;
        }
        if (const std::string wrong = OptionValueError(*row, value); !wrong.empty()) {
            UsageError(command, "--" + name + ": " + wrong);
            return std::nullopt;
        }
        // A flag is stored with an empty value; its presence in the map is what counts.
        options.Set(name, value);
    }
    return options;
}

std::string CommandHelp(const Subcommand& command) {
    // Help starts at column 24. "--size N" with its indent is 10 characters and gets 14 blanks; a
    // left part of 24 or more puts the help on a line of its own, indented to the same column.
    const auto line = [](std::string left, const char* help) {
        constexpr std::size_t kHelpColumn = 24;
        left = "  " + left;
        left += left.size() < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ')
                                          : "\n" + std::string(kHelpColumn, ' ');
        return left + help + "\n";
    };
    std::string summary = command.summary;
    if (!summary.empty()) summary[0] = static_cast<char>(std::toupper(summary[0]));
    std::string text = std::string("Usage: zelvane ") + command.name + " " + command.usage +
                       "\n\n" + summary + ".\n\nOptions:\n";
    for (int i = 0; i < command.option_count; ++i) {
        const OptionRow& o = command.options[i];
        std::string left = o.short_name != '\0' ? std::string("-") + o.short_name + ", --" + o.name
                                                : std::string("--") + o.name;
        if (o.kind != OptionKind::Flag) left += std::string(" ") + o.value_name;
        text += line(left, o.help);
    }
    // Added by hand because ParseOptions handles help itself, without a row in the table.
    text += line("-h, --help", "show this help");
    return command.details != nullptr ? text + "\n" + command.details : text;
}

}  // namespace zv::tools

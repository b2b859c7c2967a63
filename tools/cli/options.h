// Option parsing shared by every subcommand: options are data rows, values are checked against
// their kind while parsing, and every usage error is one line on stderr with exit status 2.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "text/number_text.h"
#include "text/quoted.h"

namespace zv::tools {

enum class OptionKind { Flag, Text, Integer, Number };

struct OptionRow {
    const char* name;  // without the leading "--"
    OptionKind kind;
    const char* value_name;  // shown in help, e.g. "PATH"; unused for flags
    const char* help;        // one line; mention the default
    char short_name = '\0';  // also accepted as "-c VALUE"
};

// Exit statuses: a failure of the work (the module, a file, a worker), and a usage error.
inline constexpr int kFailureStatus = 1;
inline constexpr int kUsageStatus = 2;

class Options {
public:
    bool Has(const std::string& name) const { return values_.count(name) != 0; }
    std::string Text(const std::string& name, const std::string& fallback) const;
    long long Integer(const std::string& name, long long fallback) const;
    double Number(const std::string& name, double fallback) const;
    // Every value given, in order (repeatable options); the single-value readers see the last.
    std::vector<std::string> All(const std::string& name) const;
    void Set(const std::string& name, const std::string& value) { values_[name].push_back(value); }

private:
    std::map<std::string, std::vector<std::string>> values_;
};

struct Subcommand;

// A whole number in base 10, all of the text; false for anything else or one out of range.
bool ParseInteger(const std::string& text, long long* value);
// Empty when the value fits the option's kind; otherwise what is wrong with it.
std::string OptionValueError(const OptionRow& row, const std::string& value);

// Parses argv[first..argc) against the command's options. Writes a one-line error to stderr and
// returns nullopt on an unknown option, a missing value, a value of the wrong kind or a stray
// argument. Sets help when --help or -h is given.
std::optional<Options> ParseOptions(const Subcommand& command, int argc, char** argv, int first,
                                    bool* help);

// Writes "zelvane NAME: message" to stderr and returns kUsageStatus.
int UsageError(const Subcommand& command, const std::string& message);
// Lines that say how an option was taken, each as "zelvane NAME: note: LINE" on stderr.
void PrintNotes(const Subcommand& command, const std::vector<std::string>& notes);

// A bad input file: writes "zelvane NAME: message" to stderr and returns kUsageStatus.
int InputError(const Subcommand& command, const std::string& message);

// A failure of the work: writes "zelvane NAME: message" to stderr and returns kFailureStatus.
int Failure(const Subcommand& command, const std::string& message);

// The help text of one subcommand, every option explained.
std::string CommandHelp(const Subcommand& command);

}  // namespace zv::tools

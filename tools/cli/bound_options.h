// Option rows bound to the fields of a command's settings: each row says how a value given is
// read into its field, and one reader applies the rows in their order. Knows no command.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "cli/options.h"
#include "text/failure.h"
#include "text/number_text.h"

namespace zv::tools {

template <typename Settings>
struct BoundOption {
    OptionRow row;
    // Reads one value given (empty for a flag) into its field of *s; false with a one-line
    // reason.
    std::function<bool(const std::string& value, Settings* s, std::string* error)> read;
};

// The kind of option a field takes: a flag sets a bool; a whole number or a number is kept as
// one; text as it is, optional where the command must know whether it was given, every value in
// order in a vector (a repeatable option).
template <typename Field>
constexpr OptionKind KindOf() {
    if constexpr (std::is_same_v<Field, bool>) {
        return OptionKind::Flag;
    } else if constexpr (std::is_same_v<Field, long long> ||
                         std::is_same_v<Field, std::optional<long long>>) {
        return OptionKind::Integer;
    } else if constexpr (std::is_same_v<Field, double>) {
        return OptionKind::Number;
    } else {
        static_assert(std::is_same_v<Field, std::string> ||
                          std::is_same_v<Field, std::optional<std::string>> ||
                          std::is_same_v<Field, std::vector<std::string>>,
                      "an option is kept as bool, long long, double or text");
        return OptionKind::Text;
    }
}

// The row "--name VALUE_NAME  help" of the kind its field takes, bound to that field. A value
// of the wrong kind (which the parser refuses already) is refused with the parser's words.
template <typename Settings, typename Field>
BoundOption<Settings> Bound(Field Settings::*field, const char* name, const char* value_name,
                            const char* help, char short_name = '\0') {
    const OptionRow row{name, KindOf<Field>(), value_name, help, short_name};
    return {row, [row, field](const std::string& v, Settings* s, std::string* error) {
                if (const std::string wrong = OptionValueError(row, v); !wrong.empty()) {
                    return Fail(error, std::string("--") + row.name + ": " + wrong);
                }
                Field& f = s->*field;
                if constexpr (std::is_same_v<Field, bool>) {
                    f = true;
                } else if constexpr (KindOf<Field>() == OptionKind::Integer) {
                    long long n = 0;
                    ParseInteger(v, &n);
                    f = n;
                } else if constexpr (std::is_same_v<Field, double>) {
                    ParseFiniteNumber(v, &f);
                } else if constexpr (std::is_same_v<Field, std::vector<std::string>>) {
                    f.push_back(v);
                } else {
                    f = v;
                }
                return true;
            }};
}

// The rows of a part of the settings, for settings that extend it (a command's own on top of
// what every rendering command is told), followed by the command's own rows.
template <typename Settings, typename Part>
std::vector<BoundOption<Settings>> RowsOf(const std::vector<BoundOption<Part>>& part,
                                          std::initializer_list<BoundOption<Settings>> own) {
    static_assert(std::is_base_of_v<Part, Settings>);
    std::vector<BoundOption<Settings>> rows;
    for (const BoundOption<Part>& r : part) rows.push_back({r.row, r.read});
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

template <typename Settings>
std::vector<OptionRow> OptionRowsOf(const std::vector<BoundOption<Settings>>& rows) {
    std::vector<OptionRow> out;
    for (const BoundOption<Settings>& r : rows) out.push_back(r.row);
    return out;
}

// Reads every value given into *s: row by row in the order of the rows (so that a row may
// depend on one before it), each row's values in the order given. False with the first reason.
template <typename Settings>
bool ReadBoundOptions(const Options& options, const std::vector<BoundOption<Settings>>& rows,
                      Settings* s, std::string* error) {
    for (const BoundOption<Settings>& r : rows) {
        for (const std::string& v : options.All(r.row.name)) {
            if (!r.read(v, s, error)) return false;
        }
    }
    return true;
}

}  // namespace zv::tools

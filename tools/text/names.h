// Finding things by the names people type: popup items, parameter names, presets, commands.
// Names are compared folded (lower case, without spaces and punctuation), so "Apple ][" is
// "apple" and "z = z^3 + c" is "zz3c"; a near miss gets suggestions. Knows no parameter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv::tools {

// Lower-case letters and digits of text, in order; everything else dropped.
std::string FoldName(std::string_view text);
// text with its ASCII letters in lower case, everything else as it is, in every locale.
std::string Lower(std::string_view text);
// text without the blanks (spaces, tabs, carriage returns, line feeds) at either end.
std::string Trim(std::string_view text);

struct NameAlias {
    const char* alias;
    std::size_t target;  // index into the names
};

struct NameLookup {
    enum class Result { Found, Ambiguous, Unknown } result = Result::Unknown;
    std::size_t index = 0;                // Found: the name picked
    std::vector<std::size_t> candidates;  // Ambiguous: every name the text begins, in order
};

// The name that wanted means: the name it folds to, else the alias it folds to, else the one
// name (or alias of one name) that it begins. A text that folds to nothing is unknown.
NameLookup LookUpName(const std::vector<std::string>& names, std::string_view wanted,
                      const std::vector<NameAlias>& aliases = {});

// The names closest to wanted, if they are a typo or two away in the whole name or in its
// beginning; at most three, in the order of names.
std::vector<std::string> Suggestions(const std::vector<std::string>& names,
                                     std::string_view wanted);

// "; did you mean 'a' or 'b'?" for the suggestions, or empty when there are none.
std::string DidYouMean(const std::vector<std::string>& names, std::string_view wanted,
                       const char* quote_prefix = "");

}  // namespace zv::tools

// Folded name lookup and suggestions.
#include "text/names.h"

#include <algorithm>
#include <cctype>

namespace zv::tools {
namespace {

// Edits (insert, delete, replace, swap two neighbours) that turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] holds the fewest edits that turn the first i bytes of a into the first j bytes of b.
    // The extra row and column stand for the empty beginning, reached by i deletions or j
    // insertions, so the loops below can look back one cell without a bounds check.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two crossed neighbours cost one edit, not two replacements: "jluia" is 1 away from
            // "julia". The step looks back two cells, hence the check that both i and j are above
            // 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// A prefix longer than text gives false, since compare sees only the bytes that exist. An empty
// prefix matches every text.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

std::string Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    // For blanks alone, first is npos, and substr would throw on it.
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

std::string FoldName(std::string_view text) {
    std::string folded;
    for (const char c : text) {
        // isalnum and tolower are undefined for negative values, which a plain char can hold for
        // bytes above 0x7F.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) folded += static_cast<char>(std::tolower(u));
    }
    return folded;
}

NameLookup LookUpName(const std::vector<std::string>& names, std::string_view wanted,
                      const std::vector<NameAlias>& aliases) {
    NameLookup found;
    const std::string w = FoldName(wanted);
    // An empty w would count as the beginning of every name.
    if (w.empty()) return found;
    // Whole names are tried before beginnings, so "julia" finds "julia" even when "julia-rabbit"
    // is also listed. Of names that fold alike, the first wins.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (FoldName(names[i]) == w) return {NameLookup::Result::Found, i, {}};
    }
    for (const NameAlias& a : aliases) {
        if (FoldName(a.alias) == w && a.target < names.size()) {
            return {NameLookup::Result::Found, a.target, {}};
        }
    }
    // Keeps each index once, so a name reached both by itself and through its alias stays a single
    // candidate and is not called ambiguous.
    const auto note = [&](std::size_t i) {
        if (std::find(found.candidates.begin(), found.candidates.end(), i) ==
            found.candidates.end()) {
            found.candidates.push_back(i);
        }
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (StartsWith(FoldName(names[i]), w)) note(i);
    }
    for (const NameAlias& a : aliases) {
        if (a.target < names.size() && StartsWith(FoldName(a.alias), w)) note(a.target);
    }
    // Alias targets were appended after the direct matches; sorting restores the order of names.
    std::sort(found.candidates.begin(), found.candidates.end());
    if (found.candidates.size() == 1) {
        found.result = NameLookup::Result::Found;
        found.index = found.candidates.front();
        found.candidates.clear();
    } else if (found.candidates.size() > 1) {
        found.result = NameLookup::Result::Ambiguous;
    }
    return found;
}

std::vector<std::string> Suggestions(const std::vector<std::string>& names,
                                     std::string_view wanted) {
    const std::string w = FoldName(wanted);
    if (w.empty()) return {};
    // One typo in a short word, two in a longer one: more would suggest anything.
    const std::size_t allowed = w.size() <= 4 ? 1 : 2;
    std::vector<std::pair<std::size_t, std::size_t>> close;  // distance, index
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = FoldName(names[i]);
        std::size_t distance = EditDistance(w, name);
        // A near miss of the beginning of a long name ("mandel_magnif") counts too, one step
        // behind a near miss of a whole name.
        if (w.size() >= 4 && name.size() > w.size()) {
            // With "mandl" and "mandelbrot", the beginning "mande" is 1 away, plus 1 makes 2,
            // which is within the limit for five letters.
            distance = std::min(distance, EditDistance(w, name.substr(0, w.size())) + 1);
        }
        // So does a word of the name on its own: "rabbit" for "julia-rabbit".
        if (w.size() >= 4 && name.find(w) != std::string::npos)
            distance = std::min<std::size_t>(distance, 1);
        if (distance <= allowed) close.emplace_back(distance, i);
    }
    // Stable, so names at equal distance stay in the order of names.
    std::stable_sort(close.begin(), close.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Only the closest: one clear suggestion is better than a list of guesses.
    std::vector<std::string> out;
    // Stops at the first distance above the best, so a name 2 away is dropped once another is 1
    // away.
    for (std::size_t k = 0; k < close.size() && k < 3 && close[k].first == close[0].first; ++k) {
        out.push_back(names[close[k].second]);
    }
    return out;
}

std::string DidYouMean(const std::vector<std::string>& names, std::string_view wanted,
                       const char* quote_prefix) {
    const std::vector<std::string> s = Suggestions(names, wanted);
    if (s.empty()) return {};
    std::string text = "; did you mean ";
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The last of several names gets " or ", earlier ones a comma: 'a', 'b' or 'c'.
        if (i > 0) text += i + 1 == s.size() ? " or " : ", ";
        text += std::string("'") + quote_prefix + s[i] + "'";
    }
    return text + "?";
}

}  // namespace zv::tools

// Parser of the `zelvane interact` event script. Numbers are checked for range and for trailing
// characters; nothing here talks to the host.
#include "session/interact_script.h"

#include <array>
#include <charconv>
#include <limits>
#include <sstream>
#include <string_view>

#include "text/quoted.h"

namespace zv::tools {

namespace {

// Turns script text into events, or into the number and reason of the first bad line. ParseScript
// cuts comments, splits each line into words and gives them to a fresh LineParser, which picks a
// method by the verb, reads numbers through ParseInt and ends in Options for the trailing words.
// Reasons travel up as strings, empty meaning success. The caller's list is replaced only after
// the last line has parsed, so a failure leaves it as it was.
struct NamedTool {
    std::string_view name;
    std::int32_t tool;
};
constexpr std::array<NamedTool, 3> kTools = {{{"arrow", 1}, {"hand", 7}, {"zoom", 8}}};

// An integer in decimal, or in hexadecimal with 0x, within [lo, hi].
bool ParseInt(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t* out,
              bool hex_only = false) {
    // The sign is taken off first because the digits are read as unsigned. With hex_only it stays
    // in the text, and from_chars refuses it.
    bool negative = false;
    if (!hex_only && !s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // The prefix counts only with something after it: 0x1F becomes 1F in base 16, while a bare 0x
    // keeps its x and fails as a trailing character.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (hex_only) {
        base = 16;
    }
    if (s.empty()) return false;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // The end check refuses 12abc, where from_chars would stop after 12; a number too large for 64
    // bits arrives as an error code.
    if (ec != std::errc{} || end != s.data() + s.size()) return false;
    // Keeps the cast and the negation below within int64. The lowest int64 is refused as well, but
    // the ranges used here end far before it.
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    if (value < lo || value > hi) return false;
    *out = value;
    return true;
}

// Bounds are held in 64 bits so that one ParseInt serves signed positions as well as unsigned
// codes up to 4294967295.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Parses the words of one line into *ev, which must arrive with its default values: Options reads
// ev_->last to tell whether the word was already given.
class LineParser {
public:
    LineParser(std::vector<std::string> words, ScriptEvent* ev) : w_(std::move(words)), ev_(ev) {}

    // Empty on success, else what is wrong.
    std::string Parse() {
        // Needs at least one word; ParseScript skips lines that have none.
        const std::string& verb = w_[0];
        if (verb == "tool") return Tool();
        if (verb == "click") return Point(ScriptEvent::Kind::Click, false);
        if (verb == "drag") return Point(ScriptEvent::Kind::Drag, true);
        if (verb == "key") return Key();
        if (verb == "draw") {
            ev_->kind = ScriptEvent::Kind::Draw;
            return Options(1, false);
        }
        return "unknown event " + Quoted(verb) + " (expected tool, click, drag, key or draw)";
    }

private:
    // Names must match exactly; any other word has to be a 32-bit number, so "tool 7" gives the
    // same tool as "tool hand". No option may follow.
    std::string Tool() {
        ev_->kind = ScriptEvent::Kind::Tool;
        if (w_.size() < 2) return "tool needs arrow, hand, zoom or a number";
        for (const NamedTool& t : kTools) {
            if (w_[1] == t.name) {
                ev_->tool = t.tool;
                return Options(2, false, false);
            }
        }
        std::int64_t v = 0;
        if (!ParseInt(w_[1], kI32Min, kI32Max, &v)) {
            return "bad tool " + Quoted(w_[1]) + " (expected arrow, hand, zoom or a number)";
        }
        ev_->tool = static_cast<std::int32_t>(v);
        return Options(2, false, false);
    }

    // Shared by click and drag: options start at word 3, after the verb, X and Y, and only a drag
    // may end in "last".
    std::string Point(ScriptEvent::Kind kind, bool allow_last) {
        ev_->kind = kind;
        if (w_.size() < 3) return w_[0] + " needs X and Y";
        std::int64_t x = 0;
        std::int64_t y = 0;
        if (!ParseInt(w_[1], kI32Min, kI32Max, &x)) return "bad X " + Quoted(w_[1]);
        if (!ParseInt(w_[2], kI32Min, kI32Max, &y)) return "bad Y " + Quoted(w_[2]);
        ev_->x = static_cast<std::int32_t>(x);
        ev_->y = static_cast<std::int32_t>(y);
        return Options(3, allow_last);
    }

    std::string Key() {
        ev_->kind = ScriptEvent::Kind::Key;
        if (w_.size() < 2) return "key needs a code";
        std::int64_t v = 0;
        if (!ParseInt(w_[1], 0, kU32Max, &v)) return "bad key code " + Quoted(w_[1]);
        ev_->key = static_cast<std::uint32_t>(v);
        return Options(2, false);
    }

    // The optional words after the fixed ones, each at most once.
    std::string Options(std::size_t from, bool allow_last, bool allow_mod = true) {
        // Each word is either taken once or ends the parse, so a second mod= falls through to the
        // "unexpected" reason.
        bool seen_mod = false;
        for (std::size_t i = from; i < w_.size(); ++i) {
            const std::string& o = w_[i];
            if (allow_mod && !seen_mod && o.rfind("mod=", 0) == 0) {
                std::int64_t v = 0;
                // The digits are always hexadecimal here and 0x is optional: mod=10 and mod=0x10
                // both give 16. An empty value is refused.
                if (!ParseInt(std::string_view(o).substr(4), 0, kU32Max, &v, true)) {
                    return "bad modifiers " + Quoted(o) + " (expected mod=HEX)";
                }
                ev_->modifiers = static_cast<std::uint32_t>(v);
                seen_mod = true;
            } else if (allow_last && !ev_->last && o == "last") {
                ev_->last = true;
            } else {
                return "unexpected " + Quoted(o) + " after " + w_[0];
            }
        }
        return {};
    }

    std::vector<std::string> w_;
    ScriptEvent* ev_;
};

}  // namespace

bool ParseScript(std::istream& in, std::vector<ScriptEvent>* events, ScriptError* error) {
    std::vector<ScriptEvent> parsed;
    std::string text;
    // Blank and comment lines advance the number too, so an error names the line as an editor
    // shows it.
    for (int line = 1; std::getline(in, text); ++line) {
        if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        // Splitting at white space also drops the carriage return of a CRLF line ending.
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        ScriptEvent ev;
        ev.line = line;
        const std::string what = LineParser(std::move(w), &ev).Parse();
        if (!what.empty()) {
            *error = {line, what};
            return false;
        }
        parsed.push_back(ev);
    }
    *events = std::move(parsed);
    return true;
}

}  // namespace zv::tools

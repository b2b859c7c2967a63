// Call-log lines for sequence tests.
#include "support/call_sequence.h"

#include <cstdio>

namespace zv::test {
namespace {

// " 3 -3 4 8 colour 1 0 0 0": the rectangle left, top, right, bottom, the colour alpha, red,
// green, blue.
std::string FillText(const sim::LoggedCall& c) {
    // Both pieces are formatted into this buffer in turn and copied to s. The longer one, "
    // colour" and four %g values of at most 13 characters with a space each, takes 63 characters,
    // so neither is cut short.
    char text[128];
    std::string s;
    if (c.rect) {
        std::snprintf(text, sizeof text, " %d %d %d %d", c.rect->left, c.rect->top, c.rect->right,
                      c.rect->bottom);
        s += text;
    } else {
        // A missing rectangle prints a word rather than nothing, so a call without one gives "
        // null colour 1 0 0 0" and cannot pass for a call that had one.
        s += " null";
    }
    if (c.colour) {
        std::snprintf(text, sizeof text, " colour %g %g %g %g", c.colour->alpha, c.colour->red,
                      c.colour->green, c.colour->blue);
        s += text;
    } else {
        s += " colour null";
    }
    return s;
}

}  // namespace

// Names are kept by address, so a subject prints the same name on each later call. The image flag
// matters only at first sight, where it picks the role list and the counter. Null takes no role
// and no number.
std::string CallNames::Of(const void* subject, bool image) {
    if (subject == nullptr) return "null";
    const auto it = names_.find(subject);
    if (it != names_.end()) return it->second;
    std::vector<std::string>& roles = image ? image_roles_ : handle_roles_;
    std::size_t& made = image ? images_ : handles_;
    std::string name =
        made < roles.size() ? roles[made] : (image ? "image" : "handle") + std::to_string(made + 1);
    // The counter also moves on when a role was taken. With the single role "reference", the first
    // image is "reference" and the second "image2", not "image1".
    ++made;
    names_[subject] = name;
    return name;
}

std::vector<std::string> Lines(const sim::CallLog& log, CallNames& names,
                               std::initializer_list<sim::HostCall> skip) {
    using sim::HostCall;
    std::vector<std::string> lines;
    for (const sim::LoggedCall& c : log.Calls()) {
        bool skipped = false;
        for (const HostCall k : skip) skipped = skipped || k == c.kind;
        // Skipping comes before the switch, so a skipped call never reaches CallNames::Of and uses
        // up no role or number.
        if (skipped) continue;
        std::string line = sim::InfoOf(c.kind).name;
        switch (c.kind) {
            case HostCall::AcquireSuite:
            case HostCall::ReleaseSuite:
                line += " " + c.text + " " + std::to_string(c.number);
                break;
            case HostCall::NewHandle:
            case HostCall::LockHandle:
            case HostCall::UnlockHandle:
            case HostCall::DisposeHandle:
                line += " " + names.Of(c.subject, false);
                break;
            case HostCall::NewWorld:
            case HostCall::DisposeWorld:
                line += " " + names.Of(c.subject, true);
                break;
            case HostCall::FillRect:
                line += " " + names.Of(c.subject, true) + FillText(c);
                break;
            case HostCall::IteratePixels8:
            case HostCall::IteratePixels16:
                line += " " + names.Of(c.source, true) + " " + names.Of(c.subject, true);
                break;
            case HostCall::LoadLocalizedString: {
                char entry[16];
                // Four digits with leading zeros, so string 29 prints as " 0029".
                std::snprintf(entry, sizeof entry, " %04lld", static_cast<long long>(c.number));
                line += entry;
                break;
            }
            case HostCall::AddParam:  // by identifier number
                line += " " + std::to_string(c.number);
                break;
            case HostCall::Strcpy:
                line += " " + c.text;
                break;
            case HostCall::PathMoveTo:
            case HostCall::PathLineTo: {
                char point[64];
                // %g drops trailing zeros, so 200.0 prints as 200, and it rounds to six
                // significant digits.
                std::snprintf(point, sizeof point, " %g %g", c.x, c.y);
                line += point;
                break;
            }
            // The other kinds print their name alone, without arguments.
            default:
                break;
        }
        lines.push_back(line);
    }
    return lines;
}

std::string FirstDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    // The walk stops at the first mismatch or at the end of the shorter list. Only equal lists
    // reach both ends at once. With got {a, b} and want {a} it stops at 1 and reports: call 1: got
    // "b", want (end).
    if (i == got.size() && i == want.size()) return "";
    const auto at = [&](const std::vector<std::string>& v) {
        return i < v.size() ? "\"" + v[i] + "\"" : std::string("(end)");
    };
    return "call " + std::to_string(i) + ": got " + at(got) + ", want " + at(want);
}

std::vector<std::string> Only(const std::vector<std::string>& lines,
                              std::initializer_list<std::string> prefixes) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        for (const std::string& p : prefixes) {
            if (line.rfind(p, 0) == 0) {
                kept.push_back(line);
                // One match is enough. Without the break, a line that starts with two of the
                // prefixes would be kept twice.
                break;
            }
        }
    }
    return kept;
}

}  // namespace zv::test

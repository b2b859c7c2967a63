// Parsing keyframes and interpolating between them.
#include "cli/keyframes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "cli/options.h"

namespace zv::tools {
namespace {

// Turns --key texts into keys and computes a parameter's value at a frame from them. ParseKey
// splits and checks the text, with this table giving the ease for a name; EaseName reads the same
// table the other way. Track::Add takes keys in any order and keeps its points sorted by frame
// without duplicates, which the binary search in ValueAt and its division by the distance between
// two keys depend on. ValueAt then either returns a key's own text or blends two neighbours with
// the share from Eased.
constexpr struct {
    Ease ease;
    const char* name;
} kEaseNames[] = {
    {Ease::Linear, "linear"},         {Ease::EaseIn, "ease-in"}, {Ease::EaseOut, "ease-out"},
    {Ease::EaseInOut, "ease-in-out"}, {Ease::Hold, "hold"},
};

}  // namespace

const char* EaseName(Ease ease) {
    for (const auto& row : kEaseNames) {
        if (row.ease == ease) return row.name;
    }
    // Reached for an ease without a row in the table; an empty string can still be appended to a
    // message, where a null pointer could not.
    return "";
}

double Eased(Ease ease, double t) {
    switch (ease) {
        case Ease::EaseIn:
            return t * t;
        case Ease::EaseOut:
            return t * (2 - t);
        case Ease::EaseInOut:
            return t * t * (3 - 2 * t);
        case Ease::Linear:
        case Ease::Hold:
            break;
    }
    return t;
}

bool ParseKey(const std::string& text, Key* key, std::string* error) {
    const std::size_t colon = text.find(':');
    // Searching from the colon on ignores an '=' inside the frame part. Without a colon the result
    // does not matter, as the check below refuses the text.
    const std::size_t eq = text.find('=', colon == std::string::npos ? 0 : colon);
    const std::string frame = text.substr(0, colon);
    const bool digits = !frame.empty() && frame.size() <= 9 &&
                        std::all_of(frame.begin(), frame.end(),
                                    [](unsigned char c) { return std::isdigit(c) != 0; });
    if (colon == std::string::npos || eq == std::string::npos || !digits || eq == colon + 1 ||
        eq + 1 == text.size()) {
        *error = "--key takes FRAME:NAME=VALUE[:EASE] with FRAME a whole number from 0, not " +
                 Quoted(text);
        return false;
    }
    // From here on *key is being filled, so a false return for a bad easing leaves it partly set.
    key->frame = std::stoll(frame);
    key->name = text.substr(colon + 1, eq - colon - 1);
    for (char& c : key->name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    key->value = text.substr(eq + 1);
    key->ease = Ease::Linear;
    key->ease_given = false;
    // For "12:zoom=1.5:ease-in" the value is first "1.5:ease-in"; the last colon splits off
    // "ease-in" and the resize leaves "1.5".
    if (const std::size_t last = key->value.rfind(':'); last != std::string::npos) {
        const std::string name = key->value.substr(last + 1);
        const auto row = std::find_if(std::begin(kEaseNames), std::end(kEaseNames),
                                      [&](const auto& r) { return name == r.name; });
        if (row == std::end(kEaseNames)) {
            *error = "--key " + Quoted(text) +
                     ": the easing after the value is linear, ease-in, ease-out, ease-in-out "
                     "or hold, not " +
                     Quoted(name);
            return false;
        }
        if (last == 0) {
            *error = "--key " + Quoted(text) + ": no value before the easing";
            return false;
        }
        key->value.resize(last);
        // A colon still left means a second suffix: "1:hold:linear" has become "1:hold" here.
        if (key->value.find(':') != std::string::npos) {
            *error = "--key " + Quoted(text) + ": one easing at most, after the value";
            return false;
        }
        key->ease = row->ease;
        key->ease_given = true;
    }
    return true;
}

bool Track::Add(const Key& key, std::string* error) {
    // A key without an easing carries Linear by default, so ease_given is what tells it from one
    // that asked for linear.
    if (motion_ == Motion::Hold && key.ease != Ease::Hold && key.ease_given) {
        *error = "--key " + std::to_string(key.frame) + ":" + Quoted(name_) +
                 ": a popup or checkbox holds "
                 "each key's value until the next key; it takes no easing but hold";
        return false;
    }
    // Stays 0 on a Hold track, where ValueAt returns the text and does not read the number.
    double number = 0;
    if (motion_ == Motion::Linear && !ParseFiniteNumber(key.value, &number)) {
        *error = "--key " + std::to_string(key.frame) + ":" + Quoted(name_) + ": " +
                 Quoted(key.value) + " is not a number";
        return false;
    }
    // The first point at or after the new frame serves both as the duplicate to look for and as
    // the place to insert.
    const auto at = std::lower_bound(points_.begin(), points_.end(), key.frame,
                                     [](const Point& p, std::int64_t f) { return p.frame < f; });
    if (at != points_.end() && at->frame == key.frame) {
        *error = "two keys for " + Quoted(name_) + " at frame " + std::to_string(key.frame);
        return false;
    }
    points_.insert(at, Point{key.frame, key.value, number, key.ease, key.ease_given});
    return true;
}

std::string Track::IdleEaseWarning() const {
    // The last point is the last by frame, not by order of adding, so the answer holds once all
    // keys are in.
    if (motion_ != Motion::Linear || points_.empty() || !points_.back().ease_given) return "";
    const Point& last = points_.back();
    return "--key " + std::to_string(last.frame) + ":" + name_ +
           ": no motion leaves the last key, so " + EaseName(last.ease) +
           " changes nothing; an ease shapes the motion from its key to the " +
           "next (--key FRAME:NAME=VALUE:" + EaseName(last.ease) + " on the key it leaves)";
}

std::string Track::ValueAt(std::int64_t frame) const {
    const auto next = std::upper_bound(points_.begin(), points_.end(), frame,
                                       [](std::int64_t f, const Point& p) { return f < p.frame; });
    if (next == points_.begin()) return points_.front().text;
    const Point& a = *(next - 1);
    // The test against end() guards the dereference of next below. At a key's own frame the text
    // comes back as it was given, without a trip through double.
    if (a.frame == frame || next == points_.end() || motion_ == Motion::Hold ||
        a.ease == Ease::Hold) {
        return a.text;
    }
    const Point& b = *next;
    // With keys 2 at frame 10 (EaseIn) and 6 at frame 30, frame 20 has t = 0.5 and u = 0.25, so
    // the value is 0.75 * 2 + 0.25 * 6 = 3.
    const double u = Eased(
        a.ease, static_cast<double>(frame - a.frame) / static_cast<double>(b.frame - a.frame));
    // Rounding can take the sum an ulp past both keys (two equal keys at a range's end), where
    // the parameter would refuse it; it never leaves the span of the two keys.
    const double v = std::clamp((1 - u) * a.number + u * b.number, std::min(a.number, b.number),
                                std::max(a.number, b.number));
    return NumberText(v);
}

}  // namespace zv::tools

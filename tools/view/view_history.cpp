// The server's undo history: a list of states and the index undo stands at.
#include "view/view_history.h"

#include <cstring>

namespace zv::tools {

// Only the kind of a is looked at, so both entries must describe the same parameter. Sliders are
// compared by their bits, which also makes a NaN equal to itself; kinds without a value count as
// equal.
bool SameValue(const ParamDef& a, const ParamDef& b) {
    switch (a.kind) {
        case ParamKind::Popup:
            return a.u.popup.value == b.u.popup.value;
        case ParamKind::Checkbox:
            return a.u.checkbox.value == b.u.checkbox.value;
        case ParamKind::Angle:
            return a.u.angle.value == b.u.angle.value;
        case ParamKind::FloatSlider:
            return std::memcmp(&a.u.slider.value, &b.u.slider.value, sizeof(double)) == 0;
        default:
            return true;
    }
}

bool SameValues(const ParamValues& a, const ParamValues& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!SameValue(a[i], b[i])) return false;
    }
    return true;
}

// Standing at index 2 of 5 states, a new value cuts the list to 3, is added as the fourth, and at_
// becomes 3.
bool ViewHistory::Commit(const ParamValues& current) {
    if (SameValues(states_[at_], current)) return false;
    states_.resize(at_ + 1);
    states_.push_back(current);
    // One erase is enough, as each commit adds a single state. at_ is set after it, because the
    // erase shifts the indices.
    if (states_.size() > kHistoryMax) states_.erase(states_.begin() + 1);
    at_ = states_.size() - 1;
    return true;
}

// After Commit, at_ stands at current, so the entry before it is the state wanted.
bool ViewHistory::Undo(const ParamValues& current, ParamValues* to) {
    Commit(current);
    if (at_ == 0) return false;
    *to = states_[--at_];
    return true;
}

// If current had changed, Commit has cut off the later states and the test below fails, yet the
// new step stays in the history.
bool ViewHistory::Redo(const ParamValues& current, ParamValues* to) {
    Commit(current);
    if (at_ + 1 >= states_.size()) return false;
    *to = states_[++at_];
    return true;
}

// Counts a change not yet committed as one step, as Undo would, but without committing it.
std::size_t ViewHistory::UndoCount(const ParamValues& current) const {
    return at_ + (SameValues(states_[at_], current) ? 0 : 1);
}

std::size_t ViewHistory::RedoCount(const ParamValues& current) const {
    return SameValues(states_[at_], current) ? states_.size() - 1 - at_ : 0;
}

// States that redo could still reach are left out. The result holds at least one state.
std::vector<ParamValues> ViewHistory::Way(const ParamValues& current) const {
    std::vector<ParamValues> way(states_.begin(), states_.begin() + static_cast<long>(at_) + 1);
    if (!SameValues(way.back(), current)) way.push_back(current);
    return way;
}

}  // namespace zv::tools

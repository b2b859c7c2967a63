// The undo history of `zelvane view`, kept by the server so that a page reload keeps it: the
// parameter values after each step, from the values the view started with, and where undo and
// redo stand. Knows no HTTP and no module; the caller holds the module lock.
#pragma once

#include <cstddef>
#include <vector>

#include "host/param_def.h"

namespace zv::tools {

// The values of parameters 1 to N, entry i - 1 for parameter i, as the host's list holds them.
using ParamValues = std::vector<ParamDef>;

// Whether two entries hold the same value, bit for bit (-0 is not 0 to the module's arithmetic).
bool SameValue(const ParamDef& a, const ParamDef& b);
bool SameValues(const ParamValues& a, const ParamValues& b);

// Most states kept; past it the oldest step after the first state goes, so that the first
// state stays the start of the way.
inline constexpr std::size_t kHistoryMax = 10000;

class ViewHistory {
public:
    explicit ViewHistory(ParamValues first) : states_{std::move(first)} {}

    // Ends a step at current when it differs from the state undo stands at: the steps that redo
    // would have replayed are dropped. True when a step was added.
    bool Commit(const ParamValues& current);
    // The state before the last step, in *to; current is committed first, so a change not yet
    // committed is the step undone. False when there is none.
    bool Undo(const ParamValues& current, ParamValues* to);
    // The state of the step undone last, in *to. A change since (current differs from the
    // state undo stands at) is a new step, after which nothing is left to redo. False then or
    // when nothing was undone.
    bool Redo(const ParamValues& current, ParamValues* to);

    // The steps Undo and Redo would take back or again, the values being current.
    std::size_t UndoCount(const ParamValues& current) const;
    std::size_t RedoCount(const ParamValues& current) const;
    // The states from the first to the one undo stands at, then current when it differs: the
    // way the view came, to the values it shows.
    std::vector<ParamValues> Way(const ParamValues& current) const;

private:
    std::vector<ParamValues> states_;  // never empty
    std::size_t at_ = 0;               // the state of the values after the last step kept
};

}  // namespace zv::tools

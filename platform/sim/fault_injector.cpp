// Planned faults and call counts of the simulated host.
#include "sim/fault_injector.h"

#include <algorithm>
#include <iterator>

namespace zv::sim {
namespace {

// Decides which host calls fail. A plan names a kind and a call number; PlanNext boils the plans
// of a kind down to the nearest number still ahead, and Take compares its running count with that
// alone. Only on a match does TakePlanned search the list, use up the plan and set the next
// target. The table tells it whether the kind can fail at all, and the listener hears of each
// change.
constexpr HostCallInfo kHostCallInfo[] = {
    {HostCall::NewHandle, "NewHandle", true},
    {HostCall::LockHandle, "LockHandle", true},
    {HostCall::UnlockHandle, "UnlockHandle", false},
    {HostCall::DisposeHandle, "DisposeHandle", false},
    {HostCall::NewWorld, "NewWorld", true},
    {HostCall::DisposeWorld, "DisposeWorld", true},
    {HostCall::IteratePixels8, "IteratePixels8", true},
    {HostCall::IteratePixels16, "IteratePixels16", true},
    {HostCall::HlsToRgb8, "HlsToRgb8", true},
    {HostCall::HlsToRgb16, "HlsToRgb16", true},
    {HostCall::Atan2, "atan2", false},
    {HostCall::Exp, "exp", false},
    {HostCall::Fmod, "fmod", false},
    {HostCall::Log, "log", false},
    {HostCall::Sprintf, "sprintf", false},
    {HostCall::Strcpy, "strcpy", false},
    {HostCall::CreateStringCache, "CreateStringCache", true},
    {HostCall::LoadLocalizedString, "LoadLocalizedString", false},
    {HostCall::ReleaseStringCache, "ReleaseStringCache", false},
    {HostCall::AddParam, "AddParam", true},
    {HostCall::RegisterCustomUI, "RegisterCustomUI", true},
    {HostCall::AcquireSuite, "AcquireSuite", true},
    {HostCall::ReleaseSuite, "ReleaseSuite", true},
    {HostCall::RegisterEffect, "RegisterEffect", true},
    {HostCall::FillRect, "FillRect", true},
    {HostCall::WindowToComposition, "WindowToComposition", true},
    {HostCall::CompositionToLayer, "CompositionToLayer", true},
    {HostCall::LayerToComposition, "LayerToComposition", true},
    {HostCall::CompositionToWindow, "CompositionToWindow", true},
    {HostCall::QueryActiveTool, "QueryActiveTool", true},
    {HostCall::DrawRefOfContext, "DrawRefOfContext", true},
    {HostCall::ThemeStrokePath, "ThemeStrokePath", true},
    {HostCall::SupplierOfDrawRef, "SupplierOfDrawRef", true},
    {HostCall::SupplierNewPath, "SupplierNewPath", true},
    {HostCall::SupplierReleaseRef, "SupplierReleaseRef", true},
    {HostCall::PathMoveTo, "PathMoveTo", true},
    {HostCall::PathLineTo, "PathLineTo", true},
};
static_assert(std::size(kHostCallInfo) == kHostCallKinds, "one row per kind");

// InfoOf indexes the table by enum value. Two swapped rows would pass the size check yet give each
// kind the other's name and can_fail, so the order is checked at compile time.
constexpr bool RowsInKindOrder() {
    for (int i = 0; i < kHostCallKinds; ++i) {
        if (static_cast<int>(kHostCallInfo[i].kind) != i) return false;
    }
    return true;
}
static_assert(RowsInKindOrder());

}  // namespace

const HostCallInfo& InfoOf(HostCall kind) { return kHostCallInfo[static_cast<int>(kind)]; }

void FaultInjector::FailNth(HostCall kind, std::int64_t n, ErrCode code) {
    plans_.push_back({kind, n, code});
    PlanNext(kind);
}

// Counts from the calls already made: after 4 calls it plans number 5. Calling it twice in a row
// plans number 5 twice; the first plan fires and the second stays unused until Reset.
void FaultInjector::FailNext(HostCall kind, ErrCode code) { FailNth(kind, Count(kind) + 1, code); }

// Plans for calls already made never fire; of the others, the earliest is the one to watch.
void FaultInjector::PlanNext(HostCall kind) {
    Tally& t = tallies_[Slot(kind)];
    t.next_planned = kNothingPlanned;
    for (const Plan& p : plans_) {
        // With 3 calls counted and plans for 2, 5 and 9, this settles on 5. The sentinel needs its
        // own test because no planned number ahead is below -1.
        if (p.kind == kind && p.n > t.count &&
            (t.next_planned == kNothingPlanned || p.n < t.next_planned)) {
            t.next_planned = p.n;
        }
    }
    if (listener_) listener_();
}

bool FaultInjector::TakePlanned(HostCall kind, ErrCode* code) {
    const std::int64_t n = Count(kind);
    const auto it = std::find_if(plans_.begin(), plans_.end(),
                                 [&](const Plan& p) { return p.kind == kind && p.n == n; });
    if (it == plans_.end()) return false;  // cannot happen: next_planned names a plan
    // Copied out before the erase, which invalidates the iterator.
    const ErrCode planned = it->code;
    plans_.erase(it);
    PlanNext(kind);
    // The plan is already used up here, but a kind that cannot fail leaves the code untouched and
    // does not add to the injected count.
    if (!InfoOf(kind).can_fail) return false;
    ++injected_;
    *code = planned;
    return true;
}

// Numbering starts again at 1 for all kinds. The listener stays registered and is told that
// nothing is planned any more.
void FaultInjector::Reset() {
    tallies_.fill(Tally{});
    plans_.clear();
    injected_ = 0;
    if (listener_) listener_();
}

}  // namespace zv::sim

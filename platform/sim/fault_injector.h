// Counts every call the module makes into the simulated host, by kind, and fails planned calls:
// "the n-th call of kind K fails with code X". Knows nothing of what the calls do; each host
// callback asks Take() on entry. The colour conversions, made for every sample, ask only while
// they are watched (a fault is planned for them, or their triples are recorded or logged), so
// their counts are of the watched calls: plan their faults from a Reset or with FailNext.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/types.h"

namespace zv::sim {

// Every kind of call into the host. New services append their kinds here and a row to
// kHostCallInfo (fault_injector.cpp).
enum class HostCall : int {
    NewHandle,
    LockHandle,
    UnlockHandle,
    DisposeHandle,
    NewWorld,
    DisposeWorld,
    IteratePixels8,
    IteratePixels16,
    HlsToRgb8,
    HlsToRgb16,
    Atan2,
    Exp,
    Fmod,
    Log,
    Sprintf,
    Strcpy,
    CreateStringCache,
    LoadLocalizedString,
    ReleaseStringCache,
    AddParam,
    RegisterCustomUI,
    AcquireSuite,
    ReleaseSuite,
    RegisterEffect,
    FillRect,
    // Interface events: the event record's coordinate callbacks and the event suites.
    WindowToComposition,
    CompositionToLayer,
    LayerToComposition,
    CompositionToWindow,
    QueryActiveTool,
    DrawRefOfContext,
    ThemeStrokePath,
    // The drawing library.
    SupplierOfDrawRef,
    SupplierNewPath,
    SupplierReleaseRef,
    PathMoveTo,
    PathLineTo,
    kCount
};
inline constexpr int kHostCallKinds = static_cast<int>(HostCall::kCount);

struct HostCallInfo {
    HostCall kind;
    const char* name;
    // Whether the call has a way to fail (a code or a null result). Faults planned on the others
    // are counted but change nothing.
    bool can_fail;
};
const HostCallInfo& InfoOf(HostCall kind);

class FaultInjector {
public:
    // The n-th call of kind (1-based, counted from the last Reset) fails with code.
    void FailNth(HostCall kind, std::int64_t n, ErrCode code);
    // The next call of kind fails with code.
    void FailNext(HostCall kind, ErrCode code);
    // Counts the call; true when this call is to fail, with the planned code in *code (left
    // alone otherwise). A bool and an out-parameter rather than an optional: every sample of a
    // frame asks, and an optional returned through memory is reloaded wider than it was
    // stored, which stalls the caller on every call.
    bool Take(HostCall kind, ErrCode* code) {
        Tally& t = tallies_[Slot(kind)];
        if (++t.count != t.next_planned) return false;
        return TakePlanned(kind, code);
    }
    // The same for a call that fails by its result alone, or cannot fail.
    bool Take(HostCall kind) {
        Tally& t = tallies_[Slot(kind)];
        if (++t.count != t.next_planned) return false;
        ErrCode unused = 0;
        return TakePlanned(kind, &unused);
    }

    // Whether a fault is planned for a call of kind still ahead.
    bool Planned(HostCall kind) const {
        return tallies_[Slot(kind)].next_planned != kNothingPlanned;
    }

    std::int64_t Count(HostCall kind) const { return tallies_[Slot(kind)].count; }
    std::int64_t Injected() const { return injected_; }  // faults that fired
    // Clears counts and plans.
    void Reset();

    // Called after every change of what is planned (a plan made, fired or cleared), so that
    // the owner can keep what its hottest path asks in a place of its own. One listener.
    void OnPlansChanged(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    struct Plan {
        HostCall kind;
        std::int64_t n;
        ErrCode code;
    };
    // A number no count reaches (counts start at 1), and one that a byte-sized constant
    // compares against: the colour conversions ask Planned() at every sample.
    static constexpr std::int64_t kNothingPlanned = -1;
    // The count and the earliest planned call still ahead, side by side so that the common
    // case reads one place.
    struct Tally {
        std::int64_t count = 0;
        std::int64_t next_planned = kNothingPlanned;
    };
    bool TakePlanned(HostCall kind, ErrCode* code);
    void PlanNext(HostCall kind);
    static std::size_t Slot(HostCall kind) { return static_cast<std::size_t>(kind); }

    std::array<Tally, kHostCallKinds> tallies_{};
    std::vector<Plan> plans_;
    std::int64_t injected_ = 0;
    std::function<void()> listener_;
};

}  // namespace zv::sim

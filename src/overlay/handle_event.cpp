// Event dispatch: holds the theme and helper suites around click, drag and draw events and
// hands each event kind to its handler. Owns the module-wide suite pointers.
#include "overlay/handle_event.h"

#include "params/strings.h"
#include "host/host_calls.h"
#include "overlay/draw_overlay.h"
#include "overlay/event_context.h"
#include "overlay/mouse_handlers.h"
#include "render/suite_helpers.h"

namespace zv {

// Runs one interface event under a lock on the instance record, so handlers can use the
// interaction state in place. Click, drag and draw run inside two nested suite holds, and the
// pointers below are set only around that dispatch; a key event goes straight to its handler and
// finds them null. Acquisition, handler and release codes all feed one FirstError, whose code
// becomes the event's result.
const OverlayThemeSuite1* ThemeSuite = nullptr;
const HelperSuite1* HelperSuite = nullptr;

namespace {

struct EventSuite {
    const char* name;
    std::int32_t version;
    StringEntry acquire_text;
    StringEntry release_text;
};
constexpr EventSuite kThemeSuite = {kOverlayThemeSuiteName, kOverlayThemeSuiteVersion,
                                    STR_LOAD_APP_SUITE, STR_RELEASE_APP_SUITE};
constexpr EventSuite kHelperSuite = {kHelperSuiteName, kHelperSuiteVersion, STR_LOAD_HELPER_SUITE,
                                     STR_RELEASE_HELPER_SUITE};

// Holds one suite for the event; gives it back on leaving and notes the return's code without
// replacing an earlier one.
class HeldSuite {
public:
    // A failed request leaves held_ false, so the destructor gives nothing back, and the noted
    // code makes the caller's Ok() test skip the handler.
    HeldSuite(InData* in, OutData* out, const EventSuite& suite, FirstError* chain) noexcept
        : in_(in), out_(out), suite_(suite), chain_(chain) {
        const Err e = AcquireHostSuite(in, out, suite.name, suite.version,
                                       LookupString(*in, suite.acquire_text), &table_);
        held_ = e == Err::None;
        chain->Note(e);
    }
    ~HeldSuite() {
        if (!held_) return;
        chain_->Note(ReleaseHostSuite(in_, out_, suite_.name, suite_.version,
                                      LookupString(*in_, suite_.release_text)));
    }
    // A copy would release the same suite a second time.
    HeldSuite(const HeldSuite&) = delete;
    HeldSuite& operator=(const HeldSuite&) = delete;

    // The cast is unchecked: Table has to be the type that belongs to the suite's name and
    // version.
    template <typename Table>
    const Table* table() const noexcept {
        return static_cast<const Table*>(table_);
    }

private:
    InData* in_;
    OutData* out_;
    const EventSuite& suite_;
    FirstError* chain_;
    const void* table_ = nullptr;
    bool held_ = false;
};

// Draw has to be listed here, because DrawOverlay and DrawOrbit dereference HelperSuite and
// ThemeSuite without a null test.
bool NeedsSuites(std::int32_t kind) {
    return kind == static_cast<std::int32_t>(EventKind::Click) ||
           kind == static_cast<std::int32_t>(EventKind::Drag) ||
           kind == static_cast<std::int32_t>(EventKind::Draw);
}

Err Dispatch(InData* in, OutData* out, ParamDef** params, World* output, EventRecord* event,
             InteractionState* state) {
    switch (static_cast<EventKind>(event->event_kind)) {
        case EventKind::Click:
            return HandleClick(in, out, params, output, event);
        case EventKind::Drag:
            return HandleDrag(in, out, params, output, event, state);
        case EventKind::Draw:
            return DrawOverlay(in, out, params, output, event, state);
        case EventKind::Key:
            return HandleKey(in, out, params, output, event);
    }
    // An event kind with no case above counts as success and changes nothing.
    return Err::None;
}

}  // namespace

Err HandleEvent(InData* in, OutData* out, ParamDef** params, World* output,
                EventRecord* event) noexcept {
    if (event == nullptr) return Err::None;
    if (!HasEveryParam(params)) return Err::BadEventInput;
    if (in->instance_data == nullptr) return Err::NotSetUp;
    auto* state = static_cast<InteractionState*>(host::LockHandle(*in, in->instance_data));
    if (state == nullptr) return Err::NotSetUp;

    // Declared ahead of the holds because their destructors still write to it. If the handler
    // succeeds and the helper's release fails, the release code is returned; if the handler
    // failed, its code stays.
    FirstError result;
    if (!NeedsSuites(event->event_kind)) {
        result.Note(Dispatch(in, out, params, output, event, state));
    } else {
        // Declared in the order they are got: the helper goes back first, then the theme.
        HeldSuite theme(in, out, kThemeSuite, &result);
        if (result.Ok()) {
            HeldSuite helper(in, out, kHelperSuite, &result);
            if (result.Ok()) {
                ThemeSuite = theme.table<OverlayThemeSuite1>();
                HelperSuite = helper.table<HelperSuite1>();
                const Err r = Dispatch(in, out, params, output, event, state);
                // Cleared before the holds end, so neither pointer outlasts its suite.
                ThemeSuite = nullptr;
                HelperSuite = nullptr;
                result.Note(r);
            }
        }
    }
    // Reached on every path after the lock, once both suites are back; state must not be used
    // beyond here.
    host::UnlockHandle(*in, in->instance_data);
    return result.Code();
}

}  // namespace zv

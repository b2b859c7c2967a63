// The core services of the simulated host: handles, math and text, the string cache,
// parameter registration, suite services and the registration callback, plus stand-ins that
// fail with kHostErrNotProvided for the slots later services fill. Every callback counts itself
// with the fault injector first, so planned faults reach them all.
#include <cstdarg>
#include <string>
#include <string_view>

#include "sim/host_errors.h"
#include "sim/runtime_callbacks.h"
#include "sim/services.h"
#include "sim/sim_host.h"

namespace zv::sim {
namespace {

// Looked up on each call and not kept, because the callbacks are plain function pointers with no
// host argument: they act on whichever host is current when the module calls.
SimHost& H() { return SimHost::Current(); }
// Counts the call; true when it is to fail, with the planned code in *code.
bool Fault(HostCall kind, ErrCode* code) { return H().Faults().Take(kind, code); }
// Counts a call that fails by its result alone, or cannot fail: whether it is to fail.
bool Fails(HostCall kind) { return H().Faults().Take(kind); }

// Logs the call while the host's call log is on.
void Note(HostCall kind, const void* subject = nullptr, std::string_view text = {},
          std::int64_t number = LoggedCall::kNoNumber) {
    // The log applies its own On() test, so callers here note a call unconditionally and before
    // the fault check; a call that then fails is still in the log.
    H().Calls().Note(kind, subject, text, number);
}

// Handles.
HostHandle NewHandleCb(std::uint64_t size) {
    SimHost& h = H();
    CallLog& log = h.Calls();
    // The entry is added before the fault check, so a refused allocation is logged too, with a
    // null subject. The 0 used while the log is off is no position; the same On() test guards its
    // use below.
    const std::size_t at =
        log.On() ? log.Add(HostCall::NewHandle, nullptr, {}, static_cast<std::int64_t>(size)) : 0;
    if (h.Faults().Take(HostCall::NewHandle)) return nullptr;
    const HostHandle made = h.Handles().New(size);
    // The entry is found again by position and not through a kept reference, since the log is a
    // vector and moves its entries as it grows.
    if (log.On()) log.At(at).subject = made;
    return made;
}
// A planned fault returns null before the handle table is reached, so no lock is taken on that
// path and there is none to undo.
void* LockHandleCb(HostHandle h) {
    Note(HostCall::LockHandle, h);
    if (Fails(HostCall::LockHandle)) return nullptr;
    return H().Handles().Lock(h);
}
// There is no result to fail through, so a planned fault is counted and the unlock still happens.
void UnlockHandleCb(HostHandle h) {
    Note(HostCall::UnlockHandle, h);
    (void)Fails(HostCall::UnlockHandle);
    H().Handles().Unlock(h);
}
// Disposes even when a fault is planned. The log keeps the handle's address after the handle is
// gone, so a logged subject is for comparing, not for reading through.
void DisposeHandleCb(HostHandle h) {
    Note(HostCall::DisposeHandle, h);
    (void)Fails(HostCall::DisposeHandle);
    H().Handles().Dispose(h);
}

// Stand-ins for services that arrive later: counted, and failing with a code of their own.
ErrCode NotProvided(HostCall kind) {
    Note(kind);
    ErrCode code = kHostErrNotProvided;
    (void)Fault(kind, &code);
    return code;
}
// The World record is not touched, so after this failure the caller still has whatever it held
// before.
ErrCode NewWorldStub(EffectRef, std::int32_t, std::int32_t, std::int32_t, World*) {
    return NotProvided(HostCall::NewWorld);
}
ErrCode DisposeWorldStub(EffectRef, World*) { return NotProvided(HostCall::DisposeWorld); }
// Neither calls the pixel function nor writes to the destination; the same goes for the 16-bit
// stub.
ErrCode IteratePixels8Stub(InData*, std::int32_t, std::int32_t, World*, const Rect*, void*,
                           PixelFunc8, World*) {
    return NotProvided(HostCall::IteratePixels8);
}
ErrCode IteratePixels16Stub(InData*, std::int32_t, std::int32_t, World*, const Rect*, void*,
                            PixelFunc16, World*) {
    return NotProvided(HostCall::IteratePixels16);
}

// Math and text.
// The math functions run for every sample: logged only when samples are asked for.
double Atan2Cb(double y, double x) {
    // One look-up of the host serves both the log and the fault count, as this runs for every
    // sample. The result is computed whatever the fault injector answers, since a double carries
    // no error code.
    SimHost& h = H();
    h.Calls().NoteSample(HostCall::Atan2);
    (void)h.Faults().Take(HostCall::Atan2);
    return HostAtan2(y, x);
}
double ExpCb(double x) {
    SimHost& h = H();
    h.Calls().NoteSample(HostCall::Exp);
    (void)h.Faults().Take(HostCall::Exp);
    return HostExp(x);
}
double FmodCb(double x, double y) {
    SimHost& h = H();
    h.Calls().NoteSample(HostCall::Fmod);
    (void)h.Faults().Take(HostCall::Fmod);
    return HostFmod(x, y);
}
double LogCb(double x) {
    SimHost& h = H();
    h.Calls().NoteSample(HostCall::Log);
    (void)h.Faults().Take(HostCall::Log);
    return HostLog(x);
}
int SprintfCb(char* buffer, const char* format, ...) {
    // What is logged is the format, not the finished text. A null format becomes "" because a
    // string_view cannot be built from a null pointer.
    Note(HostCall::Sprintf, buffer, format != nullptr ? format : "");
    (void)Fails(HostCall::Sprintf);
    va_list args;
    // A variadic function cannot pass its own `...` on, so the arguments travel as a va_list,
    // which must be ended before the return.
    va_start(args, format);
    const int n = HostVsprintf(buffer, format, args);
    va_end(args);
    return n;
}
char* StrcpyCb(char* dst, const char* src) {
    // Logged before the copy is made, and the entry holds its own copy of the text, so later
    // changes to either buffer do not alter the log.
    Note(HostCall::Strcpy, dst, src != nullptr ? src : "");
    (void)Fails(HostCall::Strcpy);
    return HostStrcpy(dst, src);
}

// String cache.
ErrCode CreateStringCacheCb(Kel_ZLStrCache_Opaque** cache, std::int32_t selector,
                            const void* module_base) {
    SimHost& h = H();
    // The subject is the address of the caller's cache variable, not the cache.
    // ReleaseStringCacheCb logs the same kind of address, so a creation and a release through one
    // variable can be paired; LoadLocalizedStringCb logs the cache itself.
    h.Calls().Note(HostCall::CreateStringCache, cache, {}, selector);
    if (ErrCode code = 0; h.Faults().Take(HostCall::CreateStringCache, &code)) {
        // A planned failure takes one of two forms. With LeaveCacheOnFailure the creation is still
        // attempted and its own result dropped, so the module sees an error code together with
        // whatever Create left in its variable; otherwise the variable is set to null. The planned
        // code is returned in both.
        if (h.Strings().LeaveCacheOnFailure()) {
            (void)h.Strings().Create(cache, selector, module_base);
        } else if (cache != nullptr) {
            *cache = nullptr;
        }
        return code;
    }
    return h.Strings().Create(cache, selector, module_base);
}
// The last two arguments are ignored, and a planned fault is counted without changing the answer,
// which is what the string services hold for this entry.
const char* LoadLocalizedStringCb(Kel_ZLStrCache_Opaque* cache, std::int32_t entry, std::int32_t,
                                  std::int32_t) {
    Note(HostCall::LoadLocalizedString, cache, {}, entry);
    (void)Fails(HostCall::LoadLocalizedString);
    return H().Strings().Load(cache, entry);
}
// Like the other void callbacks, it does its work even when a fault is planned.
void ReleaseStringCacheCb(Kel_ZLStrCache_Opaque** cache) {
    Note(HostCall::ReleaseStringCache, cache);
    (void)Fails(HostCall::ReleaseStringCache);
    H().Strings().Release(cache);
}

// Parameter registration.
ErrCode AddParamCb(EffectRef effect, std::int32_t index, const ParamDef* def) {
    SimHost& h = H();
    // A null definition is logged with an empty name and no number, so the bad call can still be
    // seen in the sequence. The index is not logged.
    h.Calls().Note(HostCall::AddParam, def, def != nullptr ? def->name : "",
                   def != nullptr ? def->id : LoggedCall::kNoNumber);
    // The planned fault comes before the argument checks, so its code wins over
    // kHostErrBadArgument when both apply. Only a call that passes both reaches the registry.
    if (ErrCode code = 0; h.Faults().Take(HostCall::AddParam, &code)) return code;
    if (effect != h.Effect() || def == nullptr) return kHostErrBadArgument;
    h.Registry().Add(index, *def);
    return 0;
}
ErrCode RegisterCustomUICb(EffectRef effect, const CustomUIRegistration* reg) {
    SimHost& h = H();
    h.Calls().Note(HostCall::RegisterCustomUI, reg);
    if (ErrCode code = 0; h.Faults().Take(HostCall::RegisterCustomUI, &code)) return code;
    // The effect reference must be the current host's own; a registration under another one is
    // refused and leaves the registry as it was.
    if (effect != h.Effect() || reg == nullptr) return kHostErrBadArgument;
    h.Registry().AddCustomUI(*reg);
    return 0;
}

// Suite services.
ErrCode AcquireSuiteCb(const char* name, std::int32_t version, const void** table) {
    SimHost& h = H();
    h.Calls().Note(HostCall::AcquireSuite, table, name != nullptr ? name : "", version);
    // A refused request hands out no table and never reaches Acquire, so the module has nothing to
    // release; the request is noted apart with the name as given, which may be null.
    if (ErrCode code = 0; h.Faults().Take(HostCall::AcquireSuite, &code)) {
        if (table != nullptr) *table = nullptr;
        h.Suites().NoteRefusedRequest(name, version);
        return code;
    }
    return h.Suites().Acquire(name, version, table);
}
ErrCode ReleaseSuiteCb(const char* name, std::int32_t version) {
    SimHost& h = H();
    h.Calls().Note(HostCall::ReleaseSuite, nullptr, name != nullptr ? name : "", version);
    ErrCode code = 0;
    // The answer is kept instead of returned at once, because the release below must run either
    // way.
    const bool fails = h.Faults().Take(HostCall::ReleaseSuite, &code);
    // The module has given the suite back even when the host then reports an error.
    const ErrCode released = h.Suites().Release(name, version);
    // The planned code hides the result of the release: with 7 planned and a release that gives 0
    // the module sees 7, and with nothing planned it sees 0.
    return fails ? code : released;
}

// Registration.
ErrCode RegisterEffectCb(void* host_ref, const char* name_key, const char* match_name,
                         const char* category_key, const char* entry_point, std::int32_t kind_code,
                         std::int32_t arg13, std::int32_t arg21, std::int32_t reserved) {
    SimHost& h = H();
    h.Calls().Note(HostCall::RegisterEffect, host_ref, match_name != nullptr ? match_name : "");
    ErrCode code = 0;
    (void)h.Faults().Take(HostCall::RegisterEffect, &code);
    // Keeps a null string distinct from an empty one in the record, where the log entry above
    // shows "" for both.
    const auto text = [](const char* s) { return std::string(s != nullptr ? s : "(null)"); };
    // The record is added even when a fault is planned, so a failed registration can still be
    // inspected. The strings are copies and do not depend on the caller's memory.
    h.Effects().Add({host_ref, text(name_key), text(match_name), text(category_key),
                     text(entry_point), kind_code, arg13, arg21, reserved});
    return code;
}

}  // namespace

// The callback is local to this file and sits in none of the tables filled below, so this is how
// the rest of the host gets it.
RegisterEffectFn RegisterEffectCallback() { return RegisterEffectCb; }

void InstallCoreServices(SimHost& host) {
    UtilityCallbacks& utils = host.Utils();
    InData& in = host.In();
    SuiteServices& suites = host.SuiteServicesRecord();
    utils.NewHandle = NewHandleCb;
    utils.LockHandle = LockHandleCb;
    utils.UnlockHandle = UnlockHandleCb;
    utils.DisposeHandle = DisposeHandleCb;
    utils.NewWorld = NewWorldStub;
    utils.DisposeWorld = DisposeWorldStub;
    utils.IteratePixels8 = IteratePixels8Stub;
    utils.IteratePixels16 = IteratePixels16Stub;
    utils.atan2 = Atan2Cb;
    utils.exp = ExpCb;
    utils.fmod = FmodCb;
    utils.log = LogCb;
    utils.sprintf = SprintfCb;
    utils.strcpy = StrcpyCb;

    suites.AcquireSuite = AcquireSuiteCb;
    suites.ReleaseSuite = ReleaseSuiteCb;

    in.CreateStringCache = CreateStringCacheCb;
    in.LoadLocalizedString = LoadLocalizedStringCb;
    in.ReleaseStringCache = ReleaseStringCacheCb;
    in.AddParam = AddParamCb;
    in.RegisterCustomUI = RegisterCustomUICb;
}

}  // namespace zv::sim

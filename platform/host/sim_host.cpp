// The simulated host's records, its command runner and the callbacks it hands to the module.
// Every callback counts itself with the fault injector first, so planned faults reach them all.
#include "host/sim_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host_errors.h"
#include "host/color_services.h"
#include "host/image_services.h"
#include "host/runtime_callbacks.h"

namespace zv::sim {
namespace {

// Joins the module to the host's services. Constructing a SimHost makes it current and fills the
// tables in its input record; Load finds the module's exports, and Run sends a command with the
// host's own records. While a command runs, the module calls back through the plain functions
// below, which carry no host pointer and so find their host through g_current. Clean then tells
// whether handles, caches, suites and images were given back.
SimHost* g_current = nullptr;

SimHost& H() { return SimHost::Current(); }
// Gives the planned code if this call is to fail. Callbacks that cannot report an error still call
// it, so that their calls are counted.
std::optional<ErrCode> Fault(HostCall kind) { return H().Faults().Take(kind); }

// Handles.
HostHandle NewHandleCb(std::uint64_t size) {
    // There is no error code to return here, so a planned fault shows as a null handle and nothing
    // is allocated.
    if (Fault(HostCall::NewHandle)) return nullptr;
    return H().Handles().New(size);
}
void* LockHandleCb(HostHandle h) {
    if (Fault(HostCall::LockHandle)) return nullptr;
    return H().Handles().Lock(h);
}
// Returns nothing, so a planned fault cannot be reported; the handle is unlocked regardless, which
// keeps the bookkeeping true.
void UnlockHandleCb(HostHandle h) {
    (void)Fault(HostCall::UnlockHandle);
    H().Handles().Unlock(h);
}
void DisposeHandleCb(HostHandle h) {
    (void)Fault(HostCall::DisposeHandle);
    H().Handles().Dispose(h);
}

// Math and text.
double Atan2Cb(double y, double x) {
    (void)Fault(HostCall::Atan2);
    // The math calls drop a planned fault and return the real result, since a plain double has no
    // room for an error.
    return HostAtan2(y, x);
}
double ExpCb(double x) {
    (void)Fault(HostCall::Exp);
    return HostExp(x);
}
double FmodCb(double x, double y) {
    (void)Fault(HostCall::Fmod);
    return HostFmod(x, y);
}
double LogCb(double x) {
    (void)Fault(HostCall::Log);
    return HostLog(x);
}
int SprintfCb(char* buffer, const char* format, ...) {
    (void)Fault(HostCall::Sprintf);
    va_list args;
    va_start(args, format);
    // Variable arguments cannot be passed on as they are, hence the va_list. The result is the
    // full length the text needed, which can exceed what was written when the limit cut it.
    const int n = HostVsprintf(buffer, format, args);
    va_end(args);
    return n;
}
char* StrcpyCb(char* dst, const char* src) {
    (void)Fault(HostCall::Strcpy);
    return HostStrcpy(dst, src);
}

// String cache.
ErrCode CreateStringCacheCb(Kel_ZLStrCache_Opaque** cache, std::int32_t selector,
                            const void* module_base) {
    SimHost& h = H();
    // A planned failure comes in two forms: the cache pointer is nulled, or, with
    // LeaveCacheOnFailure, Create still runs and the failure code is returned all the same. The
    // second lets a test see how the module treats a cache that arrives with an error.
    if (const auto code = h.Faults().Take(HostCall::CreateStringCache)) {
        if (h.Strings().LeaveCacheOnFailure()) {
            (void)h.Strings().Create(cache, selector, module_base);
        } else if (cache != nullptr) {
            *cache = nullptr;
        }
        return *code;
    }
    return h.Strings().Create(cache, selector, module_base);
}
const char* LoadLocalizedStringCb(Kel_ZLStrCache_Opaque* cache, std::int32_t entry,
                                  std::int32_t, std::int32_t) {
    (void)Fault(HostCall::LoadLocalizedString);
    // The last two arguments are ignored: the cache and the entry alone choose the string.
    return H().Strings().Load(cache, entry);
}
void ReleaseStringCacheCb(Kel_ZLStrCache_Opaque** cache) {
    (void)Fault(HostCall::ReleaseStringCache);
    H().Strings().Release(cache);
}

// Parameter registration.
ErrCode AddParamCb(EffectRef effect, std::int32_t index, const ParamDef* def) {
    SimHost& h = H();
    // Comes before the argument checks, so a planned failure wins over a bad argument and leaves
    // the registry untouched.
    if (const auto code = h.Faults().Take(HostCall::AddParam)) return *code;
    if (effect != h.Effect() || def == nullptr) return kHostErrBadArgument;
    h.Registry().Add(index, *def);
    return 0;
}
ErrCode RegisterCustomUICb(EffectRef effect, const CustomUIRegistration* reg) {
    SimHost& h = H();
    if (const auto code = h.Faults().Take(HostCall::RegisterCustomUI)) return *code;
    if (effect != h.Effect() || reg == nullptr) return kHostErrBadArgument;
    h.Registry().AddCustomUI(*reg);
    return 0;
}

// Suite services.
ErrCode AcquireSuiteCb(const char* name, std::int32_t version, const void** table) {
    SimHost& h = H();
    if (const auto code = h.Faults().Take(HostCall::AcquireSuite)) {
        // Nulled so that the module cannot go on with an old pointer. Acquire is not called, so
        // there is nothing to give back after this failure.
        if (table != nullptr) *table = nullptr;
        return *code;
    }
    return h.Suites().Acquire(name, version, table);
}
ErrCode ReleaseSuiteCb(const char* name, std::int32_t version) {
    SimHost& h = H();
    const auto code = h.Faults().Take(HostCall::ReleaseSuite);
    // The module has given the suite back even when the host then reports an error.
    const ErrCode released = h.Suites().Release(name, version);
    // A planned code hides the one from Release, whose bookkeeping has been done by then.
    return code ? *code : released;
}

// Registration.
ErrCode RegisterEffectCb(void* host_ref, const char* name_key, const char* match_name,
                         const char* category_key, const char* entry_point,
                         std::int32_t kind_code, std::int32_t arg13, std::int32_t arg21,
                         std::int32_t reserved) {
    SimHost& h = H();
    const auto code = h.Faults().Take(HostCall::RegisterEffect);
    // Building a std::string from null is undefined, so a null argument is recorded as the text
    // "(null)".
    const auto text = [](const char* s) { return std::string(s != nullptr ? s : "(null)"); };
    h.Effects().Add({host_ref, text(name_key), text(match_name), text(category_key),
                     text(entry_point), kind_code, arg13, arg21, reserved});
    // The registration is recorded even when the call reports a planned failure, so a test can
    // still check what was passed.
    return code ? *code : 0;
}

}  // namespace

// The previous host is saved before g_current is overwritten, so hosts can nest.
SimHost::SimHost() : previous_(g_current) {
    g_current = this;
    InstallServices();
    InstallColorServices(*this);
    InstallImageServices(*this);
    params_.BuildList();
}

// Hosts must be destroyed in the reverse order of their construction: with A and then B, ending B
// makes A current again, while ending A first would take g_current away from the living B.
SimHost::~SimHost() { g_current = previous_; }

SimHost& SimHost::Current() {
    // The function returns a reference and has no error to give, so it stops the process with a
    // message.
    if (g_current == nullptr) {
        std::fputs("simulated host: a host callback ran with no current SimHost\n", stderr);
        std::abort();
    }
    return *g_current;
}

void SimHost::InstallServices() {
    utils_.NewHandle = NewHandleCb;
    utils_.LockHandle = LockHandleCb;
    utils_.UnlockHandle = UnlockHandleCb;
    utils_.DisposeHandle = DisposeHandleCb;
    utils_.atan2 = Atan2Cb;
    utils_.exp = ExpCb;
    utils_.fmod = FmodCb;
    utils_.log = LogCb;
    utils_.sprintf = SprintfCb;
    utils_.strcpy = StrcpyCb;

    suite_services_.AcquireSuite = AcquireSuiteCb;
    suite_services_.ReleaseSuite = ReleaseSuiteCb;

    in_.CreateStringCache = CreateStringCacheCb;
    in_.LoadLocalizedString = LoadLocalizedStringCb;
    in_.ReleaseStringCache = ReleaseStringCacheCb;
    in_.AddParam = AddParamCb;
    in_.RegisterCustomUI = RegisterCustomUICb;
    // The input record points into this same object, here and in the next two lines, so the host
    // must stay at one address while the module uses it.
    in_.utils = &utils_;
    in_.suites = &suite_services_;
    in_.effect_ref = reinterpret_cast<EffectRef>(this);
    // A full-resolution layer of one pixel until a test sets its own geometry.
    in_.width = 1;
    in_.height = 1;
    in_.downsample_x = {1, 1};
    in_.downsample_y = {1, 1};
    in_.pixel_aspect = {1, 1};
    in_.time_scale = 1;
}

bool SimHost::Load(const std::string& path, std::string* error) {
    // Cleared before opening, so that after a failed load Run and RunRegistration answer
    // kHostErrNotProvided and do not jump into an earlier module.
    filter_main_ = nullptr;
    plugin_data_entry_ = nullptr;
    string_table_ref_ = nullptr;
    if (!module_.Open(path, error)) return false;
    filter_main_ = reinterpret_cast<FilterMainFn>(module_.Symbol(kFilterMainName));
    plugin_data_entry_ =
        reinterpret_cast<PluginDataEntryFn>(module_.Symbol(kPluginDataEntryName));
    string_table_ref_ =
        static_cast<Kel_ZLStrCache_Opaque* const*>(module_.Symbol(kStringTableExportName));
    // A module with only some of the exports is refused as a whole. The pointers found so far are
    // cleared again, since they lead into the module just closed.
    if (filter_main_ == nullptr || plugin_data_entry_ == nullptr ||
        string_table_ref_ == nullptr) {
        if (error != nullptr) *error = path + " lacks one of the three exports";
        module_.Close();
        filter_main_ = nullptr;
        plugin_data_entry_ = nullptr;
        string_table_ref_ = nullptr;
        return false;
    }
    return true;
}

ErrCode SimHost::RunWith(std::int32_t command, InData* in, OutData* out, ParamDef** params,
                         World* output, void* extra) {
    // Nothing is loaded, or the last load failed. The records are passed on as given, so a caller
    // can send its own in place of the host's.
    if (filter_main_ == nullptr) return kHostErrNotProvided;
    return filter_main_(command, in, out, params, output, extra);
}

ErrCode SimHost::Run(std::int32_t command, void* extra) {
    const bool params_setup = command == static_cast<std::int32_t>(Command::ParamsSetup);
    // Emptied before List() is read for the call. The module registers its parameters through
    // AddParamCb while the command runs, so the list is rebuilt after it returns, and only on
    // success.
    if (params_setup) params_.Clear();
    const ErrCode result = RunWith(command, &in_, &out_, params_.List(), &output_, extra);
    if (params_setup && result == 0) params_.BuildList();
    return result;
}

ErrCode SimHost::RunRegistration() {
    if (plugin_data_entry_ == nullptr) return kHostErrNotProvided;
    // RegisterEffectCb gets this address back as host_ref but only records it; the entry goes to
    // the current host, so this host should be the current one.
    return plugin_data_entry_(this, RegisterEffectCb);
}

ErrCode SimHost::SetUpAll() {
    for (const Command c : {Command::GlobalSetup, Command::ParamsSetup, Command::SequenceSetup}) {
        // Stops at the first failure and undoes nothing: if ParamsSetup fails, SequenceSetup is
        // not sent and GlobalSetup has already run.
        if (const ErrCode e = Run(c); e != 0) return e;
    }
    return 0;
}

ErrCode SimHost::TearDownAll() {
    // Both commands run even if the first fails, so the global teardown is not skipped; the first
    // error is the one returned.
    const ErrCode release = Run(Command::SequenceTeardown);
    const ErrCode teardown = Run(Command::GlobalTeardown);
    return release != 0 ? release : teardown;
}

// Run does not clear the output record itself, so values from one command are still there at the
// next unless this is called between them.
void SimHost::ClearOut() { std::memset(&out_, 0, sizeof out_); }

// Checks everything before answering, so one call names each leak, as in "2 live handle(s); 1 bad
// cache call(s)".
bool SimHost::Clean(std::string* why) const {
    std::string reasons;
    const auto note = [&](bool bad, const std::string& what) {
        if (bad) reasons += (reasons.empty() ? "" : "; ") + what;
    };
    note(handles_.Live() != 0, std::to_string(handles_.Live()) + " live handle(s)");
    note(handles_.BadCalls() != 0, std::to_string(handles_.BadCalls()) + " bad handle call(s)");
    note(strings_.Live() != 0, std::to_string(strings_.Live()) + " live string cache(s)");
    note(strings_.BadCalls() != 0, std::to_string(strings_.BadCalls()) + " bad cache call(s)");
    note(suites_.Outstanding() != 0,
         std::to_string(suites_.Outstanding()) + " suite(s) not given back");
    note(suites_.BadReleases() != 0,
         std::to_string(suites_.BadReleases()) + " release(s) of suites not held");
    // Images are checked only if the host has the image services extension.
    if (const ImageServices* images = FindExtension<ImageServices>()) {
        note(images->module_worlds.Live() != 0,
             std::to_string(images->module_worlds.Live()) + " live image(s)");
    }
    // Written on success too, as an empty text, so an old reason does not linger in the caller's
    // string.
    if (why != nullptr) *why = reasons;
    return reasons.empty();
}

}  // namespace zv::sim

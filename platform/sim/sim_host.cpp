// The simulated host's records, its command runner and the list of services it installs.
#include "sim/sim_host.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/color_services.h"
#include "sim/event_services.h"
#include "sim/fpu_control.h"
#include "sim/host_errors.h"
#include "sim/image_services.h"
#include "sim/services.h"

namespace zv::sim {
namespace {

// Installers of every service, run in order when a host is made; later ones may replace the
// slots that earlier ones filled. A new service adds one line here.
constexpr void (*kServiceInstallers[])(SimHost&) = {
    InstallCoreServices,
    InstallColorServices,
    InstallImageServices,
    InstallEventServices,
};

}  // namespace

// The order matters. previous_ takes the old current host before current_ is overwritten, and
// current_ is set before the installers run, so an installer that calls Current() reaches this
// host. MakeCurrent comes last because only then does colors_ hold the state it passes on.
SimHost::SimHost() : previous_(current_) {
    current_ = this;
    colors_ = &Extension<ColorState>();
    InstallServices();
    MakeCurrent(this);
    params_.BuildList();
}

// Hands the role back to the host that was current at construction, which must still be alive
// because MakeCurrent reads its colors_. With A built and then B, destroy B first, unless each was
// built inside a null scope.
SimHost::~SimHost() { MakeCurrent(previous_); }

// The one place that changes both pointers together, so the colour services follow the same host
// as Current(). Null clears both.
void SimHost::MakeCurrent(SimHost* host) {
    current_ = host;
    MakeColorsCurrent(host != nullptr ? host->colors_ : nullptr);
}

// Ids run 0, 1, 2 in order of first use and are shared by all hosts, so one host's extension
// vector can have empty slots for types that only another host made. The counter is atomic so that
// two types first used on different threads get different ids.
std::size_t SimHost::NextExtensionId() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void SimHost::NoCurrentHost() {
    std::fputs("simulated host: a host callback ran with no current SimHost\n", stderr);
    std::abort();
}

// saved_ is read before the body changes current_. Nested scopes must end in reverse order, which
// block scoping gives.
SimHost::CurrentScope::CurrentScope(SimHost* host) : saved_(current_) { MakeCurrent(host); }

SimHost::CurrentScope::~CurrentScope() { MakeCurrent(saved_); }

void SimHost::InstallServices() {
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
    // Runs after the defaults above, so an installer finds the record filled in and its own
    // settings stay.
    for (const auto install : kServiceInstallers) install(*this);
}

// All or nothing: either the three exports are set or all are null. They are cleared first because
// they point into the module loaded before, and a failed Open must not leave them usable.
bool SimHost::Load(const std::string& path, std::string* error) {
    filter_main_ = nullptr;
    plugin_data_entry_ = nullptr;
    string_table_ref_ = nullptr;
    if (!module_.Open(path, error)) return false;
    filter_main_ = reinterpret_cast<FilterMainFn>(module_.Symbol(kFilterMainName));
    plugin_data_entry_ = reinterpret_cast<PluginDataEntryFn>(module_.Symbol(kPluginDataEntryName));
    // The symbol is the address of a variable, not its value, so readers see what the module
    // stores there later.
    string_table_ref_ =
        static_cast<Kel_ZLStrCache_Opaque* const*>(module_.Symbol(kStringTableExportName));
    if (filter_main_ == nullptr || plugin_data_entry_ == nullptr || string_table_ref_ == nullptr) {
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
    if (filter_main_ == nullptr) return kHostErrNotProvided;
    // Set anew before each entry into the module, so a command does not depend on the state left
    // by earlier code.
    SetHostFloatingPointState();
    return filter_main_(command, in, out, params, output, extra);
}

ErrCode SimHost::Run(std::int32_t command, void* extra) {
    const bool params_setup = command == static_cast<std::int32_t>(Command::ParamsSetup);
    if (params_setup) params_.Clear();
    const ErrCode result = RunWith(command, &in_, &out_, params_.List(), &output_, extra);
    // Done even when the command failed, so the list matches the definitions received up to the
    // error.
    if (params_setup) params_.BuildList();
    return result;
}

ErrCode SimHost::RunRegistration() {
    if (plugin_data_entry_ == nullptr) return kHostErrNotProvided;
    SetHostFloatingPointState();
    return plugin_data_entry_(this, RegisterEffectCallback());
}

// Stops at the first failure and undoes nothing, so after a failed parameter setup the global
// setup is still in force.
ErrCode SimHost::SetUpAll() {
    for (const Command c : {Command::GlobalSetup, Command::ParamsSetup, Command::SequenceSetup}) {
        if (const ErrCode e = Run(c); e != 0) return e;
    }
    return 0;
}

// Global teardown runs even if the sequence teardown failed. Results 5 and 3 give 5, and 0 and 3
// give 3.
ErrCode SimHost::TearDownAll() {
    const ErrCode release = Run(Command::SequenceTeardown);
    const ErrCode teardown = Run(Command::GlobalTeardown);
    return release != 0 ? release : teardown;
}

// Run does not clear this record, so its values carry over from one command to the next until this
// is called.
void SimHost::ClearOut() { std::memset(&out_, 0, sizeof out_); }

// Gathers every problem instead of stopping at the first, for example "2 live handle(s); 1
// suite(s) not given back".
bool SimHost::Clean(std::string* why) const {
    std::string reasons;
    const auto note = [&](bool bad, const std::string& what) {
        if (bad) reasons += (reasons.empty() ? "" : "; ") + what;
    };
    note(handles_.Live() != 0, std::to_string(handles_.Live()) + " live handle(s)");
    note(handles_.BadCalls() != 0, std::to_string(handles_.BadCalls()) + " bad handle call(s)");
    note(handles_.LockedLive() != 0, std::to_string(handles_.LockedLive()) + " locked handle(s)");
    note(handles_.DisposedLocked() != 0,
         std::to_string(handles_.DisposedLocked()) + " handle(s) disposed of while locked");
    note(strings_.Live() != 0, std::to_string(strings_.Live()) + " live string cache(s)");
    note(strings_.BadCalls() != 0, std::to_string(strings_.BadCalls()) + " bad cache call(s)");
    note(suites_.Outstanding() != 0,
         std::to_string(suites_.Outstanding()) + " suite(s) not given back");
    note(suites_.BadReleases() != 0,
         std::to_string(suites_.BadReleases()) + " release(s) of suites not held");
    // Looks without creating: a host that never made the image state has no images to report.
    if (const ImageServices* images = FindExtension<ImageServices>()) {
        note(images->module_worlds.Live() != 0,
             std::to_string(images->module_worlds.Live()) + " live image(s)");
    }
    if (why != nullptr) *why = reasons;
    return reasons.empty();
}

}  // namespace zv::sim

// The simulated host: loads the built module with the dynamic loader, owns the records it passes
// with each command (input and output record, parameter list, output image) and implements the
// host's services through its components. Host callbacks carry no context, so they reach the
// host through SimHost::Current(): one SimHost is current at a time (the most recently built).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "sim/call_log.h"
#include "sim/effect_registry.h"
#include "host/entry.h"
#include "sim/fault_injector.h"
#include "sim/handle_store.h"
#include "sim/module_loader.h"
#include "sim/param_registry.h"
#include "sim/string_cache.h"
#include "sim/suite_registry.h"

namespace zv::sim {

struct ColorState;

class SimHost {
public:
    // Becomes the current host until it is destroyed.
    SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;
    ~SimHost();

    // The host whose callbacks run now. Aborts when there is none (a callback outside any host).
    // Inline: every sample's callbacks start here.
    static SimHost& Current() {
        if (current_ == nullptr) [[unlikely]]
            NoCurrentHost();
        return *current_;
    }

    // Makes one host (or, with null, none) current for a while and then restores the one before,
    // for a process that keeps several hosts alive at once and calls them in turn, never two at
    // the same time. A host built inside a null scope has no host before it to return to, so
    // hosts can then be destroyed in any order.
    class CurrentScope {
    public:
        explicit CurrentScope(SimHost* host);
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;
        ~CurrentScope();

    private:
        SimHost* saved_;
    };

    // Loads the module and finds its three exports; false with a reason in *error.
    bool Load(const std::string& path, std::string* error);
    const ModuleLoader& Module() const { return module_; }
    // The address of the module's VEXO_Zelvane_G_zref variable.
    Kel_ZLStrCache_Opaque* const* StringTableRef() const { return string_table_ref_; }

    // FilterMain with the host's records. Parameter setup starts a fresh registration; after it
    // the parameter list holds the layer and the definitions received, each at its default.
    ErrCode Run(std::int32_t command, void* extra = nullptr);
    ErrCode Run(Command command, void* extra = nullptr) {
        return Run(static_cast<std::int32_t>(command), extra);
    }
    // FilterMain with records of the caller's choosing (null records included).
    ErrCode RunWith(std::int32_t command, InData* in, OutData* out, ParamDef** params,
                    World* output, void* extra);
    // PluginDataEntryFunction with the host's RegisterEffect, which records every call.
    ErrCode RunRegistration();
    // The host reference handed to the registration entry.
    const void* RegistrationRef() const { return this; }

    // Module setup, parameter setup and instance setup in order; the first error.
    ErrCode SetUpAll();
    // Instance release and module teardown; the first error.
    ErrCode TearDownAll();

    InData& In() { return in_; }
    OutData& Out() { return out_; }
    World& Output() { return output_; }
    ParamDef** Params() { return params_.List(); }
    // Entry i of the parameter list (0 is the layer); set values through it.
    ParamDef& Param(std::size_t i) { return params_.Entry(i); }
    // Clears the output record to zeros (the message buffer included).
    void ClearOut();

    // Components.
    FaultInjector& Faults() { return faults_; }
    // The ordered log of the module's calls, off until started.
    CallLog& Calls() { return calls_; }
    const CallLog& Calls() const { return calls_; }
    // The colour services' state, the extension made with the host: the conversions run once
    // per sample, so reaching it costs one load rather than an extension lookup.
    ColorState& Colors() { return *colors_; }
    HandleStore& Handles() { return handles_; }
    StringCache& Strings() { return strings_; }
    ParamRegistry& Registry() { return params_; }
    SuiteRegistry& Suites() { return suites_; }
    EffectRegistry& Effects() { return effects_; }
    // The utility table the input record points to. Services added later point its slots at
    // their own callbacks; until then each slot fails with kHostErrNotProvided.
    UtilityCallbacks& Utils() { return utils_; }
    // The suite-services record the input record points to while suites are offered.
    SuiteServices& SuiteServicesRecord() { return suite_services_; }
    // Whether the input record offers suite services at all (null when not).
    void OfferSuites(bool offer) { in_.suites = offer ? &suite_services_ : nullptr; }
    // The code RegisterEffect answers with.
    void SetRegisterEffectReply(ErrCode code) { register_reply_ = code; }
    // The effect reference the host passes in the input record.
    EffectRef Effect() const { return in_.effect_ref; }

    // State of a service added later, made on first use and owned by this host, so that a new
    // service needs no member here: Extension<WorldStore>().
    template <typename T>
    T& Extension() {
        const std::size_t id = ExtensionId<T>();
        if (id >= extensions_.size()) extensions_.resize(id + 1);
        auto& slot = extensions_[id];
        if (!slot) slot = std::make_unique<Holder<T>>();
        return static_cast<Holder<T>&>(*slot).value;
    }

    // The extension of type T if one was made, else null.
    template <typename T>
    const T* FindExtension() const {
        const std::size_t id = ExtensionId<T>();
        if (id >= extensions_.size() || !extensions_[id]) return nullptr;
        return &static_cast<const Holder<T>&>(*extensions_[id]).value;
    }

    // Nothing left behind: no live or locked handle, cache or image, every suite given back, no
    // bad call, no handle disposed of while locked.
    bool Clean(std::string* why) const;

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    static std::size_t NextExtensionId();
    template <typename T>
    static std::size_t ExtensionId() {
        static const std::size_t id = NextExtensionId();
        return id;
    }
    template <typename T>
    struct Holder final : HolderBase {
        T value;
    };

    void InstallServices();
    [[noreturn]] static void NoCurrentHost();

    static void MakeCurrent(SimHost* host);

    static inline SimHost* current_ = nullptr;
    SimHost* previous_;
    ModuleLoader module_;
    FilterMainFn filter_main_ = nullptr;
    PluginDataEntryFn plugin_data_entry_ = nullptr;
    Kel_ZLStrCache_Opaque* const* string_table_ref_ = nullptr;

    FaultInjector faults_;
    CallLog calls_;
    HandleStore handles_;
    StringCache strings_;
    ParamRegistry params_;
    SuiteRegistry suites_;
    EffectRegistry effects_;
    ErrCode register_reply_ = 0;

    UtilityCallbacks utils_{};
    SuiteServices suite_services_{};
    InData in_{};
    OutData out_{};
    World output_{};
    // By extension id: a lookup costs an index, not a search.
    std::vector<std::unique_ptr<HolderBase>> extensions_;
    ColorState* colors_ = nullptr;
};

}  // namespace zv::sim

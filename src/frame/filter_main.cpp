// Dispatch of FilterMain's commands through one table, and the frame's own command handlers.
// Every handler follows the first-error rule; clean-up never replaces an earlier code.
#include "frame/filter_main.h"

#include <cstring>
#include <iterator>

#include "frame/module_words.h"
#include "params/param_index.h"
#include "frame/params.h"
#include "params/strings.h"
#include "host/event.h"
#include "host/host_calls.h"
#include "overlay/handle_event.h"
#include "render/render_frame.h"

namespace zv {
namespace {

constexpr char kSetupFailedText[] = "Zelvane could not be initialized.";

// Shown when the host asks for the about text before module setup, when no cache exists yet.
constexpr char kFixedAboutText[] =
    "Zelvane v2.0\nRenders the Mandelbrot set and its Julia sets as escape-time images.";

struct CommandArgs {
    const ModuleImage& image;
    InData& in;
    OutData& out;
    ParamDef** params;
    World* output;
    void* extra;
};

// What a command needs before it may run; without it the command returns Err::NotSetUp and
// touches nothing.
enum class Needs { Nothing, Module, ModuleAndInstance };

bool HandleHoldsBlock(HostHandle h) { return h != nullptr && *h != nullptr; }

bool ModuleIsSetUp(const InData& in) {
    return HandleHoldsBlock(in.global_data) &&
           static_cast<const GlobalData*>(*in.global_data)->string_cache != nullptr;
}

bool InstanceIsSetUp(const InData& in) { return HandleHoldsBlock(in.instance_data); }

Err Nothing(const CommandArgs&) noexcept { return Err::None; }

Err About(const CommandArgs& a) noexcept {
    if (!ModuleIsSetUp(a.in)) {
        host::Strcpy(a.in, a.out.message, kFixedAboutText);
        return Err::None;
    }
    const char* format = LookupString(a.in, STR_ABOUT);
    if (format == nullptr) format = kFixedAboutText;
    // %ld takes a long, which is the host platform's 32-bit integer.
    host::Sprintf(a.in, a.out.message, format, kVersionMajor, kVersionMinor);
    return Err::None;
}

Err GlobalSetup(const CommandArgs& a) noexcept {
    InData& in = a.in;
    OutData& out = a.out;
    Kel_ZLStrCache_Opaque* cache = a.image.string_table_ref;
    FirstError err;
    err.Note(host::CreateStringCache(in, &cache, a.image.base));
    HostHandle global = nullptr;
    if (err.Ok()) {
        global = host::NewHandle(in, sizeof(GlobalData));
        if (global == nullptr) {
            err.Note(Err::NoMemory);
        } else if (*global == nullptr) {  // a handle without a block is no memory either
            host::DisposeHandle(in, global);
            err.Note(Err::NoMemory);
        }
    }
    if (!err.Ok()) {
        // Whatever cache the variable holds goes back before the message is written.
        if (cache != nullptr) host::ReleaseStringCache(in, &cache);
        out.flags |= kOutFlagMessage;
        host::Strcpy(in, out.message, kSetupFailedText);
        return err.Code();
    }
    static_cast<GlobalData*>(*global)->string_cache = cache;
    out.global_data = global;
    in.global_data = global;
    out.version = kModuleVersion;
    out.flags = kModuleFlags;
    return Err::None;
}

Err GlobalTeardown(const CommandArgs& a) noexcept {
    InData& in = a.in;
    const HostHandle global = in.global_data;
    if (global == nullptr) return Err::None;
    if (*global != nullptr) {
        auto* data = static_cast<GlobalData*>(*global);
        Kel_ZLStrCache_Opaque* cache = data->string_cache;
        if (cache != nullptr) host::ReleaseStringCache(in, &cache);
        data->string_cache = nullptr;
    }
    host::DisposeHandle(in, global);
    in.global_data = nullptr;
    a.out.global_data = nullptr;
    return Err::None;
}

Err ParamsSetup(const CommandArgs& a) noexcept {
    FirstError err;
    for (std::int32_t i = PARAM_SET_CHOICE; i <= PARAM_HQ_GROUP_END && err.Ok(); ++i) {
        err.Note(DefineParam(i, a.in, a.out, a.params, a.output));
    }
    if (err.Ok()) {
        CustomUIRegistration reg{};
        reg.window_set = 1;  // the composition window
        err.Note(host::RegisterCustomUI(a.in, reg));
    }
    if (err.Ok()) a.out.num_params = PARAM_COUNT;
    return err.Code();
}

Err InstanceSetup(const CommandArgs& a) noexcept {
    // A handle already in the slots belongs to the host's earlier copy; it is not disposed of.
    const HostHandle h = host::NewHandle(a.in, sizeof(InteractionState));
    if (h == nullptr) return Err::NoMemory;
    if (*h == nullptr) {
        host::DisposeHandle(a.in, h);
        return Err::NoMemory;
    }
    std::memset(*h, 0, sizeof(InteractionState));
    a.out.instance_data = h;
    a.in.instance_data = h;
    return Err::None;
}

Err InstanceRelease(const CommandArgs& a) noexcept {
    if (a.in.instance_data == nullptr) return Err::None;
    host::DisposeHandle(a.in, a.in.instance_data);
    a.in.instance_data = nullptr;
    a.out.instance_data = nullptr;
    return Err::None;
}

Err Render(const CommandArgs& a) noexcept { return RenderFrame(&a.in, &a.out, a.params, a.output); }

Err Event(const CommandArgs& a) noexcept {
    return HandleEvent(&a.in, &a.out, a.params, a.output, static_cast<EventRecord*>(a.extra));
}

// Handlers are noexcept, so the table holds nothing that could throw: the drawing's exceptions
// become codes at the draw event's own boundary, and nothing else in the module raises one.
struct CommandRow {
    Err (*handler)(const CommandArgs&) noexcept;
    Needs needs;
};

// Indexed by command number; every number past the end does nothing.
constexpr CommandRow kCommands[] = {
    /* 0  about             */ {About, Needs::Nothing},  // has its own text before setup
    /* 1  module setup      */ {GlobalSetup, Needs::Nothing},
    /* 2                    */ {Nothing, Needs::Nothing},
    /* 3  module teardown   */ {GlobalTeardown, Needs::Nothing},
    /* 4  parameter setup   */ {ParamsSetup, Needs::Module},
    /* 5  instance setup    */ {InstanceSetup, Needs::Nothing},
    /* 6  instance resetup  */ {InstanceSetup, Needs::Nothing},
    /* 7  instance release  */ {InstanceRelease, Needs::Nothing},
    /* 8  instance flatten  */ {InstanceRelease, Needs::Nothing},
    /* 9                    */ {Nothing, Needs::Nothing},
    /* 10                   */ {Nothing, Needs::Nothing},
    /* 11 render            */ {Render, Needs::Module},
    /* 12                   */ {Nothing, Needs::Nothing},
    /* 13 (inert handler)   */ {Nothing, Needs::Nothing},
    /* 14                   */ {Nothing, Needs::Nothing},
    /* 15 interface event   */ {Event, Needs::ModuleAndInstance},
};

bool Ready(Needs needs, const InData& in) {
    switch (needs) {
        case Needs::Nothing:
            return true;
        case Needs::Module:
            return ModuleIsSetUp(in);
        case Needs::ModuleAndInstance:
            return ModuleIsSetUp(in) && InstanceIsSetUp(in);
    }
    return false;
}

}  // namespace

ErrCode RunCommand(const ModuleImage& image, std::int32_t command, InData* in, OutData* out,
                   ParamDef** params, World* output, void* extra) noexcept {
    const auto number = static_cast<std::uint32_t>(command);
    if (number >= std::size(kCommands)) return ToHost(Err::None);
    const CommandRow& row = kCommands[number];
    if (row.handler == Nothing) return ToHost(Err::None);
    // Without records there is nothing to read the host's services from.
    if (in == nullptr || out == nullptr || in->utils == nullptr) return ToHost(Err::NotSetUp);
    if (!Ready(row.needs, *in)) return ToHost(Err::NotSetUp);
    return ToHost(row.handler(CommandArgs{image, *in, *out, params, output, extra}));
}

}  // namespace zv

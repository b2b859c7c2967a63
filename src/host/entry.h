// The module's three exports, as the host sees them. Declarations only.
#pragma once

#include <cstdint>

#include "host/records.h"
#include "host/registration.h"
#include "host/string_table.h"

#if defined(_WIN32)
#define ZELVANE_EXPORT __declspec(dllexport)
#else
// Keeps the symbol visible even when the rest of the module is built with hidden visibility.
#define ZELVANE_EXPORT __attribute__((visibility("default")))
#endif

// Commands of FilterMain; the number is compared as unsigned.
enum class Command : std::uint32_t {
    About = 0,
    GlobalSetup = 1,
    GlobalTeardown = 3,
    ParamsSetup = 4,
    SequenceSetup = 5,
    // Runs the same handler as SequenceSetup: a new zeroed state goes into the slots, and a handle
    // already there is not disposed of.
    SequenceResetup = 6,
    SequenceTeardown = 7,
    // Frees the instance state just as SequenceTeardown does, so an Event before the next setup or
    // resetup gets Err::NotSetUp.
    SequenceFlatten = 8,
    Render = 11,
    // Answers Err::None before the records are even checked for null.
    Inert13 = 13,
    Event = 15,
};

using FilterMainFn = ErrCode (*)(std::int32_t command, InData* in, OutData* out,
                                 ParamDef** params, World* output, void* extra);
using PluginDataEntryFn = ErrCode (*)(void* host_ref, RegisterEffectFn register_effect);

inline constexpr char kFilterMainName[] = "FilterMain";
inline constexpr char kPluginDataEntryName[] = "PluginDataEntryFunction";
inline constexpr char kStringTableExportName[] = "VEXO_Zelvane_G_zref";

extern "C" {
ZELVANE_EXPORT ErrCode FilterMain(std::int32_t command, InData* in, OutData* out,
                                  ParamDef** params, World* output, void* extra) noexcept;
ZELVANE_EXPORT ErrCode PluginDataEntryFunction(void* host_ref,
                                               RegisterEffectFn register_effect) noexcept;
// The extern makes this a declaration only; exports.cpp holds the definition and its initial
// value.
ZELVANE_EXPORT extern Kel_ZLStrCache_Opaque* VEXO_Zelvane_G_zref;
}

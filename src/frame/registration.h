// The registration entry: describes the module's one effect to the host's callback. Uses no
// module state and allocates nothing.
#pragma once

#include <cstdint>

#include "host/registration.h"

namespace zv {

struct EffectRecord {
    const char* name_key;
    const char* match_name;
    const char* category_key;
    const char* entry_point;
    std::int32_t reserved;  // the only one of the three words that reaches the host
    std::uint32_t flags;    // the flags word of module setup
    std::uint32_t flags2;
};

struct PluginData {
    const char* path;         // not passed on
    const char* second_text;  // not passed on
    const EffectRecord* effects;
    std::int32_t effect_count;
};

// Offers every effect record in order while the callback answers 0; the last answer, or 0.
ErrCode RegisterEffects(void* host_ref, RegisterEffectFn register_effect) noexcept;

}  // namespace zv

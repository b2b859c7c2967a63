// The registration callback that the host hands to PluginDataEntryFunction. Declarations only.
#pragma once

#include <cstdint>

#include "host/types.h"

using RegisterEffectFn = ErrCode (*)(void* host_ref, const char* name_key, const char* match_name,
                                     const char* category_key, const char* entry_point,
                                     std::int32_t kind_code, std::int32_t a13, std::int32_t a21,
                                     std::int32_t reserved);

constexpr std::int32_t kEffectKindCode = 0x65464B54;  // 'e' 'F' 'K' 'T', most significant first

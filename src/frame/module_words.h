// The version and flags words the module hands to the host at module setup (the flags word is
// repeated in the registration record). What the bits mean is the host's business.
#pragma once

#include <cstdint>

namespace zv {

inline constexpr std::uint32_t kModuleVersion = 0x100605;  // shown as version 2.0
inline constexpr std::uint32_t kModuleFlags = 0x2008440;   // bits 6, 10, 15 and 25
inline constexpr long kVersionMajor = 2;
inline constexpr long kVersionMinor = 0;

}  // namespace zv

// The module's static string table and the descriptor the host's string cache reads. Data only:
// nothing here fetches a text (see strings.h for the lookup).
#pragma once

#include "host/string_table.h"

namespace zv {

// 36 entries and the terminator.
inline constexpr std::uint64_t kStringTableCount = 37;

// The descriptor whose address the exported VEXO_Zelvane_G_zref holds. Never written.
extern const StringTableDescriptor kStringTableDescriptor;

}  // namespace zv

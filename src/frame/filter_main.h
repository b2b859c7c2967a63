// Command dispatch of FilterMain and the frame's own commands: about, module setup and
// teardown, parameter setup, instance setup and release. Rendering and events are handed on.
#pragma once

#include <cstdint>

#include "host/err.h"
#include "host/records.h"
#include "host/string_table.h"

namespace zv {

// What only the exported layer knows: the value of VEXO_Zelvane_G_zref and where the loaded
// module starts in memory (the instance handle given to CreateStringCache).
struct ModuleImage {
    Kel_ZLStrCache_Opaque* string_table_ref;
    const void* base;
};

// The whole of FilterMain. No exception leaves it: every command handler is noexcept, and the
// only code that raises exceptions, the overlay drawing, turns them into the draw event's code
// where it ends (DrawOverlay).
ErrCode RunCommand(const ModuleImage& image, std::int32_t command, InData* in, OutData* out,
                   ParamDef** params, World* output, void* extra) noexcept;

}  // namespace zv

// The module's only exported symbols. Each export forwards to the frame at once; nothing else
// lives here, so the export list cannot grow by accident.
#include "frame/filter_main.h"
#include "frame/registration.h"
#include "params/string_table.h"
#include "host/entry.h"

#if defined(_WIN32)
extern "C" const char __ImageBase[];
#define ZV_MODULE_BASE __ImageBase
#else
// The linker places the ELF header at the start of the loaded image.
extern "C" const char __ehdr_start[] __attribute__((visibility("hidden")));
#define ZV_MODULE_BASE __ehdr_start
#endif

// The host's string cache reads the descriptor through this variable; the module never writes
// it.
Kel_ZLStrCache_Opaque* VEXO_Zelvane_G_zref = const_cast<Kel_ZLStrCache_Opaque*>(
    reinterpret_cast<const Kel_ZLStrCache_Opaque*>(&zv::kStringTableDescriptor));

ErrCode FilterMain(std::int32_t command, InData* in, OutData* out, ParamDef** params, World* output,
                   void* extra) noexcept {
    const zv::ModuleImage image{VEXO_Zelvane_G_zref, ZV_MODULE_BASE};
    return zv::RunCommand(image, command, in, out, params, output, extra);
}

ErrCode PluginDataEntryFunction(void* host_ref, RegisterEffectFn register_effect) noexcept {
    return zv::RegisterEffects(host_ref, register_effect);
}

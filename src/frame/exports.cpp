// Placeholder exports until the plug-in frame lands.
#include "host/entry.h"

Kel_ZLStrCache_Opaque* VEXO_Zelvane_G_zref = nullptr;

ErrCode FilterMain(std::int32_t, InData*, OutData*, ParamDef**, World*, void*) { return 0; }
ErrCode PluginDataEntryFunction(void*, RegisterEffectFn) { return 0; }

// Where a plug-in of ours that embeds the simulated host (frei0r, OBS) finds the effect module:
// $ZELVANE_MODULE, else the module file in the plug-in's own directory. POSIX only, like the
// plug-ins; header-only, so that the session library itself needs no dynamic-loader lookup.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "session/render_settings.h"

namespace zv::tools {

// `address` is any address inside the plug-in (one of its functions).
inline std::string ModuleBeside(const void* address) {
    if (const char* set = std::getenv(kModuleVariable); set != nullptr && *set != '\0') return set;
    Dl_info info{};
    std::filesystem::path dir = ".";
    if (dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
        const auto parent = std::filesystem::path(info.dli_fname).parent_path();
        if (!parent.empty()) dir = parent;
    }
    return (dir / ZELVANE_MODULE_FILE).string();
}

}  // namespace zv::tools

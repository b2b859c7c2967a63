// The module loader on ELF systems: dlopen, dlsym, and the image base from the loader's map.
#include <dlfcn.h>
#include <link.h>

#include "sim/module_loader.h"

namespace zv::sim {

bool ModuleLoader::Open(const std::string& path, std::string* error) {
    Close();
    void* native = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (native == nullptr) {
        const char* why = dlerror();
        if (error != nullptr) *error = why != nullptr ? why : ("cannot load " + path);
        return false;
    }
    const link_map* map = nullptr;
    if (dlinfo(native, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        if (error != nullptr) *error = "cannot find where " + path + " was loaded";
        dlclose(native);
        return false;
    }
    native_ = native;
    // l_addr is the load bias; the ELF header sits at the bias for a shared object linked at 0.
    base_ = reinterpret_cast<const void*>(map->l_addr);
    return true;
}

void* ModuleLoader::Symbol(const char* name) const {
    return native_ != nullptr ? dlsym(native_, name) : nullptr;
}

void ModuleLoader::Close() {
    if (native_ != nullptr) dlclose(native_);
    native_ = nullptr;
    base_ = nullptr;
}

}  // namespace zv::sim

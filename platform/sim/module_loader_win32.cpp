// The module loader on Windows: LoadLibrary, GetProcAddress; the image base is the HMODULE.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "sim/module_loader.h"

namespace zv::sim {

namespace {

std::string LastErrorText(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length != 0 && text != nullptr ? std::string(text, length) : "";
    if (text != nullptr) LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    return result.empty() ? "error " + std::to_string(code) : result;
}

}  // namespace

bool ModuleLoader::Open(const std::string& path, std::string* error) {
    Close();
    // A full path lets the loader look for the module's own imports (the support library)
    // beside the module rather than only beside the program.
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        if (error != nullptr) *error = "cannot load " + path + ": path too long or invalid";
        return false;
    }
    HMODULE native = LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (native == nullptr) {
        const DWORD code = GetLastError();
        if (error != nullptr) *error = "cannot load " + path + ": " + LastErrorText(code);
        return false;
    }
    native_ = native;
    // A module handle is the address at which its image was mapped.
    base_ = native;
    return true;
}

void* ModuleLoader::Symbol(const char* name) const {
    if (native_ == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(native_), name));
}

void ModuleLoader::Close() {
    if (native_ != nullptr) FreeLibrary(static_cast<HMODULE>(native_));
    native_ = nullptr;
    base_ = nullptr;
}

}  // namespace zv::sim

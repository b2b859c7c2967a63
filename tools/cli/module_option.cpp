// Finding and loading the effect module for a subcommand.
#include "cli/module_option.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "cli/subcommand.h"

namespace zv::tools {

std::filesystem::path ExecutablePath() {
#if defined(_WIN32)
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return n == 0 || n == MAX_PATH ? std::filesystem::path() : std::filesystem::path(buffer);
#else
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
#endif
}

std::string DefaultModulePath() {
    if (const char* named = std::getenv(kModuleVariable); named != nullptr && *named != '\0') {
        return named;
    }
    const auto exe = ExecutablePath();
    if (exe.empty()) return ZELVANE_MODULE_FILE;  // the working directory, as a last resort
    // In the build tree the module sits beside the command; installed, it is in the prefix's
    // lib/zelvane, found from bin/ so that the prefix can be moved whole.
    const auto beside = exe.parent_path() / ZELVANE_MODULE_FILE;
    const auto installed =
        exe.parent_path().parent_path() / "lib" / "zelvane" / ZELVANE_MODULE_FILE;
    std::error_code ec;
    if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec)) {
        return installed.string();
    }
    return beside.string();
}

std::string ModulePath(const std::optional<std::string>& given) {
    return given ? *given : DefaultModulePath();
}

bool LoadModule(const Subcommand& command, const std::optional<std::string>& module,
                sim::SimHost& host) {
    const std::string path = ModulePath(module);
    std::string error;
    if (host.Load(path, &error)) return true;
    std::fprintf(stderr, "zelvane %s: cannot load module: %s\n", command.name, error.c_str());
    return false;
}

}  // namespace zv::tools

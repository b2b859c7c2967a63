// Finding and loading the effect module for a subcommand.
#include "module_option.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "subcommand.h"

namespace zv::tools {
namespace {

// Settles which module file a subcommand loads and reports a failed load on stderr. LoadModule
// prefers the option's text to DefaultModulePath, which builds on ExecutablePath; an empty path
// from there means the executable could not be located.
std::filesystem::path ExecutablePath() {
#if defined(_WIN32)
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // A return equal to the buffer size means the path was cut off, so it counts as unknown rather
    // than naming a wrong directory.
    return n == 0 || n == MAX_PATH ? std::filesystem::path() : std::filesystem::path(buffer);
#else
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
#endif
}

}  // namespace

std::string DefaultModulePath() {
    const auto exe = ExecutablePath();
    if (exe.empty()) return ZELVANE_MODULE_FILE;  // the working directory, as a last resort
    return (exe.parent_path() / ZELVANE_MODULE_FILE).string();
}

bool LoadModule(const Subcommand& command, const Options& options, sim::SimHost& host) {
    const std::string path = options.Text(kModuleOption.name, DefaultModulePath());
    std::string error;
    if (host.Load(path, &error)) return true;
    std::fprintf(stderr, "zelvane %s: cannot load module: %s\n", command.name, error.c_str());
    return false;
}

}  // namespace zv::tools

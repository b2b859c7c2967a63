// Loading the built module with the platform's dynamic loader. One small interface; each
// platform supplies its own module_loader_<platform>.cpp. Knows nothing of the module's exports.
#pragma once

#include <string>

namespace zv::sim {

class ModuleLoader {
public:
    ModuleLoader() = default;
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;
    ~ModuleLoader() { Close(); }

    // Loads the module at path; false with a one-line reason in *error.
    bool Open(const std::string& path, std::string* error);
    // Address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    // Where the loaded image starts in memory (what the module itself sees as its base).
    const void* Base() const { return base_; }
    bool IsOpen() const { return native_ != nullptr; }
    void Close();

private:
    void* native_ = nullptr;
    const void* base_ = nullptr;
};

}  // namespace zv::sim

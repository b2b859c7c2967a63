// Opening a render session from a command's options.
#include "cli/open_session.h"

#include <memory>
#include <utility>

#include "cli/module_option.h"
#include "cli/png_reader.h"

namespace zv::tools {

namespace {

// The layer PNG, noting whether it was the file that failed.
struct CheckedLayer final : LayerSource {
    LayerPng png;
    bool failed = false;
    bool Fill(World& layer, std::string* error) override {
        failed = !png.Fill(layer, error);
        return !failed;
    }
};

}  // namespace

bool OpenSessionFromOptions(const SessionCommandLine& line, RenderSession* session,
                            std::string* error, bool* bad_input) {
    const RenderOptions& o = line.render;
    bool ignored = false;
    bool& bad = bad_input != nullptr ? *bad_input : ignored;
    bad = false;
    std::unique_ptr<CheckedLayer> layer;
    const CheckedLayer* checked = nullptr;
    if (!o.layer_png.empty()) {
        layer = std::make_unique<CheckedLayer>();
        checked = layer.get();
        // The header is read, and checked against the limits, before the module is loaded.
        if (!layer->png.Open(o.layer_png, error)) {
            bad = true;
            return false;
        }
    }
    const bool opened = session->Open(ModulePath(line.module), o, std::move(layer), error);
    bad = checked != nullptr && checked->failed;
    return opened;
}

}  // namespace zv::tools

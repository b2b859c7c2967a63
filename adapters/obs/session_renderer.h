// The OBS source's renders through a render session of the effect module, the path every host
// of ours takes into it; and the source's properties as the module registers them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render_thread.h"
#include "session/render_session.h"
#include "source_settings.h"

namespace zv::obs {

// What the source shows of the module: its properties and the values of every preset.
struct SourceCatalogue {
    std::vector<SourceParam> params;
    PresetValues presets;
};

// The catalogue of the module at module_path, read from one session opened and closed again.
// False with a one-line reason when the module cannot be set up or a preset not applied.
bool ReadSourceCatalogue(const std::string& module_path, SourceCatalogue* catalogue,
                         std::string* error);

// One session, opened at the first render and opened anew when the job's size changes; every
// use of it, and its end, under one lock shared by all sessions of the process (the module's
// render state is shared by its instances, and the simulated host finds its host through one
// current pointer).
class SessionRenderer : public Renderer {
public:
    explicit SessionRenderer(std::string module_path) : module_path_(std::move(module_path)) {}
    ~SessionRenderer() override;

    // A zoom adds zoom_speed x seconds to the magnification of the group the set is seen
    // through (the Julia group's for the two Julia sets, else the Mandelbrot group's), held
    // within its valid range.
    bool Render(const RenderJob& job, double seconds, Frame* frame, std::string* error) override;

private:
    std::string module_path_;
    std::unique_ptr<tools::RenderSession> session_;
    int width_ = 0, height_ = 0;
};

}  // namespace zv::obs

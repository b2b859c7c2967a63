// One module load and one effect instance in a simulated host, rendering frames with the
// geometry `zelvane render` fixes (see its help): the plumbing that `zelvane render`,
// `zelvane animate` and the frei0r plug-in share. Knows no command line and writes no file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/sim_host.h"
#include "image_buffer.h"
#include "render_options.h"

namespace zv::tools {

struct AlphaPlane;

class RenderSession {
public:
    // Builds the simulated host, which becomes the current one (see SimHost::CurrentScope).
    RenderSession() = default;
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;
    // Gives the frame images back and runs instance release and module teardown if Open set up.
    ~RenderSession();

    // Loads the module, sets the layer geometry and render quality of o, runs module, parameter
    // and instance setup and makes the frame images (the layer's alpha from layer_alpha when it
    // is given, else o's alpha or full). False with a one-line reason in *error.
    bool Open(const std::string& module_path, const RenderOptions& o, const AlphaPlane* layer_alpha,
              std::string* error);

    // Every parameter back to the value parameter setup registered.
    void ResetParams();
    // NAME=VALUE settings by the rules of `zelvane render --param`. False with a reason naming
    // the first setting refused; the settings before it stay applied.
    bool SetParams(const std::vector<ParamSetting>& settings, std::string* error);
    // Entry i of the parameter list (0 is the layer), as parameter setup registered it.
    ParamDef& Param(std::uint16_t index) { return host_.Param(index); }
    // The host's render quality for the next renders.
    void SetHighQuality(bool high);

    // Clears the output image and runs the render command. False with the code and the module's
    // message in *error.
    bool Render(std::string* error);
    // The output image of the last render.
    const World& Output() { return host_.Output(); }
    ArgbImage CopyOutput();
    // How many pixel passes the last render ran.
    std::size_t PassCount();

    // Rows done of the rows of the current render, as the host's pixel iteration reports them;
    // null to stop listening.
    void SetProgressListener(std::function<void(std::int32_t done, std::int32_t total)> listener);

    // Gives the images back and gives back whatever setup made; false with the teardown's error.
    bool Close(std::string* error);
    // After Close: what the module left behind (handles, caches, suites), or empty.
    std::string Leftovers() const;

    sim::SimHost& Host() { return host_; }

private:
    sim::SimHost host_;
    bool set_up_ = false;
    // The output image is still as the host made it, all zero: the first render needs no
    // clearing pass over memory it is about to overwrite.
    bool output_cleared_ = false;
    std::vector<ParamDef> registered_;  // entries 1.. of the list after parameter setup
};

// The pixels of an image of the simulated host, rows top to bottom.
ArgbImage CopyImage(const World& world);
// The rows of an image of the simulated host where they lie, valid while the image is.
ImageRows RowsOf(const World& world);

// "what failed with code N (0xN): the module's message" for a module error, or empty when the
// code is 0 and the module left no message.
std::string ModuleError(sim::SimHost& host, ErrCode code, const char* step);

}  // namespace zv::tools

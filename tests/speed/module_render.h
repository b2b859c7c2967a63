// Renders whole frames through FilterMain on a loaded module with the simulated host, for the
// proof that the fast paths change no byte and for the frame benchmarks. One ModuleRender (and
// so one simulated host) may be alive at a time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "params/param_index.h"
#include "sim/sim_host.h"

namespace zv::test {

struct FrameSetup {
    std::int32_t width = 64;
    std::int32_t height = 36;
    bool deep = false;
    bool high_quality = false;
    // Parameter values by index, written by the parameter's kind (popup and checkbox values as
    // integers, angles in degrees).
    std::vector<std::pair<std::uint16_t, double>> params;
    // Layer pixels made fully transparent, as (x, y).
    std::vector<std::pair<std::int32_t, std::int32_t>> transparent;
};

class ModuleRender {
public:
    // Loads the module and runs module, parameter and instance setup; Ok() tells whether all
    // of it worked, Error() why not.
    explicit ModuleRender(const std::string& module_path);
    ~ModuleRender();
    ModuleRender(const ModuleRender&) = delete;
    ModuleRender& operator=(const ModuleRender&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // One render command: the result code, and the output image's rows, top to bottom, in
    // *bytes (cleared on failure; none kept when bytes is null). Parameters not in `setup` keep
    // their defaults. Makes the frame images first and disposes of them after.
    ErrCode Render(const FrameSetup& setup, std::vector<std::uint8_t>* bytes);

    // For renders of one frame over and over, as a host keeps its buffers between frames:
    // Prepare sets the parameters and makes the frame images, which stay until the next Prepare
    // or Render; RenderPrepared runs the render command alone on them (the output image keeps
    // what the previous render left).
    ErrCode Prepare(const FrameSetup& setup);
    ErrCode RenderPrepared();
    sim::SimHost& Host() { return host_; }

private:
    void SetParam(std::uint16_t index, double value);

    sim::SimHost host_;
    std::string error_;
};

}  // namespace zv::test

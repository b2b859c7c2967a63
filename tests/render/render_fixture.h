// A fixture for renders through FilterMain on the loaded module: a simulated host set up as a
// host would (module, parameters, instance), frame images of a chosen size and depth, parameter
// setters, the host's call log of each render, and a teardown that proves nothing is left: no
// handle, image or suite, and OverlayPass-style state is the module's own business.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "params/param_index.h"
#include "sim/image_services.h"
#include "sim/sim_host.h"
#include "support/call_sequence.h"

namespace zv::test {

class RenderTest : public ::testing::Test {
public:
    // Names for the frame's own records in call-log lines: "layer", "output", "global",
    // "instance"; the temporary images and handles take the roles given.
    CallNames Names(std::initializer_list<std::string> images = {},
                    std::initializer_list<std::string> handles = {});

protected:
    void SetUp() override;
    void TearDown() override;

    // Layer and output images of width x height (also the full-resolution layer size).
    void Frame(std::int32_t width, std::int32_t height, bool deep);
    // Alpha of the layer at (x, y), in the depth's units.
    void SetLayerAlpha(std::int32_t x, std::int32_t y, std::uint32_t alpha);
    ErrCode Render();

    void SetPopup(std::uint16_t index, std::int32_t value) {
        host.Param(index).u.popup.value = value;
    }
    void SetCheckbox(std::uint16_t index, bool on) {
        host.Param(index).u.checkbox.value = on ? 1 : 0;
    }
    void SetSlider(std::uint16_t index, double value) { host.Param(index).u.slider.value = value; }
    void SetAngle(std::uint16_t index, double degrees) {
        host.Param(index).u.angle.value = static_cast<Fixed>(degrees * 65536.0);
    }
    // Escape limit 1 in both groups: every sample is inside the set.
    void AllInside() {
        SetSlider(PARAM_MANDEL_ESCAPE_LIMIT, 1);
        SetSlider(PARAM_JULIA_ESCAPE_LIMIT, 1);
    }

    Pixel8 At8(std::int32_t x, std::int32_t y) {
        return *sim::PixelOf<Pixel8>(host.Output(), x, y);
    }
    Pixel16 At16(std::int32_t x, std::int32_t y) {
        return *sim::PixelOf<Pixel16>(host.Output(), x, y);
    }
    const std::vector<sim::IterationCall>& Passes() { return sim::Images(host).iteration.Calls(); }
    // The host calls of the last Render(), in order.
    const std::vector<sim::LoggedCall>& Log() const { return host.Calls().Calls(); }
    std::size_t LiveHandles() { return host.Handles().Live(); }

    sim::SimHost host;
    std::size_t handles_before_ = 0;  // GlobalData and the instance record
    UtilityCallbacks original_utils_{};  // restored at the end: a test may plug in its own
};

}  // namespace zv::test

// Printing pixels in failures.
std::ostream& operator<<(std::ostream& os, const Pixel8& p);
std::ostream& operator<<(std::ostream& os, const Pixel16& p);
bool operator==(const Pixel8& a, const Pixel8& b);
bool operator==(const Pixel16& a, const Pixel16& b);

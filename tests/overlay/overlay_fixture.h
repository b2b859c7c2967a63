// A simulated host with the module loaded and set up for interface events on a 400 x 300 layer:
// Mandelbrot, z^2, X = -0.5, Y = 0, magnification 0, escape limit 300, Black And White. Every event
// goes through FilterMain; the teardown proves that nothing was left: no handle, suite, cache or
// path.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "params/param_index.h"
#include "sim/event_services.h"
#include "sim/image_services.h"
#include "sim/sim_host.h"
#include "overlay/handle_event.h"

namespace zv::test {

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host_.Load(ZELVANE_MODULE_PATH, &error)) << error;
        ASSERT_EQ(host_.SetUpAll(), 0);
        InData& in = host_.In();
        in.width = 400;
        in.height = 300;
        in.origin_x = 0;
        in.origin_y = 0;
        in.downsample_x = {1, 1};
        in.downsample_y = {1, 1};
        in.pixel_aspect = {1, 1};
        in.current_time = 12;
        in.time_scale = 24;
        Popup(PARAM_SET_CHOICE, 1);
        Popup(PARAM_EQUATION, 1);
        Popup(PARAM_PALETTE, 3);  // Black And White: no host conversion
        Slider(PARAM_MANDEL_X, -0.5);
        Slider(PARAM_MANDEL_Y, 0.0);
        Slider(PARAM_MANDEL_MAGNIFICATION, 0.0);
        Slider(PARAM_MANDEL_ESCAPE_LIMIT, 300.0);
        Slider(PARAM_JULIA_X, 0.0);
        Slider(PARAM_JULIA_Y, 0.0);
        Slider(PARAM_JULIA_MAGNIFICATION, 0.0);
        Slider(PARAM_JULIA_ESCAPE_LIMIT, 300.0);
        ClearChanged();
        host_.ClearOut();
        handles_after_setup_ = host_.Handles().Live();
    }

    void TearDown() override {
        EXPECT_EQ(Drawing().live_paths(), 0) << "paths not released";
        EXPECT_EQ(host_.TearDownAll(), 0);
        std::string why;
        EXPECT_TRUE(host_.Clean(&why)) << why;
    }

    // Sends the event through FilterMain; no event may leave a handle, an image, a suite or a
    // path behind (a path the library refused to release was given back).
    ErrCode Send(EventRecord& ev) {
        const ErrCode r = host_.Run(Command::Event, &ev);
        EXPECT_EQ(host_.Handles().Live(), handles_after_setup_) << "a handle leaked";
        EXPECT_EQ(sim::Images(host_).module_worlds.Live(), 0u) << "an image leaked";
        EXPECT_EQ(host_.Suites().Outstanding(), 0) << "a suite was not given back";
        EXPECT_EQ(Drawing().live_paths(), Drawing().refused_paths()) << "a path leaked";
        return r;
    }
    ErrCode Click(std::int32_t x, std::int32_t y, std::uint32_t mods = 0) {
        EventRecord& ev = Window().Begin(EventKind::Click);
        ev.point_x = x;
        ev.point_y = y;
        ev.modifiers = mods;
        return Send(ev);
    }
    ErrCode Drag(std::int32_t x, std::int32_t y, std::uint32_t mods = 0, bool last = false) {
        EventRecord& ev = Window().Begin(EventKind::Drag);
        ev.point_x = x;
        ev.point_y = y;
        ev.modifiers = mods;
        ev.last_drag = last ? 1 : 0;
        return Send(ev);
    }
    ErrCode Key(std::uint32_t code, std::uint32_t mods = 0) {
        EventRecord& ev = Window().Begin(EventKind::Key);
        ev.key_code = code;
        ev.modifiers = mods;
        return Send(ev);
    }
    ErrCode Draw() { return Send(Window().Begin(EventKind::Draw)); }

    void Popup(std::uint16_t i, std::int32_t v) { host_.Param(i).u.popup.value = v; }
    void Slider(std::uint16_t i, double v) { host_.Param(i).u.slider.value = v; }
    double Value(std::uint16_t i) { return host_.Param(i).u.slider.value; }
    bool Changed(std::uint16_t i) { return (host_.Param(i).id & kParamChanged) != 0; }
    void ClearChanged() {
        for (std::uint16_t i = 1; i < PARAM_COUNT; ++i) host_.Param(i).id &= ~kParamChanged;
    }
    void SetTool(Tool t) { Window().SetTool(static_cast<std::int32_t>(t)); }

    const InteractionState& State() {
        return *static_cast<const InteractionState*>(*host_.In().instance_data);
    }
    // An arrow drag over window (x, y) with the orbit modifier, leaving the orbit shown.
    void ShowOrbitAt(std::int32_t x, std::int32_t y) {
        SetTool(Tool::Arrow);
        ASSERT_EQ(Click(x, y, 0x800), 0);
        ASSERT_EQ(Drag(x, y, 0x800), 0);
        ASSERT_EQ(State().show_orbit, 1);
    }

    sim::EventServices& Services() { return sim::EventServicesOf(host_); }
    sim::EventWindow& Window() { return Services().window; }
    sim::DrawingLibrary& Drawing() { return Services().drawing; }

    // Half extent along the shorter side for a magnification, and the plane width and height of
    // one window pixel on the 400 x 300 layer, from the view's definition.
    static double HalfExtent(double m) {
        return std::exp(std::log(1e-17) * ((m + 29) / 129)) * 10000;
    }
    static double PixelWidth(double m) { return 2 * (400.0 / 300.0) * HalfExtent(m) / 400; }
    static double PixelHeight(double m) { return 2 * HalfExtent(m) / 300; }

    sim::SimHost host_;
    std::size_t handles_after_setup_ = 0;
};

}  // namespace zv::test

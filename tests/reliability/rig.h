// A simulated host with the module set up (module, parameters, instance), made fresh for every
// attempt of a sweep or row of a table, and the checks that every attempt shares: nothing left
// behind by the command, nothing left after the host's teardown, and a message flag that only
// ever announces one of the module's own texts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "params/param_index.h"
#include "fuzz/session.h"
#include "sim/event_services.h"
#include "sim/image_services.h"
#include "sim/sim_host.h"

namespace zv::test {

// Every text the module puts into the message buffer with the message flag.
inline bool IsModuleMessage(const std::string& text) {
    static const char* const kTexts[] = {
        "Zelvane could not be initialized.",   "Couldn\u2019t load App suite.",
        "Couldn\u2019t release App suite.",    "Couldn\u2019t load Helper suite.",
        "Couldn\u2019t release Helper suite.", "Not able to acquire KZFX Suite.",
        "Not able to release KZFX Suite.",
    };
    for (const char* t : kTexts) {
        if (text == t) return true;
    }
    return false;
}

class Rig {
public:
    Rig() {
        std::string error;
        EXPECT_TRUE(fuzz::PinModule(&error)) << error;
        EXPECT_TRUE(host_->Load(ZELVANE_MODULE_PATH, &error)) << error;
        EXPECT_EQ(host_->SetUpAll(), 0);
        handles_after_setup_ = host_->Handles().Live();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    sim::SimHost& host() { return *host_; }
    ParamDef& Param(std::uint16_t i) { return host_->Param(i); }
    void Popup(std::uint16_t i, std::int32_t v) { Param(i).u.popup.value = v; }
    void Checkbox(std::uint16_t i, bool on) { Param(i).u.checkbox.value = on ? 1 : 0; }
    void Slider(std::uint16_t i, double v) { Param(i).u.slider.value = v; }

    // Host-made layer and output images; the layer fully opaque. The full-resolution layer
    // size is the frame's.
    void Frame(std::int32_t width, std::int32_t height, bool deep) {
        ASSERT_EQ(sim::MakeFrameImages(*host_, width, height, deep, deep ? 32768 : 255), 0);
        host_->In().width = width;
        host_->In().height = height;
    }

    // An interface event on a 400 x 300 layer at full resolution, through FilterMain.
    void EventLayer(bool deep) {
        InData& in = host_->In();
        in.width = 400;
        in.height = 300;
        in.current_time = 12;
        in.time_scale = 24;
        Param(PARAM_INPUT).u.layer.flags = deep ? kWorldFlagDeep : 0;
    }
    sim::EventWindow& Window() { return sim::EventServicesOf(*host_).window; }
    ErrCode Send(EventRecord& ev) { return host_->Run(Command::Event, &ev); }
    ErrCode Send(EventKind kind, std::int32_t x = 0, std::int32_t y = 0, std::uint32_t mods = 0) {
        EventRecord& ev = Window().Begin(kind);
        ev.point_x = x;
        ev.point_y = y;
        ev.modifiers = mods;
        return Send(ev);
    }

    // Clears the message flag and buffer, so that a command's own message shows.
    void ClearMessage() {
        host_->Out().flags &= ~kOutFlagMessage;
        host_->Out().message[0] = '\0';
    }
    bool MessageFlag() { return (host_->Out().flags & kOutFlagMessage) != 0; }
    std::string Message() { return host_->Out().message; }

    // What a command must leave: the handles of setup and nothing else; no image, suite or
    // string cache beyond setup's; a message flag only with one of the module's texts.
    void ExpectNothingLeftByCommand() {
        EXPECT_EQ(host_->Handles().Live(), handles_after_setup_) << "a handle was left behind";
        EXPECT_EQ(sim::Images(*host_).module_worlds.Live(), 0u) << "an image was left behind";
        EXPECT_EQ(host_->Suites().Outstanding(), 0) << "a suite was not given back";
        if (MessageFlag()) {
            EXPECT_TRUE(IsModuleMessage(Message())) << Message();
        }
        // A path whose release the library refused was offered back; any other is a leak.
        if (const auto* events = host_->FindExtension<sim::EventServices>()) {
            EXPECT_EQ(events->drawing.live_paths(), events->drawing.refused_paths())
                << "a drawing path was not released";
        }
    }

    // Instance release and module teardown as a host sends them, then nothing may be live.
    void ExpectCleanTeardown() {
        host_->Faults().Reset();
        host_->OfferSuites(true);
        EXPECT_EQ(host_->TearDownAll(), 0);
        sim::DisposeFrameImages(*host_);
        std::string why;
        EXPECT_TRUE(host_->Clean(&why)) << why;
    }

private:
    std::unique_ptr<sim::SimHost> host_ = std::make_unique<sim::SimHost>();
    std::size_t handles_after_setup_ = 0;
};

}  // namespace zv::test

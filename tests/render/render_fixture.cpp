// The render fixture: setup, teardown checks and the call log.
#include "render_fixture.h"

#include <ostream>

namespace zv::test {

void RenderTest::SetUp() {
    std::string error;
    ASSERT_TRUE(host.Load(ZELVANE_MODULE_PATH, &error)) << error;
    ASSERT_EQ(host.SetUpAll(), 0);
    // Counted after the setup, so handles the module keeps for its whole life belong to the
    // baseline and only those a render leaves behind show up as a difference.
    handles_before_ = host.Handles().Live();
    original_utils_ = host.Utils();
}

// The leak checks come before TearDownAll, while the baseline handles are still held. Callbacks,
// faults and suites are put back before it too, so that nothing a test plugged in disturbs the
// module's own teardown. Clean comes last, once everything should be gone.
void RenderTest::TearDown() {
    EXPECT_EQ(sim::Images(host).module_worlds.Live(), 0u) << "temporary images left";
    EXPECT_EQ(host.Handles().Live(), handles_before_) << "orbit buffers left";
    sim::DisposeFrameImages(host);
    host.Calls().Stop();
    host.Utils() = original_utils_;
    host.Faults().Reset();
    host.OfferSuites(true);
    EXPECT_EQ(host.TearDownAll(), 0);
    std::string why;
    EXPECT_TRUE(host.Clean(&why)) << why;
}

void RenderTest::Frame(std::int32_t width, std::int32_t height, bool deep) {
    host.In().width = width;
    host.In().height = height;
    // The last argument is the layer's full alpha in the units of the depth. A failure here only
    // leaves Frame; the calling test goes on.
    ASSERT_EQ(sim::MakeFrameImages(host, width, height, deep, deep ? 32768 : 255), 0);
}

// The layer's own depth picks the pixel type. The value is cut to the channel's width, so 256 on
// an 8-bit layer would store 0.
void RenderTest::SetLayerAlpha(std::int32_t x, std::int32_t y, std::uint32_t alpha) {
    World& layer = host.Param(PARAM_INPUT).u.layer;
    if (sim::IsDeepWorld(layer)) {
        sim::PixelOf<Pixel16>(layer, x, y)->alpha = static_cast<std::uint16_t>(alpha);
    } else {
        sim::PixelOf<Pixel8>(layer, x, y)->alpha = static_cast<std::uint8_t>(alpha);
    }
}

// Clears the previous results first and logs only around the command, so Passes() and Log()
// describe this render even when a test renders repeatedly.
ErrCode RenderTest::Render() {
    host.ClearOut();
    sim::Images(host).iteration.ClearCalls();
    host.Calls().Start();
    const ErrCode r = host.Run(Command::Render);
    host.Calls().Stop();
    return r;
}

CallNames RenderTest::Names(std::initializer_list<std::string> images,
                            std::initializer_list<std::string> handles) {
    CallNames names(images, handles);
    names.Name(&host.Param(PARAM_INPUT).u.layer, "layer");
    names.Name(&host.Output(), "output");
    names.Name(host.In().global_data, "global");
    names.Name(host.In().instance_data, "instance");
    return names;
}

}  // namespace zv::test

std::ostream& operator<<(std::ostream& os, const Pixel8& p) {
    // Without the casts the 8-bit channels would print as characters.
    return os << "(" << int(p.alpha) << ", " << int(p.red) << ", " << int(p.green) << ", "
              << int(p.blue) << ")";
}
std::ostream& operator<<(std::ostream& os, const Pixel16& p) {
    return os << "(" << p.alpha << ", " << p.red << ", " << p.green << ", " << p.blue << ")";
}
bool operator==(const Pixel8& a, const Pixel8& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}
bool operator==(const Pixel16& a, const Pixel16& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

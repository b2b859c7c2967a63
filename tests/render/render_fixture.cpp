// The render fixture: setup, teardown checks and the call log.
#include "render_fixture.h"

#include <ostream>

namespace zv::test {
namespace {

// The log wraps the host's own callbacks; one fixture lives at a time.
struct CallLog {
    UtilityCallbacks original{};
    SuiteServices suites{};
    const SuiteServices* original_suites = nullptr;
    std::vector<LoggedCall> calls;
};
CallLog g_log;

ErrCode LogNewWorld(EffectRef e, std::int32_t w, std::int32_t h, std::int32_t f, World* world) {
    const ErrCode code = g_log.original.NewWorld(e, w, h, f, world);
    g_log.calls.push_back({"NewWorld", world});
    return code;
}
ErrCode LogDisposeWorld(EffectRef e, World* world) {
    g_log.calls.push_back({"DisposeWorld", world});
    return g_log.original.DisposeWorld(e, world);
}
ErrCode LogIterate8(InData* in, std::int32_t b, std::int32_t t, World* s, const Rect* a, void* r,
                    PixelFunc8 f, World* d) {
    g_log.calls.push_back({"IteratePixels8", d});
    return g_log.original.IteratePixels8(in, b, t, s, a, r, f, d);
}
ErrCode LogIterate16(InData* in, std::int32_t b, std::int32_t t, World* s, const Rect* a, void* r,
                     PixelFunc16 f, World* d) {
    g_log.calls.push_back({"IteratePixels16", d});
    return g_log.original.IteratePixels16(in, b, t, s, a, r, f, d);
}
HostHandle LogNewHandle(std::uint64_t size) {
    g_log.calls.push_back({"NewHandle", nullptr});
    return g_log.original.NewHandle(size);
}
void LogDisposeHandle(HostHandle h) {
    g_log.calls.push_back({"DisposeHandle", nullptr});
    g_log.original.DisposeHandle(h);
}
ErrCode LogAcquire(const char* name, std::int32_t version, const void** table) {
    g_log.calls.push_back({std::string("Acquire ") + name, nullptr});
    return g_log.original_suites->AcquireSuite(name, version, table);
}
ErrCode LogRelease(const char* name, std::int32_t version) {
    g_log.calls.push_back({std::string("Release ") + name, nullptr});
    return g_log.original_suites->ReleaseSuite(name, version);
}

}  // namespace

void RenderTest::SetUp() {
    std::string error;
    ASSERT_TRUE(host.Load(ZELVANE_MODULE_PATH, &error)) << error;
    ASSERT_EQ(host.SetUpAll(), 0);
    handles_before_ = host.Handles().Live();

    g_log = CallLog{};
    UtilityCallbacks& u = host.Utils();
    g_log.original = u;
    u.NewWorld = LogNewWorld;
    u.DisposeWorld = LogDisposeWorld;
    u.IteratePixels8 = LogIterate8;
    u.IteratePixels16 = LogIterate16;
    u.NewHandle = LogNewHandle;
    u.DisposeHandle = LogDisposeHandle;
    g_log.original_suites = host.In().suites;
    g_log.suites = SuiteServices{LogAcquire, LogRelease};
    host.In().suites = &g_log.suites;
}

void RenderTest::TearDown() {
    EXPECT_EQ(sim::Images(host).module_worlds.Live(), 0u) << "temporary images left";
    EXPECT_EQ(host.Handles().Live(), handles_before_) << "orbit buffers left";
    sim::DisposeFrameImages(host);
    host.In().suites = g_log.original_suites;
    host.Utils() = g_log.original;
    host.Faults().Reset();
    host.OfferSuites(true);
    EXPECT_EQ(host.TearDownAll(), 0);
    std::string why;
    EXPECT_TRUE(host.Clean(&why)) << why;
}

void RenderTest::Frame(std::int32_t width, std::int32_t height, bool deep) {
    host.In().width = width;
    host.In().height = height;
    ASSERT_EQ(sim::MakeFrameImages(host, width, height, deep, deep ? 32768 : 255), 0);
}

void RenderTest::SetLayerAlpha(std::int32_t x, std::int32_t y, std::uint32_t alpha) {
    World& layer = host.Param(PARAM_INPUT).u.layer;
    if (sim::IsDeepWorld(layer)) {
        sim::PixelOf<Pixel16>(layer, x, y)->alpha = static_cast<std::uint16_t>(alpha);
    } else {
        sim::PixelOf<Pixel8>(layer, x, y)->alpha = static_cast<std::uint8_t>(alpha);
    }
}

ErrCode RenderTest::Render() {
    host.ClearOut();
    sim::Images(host).iteration.ClearCalls();
    g_log.calls.clear();
    return host.Run(Command::Render);
}

const std::vector<LoggedCall>& RenderTest::Log() const { return g_log.calls; }

}  // namespace zv::test

std::ostream& operator<<(std::ostream& os, const Pixel8& p) {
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

// The built frei0r plug-in driven as a frei0r host drives it: what it declares, frames compared
// with renders of the same values, several instances alive at once, and bad input.
extern "C" {
#include <frei0r.h>
}
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "sim/sim_host.h"
#include "session/render_session.h"

namespace {

using zv::tools::ParamSetting;

// The plug-in's entry points, looked up by name as hosts do.
struct Plugin {
    // Null when the plug-in could not be loaded. The pointers below are not filled in then, so
    // this has to be checked before any of them is used.
    void* lib = nullptr;
    int (*init)();
    void (*deinit)();
    void (*plugin_info)(f0r_plugin_info_t*);
    void (*param_info)(f0r_param_info_t*, int);
    f0r_instance_t (*construct)(unsigned, unsigned);
    void (*destruct)(f0r_instance_t);
    void (*set)(f0r_instance_t, f0r_param_t, int);
    void (*get)(f0r_instance_t, f0r_param_t, int);
    void (*update)(f0r_instance_t, double, const std::uint32_t*, std::uint32_t*);

    // F is deduced from the member passed in, so each pointer gets the cast to its own signature.
    // A symbol that does not exist leaves the pointer null.
    template <typename F>
    void Find(F*& f, const char* name) {
        f = reinterpret_cast<F*>(dlsym(lib, name));
    }
};

// The library is loaded on the first call and shared by every test of this fixture; nothing here
// unloads it.
Plugin& ThePlugin() {
    static Plugin p = [] {
        Plugin q;
        // RTLD_NOW makes an unresolved symbol fail at this call instead of in the middle of a
        // test, and RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded later.
        q.lib = dlopen(ZELVANE_FREI0R_DIR "/zelvane.so", RTLD_NOW | RTLD_LOCAL);
        if (q.lib == nullptr) return q;
        q.Find(q.init, "f0r_init");
        q.Find(q.deinit, "f0r_deinit");
        q.Find(q.plugin_info, "f0r_get_plugin_info");
        q.Find(q.param_info, "f0r_get_param_info");
        q.Find(q.construct, "f0r_construct");
        q.Find(q.destruct, "f0r_destruct");
        q.Find(q.set, "f0r_set_param_value");
        q.Find(q.get, "f0r_get_param_value");
        q.Find(q.update, "f0r_update");
        return q;
    }();
    return p;
}

// One frame of RGBA bytes, 16-byte aligned as frei0r asks.
struct Frame {
    int width, height;
    std::vector<std::uint32_t> pixels;
    // The fill pattern makes pixels that update never wrote show up as differences from the
    // reference, which zeros might hide. The cast comes before the multiplication so that the
    // product is computed as size_t.
    Frame(int w, int h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0xDEADBEEF) {}
    const unsigned char* Bytes() const {
        return reinterpret_cast<const unsigned char*>(pixels.data());
    }
};

// The same frame through the render plumbing of `zelvane render`, as RGBA bytes.
std::vector<unsigned char> Reference(int w, int h, const std::vector<ParamSetting>& settings,
                                     bool high = false) {
    // Each call opens a session of its own, so no values carry over from an earlier reference.
    zv::tools::RenderSession session;
    zv::tools::RenderOptions o;
    o.width = w;
    o.height = h;
    o.high_quality = high;
    std::string error;
    // ASSERT cannot be used in a function that returns a value, so a failed step is recorded and
    // the function runs on.
    EXPECT_TRUE(session.Open(ZELVANE_MODULE_PATH, o, nullptr, &error)) << error;
    EXPECT_TRUE(session.SetParams(settings, &error)) << error;
    EXPECT_TRUE(session.Render(&error)) << error;
    const zv::tools::ArgbImage image = session.CopyOutput();
    std::vector<unsigned char> rgba;
    for (std::size_t i = 0; i < image.bytes.size(); i += 4) {
        // The session's pixels are alpha, red, green, blue. Taking offsets 1, 2, 3, 0 puts alpha
        // last, as in a frei0r frame.
        for (const std::size_t c : {1, 2, 3, 0}) rgba.push_back(image.bytes[i + c]);
    }
    return rgba;
}

::testing::AssertionResult SameFrame(const Frame& frame, const std::vector<unsigned char>& ref) {
    const std::size_t n = frame.pixels.size() * 4;
    // Checked first, because the loop indexes the reference by the frame's length.
    if (ref.size() != n) return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < n; ++i) {
        if (frame.Bytes()[i] != ref[i]) {
            // Stops at the first differing byte and turns its offset into a place: byte 13 is
            // pixel 3, channel 1, which is green. The int casts print numbers instead of
            // characters.
            return ::testing::AssertionFailure()
                   << "pixel " << i / 4 << " channel " << i % 4 << ": " << int(frame.Bytes()[i])
                   << " against " << int(ref[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

// SetUp runs before each test on the one shared library, so init is called repeatedly and has to
// answer 1 each time.
class Frei0rPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(p.lib, nullptr) << dlerror();
        ASSERT_NE(p.update, nullptr);
        ASSERT_EQ(p.init(), 1);
    }
    void SetDouble(f0r_instance_t inst, int index, double v) { p.set(inst, &v, index); }
    void SetString(f0r_instance_t inst, const char* text) {
        // frei0r passes a string parameter as a pointer to a char pointer, hence the address of s
        // below. Its type is not const, which forces the cast.
        f0r_param_string s = const_cast<char*>(text);
        p.set(inst, &s, kSettings);
    }
    static constexpr int kSettings = 21;
    Plugin& p = ThePlugin();
};

// A source takes no input frame, which is why the tests pass null for it in update. Popups such as
// Set Choice are declared as doubles, since frei0r has no list type.
TEST_F(Frei0rPlugin, DeclaresASourceWithTheEffectsParameters) {
    f0r_plugin_info_t info{};
    p.plugin_info(&info);
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_SOURCE);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
    EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
    ASSERT_EQ(info.num_params, 22);
    struct Row {
        int index;
        const char* name;
        int type;
    } rows[] = {
        {0, "Set Choice", F0R_PARAM_DOUBLE},
        {4, "Mandelbrot Magnification", F0R_PARAM_DOUBLE},
        {12, "Overlay", F0R_PARAM_BOOL},
        {15, "Hue", F0R_PARAM_DOUBLE},
        {19, "Oversample Method", F0R_PARAM_DOUBLE},
        {21, "Settings", F0R_PARAM_STRING},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starting from zeros, a field that param_info leaves unset is seen as null and fails the
        // checks below.
        f0r_param_info_t pi{};
        p.param_info(&pi, r.index);
        EXPECT_STREQ(pi.name, r.name);
        EXPECT_EQ(pi.type, r.type);
        EXPECT_NE(pi.explanation, nullptr);
    }
}

// Each row sets frei0r values on an instance and gives the effect's own values to the reference,
// so the mapping is tested by its pixels: 0.375 on -2..2 is julia_x -0.5, 0.0625 on 0..100 is
// magnification 6.25, and 0.25 of a turn is hue 90.
TEST_F(Frei0rPlugin, FramesEqualRendersOfTheSameValues) {
    struct Row {
        const char* what;
        std::vector<std::pair<int, double>> values;
        // Where the string and a value name the same parameter, the string wins: index 4 at 0.5
        // would mean magnification 50, but 12 is expected. In the refused row the escape limit of
        // 0 also discards the string's valid 12, so the 6.25 set by value stands.
        const char* settings;
        std::vector<ParamSetting> expected;
        bool high;
    } rows[] = {
        {"defaults", {}, "", {}, false},
        {"values mapped",
         {{0, 0.75},
          {1, 0.375},
          {6, 0.375},
          {7, 0.625},
          {8, 0.0625},
          {12, 1},
          {14, 0.25},
          {15, 0.25},
          {16, 0.5}},
         "",
         {{"set_choice", "5"},
          {"equation", "2"},
          {"julia_x", "-0.5"},
          {"julia_y", "0.5"},
          {"julia_magnification", "6.25"},
          {"overlay", "1"},
          {"palette", "2"},
          {"hue", "90"},
          {"cycle_steps", "31"}},
         false},
        {"settings win over values, high quality",
         {{2, 0}, {4, 0.5}, {19, 1}},
         "mandel_x=-0.743643887; mandel_y:0.131825904;mandel_magnification=12;quality=high",
         {{"mandel_x", "-0.743643887"},
          {"mandel_y", "0.131825904"},
          {"mandel_magnification", "12"},
          {"oversample_method", "2"}},
         true},
        {"a refused settings string is ignored whole",
         {{4, 0.0625}},
         "mandel_magnification=12;mandel_escape_limit=0",
         {{"mandel_magnification", "6.25"}},
         false},
        // Numbers as the command reads them: subnormal values taken, hexadecimal refused.
        {"a subnormal value is taken",
         {},
         "mandel_y=5e-324;mandel_magnification=12",
         {{"mandel_y", "5e-324"}, {"mandel_magnification", "12"}},
         false},
        {"a hexadecimal number refuses the string", {}, "mandel_magnification=0x1p3", {}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new instance for each row starts from the defaults, so a row needs to list only what
        // it changes.
        const f0r_instance_t inst = p.construct(48, 32);
        ASSERT_NE(inst, nullptr);
        for (const auto& [index, v] : r.values) SetDouble(inst, index, v);
        SetString(inst, r.settings);
        Frame frame(48, 32);
        p.update(inst, 0.0, nullptr, frame.pixels.data());
        EXPECT_TRUE(SameFrame(frame, Reference(48, 32, r.expected, r.high)));
        p.destruct(inst);
    }
}

// A host keeps what get reports and sets it back every frame: that must leave the defaults as
// they are, and a value it cannot use (NaN) must change nothing.
TEST_F(Frei0rPlugin, DefaultsReadBackAndSetAgainStayExact) {
    const f0r_instance_t inst = p.construct(48, 32);
    ASSERT_NE(inst, nullptr);
    // The loop stops short of the settings string, whose slot takes a char pointer and not a
    // double.
    for (int i = 0; i < kSettings; ++i) {
        // -1 lies outside the range checked below, so a get that writes nothing is caught.
        double v = -1;
        p.get(inst, &v, i);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1);
        // Setting the reported value back must give the exact default again. A slight rounding
        // error on the way, say in the centre's X of -0.703, could shift pixels in the frame
        // compared below.
        p.set(inst, &v, i);
    }
    SetDouble(inst, 3, std::numeric_limits<double>::quiet_NaN());
    f0r_param_string text = nullptr;
    SetString(inst, "mandel_magnification=1");
    // The text is read before destruct and is not freed here.
    p.get(inst, &text, kSettings);
    EXPECT_STREQ(text, "mandel_magnification=1");
    Frame frame(48, 32);
    p.update(inst, 0.0, nullptr, frame.pixels.data());
    // Magnification is the only value named, so any default moved by the round trip, or by the
    // NaN, would show as a difference.
    EXPECT_TRUE(SameFrame(frame, Reference(48, 32, {{"mandel_magnification", "1"}})));
    p.destruct(inst);
}

// Hosts make and end instances in any order, and each keeps its own size and values.
TEST_F(Frei0rPlugin, InstancesLiveSideBySide) {
    // Different sizes and different changed values make a mix-up between the instances visible in
    // the frames.
    const f0r_instance_t a = p.construct(32, 16);
    const f0r_instance_t b = p.construct(40, 24);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    SetDouble(a, 4, 0.125);
    SetDouble(b, 14, 0.5);
    Frame fa(32, 16), fb(40, 24);
    p.update(a, 0.0, nullptr, fa.pixels.data());
    p.update(b, 0.0, nullptr, fb.pixels.data());
    EXPECT_TRUE(SameFrame(fa, Reference(32, 16, {{"mandel_magnification", "12.5"}})));
    p.destruct(a);  // the first made ends first
    // Made while b is alive and after a has ended, so that whatever the ending and the new start
    // do to shared state happens before b renders again.
    const f0r_instance_t c = p.construct(16, 8);
    ASSERT_NE(c, nullptr);
    Frame again(40, 24);
    // The time differs from b's first update, but the reference has no time at all: the frame
    // depends on the values only.
    p.update(b, 1.0, nullptr, again.pixels.data());
    EXPECT_TRUE(SameFrame(again, Reference(40, 24, {{"palette", "4"}})));
    p.destruct(b);
    p.destruct(c);
}

TEST_F(Frei0rPlugin, RefusesWhatItCannotRender) {
    EXPECT_EQ(p.construct(0, 8), nullptr);
    EXPECT_EQ(p.construct(8, 40000), nullptr);
    // The variable names the module to load, so pointing it at a path that does not exist makes
    // construct fail and return null.
    ASSERT_EQ(setenv("ZELVANE_MODULE", "/nonexistent/Zelvane.so", 1), 0);
    EXPECT_EQ(p.construct(8, 8), nullptr);
    // Must come before the next construct, which has to find the real module again.
    unsetenv("ZELVANE_MODULE");
    // Calls with nothing to work on are ignored.
    const f0r_instance_t inst = p.construct(8, 8);
    ASSERT_NE(inst, nullptr);
    double v = 0.5;
    // -1 and 22 are the nearest indices outside the valid 0..21.
    p.set(inst, &v, -1);
    p.set(inst, &v, 22);
    p.set(inst, nullptr, 0);
    p.update(inst, 0.0, nullptr, nullptr);
    p.update(nullptr, 0.0, nullptr, nullptr);
    Frame frame(8, 8);
    p.update(inst, 0.0, nullptr, frame.pixels.data());
    // Equality with a render of the defaults shows that none of the ignored calls changed the
    // instance.
    EXPECT_TRUE(SameFrame(frame, Reference(8, 8, {})));
    p.destruct(inst);
}

}  // namespace

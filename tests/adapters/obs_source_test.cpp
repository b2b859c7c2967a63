// The OBS source without OBS: its properties from the module's registered parameters, its
// settings as a render job, the render thread against a fake renderer (when it renders, on which
// thread, and that stopping joins it and ends the renderer first), and the session renderer's
// frames against renders of the same values.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render_thread.h"
#include "session/presets.h"
#include "session/render_session.h"
#include "session_renderer.h"
#include "source_settings.h"
#include "text/number_text.h"

namespace {

using namespace std::chrono_literals;
using zv::obs::Frame;
using zv::obs::RenderJob;
using zv::obs::RenderThread;
using zv::obs::SourceParam;
using zv::tools::ParamSetting;

// Reads the module anew on each call. A failure is recorded but does not stop the caller, which
// gets whatever was filled in.
zv::obs::SourceCatalogue TheCatalogue() {
    zv::obs::SourceCatalogue catalogue;
    std::string error;
    EXPECT_TRUE(zv::obs::ReadSourceCatalogue(ZELVANE_MODULE_PATH, &catalogue, &error)) << error;
    return catalogue;
}

std::vector<SourceParam> TheParams() { return TheCatalogue().params; }

// The result points into params, so callers keep the vector in a local variable rather than pass a
// temporary.
const SourceParam* Find(const std::vector<SourceParam>& params, const std::string& name) {
    for (const SourceParam& p : params) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

TEST(ObsSourceParams, EveryParameterUnderItsParamNameInsideItsGroup) {
    const std::vector<SourceParam> params = TheParams();
    ASSERT_FALSE(params.empty());
    struct Row {
        const char* name;
        ParamKind kind;
        // Limits and default are compared exactly. The default of mandel_x is a float widened to
        // double, which differs from the double -0.703, hence the cast in its row.
        double min, max, step, dflt;
    } rows[] = {
        // The plane's valid range has too many steps of 1e-8 for a slider: the host slider's.
        {"mandel_x", ParamKind::FloatSlider, -2, 2, 1e-8, double(-0.703f)},
        {"mandel_magnification", ParamKind::FloatSlider, -29, 100, 0.1, 0},
        {"julia_escape_limit", ParamKind::FloatSlider, 1, 1000000, 1, 300},
        {"cycle_steps", ParamKind::FloatSlider, 1, 32768, 1, 29},
        {"set_choice", ParamKind::Popup, 1, 6, 1, 1},
        {"overlay", ParamKind::Checkbox, 0, 0, 1, 0},
        {"hue", ParamKind::Angle, 0, 360, 0.01, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const SourceParam* p = Find(params, r.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, r.kind);
        EXPECT_EQ(p->min, r.min);
        EXPECT_EQ(p->max, r.max);
        // The step alone is compared with a tolerance of a few units in the last place, as steps
        // like 0.1 and 1e-8 have no exact binary form.
        EXPECT_DOUBLE_EQ(p->step, r.step);
        EXPECT_EQ(p->dflt, r.dflt);
    }
    const SourceParam* set = Find(params, "set_choice");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->items.size(), 6u);
    // Items count from 0 here but from 1 in a setting: items[4] is what set_choice=5 selects.
    EXPECT_EQ(set->items[4], "Julia");
    // Groups open and close in turn, each named by its identifier and labelled by the module.
    std::string open;
    int groups = 0;
    for (const SourceParam& p : params) {
        EXPECT_NE(p.name, "") << "index " << p.index;
        // While a group is open, its name is in open; an empty string means none is. Groups may
        // therefore neither nest nor end twice.
        if (p.kind == ParamKind::GroupStart) {
            EXPECT_EQ(open, "") << p.name << " opens inside " << open;
            open = p.name;
            ++groups;
            EXPECT_NE(p.label, "");
        } else if (p.kind == ParamKind::GroupEnd) {
            EXPECT_NE(open, "") << "a group ends that never started";
            open.clear();
        }
    }
    // The last group has to be closed as well.
    EXPECT_EQ(open, "");
    EXPECT_EQ(groups, 5);
    EXPECT_NE(Find(params, "mandel_group"), nullptr);
}

// OBS's settings as a map; a name holds a user value when it is in `set`.
struct FakeSettings : zv::obs::SettingsEditor {
    // Size and quality have values without being in set, as defaults supplied by the host would.
    std::map<std::string, double> numbers{{"width", 320}, {"height", 180}};
    std::map<std::string, std::string> strings{{"quality", "low"}};
    std::map<std::string, bool> set;
    bool IsSet(const char* name) const override { return set.count(name) != 0; }
    // A name without a value reads as 0, the way OBS's own settings answer; Int and Bool build on
    // this.
    double Double(const char* name) const override {
        return numbers.count(name) ? numbers.at(name) : 0;
    }
    long long Int(const char* name) const override { return static_cast<long long>(Double(name)); }
    bool Bool(const char* name) const override { return Double(name) != 0; }
    std::string String(const char* name) const override {
        return strings.count(name) ? strings.at(name) : "";
    }
    // Value and mark go in together. The numeric setters below use this too, so what the code
    // under test writes counts as set by the user.
    void User(const std::string& name, double v) {
        numbers[name] = v;
        set[name] = true;
    }
    // Drops value and mark together, after which the name reads as 0 and IsSet is false.
    void Unset(const char* name) override {
        numbers.erase(name);
        set.erase(name);
    }
    void SetDouble(const char* name, double v) override { User(name, v); }
    void SetInt(const char* name, long long v) override { User(name, double(v)); }
    void SetBool(const char* name, bool v) override { User(name, v); }
    // Strings are not marked, so writing applied_preset does not add to the size of set that the
    // preset test counts.
    void SetString(const char* name, const std::string& v) override { strings[name] = v; }
};

// As text, two lists can be compared with one EXPECT_EQ, and a mismatch prints readable name=value
// pairs.
std::vector<std::string> Texts(const std::vector<ParamSetting>& settings) {
    std::vector<std::string> texts;
    for (const ParamSetting& p : settings) texts.push_back(p.name + "=" + p.value);
    return texts;
}

TEST(ObsSourceSettings, ThePresetFirstThenOnlyWhatTheUserSet) {
    const std::vector<SourceParam> params = TheParams();
    FakeSettings s;
    // Defaults the user never touched are left to the module's registered defaults.
    s.numbers["palette"] = 4;
    RenderJob job;
    std::string error;
    ASSERT_TRUE(zv::obs::ReadJob(params, s, &job, &error)) << error;
    EXPECT_EQ(job.width, 320);
    EXPECT_EQ(job.height, 180);
    EXPECT_FALSE(job.high_quality);
    EXPECT_EQ(job.zoom_speed, 0);
    // The palette 4 above went into numbers without a mark in set, so it must not appear among the
    // job's parameters.
    EXPECT_TRUE(job.params.empty());

    s.strings["preset"] = "julia-rabbit";
    s.strings["quality"] = "high";
    s.numbers["zoom_speed"] = 0.5;
    s.User("palette", 3);
    s.User("overlay", 1);
    s.User("mandel_x", -0.1);
    ASSERT_TRUE(zv::obs::ReadJob(params, s, &job, &error)) << error;
    std::vector<ParamSetting> expected =
        zv::tools::PresetSettings(*zv::tools::FindPreset("julia-rabbit", &error));
    // The user's values follow the preset's, and not in the order they were set: palette was set
    // first and is expected last.
    expected.push_back({"mandel_x", zv::tools::NumberText(-0.1)});  // exact
    expected.push_back({"overlay", "1"});
    expected.push_back({"palette", "3"});
    EXPECT_EQ(Texts(job.params), Texts(expected));
    EXPECT_TRUE(job.high_quality);
    EXPECT_EQ(job.zoom_speed, 0.5);
}

// Choosing a preset puts its values into the controls, the rest back to their defaults, once:
// opening the properties again with the same preset leaves what the user changed since.
TEST(ObsSourceSettings, APresetChosenFillsTheControlsOnce) {
    const zv::obs::SourceCatalogue catalogue = TheCatalogue();
    ASSERT_EQ(catalogue.presets.size(), std::size_t(zv::tools::kPresetCount));
    FakeSettings s;
    // The preset says nothing about cycle_steps, so this value has to be cleared when the preset
    // is put in.
    s.User("cycle_steps", 12);
    s.strings["preset"] = "julia-disk";
    EXPECT_TRUE(zv::obs::PutPresetIntoControls(catalogue.params, catalogue.presets, s));
    // set_choice=julia mandel_x=-0.390541 mandel_y=-0.586788 julia_magnification=1.5
    // palette=hue, as the module reads them: items by number, sliders as stored.
    const std::map<std::string, double> expected = {{"set_choice", 5},
                                                    {"mandel_x", -0.390541},
                                                    {"mandel_y", -0.586788},
                                                    {"julia_magnification", 1.5},
                                                    {"palette", 2}};
    // The equal size together with the lookups below shows that nothing beyond the preset's five
    // values is set.
    EXPECT_EQ(s.set.size(), expected.size());
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(s.set.count(name), 1u);
        // Compared exactly: a value such as -0.390541 that had passed through a float would fail
        // here.
        EXPECT_EQ(s.numbers[name], value);
    }
    EXPECT_EQ(s.set.count("cycle_steps"), 0u) << "a value the preset does not name stays";
    EXPECT_EQ(s.strings["applied_preset"], "julia-disk");
    // From here the user's palette differs from the preset's 2. applied_preset already names the
    // chosen preset, so the second call has to report no change and leave the 6 alone.
    s.User("palette", 6);
    EXPECT_FALSE(zv::obs::PutPresetIntoControls(catalogue.params, catalogue.presets, s));
    EXPECT_EQ(s.numbers["palette"], 6);
    // The render of such settings is the preset's place with the user's palette.
    RenderJob job;
    std::string error;
    ASSERT_TRUE(zv::obs::ReadJob(catalogue.params, s, &job, &error)) << error;
    const std::vector<std::string> texts = Texts(job.params);
    // The controls hold the item's number, so the job carries set_choice=5 and not just the
    // preset's word for it.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "set_choice=5"), texts.end());
    EXPECT_EQ(texts.back(), "palette=6");
    // No preset: every control back to its default.
    s.strings["preset"] = "";
    EXPECT_TRUE(zv::obs::PutPresetIntoControls(catalogue.params, catalogue.presets, s));
    // Even the palette the user changed after choosing the preset is given up.
    EXPECT_TRUE(s.set.empty());
}

TEST(ObsSourceSettings, RefusesSizesAndPresetsItCannotRender) {
    const std::vector<SourceParam> params = TheParams();
    struct Row {
        double width, height;
        const char* preset;
        const char* error;
    } rows[] = {
        {0, 180, "", "cannot render a 0x180 frame"},
        {320, 32768, "", "cannot render a 320x32768 frame"},
        {-5, 10, "", "cannot render a -5x10 frame"},
        {320, 180, "no-such-place", "no-such-place"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.error);
        FakeSettings s;
        // Written without a mark in set: the size is read whether or not the user touched it.
        s.numbers["width"] = r.width;
        s.numbers["height"] = r.height;
        s.strings["preset"] = r.preset;
        RenderJob job;
        std::string error;
        EXPECT_FALSE(zv::obs::ReadJob(params, s, &job, &error));
        // Looks for a part of the message, so the wording around it may change. In the last row
        // the size is valid and the refusal has to come from the preset's name.
        EXPECT_NE(error.find(r.error), std::string::npos) << error;
    }
}

// A renderer that records what it renders and where, fails when told, and counts the live ones.
struct Record {
    // Guards seconds, widths and reports, which the render thread appends to while a test may read
    // them. The atomics are polled without it.
    std::mutex lock;
    std::vector<double> seconds;
    std::vector<int> widths;
    // Plain fields: tests read made_on after seeing a delivery and ended_on after Stop has joined
    // the thread, so neither read meets a write.
    std::thread::id made_on, ended_on;
    std::atomic<int> alive{0};
    std::atomic<int> delivered{0};
    std::vector<std::string> reports;
    // Set before the thread starts and left alone afterwards, so it needs no lock.
    bool fail = false;
    std::atomic<bool> hold{false};  // renders wait while it is set
    // made does not go down when a renderer ends, unlike alive, so it tells a restart from a
    // renderer that went on. entered counts renders begun, including one still held.
    std::atomic<int> made{0}, entered{0};
};

class FakeRenderer : public zv::obs::Renderer {
public:
    // Runs on whichever thread calls the factory, which is how the tests learn where the renderer
    // is made.
    explicit FakeRenderer(Record& r) : r_(r) {
        r_.made_on = std::this_thread::get_id();
        ++r_.alive;
        ++r_.made;
    }
    ~FakeRenderer() override {
        r_.ended_on = std::this_thread::get_id();
        --r_.alive;
    }
    bool Render(const RenderJob& job, double seconds, Frame* frame, std::string* error) override {
        // Counted before the wait, so a test can tell that a render is under way. The wait holds
        // no lock, and a test has to clear hold before Stop, which waits for this render.
        ++r_.entered;
        while (r_.hold) std::this_thread::yield();
        const std::lock_guard guard(r_.lock);
        // Recorded before the failure is decided, so failed renders count as attempts too.
        r_.seconds.push_back(seconds);
        r_.widths.push_back(job.width);
        if (r_.fail) {
            *error = "it failed";
            return false;
        }
        // The size is enough: the tests of the thread count deliveries and look at no pixels.
        frame->width = job.width;
        frame->height = job.height;
        return true;
    }

private:
    Record& r_;
};

// All three callbacks keep a reference to r, so the Record has to be declared before the thread
// and outlive it. The factory makes a new renderer on each call.
RenderThread MakeThread(Record& r) {
    return RenderThread([&r] { return std::make_unique<FakeRenderer>(r); },
                        [&r](const Frame&) { ++r.delivered; },
                        [&r](const std::string& e) {
                            const std::lock_guard guard(r.lock);
                            r.reports.push_back(e);
                        });
}

template <typename Pred>
bool Within(std::chrono::milliseconds limit, Pred pred) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return pred();
}

// With the default zoom of 0 a job is rendered once; any other speed keeps the thread rendering.
RenderJob Job(int width, double zoom = 0) {
    RenderJob job;
    job.width = width;
    job.height = 10;
    job.zoom_speed = zoom;
    return job;
}

TEST(ObsRenderThread, RendersEachChangeOnItsOwnThreadAndEndsTheRendererWhenStopped) {
    Record r;
    RenderThread thread = MakeThread(r);
    // Set before Start just stores the job; the first render happens once the thread runs.
    thread.Set(Job(16));
    EXPECT_EQ(r.alive, 0) << "nothing starts before Start";
    thread.Start();
    ASSERT_TRUE(Within(5000ms, [&] { return r.delivered == 1; }));
    EXPECT_NE(r.made_on, std::this_thread::get_id());
    thread.Set(Job(32));
    ASSERT_TRUE(Within(5000ms, [&] { return r.delivered == 2; }));
    // Leaves time for a surplus frame to arrive, which the wait for the second delivery would not
    // notice.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(r.delivered, 2) << "a job without a zoom renders once";
    {
        const std::lock_guard guard(r.lock);
        EXPECT_EQ(r.widths, (std::vector<int>{16, 32}));
        // Without a zoom the renderer is given time 0, however long ago the job was set.
        EXPECT_EQ(r.seconds, (std::vector<double>{0, 0}));
    }
    thread.Stop();
    EXPECT_FALSE(thread.Running());
    EXPECT_EQ(r.alive, 0) << "the renderer (its session, the module) outlives the thread";
    // The renderer must end on the thread that made it, not on the one that calls Stop.
    EXPECT_EQ(r.ended_on, r.made_on);
    // A job set while stopped is kept, not rendered: width 48 turns up after the next Start.
    thread.Set(Job(48));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(r.delivered, 2) << "rendered after Stop";
    // Shown again: a new renderer renders the latest job.
    thread.Start();
    ASSERT_TRUE(Within(5000ms, [&] { return r.delivered == 3; }));
    EXPECT_EQ(r.alive, 1);
    thread.Stop();
    thread.Stop();  // twice is harmless
    EXPECT_EQ(r.alive, 0);
    const std::lock_guard guard(r.lock);
    EXPECT_EQ(r.widths.back(), 48);
}

// Hiding a source asks its thread to end without waiting for the frame under way (OBS may hide
// it on its graphics thread); the thread ends its renderer by itself after that frame, which is
// dropped. Shown again before it has ended, the same thread and renderer go on.
TEST(ObsRenderThread, RequestStopNeverWaitsForARender) {
    Record r;
    RenderThread thread = MakeThread(r);
    // Set before the start, so the first render is certain to be caught in its wait.
    r.hold = true;
    thread.Set(Job(16));
    thread.Start();
    ASSERT_TRUE(Within(5000ms, [&] { return r.entered == 1; }));
    thread.RequestStop();  // returns while the render still waits
    // Still alive although RequestStop has returned: the call did not wait for the held render.
    EXPECT_EQ(r.alive, 1);
    r.hold = false;
    EXPECT_TRUE(Within(5000ms, [&] { return r.alive == 0; })) << "the renderer outlives the thread";
    EXPECT_EQ(r.delivered, 0) << "a frame finished after RequestStop was handed on";
    // Running tells whether a thread is still to be joined, not whether it is working: it stays
    // true until Stop.
    EXPECT_TRUE(thread.Running()) << "not joined yet";
    thread.Stop();
    EXPECT_FALSE(thread.Running());

    r.hold = true;
    thread.Start();
    ASSERT_TRUE(Within(5000ms, [&] { return r.entered == 2; }));
    thread.RequestStop();
    thread.Set(Job(24));
    thread.Start();  // before the thread saw the request: it goes on
    r.hold = false;
    // Nothing was delivered before, so the two frames are the held one of width 16, no longer
    // dropped, and the one of width 24.
    EXPECT_TRUE(Within(5000ms, [&] { return r.delivered == 2; }));
    // Start was called three times, but the third found the thread still there: one renderer from
    // the first, one from the second.
    EXPECT_EQ(r.made, 2) << "one renderer a start of the thread";
    EXPECT_EQ(r.alive, 1);
    thread.Stop();
    EXPECT_EQ(r.alive, 0);
}

TEST(ObsRenderThread, AZoomRendersOnWithTheTimeSinceTheJobWasSet) {
    Record r;
    {
        RenderThread thread = MakeThread(r);
        thread.Set(Job(16, 1.5));
        thread.Start();
        ASSERT_TRUE(Within(5000ms, [&] { return r.delivered >= 4; }));
        thread.Set(Job(16));  // zoom off: one more frame, then it waits
        ASSERT_TRUE(Within(5000ms, [&] {
            const std::lock_guard guard(r.lock);
            // A zoom's later frames have times above 0, so a last entry of 0 can come only from
            // the job without a zoom.
            return !r.seconds.empty() && r.seconds.back() == 0;
        }));
        const int delivered = r.delivered;
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(r.delivered, delivered);
        // The destructor stops and joins.
    }
    EXPECT_EQ(r.alive, 0);
    const std::lock_guard guard(r.lock);
    // At least four frames of the zoom and the one after it.
    ASSERT_GE(r.seconds.size(), 5u);
    // The bound leaves out the last frame, whose time is back at 0: with 6 entries, i runs from 1
    // to 4 and entry 5 is not compared.
    for (std::size_t i = 1; i + 1 < r.seconds.size(); ++i) {
        EXPECT_GT(r.seconds[i], r.seconds[i - 1]) << "frame " << i;
    }
}

TEST(ObsRenderThread, AFailureIsToldOnceUntilItChanges) {
    Record r;
    r.fail = true;
    RenderThread thread = MakeThread(r);
    // The zoom keeps the thread rendering, so the same failure comes again and again.
    thread.Set(Job(16, 1));
    thread.Start();
    ASSERT_TRUE(Within(5000ms, [&] {
        const std::lock_guard guard(r.lock);
        // Attempts are counted by their recorded times, because a failed render delivers nothing.
        return r.seconds.size() >= 4;
    }));
    thread.Stop();
    EXPECT_EQ(r.delivered, 0);
    const std::lock_guard guard(r.lock);
    // Four or more equal failures, one report.
    EXPECT_EQ(r.reports, std::vector<std::string>{"it failed"});
}

// `zelvane render`'s frame of the same values, as BGRA.
std::vector<unsigned char> Reference(int w, int h, const std::vector<ParamSetting>& settings) {
    // A session of its own for each call, so nothing the renderer under test did can reach the
    // reference.
    zv::tools::RenderSession session;
    zv::tools::RenderOptions o;
    o.width = w;
    o.height = h;
    std::string error;
    EXPECT_TRUE(session.Open(ZELVANE_MODULE_PATH, o, nullptr, &error)) << error;
    EXPECT_TRUE(session.SetParams(settings, &error)) << error;
    EXPECT_TRUE(session.Render(&error)) << error;
    const zv::tools::ArgbImage image = session.CopyOutput();
    std::vector<unsigned char> bgra;
    for (std::size_t i = 0; i < image.bytes.size(); i += 4) {
        // The image holds A R G B; reading each pixel backwards gives B G R A.
        for (const std::size_t c : {3, 2, 1, 0}) bgra.push_back(image.bytes[i + c]);
    }
    return bgra;
}

TEST(ObsSessionRenderer, FramesEqualRendersOfTheSameValues) {
    // One renderer for all rows, so a new width has to take effect and a value from one row, such
    // as palette 2, must not linger in the next.
    zv::obs::SessionRenderer renderer(ZELVANE_MODULE_PATH);
    struct Row {
        const char* what;
        int width;
        std::vector<ParamSetting> params;
        // Speed times seconds is added to the magnification of the set shown: 1 + 2 * 1.5 = 4 for
        // Mandelbrot, 0 - 1 * 2 = -2 for Julia. 99 + 10 * 60 = 699 is held at the slider's upper
        // limit, 100.
        double zoom, seconds;
        std::vector<ParamSetting> expected;
    } rows[] = {
        {"defaults", 48, {}, 0, 0, {}},
        {"values",
         40,
         {{"palette", "2"}, {"mandel_x", "-0.75"}},
         0,
         0,
         {{"palette", "2"}, {"mandel_x", "-0.75"}}},
        {"a Mandelbrot zoom",
         40,
         {{"mandel_magnification", "1"}},
         2,
         1.5,
         {{"mandel_magnification", "4"}}},
        {"a Julia zoom",
         40,
         {{"set_choice", "5"}},
         -1,
         2,
         {{"set_choice", "5"}, {"julia_magnification", "-2"}}},
        {"a zoom held at the valid range",
         40,
         {{"mandel_magnification", "99"}},
         10,
         60,
         {{"mandel_magnification", "100"}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RenderJob job = Job(r.width, r.zoom);
        job.height = 30;
        job.params = r.params;
        Frame frame;
        std::string error;
        ASSERT_TRUE(renderer.Render(job, r.seconds, &frame, &error)) << error;
        EXPECT_EQ(frame.width, r.width);
        EXPECT_EQ(frame.height, 30);
        // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of bytes.
        EXPECT_TRUE(frame.bgra == Reference(r.width, 30, r.expected));
    }
    RenderJob bad = Job(40);
    bad.params = {{"palette", "99"}};
    Frame frame;
    std::string error;
    EXPECT_FALSE(renderer.Render(bad, 0, &frame, &error));
    // The message has to name the refused parameter.
    EXPECT_NE(error.find("palette"), std::string::npos) << error;
    // The same renderer goes on with the value removed.
    bad.params.clear();
    EXPECT_TRUE(renderer.Render(bad, 0, &frame, &error)) << "a refused value spoils no later frame";
}

}  // namespace

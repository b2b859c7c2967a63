// The host calls of a render in the order they are made, one row per path through the render
// driver: the passes and their images, the orbit buffers, the Color16 and Fill Matte suites with
// their failure texts, and the clean-up after each way a render can fail. Also the image a host
// says it made but gave no pixels, which must count as not made.
#include <functional>
#include <string>
#include <vector>

#include "host/suites.h"
#include "render_fixture.h"

namespace zv::test {
namespace {

constexpr ErrCode kSuiteError = 516;
constexpr ErrCode kInjected = 0x7777;
constexpr std::int32_t kEdgeDetect = 1;
constexpr std::int32_t kBruteForce = 2;
constexpr std::int32_t kEscapeAngle = 5;

const char kLoadAppSuite[] = "Couldn\xE2\x80\x99t load App suite.";

// A host that answers NewWorld with 0 but hands out no pixels, for the n-th request.
int g_empty_world_at = 0;
int g_worlds_asked = 0;
ErrCode (*g_new_world)(EffectRef, std::int32_t, std::int32_t, std::int32_t, World*) = nullptr;
ErrCode NewWorldWithoutPixels(EffectRef e, std::int32_t w, std::int32_t h, std::int32_t flags,
                              World* world) {
    if (++g_worlds_asked != g_empty_world_at) return g_new_world(e, w, h, flags, world);
    sim::SimHost::Current().Calls().Note(sim::HostCall::NewWorld, world);
    *world = World{};
    world->width = w;  // a record that looks made but for its pixels
    world->height = h;
    return 0;
}

class RenderOrderTest : public RenderTest {
public:
    // The n-th NewWorld of the next render answers 0 with no pixels.
    void EmptyWorldAt(int n) {
        g_empty_world_at = n;
        g_worlds_asked = 0;
        g_new_world = original_utils_.NewWorld;
        host.Utils().NewWorld = NewWorldWithoutPixels;
    }
};

struct Setting {
    bool deep = false;
    bool high = false;
    std::int32_t method = kEdgeDetect;
    bool highlight = false;
    bool overlay = false;
    bool escape_angle = false;  // both contexts own an orbit buffer
};

// The temporary images and orbit buffers of a render in the order they are asked for: the
// reference image when it is needed, then the overlay image; the main context's buffer, then
// the overlay context's.
CallNames Roles(RenderTest& t, const Setting& s) {
    const bool reference = s.highlight || (s.high && s.method == kEdgeDetect);
    if (reference && s.overlay) {
        return t.Names({"reference", "overlay"}, {"main orbit", "overlay orbit"});
    }
    if (reference) return t.Names({"reference"}, {"main orbit"});
    if (s.overlay) return t.Names({"overlay"}, {"main orbit", "overlay orbit"});
    return t.Names({}, {"main orbit"});
}

struct Row {
    const char* name;
    Setting s;
    std::function<void(RenderOrderTest&, sim::SimHost&)> prepare;  // faults, withheld services
    ErrCode result;
    std::vector<std::string> calls;
};

// The cross-hair of the 6 x 4 frame of these tests (centre 3, 2): black down and across, then
// white one pixel up and left of it, each rectangle left, top, right, bottom.
const char* const kCrossHairFills[] = {
    "FillRect output 3 -3 4 8 colour 1 0 0 0",
    "FillRect output -2 2 9 3 colour 1 0 0 0",
    "FillRect output 2 -4 3 7 colour 1 1 1 1",
    "FillRect output -3 1 8 2 colour 1 1 1 1",
};

// The cross-hair: four fills in that order, each with its own request and return of the suite.
std::vector<std::string> Fills() {
    std::vector<std::string> calls;
    for (const char* fill : kCrossHairFills) {
        calls.insert(calls.end(), {"AcquireSuite PF Fill Matte Suite 2", fill,
                                   "ReleaseSuite PF Fill Matte Suite 2"});
    }
    return calls;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(RenderOrderTest, CallsOfEveryPathInTheOrderWritten) {
    const auto none = [](RenderOrderTest&, sim::SimHost&) {};
    const auto fail = [](sim::HostCall kind, std::int64_t n, ErrCode code) {
        return [=](RenderOrderTest&, sim::SimHost& h) { h.Faults().FailNth(kind, n, code); };
    };
    const auto no_suite_services = [](RenderOrderTest&, sim::SimHost& h) { h.OfferSuites(false); };

    // Overlay, highlight and Escape Angle: the main context's buffer first, then the reference
    // image, then the overlay context's buffer and the overlay image.
    const Setting every{false, false, kEdgeDetect, true, true, true};
    const std::vector<std::string> every_start = {
        "NewHandle main orbit",         "LockHandle main orbit",    "NewWorld reference",
        "NewHandle overlay orbit",      "LockHandle overlay orbit", "NewWorld overlay",
        "IteratePixels8 layer overlay",
    };
    // Clean-up: reference image, overlay image, then each buffer unlocked and disposed of,
    // the overlay context's before the main context's.
    const std::vector<std::string> every_end = {
        "DisposeWorld reference",      "DisposeWorld overlay",    "UnlockHandle overlay orbit",
        "DisposeHandle overlay orbit", "UnlockHandle main orbit", "DisposeHandle main orbit",
    };

    const Row rows[] = {
        {"8-bit, one pass", {}, none, 0, {"IteratePixels8 layer output"}},
        {"16-bit, one pass: the colour suite first and last",
         {true},
         none,
         0,
         {"LoadLocalizedString 0029", "AcquireSuite PF Color16 Suite 1",
          "IteratePixels16 layer output", "LoadLocalizedString 0030",
          "ReleaseSuite PF Color16 Suite 1"}},
        {"high quality, Brute Force: oversampled in place",
         {false, true, kBruteForce},
         none,
         0,
         {"IteratePixels8 layer output", "IteratePixels8 output output"}},
        {"high quality, Edge Detect",
         {false, true, kEdgeDetect},
         none,
         0,
         {"NewWorld reference", "IteratePixels8 layer reference", "IteratePixels8 reference output",
          "DisposeWorld reference"}},
        {"every pass", every, none, 0,
         Join({every_start,
               {"IteratePixels8 layer reference", "IteratePixels8 reference output",
                "IteratePixels8 overlay output"},
               Fills(),
               every_end})},
        {"16-bit, every pass",
         {true, false, kEdgeDetect, true, true, true},
         none,
         0,
         Join({{"LoadLocalizedString 0029", "AcquireSuite PF Color16 Suite 1"},
               {"NewHandle main orbit", "LockHandle main orbit", "NewWorld reference",
                "NewHandle overlay orbit", "LockHandle overlay orbit", "NewWorld overlay",
                "IteratePixels16 layer overlay", "IteratePixels16 layer reference",
                "IteratePixels16 reference output", "IteratePixels16 overlay output"},
               Fills(),
               every_end,
               {"LoadLocalizedString 0030", "ReleaseSuite PF Color16 Suite 1"}})},
        {"reference image refused: no pass, not even the overlay's",
         every,
         fail(sim::HostCall::NewWorld, 1, kInjected),
         kInjected,
         {"NewHandle main orbit", "LockHandle main orbit", "NewWorld reference",
          "UnlockHandle main orbit", "DisposeHandle main orbit"}},
        {"overlay image refused",
         every,
         fail(sim::HostCall::NewWorld, 2, kInjected),
         kInjected,
         {"NewHandle main orbit", "LockHandle main orbit", "NewWorld reference",
          "NewHandle overlay orbit", "LockHandle overlay orbit", "NewWorld overlay",
          "DisposeWorld reference", "UnlockHandle overlay orbit", "DisposeHandle overlay orbit",
          "UnlockHandle main orbit", "DisposeHandle main orbit"}},
        {"main pass fails", every, fail(sim::HostCall::IteratePixels8, 2, kInjected), kInjected,
         Join({every_start, {"IteratePixels8 layer reference"}, every_end})},
        {"first fill fails: no later fill", every, fail(sim::HostCall::FillRect, 1, kInjected),
         kInjected,
         Join({every_start,
               {"IteratePixels8 layer reference", "IteratePixels8 reference output",
                "IteratePixels8 overlay output", "AcquireSuite PF Fill Matte Suite 2",
                kCrossHairFills[0], "ReleaseSuite PF Fill Matte Suite 2"},
               every_end})},
        {"colour suite withheld: nothing else",
         {true},
         [](RenderOrderTest&, sim::SimHost& h) {
             h.Suites().Withhold(kColor16SuiteName, kColor16SuiteVersion);
         },
         kSuiteError,
         {"LoadLocalizedString 0029", "AcquireSuite PF Color16 Suite 1",
          std::string("strcpy ") + kLoadAppSuite}},
        // The caller's text, as for every suite the render asks for; the default text is for
        // callers that give none.
        {"16-bit without suite services",
         {true},
         no_suite_services,
         kSuiteError,
         {"LoadLocalizedString 0029", std::string("strcpy ") + kLoadAppSuite}},
        {"8-bit overlay without suite services: fails at the first fill",
         {false, false, kEdgeDetect, false, true},
         no_suite_services,
         kSuiteError,
         {"NewWorld overlay", "IteratePixels8 layer overlay", "IteratePixels8 layer output",
          "IteratePixels8 overlay output", "strcpy Not able to acquire KZFX Suite.",
          "DisposeWorld overlay"}},
        // An image the host answered with 0 but no pixels is not made: no pass writes it, it
        // is not disposed of, and the second pass is what it is without a reference image.
        {"reference without pixels, Edge Detect: oversampled in place",
         {false, true, kEdgeDetect},
         [](RenderOrderTest& t, sim::SimHost&) { t.EmptyWorldAt(1); },
         0,
         {"NewWorld reference", "IteratePixels8 layer output", "IteratePixels8 output output"}},
        {"reference without pixels, highlight at low quality: no second pass",
         {false, false, kEdgeDetect, true},
         [](RenderOrderTest& t, sim::SimHost&) { t.EmptyWorldAt(1); },
         0,
         {"NewWorld reference", "IteratePixels8 layer output"}},
        {"overlay without pixels: no overlay pass, composite or cross-hair",
         {false, false, kEdgeDetect, false, true},
         [](RenderOrderTest& t, sim::SimHost&) { t.EmptyWorldAt(1); },
         0,
         {"NewWorld overlay", "IteratePixels8 layer output"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Frame(6, 4, row.s.deep);
        host.In().quality = row.s.high ? kQualityHigh : 0;
        SetPopup(PARAM_OVERSAMPLE_METHOD, row.s.method);
        SetCheckbox(PARAM_EDGE_HIGHLIGHT, row.s.highlight);
        SetCheckbox(PARAM_OVERLAY, row.s.overlay);
        SetPopup(PARAM_PALETTE, row.s.escape_angle ? kEscapeAngle : 1);
        SetSlider(PARAM_OVERSAMPLE_FACTOR, 2);
        host.Faults().Reset();
        row.prepare(*this, host);
        EXPECT_EQ(Render(), row.result);
        CallNames names = Roles(*this, row.s);
        const std::vector<std::string> got = Lines(host.Calls(), names);
        EXPECT_EQ(got, row.calls) << FirstDifference(got, row.calls);
        // A suite failure is announced by the flag; the text is the last one copied.
        EXPECT_EQ((host.Out().flags & kOutFlagMessage) != 0, row.result == kSuiteError);
        host.Utils() = original_utils_;
        host.OfferSuites(true);
        host.Suites().Withhold(kColor16SuiteName, kColor16SuiteVersion, false);
    }
}

// The cross-hair's rectangles and colours, in the order drawn, around the centre (width / 2,
// height / 2, truncated) of output images of even and odd sizes in both depths.
TEST_F(RenderOrderTest, CrossHairFillsInTheOrderWritten) {
    const struct {
        std::int32_t width, height;
        bool deep;
        std::vector<std::string> fills;
    } cases[] = {
        {640,
         480,
         false,
         {"FillRect output 320 235 321 246 colour 1 0 0 0",
          "FillRect output 315 240 326 241 colour 1 0 0 0",
          "FillRect output 319 234 320 245 colour 1 1 1 1",
          "FillRect output 314 239 325 240 colour 1 1 1 1"}},
        {101,
         21,
         true,
         {"FillRect output 50 5 51 16 colour 1 0 0 0", "FillRect output 45 10 56 11 colour 1 0 0 0",
          "FillRect output 49 4 50 15 colour 1 1 1 1",
          "FillRect output 44 9 55 10 colour 1 1 1 1"}},
        {3,
         1,
         false,
         {"FillRect output 1 -5 2 6 colour 1 0 0 0", "FillRect output -4 0 7 1 colour 1 0 0 0",
          "FillRect output 0 -6 1 5 colour 1 1 1 1", "FillRect output -5 -1 6 0 colour 1 1 1 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Frame(c.width, c.height, c.deep);
        AllInside();
        SetCheckbox(PARAM_OVERLAY, true);
        ASSERT_EQ(Render(), 0);
        CallNames names = Names({"overlay"});
        const std::vector<std::string> got = Only(Lines(host.Calls(), names), {"FillRect"});
        EXPECT_EQ(got, c.fills) << FirstDifference(got, c.fills);
    }
}

// An image without pixels is not made, so the render is the one that needs no such image: the
// edge pass becomes the brute-force pass at high quality, and without the overlay image the
// output is the render without the overlay. No error and nothing left behind.
TEST_F(RenderOrderTest, ImageWithoutPixelsRendersAsIfItWereNotNeeded) {
    struct Case {
        const char* name;
        Setting with_empty;
        Setting same_as;
    };
    const Case cases[] = {
        {"reference, Edge Detect", {false, true, kEdgeDetect}, {false, true, kBruteForce}},
        {"reference, highlight", {false, false, kEdgeDetect, true}, {}},
        {"overlay", {false, false, kEdgeDetect, false, true}, {}},
        {"16-bit reference, Edge Detect", {true, true, kEdgeDetect}, {true, true, kBruteForce}},
    };
    const auto render = [&](const Setting& s) {
        Frame(12, 9, s.deep);
        host.In().quality = s.high ? kQualityHigh : 0;
        SetPopup(PARAM_OVERSAMPLE_METHOD, s.method);
        SetCheckbox(PARAM_EDGE_HIGHLIGHT, s.highlight);
        SetCheckbox(PARAM_OVERLAY, s.overlay);
        SetSlider(PARAM_OVERSAMPLE_FACTOR, 3);
        EXPECT_EQ(Render(), 0);
        const World& out = host.Output();
        const std::size_t pixel = s.deep ? sizeof(Pixel16) : sizeof(Pixel8);
        std::vector<unsigned char> bytes;
        for (std::int32_t y = 0; y < out.height; ++y) {
            const auto* row = static_cast<const unsigned char*>(out.data) + y * out.row_bytes;
            bytes.insert(bytes.end(), row, row + pixel * out.width);
        }
        return bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> want = render(c.same_as);
        EmptyWorldAt(1);
        EXPECT_EQ(render(c.with_empty), want);
        host.Utils() = original_utils_;
        for (const sim::IterationCall& pass : Passes()) {
            EXPECT_NE(pass.src->data, nullptr);
            EXPECT_NE(pass.dst->data, nullptr);
        }
    }
}

}  // namespace
}  // namespace zv::test

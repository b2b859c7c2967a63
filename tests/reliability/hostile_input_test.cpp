// Host input no sane host sends: missing records, degenerate images and geometry, parameter
// values outside every range, window positions past the 32-bit limits. Each row either works (a
// render writes every pixel of its area) or ends with a clear code and changes nothing; none
// may crash, hang or leave anything behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "fuzz/owned_world.h"
#include "sim/event_window.h"
#include "rig.h"

namespace zv::test {
namespace {

using fuzz::Alpha;
using fuzz::Layout;
using fuzz::OwnedWorld;

// Expected when the input record, output record or utility table is gone, and when an event finds
// no instance record.
constexpr ErrCode kNotSetUp = 0x205;
constexpr ErrCode kBadRenderInput = 0x206;
// Expected when a suite is refused. The two tables pair it with different message texts: one for a
// render's overlay, another for a zoom click.
constexpr ErrCode kSuite = 0x204;
constexpr ErrCode kBadWindowPoint = 0x207;
constexpr ErrCode kBadEventInput = 0x208;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// A render on images the test lays out itself, with records the row may take away.
struct RenderCase {
    Rig rig;
    OwnedWorld output;
    OwnedWorld layer;
    // Set both sizes before Images(), which lays the images out by them. Written() and the
    // expected pixel count also read them, so a row that changes them without a new layout would
    // count pixels the images do not have.
    std::int32_t width = 3;
    std::int32_t height = 3;
    bool no_in = false;
    bool no_out = false;
    bool no_params = false;
    bool no_output = false;
    // Unlike the four flags above, this one clears a field inside the input record instead of
    // replacing an argument, so Render() has to put the field back.
    bool no_utils = false;
    // An index into the host's parameter list. Entry 0 is a valid choice, so -1 stands for none
    // and the tests on it are >= 0.
    std::int16_t null_entry = -1;  // a parameter entry the list lacks

    // The output is 8-bit whatever layer_deep says, so passing true gives a layer and an output of
    // different depths. The output starts with alpha 0 and the layer with full alpha, the contrast
    // Written() relies on. The host's full-resolution size follows the images unless the row
    // changes it afterwards.
    void Images(Layout layout, bool layer_deep = false) {
        output.Make(width, height, false, layout, Alpha::Zero);
        layer.Make(width, height, layer_deep, layout, Alpha::Full);
        rig.host().In().width = width;
        rig.host().In().height = height;
    }

    // Hides whatever the row asked for, runs the command once and restores the host, so that the
    // leak and teardown checks that follow work on a complete parameter list and input record.
    ErrCode Render() {
        sim::SimHost& h = rig.host();
        // Set at render time, after the row has run, so the entry describes the layer in use even
        // when the row has called Images() a second time.
        h.Param(PARAM_INPUT).u.layer = layer.world();
        ParamDef** params = h.Params();
        // The pointer is saved before the slot is cleared, since the list holds the one the host
        // needs back after the run.
        ParamDef* taken = null_entry >= 0 ? params[null_entry] : nullptr;
        if (null_entry >= 0) params[null_entry] = nullptr;
        const UtilityCallbacks* utils = h.In().utils;
        if (no_utils) h.In().utils = nullptr;
        const ErrCode r =
            h.RunWith(static_cast<std::int32_t>(Command::Render), no_in ? nullptr : &h.In(),
                      no_out ? nullptr : &h.Out(), no_params ? nullptr : params,
                      no_output ? nullptr : &output.world(), nullptr);
        // Done unconditionally: without no_utils it writes back the value already there.
        h.In().utils = utils;
        if (null_entry >= 0) params[null_entry] = taken;
        return r;
    }

    // Pixels of the output whose alpha the render copied from the opaque layer.
    int Written() const {
        // Valid for an 8-bit output alone, since it reads Pixel8 and compares with 255. The loops
        // use the case's own size, not the image record's, so a row that sets the record's width
        // to 0 still has all nine positions of a 3 x 3 image examined.
        int n = 0;
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) n += output.At<Pixel8>(x, y).alpha == 255;
        }
        return n;
    }
};

// All means every pixel of width x height, None means not one. A partly written image, say 4 of 9
// pixels, fails under either value.
enum class Writes { All, None };

// A null message means the flag must be down; the text is then left unchecked. Otherwise the flag
// must be up and the text must match exactly.
void ExpectMessage(Rig& rig, const char* message) {
    EXPECT_EQ(rig.MessageFlag(), message != nullptr);
    if (message != nullptr) {
        EXPECT_EQ(rig.Message(), message);
    }
}

// One spoiled render. `set` receives a case whose default images are already laid out, and may
// alter them, replace them or raise flags for Render() to act on.
struct RenderRow {
    const char* name;
    std::function<void(RenderCase&)> set;
    ErrCode expected;
    Writes writes;
    const char* message = nullptr;  // the text announced with the message flag, if any
};

void Slider(RenderCase& c, std::uint16_t i, double v) { c.rig.Slider(i, v); }

// Rows are independent: each gets a fresh case, 3 x 3, 8-bit and top-down unless it says
// otherwise. An expected code of 0 does not imply written pixels, because an empty area is a
// success with nothing to do.
const RenderRow kRenderRows[] = {
    {"no input record", [](RenderCase& c) { c.no_in = true; }, kNotSetUp, Writes::None},
    {"no output record", [](RenderCase& c) { c.no_out = true; }, kNotSetUp, Writes::None},
    {"no utility table", [](RenderCase& c) { c.no_utils = true; }, kNotSetUp, Writes::None},
    {"no parameter list", [](RenderCase& c) { c.no_params = true; }, kBadRenderInput, Writes::None},
    {"no layer entry", [](RenderCase& c) { c.null_entry = PARAM_INPUT; }, kBadRenderInput,
     Writes::None},
    {"no palette entry", [](RenderCase& c) { c.null_entry = PARAM_PALETTE; }, kBadRenderInput,
     Writes::None},
    {"no oversample factor entry", [](RenderCase& c) { c.null_entry = PARAM_OVERSAMPLE_FACTOR; },
     kBadRenderInput, Writes::None},
    {"no output image", [](RenderCase& c) { c.no_output = true; }, kBadRenderInput, Writes::None},
    {"no suite services, overlay on",
     [](RenderCase& c) {
         // The one row that expects an error together with a full image: the overlay cannot be
         // drawn without its suite, yet all nine pixels must already carry the layer's alpha.
         c.rig.host().OfferSuites(false);
         c.rig.Checkbox(PARAM_OVERLAY, true);
     },
     kSuite, Writes::All, "Not able to acquire KZFX Suite."},
    {"empty extent",
     [](RenderCase& c) {
         // Both corners coincide, so the area holds no pixel. That counts as success, as does the
         // inverted extent in the next row.
         c.output.world().extent = {1, 1, 1, 1};
     },
     0, Writes::None},
    {"inverted extent",
     [](RenderCase& c) {
         c.output.world().extent = {3, 3, 0, 0};
     },
     0, Writes::None},
    {"extent past every edge",
     [](RenderCase& c) {
         // The extent must be clipped to the 3 x 3 image. Its width as a plain difference,
         // 2147483647 - (-2147483648) = 4294967295, does not fit in 32 signed bits.
         c.output.world().extent = {kMin32, kMin32, kMax32, kMax32};
     },
     0, Writes::All},
    {"row stride 0", [](RenderCase& c) { c.Images(Layout::SameRow); }, kBadRenderInput,
     Writes::None},
    {"row stride shorter than a row", [](RenderCase& c) { c.output.world().row_bytes = 4; },
     kBadRenderInput, Writes::None},
    {"negative row stride", [](RenderCase& c) { c.Images(Layout::BottomUp); }, 0, Writes::All},
    {"layer of the other depth", [](RenderCase& c) { c.Images(Layout::TopDown, true); },
     kBadRenderInput, Writes::None},
    {"zero-size output image", [](RenderCase& c) { c.output.world().width = 0; }, 0, Writes::None},
    {"horizontal downsample 1/0",
     [](RenderCase& c) {
         // In floating point 1/0 gives infinity; as an integer division it is undefined. Either
         // way the row demands success and a complete image.
         c.rig.host().In().downsample_x = {1, 0};
     },
     0, Writes::All},
    {"vertical downsample 0/0",
     [](RenderCase& c) {
         c.rig.host().In().downsample_y = {0, 0};
     },
     0, Writes::All},
    {"pixel aspect 1/0",
     [](RenderCase& c) {
         c.rig.host().In().pixel_aspect = {1, 0};
     },
     0, Writes::All},
    {"pixel aspect 0/0",
     [](RenderCase& c) {
         // A floating-point 0/0 is NaN, which compares false with every number, so a range check
         // written as a single comparison can let it through where 1/0 would be caught.
         c.rig.host().In().pixel_aspect = {0, 0};
     },
     0, Writes::All},
    {"full-resolution layer 0 x 0",
     [](RenderCase& c) {
         // Just the host's idea of the full layer shrinks to nothing. The output image stays 3 x
         // 3, so nine pixels are still due.
         c.rig.host().In().width = 0;
         c.rig.host().In().height = 0;
     },
     0, Writes::All},
    {"origin at the 32-bit limits",
     [](RenderCase& c) {
         // Adding a pixel index of 1 to this origin already exceeds the 32-bit range, and signed
         // overflow is undefined in C++.
         c.rig.host().In().origin_x = kMax32;
         c.rig.host().In().origin_y = kMin32;
     },
     0, Writes::All},
    {"NaN centre", [](RenderCase& c) { Slider(c, PARAM_MANDEL_X, kNaN); }, 0, Writes::All},
    {"NaN magnification", [](RenderCase& c) { Slider(c, PARAM_MANDEL_MAGNIFICATION, kNaN); }, 0,
     Writes::All},
    {"infinite magnification", [](RenderCase& c) { Slider(c, PARAM_MANDEL_MAGNIFICATION, -kInf); },
     0, Writes::All},
    {"escape limit 0", [](RenderCase& c) { Slider(c, PARAM_MANDEL_ESCAPE_LIMIT, 0); }, 0,
     Writes::All},
    {"escape limit -1", [](RenderCase& c) { Slider(c, PARAM_MANDEL_ESCAPE_LIMIT, -1); }, 0,
     Writes::All},
    {"escape limit NaN", [](RenderCase& c) { Slider(c, PARAM_MANDEL_ESCAPE_LIMIT, kNaN); }, 0,
     Writes::All},
    {"escape limit 1e300 on one pixel",
     [](RenderCase& c) {
         // The size comes first because Images() reads it. A point that does not escape costs as
         // many iterations as the limit allows, so one pixel bounds the time this row can take.
         c.width = c.height = 1;
         c.Images(Layout::TopDown);
         Slider(c, PARAM_MANDEL_ESCAPE_LIMIT, 1e300);
     },
     0, Writes::All},
    {"escape limit 1e300, Escape Angle, on one pixel",
     [](RenderCase& c) {
         c.width = c.height = 1;
         c.Images(Layout::TopDown);
         // Escape Angle reads an orbit buffer, and 1e300 orbit points would fit in no memory. The
         // pixel must be written all the same.
         c.rig.Popup(PARAM_PALETTE, 5);
         Slider(c, PARAM_MANDEL_ESCAPE_LIMIT, 1e300);
     },
     0, Writes::All},
    {"cycle steps 0, Hue Wheel",
     [](RenderCase& c) {
         // Zero steps used as a period would divide by zero. The next row repeats this for
         // Grayscale, another palette item.
         c.rig.Popup(PARAM_PALETTE, 2);
         Slider(c, PARAM_CYCLE_STEPS, 0);
     },
     0, Writes::All},
    {"cycle steps 0, Grayscale",
     [](RenderCase& c) {
         c.rig.Popup(PARAM_PALETTE, 6);
         Slider(c, PARAM_CYCLE_STEPS, 0);
     },
     0, Writes::All},
    {"oversample factor 0",
     [](RenderCase& c) {
         // The factor matters when oversampling runs, hence the high quality and method 2, the one
         // the fault sweep calls brute force. With factor 0 there would be no samples to average.
         c.rig.host().In().quality = kQualityHigh;
         c.rig.Popup(PARAM_OVERSAMPLE_METHOD, 2);
         Slider(c, PARAM_OVERSAMPLE_FACTOR, 0);
     },
     0, Writes::All},
    {"oversample factor 1000",
     [](RenderCase& c) {
         c.rig.host().In().quality = kQualityHigh;
         c.rig.Popup(PARAM_OVERSAMPLE_METHOD, 2);
         // Taken literally as samples per side, 1000 means a million per pixel and nine million
         // for this image, so the row also shows up a render that takes far too long.
         Slider(c, PARAM_OVERSAMPLE_FACTOR, 1000);
     },
     0, Writes::All},
    {"popups and checkboxes at the 32-bit limits",
     [](RenderCase& c) {
         c.rig.host().In().quality = kQualityHigh;
         for (std::uint16_t i :
              {PARAM_SET_CHOICE, PARAM_EQUATION, PARAM_PALETTE, PARAM_OVERSAMPLE_METHOD}) {
             // Far below the first item of each popup, so a choice used directly as an index or
             // switch value meets a number no list contains.
             c.rig.Popup(i, kMin32);
         }
         for (std::uint16_t i : {PARAM_OVERLAY, PARAM_EDGE_HIGHLIGHT}) {
             // Written straight into the parameter, since the value has to be something other than
             // the usual 0 or 1.
             c.rig.Param(i).u.checkbox.value = kMax32;
         }
     },
     0, Writes::All},
};

TEST(HostileInput, RenderEitherWorksOrEndsWithAClearCode) {
    for (const RenderRow& row : kRenderRows) {
        SCOPED_TRACE(row.name);
        // The default layout comes before row.set, so a row can override it. The message is
        // cleared after row.set, so the flag and text checked below come from the render itself.
        RenderCase c;
        c.Images(Layout::TopDown);
        row.set(c);
        c.rig.ClearMessage();
        EXPECT_EQ(c.Render(), row.expected);
        // Computed after the row has run, because some rows reduce the image to a single pixel.
        const int pixels = c.width * c.height;
        EXPECT_EQ(c.Written(), row.writes == Writes::All ? pixels : 0);
        ExpectMessage(c.rig, row.message);
        c.rig.ExpectNothingLeftByCommand();
        c.rig.ExpectCleanTeardown();
    }
}

// A bottom-up image is a valid layout, not a hostile one: it renders the same pixels.
TEST(HostileInput, NegativeRowStrideRendersTheSameImage) {
    // Renders one 5 x 4 image and returns its pixels in image order, top row first. Reading
    // through At(x, y) removes the storage order, so both layouts give comparable lists.
    const auto render = [](Layout layout, bool deep) {
        RenderCase c;
        c.width = 5;
        c.height = 4;
        // The images are made directly because Images() fixes the output at 8 bits, and this test
        // needs output and layer to share either depth.
        c.output.Make(c.width, c.height, deep, layout, Alpha::Zero);
        c.layer.Make(c.width, c.height, deep, layout, Alpha::Full);
        c.rig.host().In().width = c.width;
        c.rig.host().In().height = c.height;
        c.rig.Checkbox(PARAM_OVERLAY, true);
        c.rig.Checkbox(PARAM_EDGE_HIGHLIGHT, true);
        EXPECT_EQ(c.Render(), 0);
        std::vector<Pixel16> pixels;
        for (std::int32_t y = 0; y < c.height; ++y) {
            for (std::int32_t x = 0; x < c.width; ++x) {
                if (deep) {
                    pixels.push_back(c.output.At<Pixel16>(x, y));
                } else {
                    const Pixel8 p = c.output.At<Pixel8>(x, y);
                    // The 8-bit channels are stored unscaled: 255 stays 255. That is enough, as
                    // lists are compared within one depth.
                    pixels.push_back({p.alpha, p.red, p.green, p.blue});
                }
            }
        }
        c.rig.ExpectCleanTeardown();
        return pixels;
    };
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "16-bit" : "8-bit");
        const auto top_down = render(Layout::TopDown, deep);
        const auto bottom_up = render(Layout::BottomUp, deep);
        // Stops the test here on a mismatch, so the loop below cannot index past the shorter list.
        ASSERT_EQ(top_down.size(), bottom_up.size());
        for (std::size_t i = 0; i < top_down.size(); ++i) {
            // The failing index i gives the position in a 5-wide image: i = 7 is column 2 of row
            // 1.
            EXPECT_EQ(std::memcmp(&top_down[i], &bottom_up[i], sizeof(Pixel16)), 0) << i;
        }
    }
}

// An interface event on a 400 x 300 layer, Mandelbrot at its default view, with records the
// row may take away or fill with values no host sends.
struct EventCase {
    Rig rig;
    // Points at the window's current record and stays null until Begin() is called. A row alters
    // the event through it.
    EventRecord* ev = nullptr;
    bool no_event = false;
    bool no_params = false;
    std::int16_t null_entry = -1;

    EventCase() { rig.EventLayer(false); }
    // Initialised after rig, which must stay declared above it, and before the constructor body
    // runs. It keeps the handle so the test can give it back after a row has nulled the host's.
    HostHandle instance = rig.host().In().instance_data;

    // A fresh record of this kind with the tool active; rows change it before Send().
    EventRecord& Begin(EventKind kind, Tool tool, std::int32_t x = 200, std::int32_t y = 150) {
        // The default point (200, 150) is the centre of the 400 x 300 layer. A second call
        // replaces the record `ev` refers to, so changes belong after the last Begin().
        rig.Window().SetTool(static_cast<std::int32_t>(tool));
        ev = &rig.Window().Begin(kind);
        ev->point_x = x;
        ev->point_y = y;
        return *ev;
    }

    // Sends the current record once. The input and output records are passed in every case; a row
    // can take away the parameter list, one entry of it or the event. The entry is back in place
    // before the test reads the view again.
    ErrCode Send() {
        sim::SimHost& h = rig.host();
        ParamDef** params = h.Params();
        ParamDef* taken = null_entry >= 0 ? params[null_entry] : nullptr;
        if (null_entry >= 0) params[null_entry] = nullptr;
        const ErrCode r =
            h.RunWith(static_cast<std::int32_t>(Command::Event), &h.In(), &h.Out(),
                      no_params ? nullptr : params, &h.Output(), no_event ? nullptr : ev);
        if (null_entry >= 0) params[null_entry] = taken;
        return r;
    }

    // X, Y and Magnification of both groups, bit for bit, with their change flags.
    std::vector<std::uint64_t> View() {
        // Yields twelve values: bits and flag for six parameters. Bits are compared because NaN is
        // unequal to itself, which would make two identical views look different as doubles, while
        // 0.0 and -0.0 would look the same.
        std::vector<std::uint64_t> v;
        for (std::uint16_t i : {PARAM_MANDEL_X, PARAM_MANDEL_Y, PARAM_MANDEL_MAGNIFICATION,
                                PARAM_JULIA_X, PARAM_JULIA_Y, PARAM_JULIA_MAGNIFICATION}) {
            std::uint64_t bits;
            std::memcpy(&bits, &rig.Param(i).u.slider.value, sizeof bits);
            v.push_back(bits);
            v.push_back(static_cast<std::uint64_t>(rig.Param(i).id));
        }
        return v;
    }
};

// Changes asks for at least one differing value among those View() returns; it does not check the
// direction or the amount.
enum class View { Changes, Stays };

// One spoiled event. `set` has to call Begin(), directly or through OrbitAt(), or Send() would
// pass a null record.
struct EventRow {
    const char* name;
    std::function<void(EventCase&)> set;  // begins the event and spoils it
    ErrCode expected;
    View view;
    const char* message = nullptr;  // the text announced with the message flag, if any
};

// Starts an orbit preview at (x, y) and sends the draw event that follows it.
void OrbitAt(EventCase& c, std::int32_t x, std::int32_t y) {
    // This first event runs with whatever the row has set so far and must succeed. If it fails,
    // the assertion leaves this helper alone and the draw record is not begun.
    c.Begin(EventKind::Drag, Tool::Arrow, x, y).modifiers = kModOut;
    ASSERT_EQ(c.Send(), 0);
    // Begun here but delivered by the test's own Send(), which leaves the row room to spoil the
    // draw through `ev` while the drag before it was intact.
    c.Begin(EventKind::Draw, Tool::Arrow);
}

// Each row starts from a fresh case. Success with an unchanged view is a legitimate outcome: the
// event is ignored, or it merely draws.
const EventRow kEventRows[] = {
    {"no event record",
     [](EventCase& c) {
         c.Begin(EventKind::Click, Tool::Zoom);
         c.no_event = true;
     },
     0, View::Stays},
    {"no suite services, zoom click",
     [](EventCase& c) {
         c.Begin(EventKind::Click, Tool::Zoom);
         // Withdrawn for a zoom click, which needs the App suite and must fail with its message
         // and an unmoved view. The key row below suffers the same outage and must still succeed,
         // so key handling may not come to depend on a suite.
         c.rig.host().OfferSuites(false);
     },
     kSuite, View::Stays, "Couldn\u2019t load App suite."},
    {"no suite services, key",
     [](EventCase& c) {
         c.Begin(EventKind::Key, Tool::Zoom).key_code = 0x8000002E;
         c.rig.host().OfferSuites(false);
     },
     0, View::Changes},
    {"no parameter list",
     [](EventCase& c) {
         c.Begin(EventKind::Click, Tool::Zoom);
         c.no_params = true;
     },
     kBadEventInput, View::Stays},
    {"no Magnification entry",
     [](EventCase& c) {
         c.Begin(EventKind::Key, Tool::Hand).key_code = 0x8000002E;
         // The zoom key has to read this entry. With it gone, the event must be refused before X,
         // Y or any other view value is touched.
         c.null_entry = PARAM_MANDEL_MAGNIFICATION;
     },
     kBadEventInput, View::Stays},
    {"no instance record",
     [](EventCase& c) {
         c.Begin(EventKind::Click, Tool::Zoom);
         c.rig.host().In().instance_data = nullptr;
     },
     kNotSetUp, View::Stays},
    {"no event context, zoom click",
     [](EventCase& c) { c.Begin(EventKind::Click, Tool::Zoom).event_context = nullptr; }, 0,
     View::Stays},
    {"no event context, hand drag",
     [](EventCase& c) { c.Begin(EventKind::Drag, Tool::Hand).event_context = nullptr; },
     sim::kWindowNoSurface, View::Stays},
    {"no event context, draw",
     [](EventCase& c) {
         OrbitAt(c, 200, 150);
         // The orbit was started with a valid context, so there is something to draw; the draw
         // alone loses its context and must end quietly.
         c.ev->event_context = nullptr;
     },
     0, View::Stays},
    {"no coordinate callbacks, zoom click",
     [](EventCase& c) {
         EventRecord& ev = c.Begin(EventKind::Click, Tool::Zoom);
         // A click needs these two to turn its window position into a layer position, so their
         // absence is an error.
         ev.WindowToComposition = nullptr;
         ev.CompositionToLayer = nullptr;
     },
     kBadEventInput, View::Stays},
    {"no reverse callbacks, draw",
     [](EventCase& c) {
         OrbitAt(c, 200, 150);
         // These two serve the opposite direction, from layer to window, which drawing the orbit
         // uses. Here their absence is no error, unlike in the click row above.
         c.ev->LayerToComposition = nullptr;
         c.ev->CompositionToWindow = nullptr;
     },
     0, View::Stays},
    {"window position 2^31 - 1, zoom click",
     [](EventCase& c) { c.Begin(EventKind::Click, Tool::Zoom, kMax32, 150); }, kBadWindowPoint,
     View::Stays},
    {"window position -2^31, zoom click",
     [](EventCase& c) { c.Begin(EventKind::Click, Tool::Zoom, 200, kMin32); }, kBadWindowPoint,
     View::Stays},
    {"window position -2^31, hand drag",
     [](EventCase& c) { c.Begin(EventKind::Drag, Tool::Hand, kMin32, kMin32); }, kBadWindowPoint,
     View::Stays},
    {"carried position at the 64-bit limit, hand drag",
     [](EventCase& c) {
         EventRecord& ev = c.Begin(EventKind::Drag, Tool::Hand);
         // Negating the 64-bit minimum, or subtracting a positive position from it, overflows. The
         // drag must still succeed and move the view.
         ev.carry_x = std::numeric_limits<std::int64_t>::min();
         ev.carry_y = std::numeric_limits<std::int64_t>::max();
     },
     0, View::Changes},
    {"hand drag without a first click", [](EventCase& c) { c.Begin(EventKind::Drag, Tool::Hand); },
     0, View::Changes},
    {"orbit at window position 2^31 - 1", [](EventCase& c) { OrbitAt(c, kMax32, kMax32); }, 0,
     View::Stays},
    {"orbit with escape limit NaN",
     [](EventCase& c) {
         // Set before OrbitAt(), so both the drag that starts the preview and the draw that shows
         // it meet the bad limit.
         c.rig.Slider(PARAM_MANDEL_ESCAPE_LIMIT, kNaN);
         OrbitAt(c, 200, 150);
     },
     0, View::Stays},
    {"orbit with escape limit 1e300",
     [](EventCase& c) {
         c.rig.Slider(PARAM_MANDEL_ESCAPE_LIMIT, 1e300);
         OrbitAt(c, 200, 150);
     },
     0, View::Stays},
    {"orbit with escape limit -1, Escape Angle",
     [](EventCase& c) {
         // Palette and limit are again in place before the drag. A negative limit converted to an
         // unsigned count would become enormous, here for the palette that reads an orbit buffer.
         c.rig.Popup(PARAM_PALETTE, 5);
         c.rig.Slider(PARAM_MANDEL_ESCAPE_LIMIT, -1);
         OrbitAt(c, 200, 150);
     },
     0, View::Stays},
    {"NaN centre, zoom click",
     [](EventCase& c) {
         c.rig.Slider(PARAM_MANDEL_X, kNaN);
         c.Begin(EventKind::Click, Tool::Zoom);
     },
     0, View::Changes},
    {"NaN magnification, pan key",
     [](EventCase& c) {
         c.rig.Slider(PARAM_MANDEL_MAGNIFICATION, kNaN);
         c.Begin(EventKind::Key, Tool::Hand).key_code = 42;
     },
     0, View::Changes},
    {"full-resolution layer 0 x 0, zoom click",
     [](EventCase& c) {
         // The click at (200, 150) now lies outside a layer without area, and dividing by its
         // width or height gives no finite step. The event must still return 0 and alter the view.
         c.rig.host().In().width = 0;
         c.rig.host().In().height = 0;
         c.Begin(EventKind::Click, Tool::Zoom);
     },
     0, View::Changes},
    {"event kind -2^31",
     [](EventCase& c) { c.Begin(EventKind::Click, Tool::Zoom).event_kind = kMin32; }, 0,
     View::Stays},
};

TEST(HostileInput, EventEitherWorksOrEndsWithAClearCode) {
    for (const EventRow& row : kEventRows) {
        SCOPED_TRACE(row.name);
        EventCase c;
        // Taken before the row runs, as the reference for the Stays and Changes check after the
        // event.
        const std::vector<std::uint64_t> before = c.View();
        row.set(c);
        // Must follow row.set: OrbitAt() already sends a drag, and a message from that event must
        // not be mistaken for one from the event under test.
        c.rig.ClearMessage();
        EXPECT_EQ(c.Send(), row.expected);
        EXPECT_EQ(c.View() != before, row.view == View::Changes);
        ExpectMessage(c.rig, row.message);
        // Has to precede the two checks below, so that teardown gets the handle the set-up made.
        c.rig.host().In().instance_data = c.instance;  // a row may have hidden it
        c.rig.ExpectNothingLeftByCommand();
        c.rig.ExpectCleanTeardown();
    }
}

}  // namespace
}  // namespace zv::test

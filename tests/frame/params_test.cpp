// The 31 parameter definitions as the host receives them from the loaded module.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "support/module_fixture.h"

namespace zv::test {
namespace {

// Runs module and parameter setup once per test, then compares the definitions recorded by the
// simulated host with tables of expected values. One table covers order, identifier, kind and
// label for all definitions, and the smaller ones cover the values that belong to a kind. The
// tables are tied together by the 1-based parameter index, so inserting a definition shifts the
// indices in all of them.
constexpr auto kAngle = ParamKind::Angle;
constexpr auto kCheck = ParamKind::Checkbox;
constexpr auto kPopup = ParamKind::Popup;
constexpr auto kSlider = ParamKind::FloatSlider;
constexpr auto kStart = ParamKind::GroupStart;
constexpr auto kEnd = ParamKind::GroupEnd;

// The index is the position in the host's list and the id is a separate number that need not match
// it: index 15 has id 28, and index 19 has id 15. Reordering definitions changes the index but
// must leave the id with its parameter.
struct Expected {
    int index;
    std::int32_t id;
    ParamKind kind;
    const char* label;
};

// Index order, as the host must hold them.
constexpr Expected kDefinitions[] = {
    {1, 2, kPopup, "Set Choice"},
    {2, 32, kPopup, "Equation"},
    {3, 3, kStart, "Mandelbrot"},
    {4, 4, kSlider, "X (Real)"},
    {5, 5, kSlider, "Y (Imaginary)"},
    {6, 6, kSlider, "Magnification"},
    {7, 7, kSlider, "Escape Limit"},
    {8, 8, kEnd, ""},
    {9, 9, kStart, "Julia"},
    {10, 10, kSlider, "X (Real)"},
    {11, 11, kSlider, "Y (Imaginary)"},
    {12, 12, kSlider, "Magnification"},
    {13, 13, kSlider, "Escape Limit"},
    {14, 14, kEnd, ""},
    {15, 28, kStart, "Post-inversion offset"},
    {16, 29, kSlider, "X (Real)"},
    {17, 30, kSlider, "Y (Imaginary)"},
    {18, 31, kEnd, ""},
    {19, 15, kStart, "Color"},
    {20, 16, kCheck, "Overlay"},
    {21, 17, kCheck, "Transparency"},
    {22, 18, kPopup, "Palette"},
    {23, 19, kAngle, "Hue"},
    {24, 20, kSlider, "Cycle Steps"},
    {25, 21, kAngle, "Cycle Offset"},
    {26, 22, kCheck, "Edge Highlight (Force LQ)"},
    {27, 23, kEnd, ""},
    {28, 24, kStart, "High Quality Settings"},
    {29, 25, kPopup, "Oversample Method"},
    {30, 26, kSlider, "Oversample Factor"},
    {31, 27, kEnd, ""},
};

class ParamsTest : public ModuleTest {
protected:
    // GlobalSetup has to come first, as ParamsSetup is refused without it. The count is asserted
    // here so that Def can index up to 31 without a check of its own.
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_EQ(host.Run(Command::GlobalSetup), 0);
        ASSERT_EQ(host.Run(Command::ParamsSetup), 0);
        ASSERT_EQ(host.Registry().Count(), 31u);
    }
    // The registry counts from 0 and has no entry for the layer, so Def(4) reads slot 3. Passing 0
    // would wrap to a huge size_t.
    const ParamDef& Def(int index) {
        return host.Registry().Def(static_cast<std::size_t>(index - 1));
    }
};

bool AllZero(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        if (b[i] != 0) return false;
    }
    return true;
}

TEST_F(ParamsTest, DefinitionsArriveInIndexOrderWithTheirNumbersKindsAndLabels) {
    for (const Expected& e : kDefinitions) {
        SCOPED_TRACE(e.index);
        const ParamDef& def = Def(e.index);
        EXPECT_EQ(def.id, e.id);
        // The ids in the table are 2 to 32, each used once, so 1 stays unused.
        EXPECT_NE(def.id, 1);
        EXPECT_EQ(def.kind, e.kind);
        EXPECT_STREQ(def.name, e.label);
        EXPECT_EQ(def.flags, e.kind == kStart ? 0x20 : 0);
        // Group markers carry no value, and comparing the whole union catches leftovers from a
        // definition built earlier.
        if (e.kind == kStart || e.kind == kEnd) {
            EXPECT_TRUE(AllZero(&def.u, sizeof def.u));
        }
        if (e.kind == kEnd) {
            // The label comparison stops at the first zero byte; this one also covers the rest of
            // the name buffer.
            EXPECT_TRUE(AllZero(def.name, sizeof def.name));
        }
    }
}

// All twelve sliders are listed, grouped by shared ranges and not by index. The valid range may be
// wider than the slider's travel: index 6 accepts values down to -29 while its slider starts at 0.
TEST_F(ParamsTest, SlidersCarryRangesPrecisionToleranceAndTheWidenedDefault) {
    struct Slider {
        int index;
        float valid_min, valid_max, slider_min, slider_max, dflt;
        std::int16_t precision;
    };
    const Slider sliders[] = {
        {4, -10000000, 10000000, -2, 2, -0.703f, 8},
        {5, -10000000, 10000000, -2, 2, 0, 8},
        {10, -10000000, 10000000, -2, 2, 0, 8},
        {11, -10000000, 10000000, -2, 2, 0, 8},
        {16, -10000000, 10000000, -2, 2, 0, 8},
        {17, -10000000, 10000000, -2, 2, 0, 8},
        {6, -29, 100, 0, 100, 0, 1},
        {12, -29, 100, 0, 100, 0, 1},
        {7, 1, 1000000, 30, 1000, 300, 0},
        {13, 1, 1000000, 30, 1000, 300, 0},
        {24, 1, 32768, 2, 60, 29, 0},
        {30, 2, 16, 2, 16, 4, 0},
    };
    for (const Slider& s : sliders) {
        SCOPED_TRACE(s.index);
        const SliderValue& v = Def(s.index).u.slider;
        EXPECT_EQ(v.valid_min, s.valid_min);
        EXPECT_EQ(v.valid_max, s.valid_max);
        EXPECT_EQ(v.slider_min, s.slider_min);
        EXPECT_EQ(v.slider_max, s.slider_max);
        EXPECT_EQ(v.dflt, s.dflt);
        // The default is a float and the value a double, so the expected value is the float
        // widened, not the decimal literal read as a double.
        EXPECT_EQ(v.value, static_cast<double>(s.dflt));
        EXPECT_EQ(v.precision, s.precision);
        // The suffix matters: 0.05 as a double is a different number, and this exact comparison
        // would fail.
        EXPECT_EQ(v.tolerance, 0.05f);
    }
}

TEST_F(ParamsTest, MandelXStartsAtTheSinglePrecisionDefault) {
    const SliderValue& x = Def(4).u.slider;
    // The low 29 bits are zero because a float has 23 fraction bits and a double 52. Writing the
    // default as a double would fill those bits and change the starting value.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x.value), 0xBFE67EF9E0000000u);
    EXPECT_EQ(x.value, -0.703000009059906005859375);
    EXPECT_NE(x.value, -0.703);
}

// Items are numbered from 1, so value 1 is the first. The count must agree with the text, where n
// items have n - 1 bars: six set choices, five bars.
TEST_F(ParamsTest, PopupsStartAtTheFirstItem) {
    struct Popup {
        int index;
        std::int16_t count;
        const char* items;
    };
    const Popup popups[] = {
        {1, 6,
         "Mandelbrot|Mandelbrot Inverse|Mandelbrot over Julia|"
         "Mandelbrot Inverse over Julia|Julia|Julia Inverse"},
        {2, 4, "z = z^2 + c|z = z^3 + c|z = z^5 + c|z = z^7 + c"},  // one caret per item
        {22, 7,
         "Lightness Gradient|Hue Wheel|Black And White|Solid Color|Escape Angle|"
         "Grayscale|Apple ]["},
        {29, 2, "Edge Detect-Fast-May miss pixels|Brute Force-Slow-Every pixel"},
    };
    for (const Popup& p : popups) {
        SCOPED_TRACE(p.index);
        const PopupValue& v = Def(p.index).u.popup;
        EXPECT_EQ(v.value, 1);
        EXPECT_EQ(v.dflt, 1);
        EXPECT_EQ(v.count, p.count);
        ASSERT_NE(v.items, nullptr);
        EXPECT_STREQ(v.items, p.items);
    }
}

TEST_F(ParamsTest, CheckboxesAndAnglesStartAtZero) {
    // These are the three checkboxes of the table above, and 23 and 25 below are its two angles.
    for (const int index : {20, 21, 26}) {
        SCOPED_TRACE(index);
        const CheckboxValue& v = Def(index).u.checkbox;
        EXPECT_EQ(v.value, 0);
        EXPECT_EQ(v.dflt, 0);
        ASSERT_NE(v.text, nullptr);  // a valid, empty text
        EXPECT_STREQ(v.text, "");
    }
    for (const int index : {23, 25}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Def(index).u.angle.value, 0);
        EXPECT_EQ(Def(index).u.angle.dflt, 0);
    }
}

// The layer takes position 0, so Param uses the parameter index directly, without the shift by one
// that Def makes. The size is 1 + 31 = 32.
TEST_F(ParamsTest, TheHostsParameterListStartsWithTheLayerAndHoldsTheDefaults) {
    ASSERT_EQ(host.Registry().ListSize(), 32u);
    EXPECT_EQ(host.Param(0).kind, ParamKind::Layer);
    EXPECT_EQ(host.Param(4).u.slider.value, -0.703000009059906005859375);
    EXPECT_EQ(host.Param(7).u.slider.value, 300.0);
    EXPECT_EQ(host.Param(22).u.popup.value, 1);
}

}  // namespace
}  // namespace zv::test

// The frei0r view of the parameters: the mapping of frei0r values onto the effect's, the names
// a host finds parameters by, and the settings string.
#include "frei0r_params.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "session/render_session.h"
#include "sim/sim_host.h"

namespace zv::frei0r {
namespace {

// Every row of the mapping test that uses this differs only in its range, so the index and kind
// are fixed here.
PluginParam Slider(float lo, float hi) {
    PluginParam p;
    p.index = 4;
    p.kind = ParamKind::FloatSlider;
    p.slider_min = lo;
    p.slider_max = hi;
    return p;
}

// Only a popup needs an item count to split 0..1 into steps. Checkbox and angle rows leave it at
// 0.
PluginParam OfKind(ParamKind kind, std::int16_t items = 0) {
    PluginParam p;
    p.index = 1;
    p.kind = kind;
    p.items = items;
    return p;
}

TEST(Frei0rParams, ValuesMapOntoTheEffectsValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* what;
        PluginParam param;
        double v;
        const char* expected;  // null: no value
    } rows[] = {
        {"slider low end", Slider(-2, 2), 0, "-2"},
        {"slider quarter", Slider(-2, 2), 0.25, "-1"},
        {"slider high end", Slider(-2, 2), 1, "2"},
        {"escape limit half", Slider(30, 1000), 0.5, "515"},
        {"above 1 clamps", Slider(0, 100), 1.5, "100"},
        {"below 0 clamps", Slider(0, 100), -3, "0"},
        {"NaN sets nothing", Slider(0, 100), nan, nullptr},
        {"popup start", OfKind(ParamKind::Popup, 6), 0, "1"},
        {"popup just below a sixth", OfKind(ParamKind::Popup, 6), 0.16, "1"},
        {"popup middle of item 5", OfKind(ParamKind::Popup, 6), 0.75, "5"},
        {"popup end is the last item", OfKind(ParamKind::Popup, 6), 1, "6"},
        {"two items, upper half", OfKind(ParamKind::Popup, 2), 0.5, "2"},
        {"checkbox below half", OfKind(ParamKind::Checkbox), 0.49, "0"},
        {"checkbox at half", OfKind(ParamKind::Checkbox), 0.5, "1"},
        {"angle half turn", OfKind(ParamKind::Angle), 0.5, "180"},
        {"angle eighth", OfKind(ParamKind::Angle), 0.125, "45"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto value = SettingValue(r.param, r.v);
        if (r.expected == nullptr) {
            EXPECT_FALSE(value.has_value());
        } else {
            // This has to be an ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(value.has_value());
            // The comparison is of text, so a value must come out in its shortest form: "-2"
            // passes where "-2.000000" would not.
            EXPECT_EQ(*value, r.expected);
        }
    }
}

// Entries are split at semicolons, and each at its first '=' or ':', which is why "equation=z =
// z^3 + c" keeps its second '='. Blanks around names and values are dropped, empty entries are
// skipped, and names are lowered in case while a value such as "Hue Wheel" keeps its own. One bad
// entry refuses the whole string.
TEST(Frei0rParams, SettingsString) {
    struct Row {
        const char* text;
        bool ok;
        // Order and repeats count: the preset row expects julia_magnification twice, 1 from the
        // preset and then 3 from the entry after it, so that the later one wins when they are
        // applied in turn.
        std::vector<tools::ParamSetting> params;
        // Quality is kept apart from the parameters. No value means the string did not mention it,
        // which differs from an explicit low, false.
        std::optional<bool> high;
    } rows[] = {
        {"", true, {}, std::nullopt},
        {"mandel_x=-0.743643887;mandel_magnification=30",
         true,
         {{"mandel_x", "-0.743643887"}, {"mandel_magnification", "30"}},
         std::nullopt},
        {" Mandel_X : 1 ; ;palette=Hue Wheel;",
         true,
         {{"mandel_x", "1"}, {"palette", "Hue Wheel"}},
         std::nullopt},
        {"quality=high", true, {}, true},
        {"quality:LOW;overlay=on", true, {{"overlay", "on"}}, false},
        {"equation=z = z^3 + c", true, {{"equation", "z = z^3 + c"}}, std::nullopt},
        {"mandel_x", false, {}, std::nullopt},
        {"=3", false, {}, std::nullopt},
        {"bogus=1", false, {}, std::nullopt},
        {"quality=best", false, {}, std::nullopt},
        // A preset's values stand where it does: before it they are overridden, after it they win.
        {"palette=hue;preset:julia-rabbit;julia_magnification=3",
         true,
         {{"palette", "hue"},
          {"set_choice", "julia"},
          {"mandel_x", "-0.1226"},
          {"mandel_y", "0.7449"},
          {"julia_magnification", "1"},
          {"julia_magnification", "3"}},
         std::nullopt},
        {"preset=julia", false, {}, std::nullopt},  // several presets begin so
        {"preset=nowhere", false, {}, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Settings s;
        std::string error;
        ASSERT_EQ(ParseSettings(r.text, &s, &error), r.ok) << error;
        // For a refused string only the presence of a reason is checked, not what was left in the
        // settings.
        if (!r.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        // The sizes must agree before the loop, which indexes both lists by the expected one's
        // length.
        ASSERT_EQ(s.params.size(), r.params.size());
        for (std::size_t i = 0; i < r.params.size(); ++i) {
            EXPECT_EQ(s.params[i].name, r.params[i].name);
            EXPECT_EQ(s.params[i].value, r.params[i].value);
        }
        EXPECT_EQ(s.high_quality, r.high);
    }
}

// preset= finds the user's saved places as --preset does, where they stand in the string.
TEST(Frei0rParams, SettingsTakeTheUsersPresets) {
#if defined(_WIN32)
    GTEST_SKIP() << "no frei0r host there";
#else
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("zelvane_frei0r_presets_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "zelvane" / "presets");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(root / "zelvane" / "presets" / "my-spot.preset")
        << "# zelvane preset\ndescription: Mine\nmandel_magnification=12.5\npalette=2\n";
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate what getenv returned. After that, the old
    // pointer serves only to tell "was unset" from "was empty".
    const std::string kept = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    Settings s;
    std::string error;
    // Results are only collected while the environment is changed. An ASSERT here would return
    // from the test early and leave XDG_CONFIG_HOME pointing at the temporary directory for the
    // tests that follow.
    const bool ok = ParseSettings("hue=3;preset=my-spot;palette=4", &s, &error);
    // The second parse reuses the error string, so the first one's message is saved for the
    // assertion below.
    const std::string found_error = error;
    Settings missed;
    const bool refused = !ParseSettings("preset=my-spt", &missed, &error);
    if (old != nullptr) {
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(root);
    ASSERT_TRUE(ok) << found_error;
    std::vector<std::string> got;
    // Joining name and value lets one comparison check names, values and order together.
    for (const tools::ParamSetting& p : s.params) got.push_back(p.name + "=" + p.value);
    // The preset's entries land between hue=3 and palette=4, so its palette=2 comes before the 4
    // that overrides it. The description line does not become a setting.
    EXPECT_EQ(got, (std::vector<std::string>{"hue=3", "mandel_magnification=12.5", "palette=2",
                                             "palette=4"}));
    EXPECT_TRUE(refused);
    EXPECT_NE(error.find("did you mean 'my-spot'?"), std::string::npos) << error;
#endif
}

// The names the module's own labels give: unique, because hosts find parameters by name.
TEST(Frei0rParams, NamesFromTheModulesLabels) {
    tools::RenderSession session;
    tools::RenderOptions o;
    o.width = 8;
    o.height = 8;
    std::string error;
    ASSERT_TRUE(session.Open(ZELVANE_MODULE_PATH, o, nullptr, &error)) << error;
    std::vector<ParamDef> defs;
    // Entry 0 is passed over; the effect's parameters are taken from index 1.
    for (std::uint16_t i = 1; i < session.Host().Registry().ListSize(); ++i) {
        defs.push_back(session.Param(i));
    }
    const std::vector<PluginParam> params = PluginParams(defs);
    ASSERT_EQ(params.size(), 22u);  // 21 values and the settings string
    std::set<std::string> names;
    // insert reports false in its second member when the name is already in the set, which names
    // the duplicate in the failure.
    for (const PluginParam& p : params) EXPECT_TRUE(names.insert(p.name).second) << p.name;
    struct Row {
        // The place in the frei0r list and the effect's own index drift apart, since not every
        // effect entry carries a value: place 2 is index 4, and place 20 is index 30. The settings
        // string has no effect parameter behind it and carries index 0.
        std::size_t at;
        const char* name;
        std::uint16_t index;
    } rows[] = {
        {0, "Set Choice", 1},
        {2, "Mandelbrot X (Real)", 4},
        {7, "Julia Y (Imaginary)", 11},
        {10, "Post-inversion offset X (Real)", 16},
        {12, "Overlay", 20},
        {18, "Edge Highlight (Force LQ)", 26},
        {20, "Oversample Factor", 30},
        {21, "Settings", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(params[r.at].name, r.name);
        EXPECT_EQ(params[r.at].index, r.index);
    }
    // Defaults as frei0r values: X -0.703 on -2..2, escape limit 300 on 30..1000, item 1 of 6.
    EXPECT_NEAR(params[2].dflt, 0.32425, 1e-8);
    // 30, 300 and 1000 are exact in binary floating point, unlike -0.703 above, so the tolerance
    // can be much tighter.
    EXPECT_NEAR(params[5].dflt, 270.0 / 970.0, 1e-12);
    // A popup's default is the middle of its item's step, (1 - 0.5) / 6. Mapped forward again,
    // 0.0833 * 6 = 0.5 falls well inside item 1, so rounding cannot tip it into a neighbour.
    EXPECT_DOUBLE_EQ(params[0].dflt, 0.5 / 6);
}

}  // namespace
}  // namespace zv::frei0r

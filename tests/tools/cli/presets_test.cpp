// The gallery: every preset renders a picture with something in it, names are found like
// popup items, and a preset's settings come before the command's own.
#include "session/presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "params/param_index.h"
#include "cli/render_options.h"
#include "session/render_session.h"

namespace zv::tools {
namespace {

// Pixels of each colour, by the four bytes of the pixel.
std::map<std::uint32_t, std::size_t> Colours(const ArgbImage& image) {
    std::map<std::uint32_t, std::size_t> count;
    for (std::size_t i = 0; i + 4 <= image.bytes.size(); i += 4) {
        std::uint32_t v = 0;
        std::memcpy(&v, &image.bytes[i], 4);
        ++count[v];
    }
    return count;
}

// A place is worth its name when the frame is neither one flat colour nor mostly one: the
// view has drifted off the set or into its inside when it is.
TEST(Presets, EveryPresetRendersAPlaceWithDetail) {
    for (int i = 0; i < kPresetCount; ++i) {
        const Preset& p = kPresets[i];
        SCOPED_TRACE(p.name);
        RenderOptions o;
        o.width = 96;
        o.height = 54;
        RenderSession session;
        std::string error;
        ASSERT_TRUE(session.Open(ZELVANE_MODULE_PATH, o, nullptr, &error)) << error;
        ASSERT_TRUE(session.SetParams(PresetSettings(p), &error)) << error;
        ASSERT_TRUE(session.Render(&error)) << error;
        const auto colours = Colours(session.CopyOutput());
        std::size_t largest = 0;
        for (const auto& [colour, n] : colours) largest = std::max(largest, n);
        EXPECT_GE(colours.size(), 16u);
        EXPECT_LT(largest, 96u * 54u * 3 / 4) << "three quarters of the frame is one colour";
    }
}

TEST(Presets, NamesAreUniqueLowerCaseWithHyphens) {
    for (int i = 0; i < kPresetCount; ++i) {
        const std::string name = kPresets[i].name;
        SCOPED_TRACE(name);
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
                  std::string::npos);
        std::string error;
        EXPECT_EQ(FindPreset(name, &error), &kPresets[i]) << error;  // no name begins another
    }
}

TEST(Presets, FoundByNameOrBeginningOrSuggested) {
    struct Case {
        const char* wanted;
        const char* found;  // null: refused
        const char* said;
    };
    const Case cases[] = {
        {"julia-rabbit", "julia-rabbit", ""},
        {"Julia Rabbit", "julia-rabbit", ""},
        {"elephant", "elephant-valley", ""},
        {"julia", nullptr, "begins several presets: julia-dendrite, julia-rabbit, julia-disk"},
        {"seahorse", nullptr, "begins several presets: seahorse-valley, seahorse-spiral"},
        {"julia-rabit", nullptr, "did you mean 'julia-rabbit'?"},
        {"nowhere", nullptr, "no preset named 'nowhere'"},
        {"rabbit", nullptr, "did you mean 'julia-rabbit'?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        std::string error;
        const Preset* p = FindPreset(c.wanted, &error);
        if (c.found != nullptr) {
            ASSERT_NE(p, nullptr) << error;
            EXPECT_STREQ(p->name, c.found);
        } else {
            EXPECT_EQ(p, nullptr);
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
        }
    }
}

// --preset through the option parsing that every rendering command shares: the preset's
// values first, then --param and the shortcuts, whatever their order on the command line.
TEST(Presets, CommandLineValuesWinOverThePreset) {
    Options opts;
    opts.Set("palette", "grayscale");
    opts.Set("param", "julia_magnification=2");
    opts.Set("preset", "julia-rabbit");
    const std::vector<SessionOption> rows = SessionRows(ValueOptions(), {OutputOption()});
    SessionCommandLine line;
    RenderOptions& o = line.render;
    o.width = 16;
    o.height = 9;
    std::string error;
    ASSERT_TRUE(ReadSessionLine(opts, rows, &line, &error)) << error;
    RenderSession session;
    ASSERT_TRUE(session.Open(ZELVANE_MODULE_PATH, o, nullptr, &error)) << error;
    ASSERT_TRUE(session.SetParams(o.params, &error)) << error;
    EXPECT_EQ(session.Param(PARAM_SET_CHOICE).u.popup.value, 5);              // the preset's
    EXPECT_EQ(session.Param(PARAM_MANDEL_Y).u.slider.value, 0.7449);          // the preset's
    EXPECT_EQ(session.Param(PARAM_JULIA_MAGNIFICATION).u.slider.value, 2.0);  // --param
    EXPECT_EQ(session.Param(PARAM_PALETTE).u.popup.value, 6);                 // --palette

    Options bad;
    bad.Set("preset", "julia");
    EXPECT_FALSE(ReadSessionLine(bad, rows, &line, &error));
    EXPECT_NE(error.find("begins several presets"), std::string::npos) << error;
}

}  // namespace
}  // namespace zv::tools

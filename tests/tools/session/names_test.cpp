// Names people type: folded lookup with aliases and unique beginnings, suggestions for near
// misses, and the popup items and parameter names of the module as `--param` takes them.
#include "text/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "params/param_index.h"
#include "session/param_values.h"
#include "session/render_session.h"

namespace zv::tools {
namespace {

using Result = NameLookup::Result;

TEST(LookUpName, ExactTextAliasOrUniqueBeginning) {
    const std::vector<std::string> sets = {"Mandelbrot", "Mandelbrot Inverse", "Julia",
                                           "Julia Inverse"};
    const std::vector<NameAlias> aliases = {{"mandel", 0}, {"z^3 + c", 3}};
    struct Case {
        const char* wanted;
        Result result;
        std::size_t index;                 // Found
        std::vector<std::size_t> several;  // Ambiguous
    };
    const Case cases[] = {
        {"Mandelbrot", Result::Found, 0, {}},          // a whole name beats being a beginning
        {"mandelbrot-INVERSE", Result::Found, 1, {}},  // case and punctuation do not count
        {" julia inverse ", Result::Found, 3, {}},
        {"mandel", Result::Found, 0, {}},  // an alias beats being a beginning
        {"z^3", Result::Found, 3, {}},     // the beginning of an alias
        {"Z3C", Result::Found, 3, {}},
        {"julia i", Result::Found, 3, {}},
        {"mandelbrot i", Result::Found, 1, {}},
        {"j", Result::Ambiguous, 0, {2, 3}},
        {"man", Result::Ambiguous, 0, {0, 1}},  // the alias points at a name already counted
        {"inverse", Result::Unknown, 0, {}},    // not a beginning
        {"^ ^", Result::Unknown, 0, {}},        // folds to nothing
        {"", Result::Unknown, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        const NameLookup found = LookUpName(sets, c.wanted, aliases);
        EXPECT_EQ(found.result, c.result);
        if (c.result == Result::Found) {
            EXPECT_EQ(found.index, c.index);
        }
        EXPECT_EQ(found.candidates, c.several);
    }
}

TEST(Suggestions, NearMissesClosestFirst) {
    const std::vector<std::string> names = {
        "info",   "render", "animate", "interact", "presets", "mandel_x", "mandel_magnification",
        "julia_x"};
    struct Case {
        const char* wanted;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"rendr", {"render"}},
        {"redner", {"render"}},  // two letters swapped
        {"infp", {"info"}},
        {"mandel-magnif", {"mandel_magnification"}},  // a beginning of a long name
        {"mandel_xx", {"mandel_x"}},
        {"julia_y", {"julia_x"}},
        {"presest", {"presets"}},
        {"magnification", {"mandel_magnification"}},  // a part of a name
        {"nimate", {"animate"}},
        {"view", {}},  // nothing near: no suggestion rather than a wild one
        {"x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(Suggestions(names, c.wanted), c.expected);
    }
    EXPECT_EQ(DidYouMean(names, "mandel_y", "--"), "; did you mean '--mandel_x'?");
    EXPECT_EQ(DidYouMean(names, "zzz"), "");
}

TEST(ParamNames, SpellingsAndSuggestions) {
    EXPECT_EQ(ParamIndexOf("mandel_x"), PARAM_MANDEL_X);
    EXPECT_EQ(ParamIndexOf("Mandel-X"), PARAM_MANDEL_X);
    EXPECT_EQ(ParamIndexOf("OVERSAMPLE METHOD"), PARAM_OVERSAMPLE_METHOD);
    EXPECT_EQ(ParamIndexOf("mandel"), 0);  // names are whole: a beginning would shift meaning
    EXPECT_EQ(ParamIndexOf(""), 0);
    EXPECT_NE(UnknownParamError("palete").find("did you mean 'palette'?"), std::string::npos);
    EXPECT_NE(UnknownParamError("julia_magnificaton").find("'julia_magnification'"),
              std::string::npos);
}

// The module's own registered popups, set through the rules of --param.
class ParamValues : public ::testing::Test {
protected:
    void SetUp() override {
        RenderOptions o;
        o.width = 8;
        o.height = 8;
        std::string error;
        ASSERT_TRUE(session_.Open(ZELVANE_MODULE_PATH, o, nullptr, &error)) << error;
    }
    RenderSession session_;
};

// The command's names meet what the loaded module registers: each name's identifier number is
// the one registered at its index, and exactly the groups' starts and ends take no value.
TEST_F(ParamValues, EveryNameMeetsItsRegisteredDefinition) {
    ASSERT_EQ(session_.ParamCount(), 31);
    const std::vector<std::string> valued = ValueParamNames();
    for (std::uint16_t i = 1; i <= session_.ParamCount(); ++i) {
        const ParamDef& def = session_.Registered(i);
        SCOPED_TRACE(std::string(ParamNameOf(i)) + " (" + def.name + ")");
        EXPECT_EQ(ParamIndexOfId(def.id), i);
        EXPECT_EQ(ParamIndexOf(ParamNameOf(i)), i);
        const bool group = def.kind == ParamKind::GroupStart || def.kind == ParamKind::GroupEnd;
        const bool listed = std::find(valued.begin(), valued.end(), ParamNameOf(i)) != valued.end();
        EXPECT_EQ(listed, !group);
    }
    EXPECT_EQ(ParamIdentifierOf(PARAM_MANDEL_X), "PARAM_MANDEL_X");
    EXPECT_EQ(ParamIdentifierOf(PARAM_HQ_GROUP_END), "PARAM_HQ_GROUP_END");
    EXPECT_EQ(ParamIdentifierOf(0), "(unknown)");
    EXPECT_EQ(ParamIndexOfId(1), 0);  // no parameter has identifier number 1
}

TEST_F(ParamValues, PopupItemsByNumberTextAliasOrBeginning) {
    struct Case {
        const char* name;
        const char* value;
        std::uint16_t index;
        std::int32_t item;
    };
    const Case cases[] = {
        {"palette", "apple", PARAM_PALETTE, 7},
        {"palette", "Apple ][", PARAM_PALETTE, 7},
        {"palette", "hue", PARAM_PALETTE, 2},
        {"palette", "grey", PARAM_PALETTE, 6},
        {"palette", "GRAY", PARAM_PALETTE, 6},
        {"palette", "6", PARAM_PALETTE, 6},  // a number is the item number, never a text
        {"palette", "escape angle", PARAM_PALETTE, 5},
        {"equation", "z^3", PARAM_EQUATION, 2},
        {"equation", "z = z^7 + c", PARAM_EQUATION, 4},
        {"equation", "quintic", PARAM_EQUATION, 3},
        {"equation", "2", PARAM_EQUATION, 2},  // item 2 is z^3: numbers keep their meaning
        {"oversample_method", "brute", PARAM_OVERSAMPLE_METHOD, 2},
        {"oversample_method", "edge detect", PARAM_OVERSAMPLE_METHOD, 1},
        {"set_choice", "mandelbrot", PARAM_SET_CHOICE, 1},
        {"set_choice", "Mandelbrot Inverse over Julia", PARAM_SET_CHOICE, 4},
        {"set_choice", "julia inv", PARAM_SET_CHOICE, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        session_.ResetParams();
        std::string error;
        ASSERT_TRUE(session_.SetParams({{c.name, c.value}}, &error)) << error;
        EXPECT_EQ(session_.Param(c.index).u.popup.value, c.item);
    }
}

TEST_F(ParamValues, RefusedItemsSayWhatWouldDo) {
    struct Case {
        const char* name;
        const char* value;
        const char* said;
    };
    const Case cases[] = {
        {"palette", "aple", "did you mean 'Apple ]['?"},
        {"palette", "8", "(the items: 1 Lightness Gradient, 2 Hue Wheel,"},
        {"palette", "0", "is not an item"},
        {"set_choice", "mandelbrot inv", "begins several items: 2 Mandelbrot Inverse, 4 "},
        {"equation", "z", "begins several items: 1 z = z^2 + c, 2 z = z^3 + c"},
        {"oversample_method", "", "is not an item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        session_.ResetParams();
        std::string error;
        EXPECT_FALSE(session_.SetParams({{c.name, c.value}}, &error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_EQ(session_.Param(ParamIndexOf(c.name)).u.popup.value, 1);
    }
}

// What --param is written as reads back as the same bits: the view's "Copy command", its
// animations and saved presets, and the defaults that info and --help print, all rely on it.
TEST_F(ParamValues, ValueTextsReadBackAsTheSameBits) {
    struct Case {
        std::uint16_t index;
        const char* value;  // set first, then written and read back
    };
    const Case cases[] = {
        {PARAM_MANDEL_X, "-0.70300000905990601"},  // the float default, one digit past needed
        {PARAM_MANDEL_Y, "1e-300"},
        {PARAM_MANDEL_MAGNIFICATION, "0.1"},
        {PARAM_PALETTE, "apple"},
        {PARAM_HUE, "12.3456"},  // an angle, kept in 16.16 fixed point
        {PARAM_HUE, "-0.0000152587890625"},
        {PARAM_EDGE_HIGHLIGHT, "on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ParamNameOf(c.index)) + "=" + c.value);
        ParamDef set = session_.Registered(c.index);
        std::string error;
        ASSERT_TRUE(ApplyParamValue(c.value, &set, &error)) << error;
        const std::string text = ParamValueText(set);
        ParamDef back = session_.Registered(c.index);
        ASSERT_TRUE(ApplyParamValue(text, &back, &error)) << text << ": " << error;
        EXPECT_EQ(ParamValueText(back), text);
        EXPECT_EQ(std::memcmp(&back.u, &set.u, sizeof set.u), 0) << text;
    }
    for (std::uint16_t i = 1; i <= session_.ParamCount(); ++i) {
        const ParamDef& registered = session_.Registered(i);
        SCOPED_TRACE(ParamNameOf(i));
        EXPECT_EQ(ParamDefaultText(registered), ParamValueText(registered));
    }
    EXPECT_EQ(ParamDefaultText(session_.Registered(PARAM_MANDEL_X)), "-0.703000009059906");
}

}  // namespace
}  // namespace zv::tools

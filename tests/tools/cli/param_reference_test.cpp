// The parameter reference of `zelvane info` and `--help`: built from what the module registers,
// it names every parameter that takes a value, every item of every popup and every slider's
// ranges, and nothing for the group markers.
#include "cli/param_reference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sim/sim_host.h"
#include "cli/render_options.h"

namespace zv::tools {
namespace {

// Loads the real module and runs its two setup commands in order, so the tests see the parameters
// as the module registers them. The tests then share defs_, one pointer per registered parameter
// in registration order.
class ParamReference : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host_.Load(ZELVANE_MODULE_PATH, &error)) << error;
        ASSERT_EQ(host_.Run(Command::GlobalSetup), 0);
        ASSERT_EQ(host_.Run(Command::ParamsSetup), 0);
        // The order matters: the position in defs_ is later turned into the number that
        // ParamNameOf takes, so no entry may be skipped or sorted here.
        for (std::size_t i = 0; i < host_.Registry().Count(); ++i) {
            defs_.push_back(&host_.Registry().Def(i));
        }
    }
    void TearDown() override { host_.Run(Command::GlobalTeardown); }

    sim::SimHost host_;
    // Points into the registry of host_ and owns nothing. It is declared after host_, so it is
    // destroyed first.
    std::vector<const ParamDef*> defs_;
};

// Matches anywhere in the text, so callers put line breaks and spaces into the part they look for
// when its place matters.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ParamReference, ListsEveryValueTheModuleRegisters) {
    // The exact count guards the loop below against an empty or shortened list; a parameter added
    // to the module must be counted here too.
    ASSERT_EQ(defs_.size(), 31u);
    const std::string text = ParameterReference(defs_);
    const std::string items = PopupItemList(defs_);
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        const ParamDef& def = *defs_[i];
        // Parameter numbers start at 1 while defs_ starts at 0: the first entry, i = 0, is named
        // by ParamNameOf(1).
        const std::string name = ParamNameOf(static_cast<std::uint16_t>(i + 1));
        SCOPED_TRACE(name);
        const bool takes_value = def.kind == ParamKind::Popup || def.kind == ParamKind::Checkbox ||
                                 def.kind == ParamKind::Angle || def.kind == ParamKind::FloatSlider;
        // The line break and two blanks pin the name to the start of an entry, and the blank after
        // it stops a name from matching a longer one that begins the same way. Comparing with
        // takes_value tests both ways: kinds without a value must not be listed.
        EXPECT_EQ(Has(text, "\n  " + name + " "), takes_value);
        if (def.kind == ParamKind::Popup) {
            const std::vector<std::string> texts = PopupItems(def);
            EXPECT_EQ(texts.size(), static_cast<std::size_t>(def.u.popup.count));
            for (std::size_t k = 0; k < texts.size(); ++k) {
                // Items are numbered from 1 as a user types them, so k = 0 gives "1  Mandelbrot"
                // for set_choice. Both the full reference and the popup list must carry the line.
                const std::string line = std::to_string(k + 1) + "  " + texts[k];
                EXPECT_TRUE(Has(text, line)) << line;
                EXPECT_TRUE(Has(items, line)) << line;
            }
        }
        if (def.kind == ParamKind::FloatSlider) {
            char range[96];
            // Nine significant digits keep 10000000 plain, where the default six would print
            // 1e+07. Four numbers of at most 16 characters and 23 of fixed text come to 87, which
            // fits the buffer with its end mark.
            std::snprintf(range, sizeof range, "%.9g to %.9g (host slider %.9g to %.9g)",
                          def.u.slider.valid_min, def.u.slider.valid_max, def.u.slider.slider_min,
                          def.u.slider.slider_max);
            EXPECT_TRUE(Has(text, range)) << range;
        }
    }
}

// What a user reads for a few parameters, typed from the tables of the parameter set.
TEST_F(ParamReference, ReadsAsTheParameterSetSays) {
    const std::string text = ParameterReference(defs_);
    // Most entries end in a line break, so extra text after the default fails the test. The
    // set_choice entry spans two lines, which also pins its first item directly below the heading.
    for (const char* line : {
             "  set_choice            popup     1 to 6 or an item below; default 1\n"
             "      1  Mandelbrot  (also mandel)\n",
             "      4  z = z^7 + c  (also z^7 + c, septic)\n",
             "  mandel_x              slider    -10000000 to 10000000 (host slider -2 to 2); "
             "default -0.703000009059906\n",  // the float -0.703 as the module reads it
             "  mandel_escape_limit   slider    1 to 1000000 (host slider 30 to 1000); default "
             "300\n",
             "  overlay               checkbox  0, 1, on or off; default off\n",
             "  hue                   angle     degrees; default 0\n",
             "      7  Apple ][  (also apple2)\n",
             "      2  Brute Force-Slow-Every pixel  (also slow)\n",
         }) {
        EXPECT_TRUE(Has(text, line)) << line;
    }
    // A group marker's name may not appear anywhere in the text, not just at the start of an
    // entry.
    EXPECT_FALSE(Has(text, "mandel_group"));
}

}  // namespace
}  // namespace zv::tools

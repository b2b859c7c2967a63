// Keyframes of `zelvane animate`: what --key accepts, and the value of a track between, at,
// before and after its keys.
#include "keyframes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zv::tools {
namespace {

// Follows a key from its text to the values it yields: ParseKey turns the text into a Key, a Track
// takes or refuses keys through Add, and ValueAt answers for a frame with text. The stages are
// tested apart, so the tracks here are built from Key values written by hand rather than from
// parsed ones. Eased is checked alone on shares of the way from 0 to 1, and the same shares then
// account for the values expected of eased tracks. Each test builds its own keys and tracks, so
// the tests can run in any order.
TEST(Keyframes, ParseKey) {
    // The name ends at the first '=', so "3:equation=z = z^3 + c" keeps its second '=' in the
    // value. The name is lowered to "palette" while the value "Hue Wheel" keeps its case. The last
    // row is refused although a 64-bit frame could hold 9999999999.
    struct Row {
        const char* text;
        bool ok;
        std::int64_t frame;
        const char* name;
        const char* value;
    } rows[] = {
        {"0:mandel_x=-0.5", true, 0, "mandel_x", "-0.5"},
        {"12:Palette=Hue Wheel", true, 12, "palette", "Hue Wheel"},
        {"3:equation=z = z^3 + c", true, 3, "equation", "z = z^3 + c"},
        {"mandel_x=1", false, 0, "", ""},
        {"a:mandel_x=1", false, 0, "", ""},
        {"-1:mandel_x=1", false, 0, "", ""},
        {"3:=1", false, 0, "", ""},
        {"3:mandel_x=", false, 0, "", ""},
        {"3:mandel_x", false, 0, "", ""},
        {"9999999999:mandel_x=1", false, 0, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Key key;
        // Declared afresh for each row, so a message left by an earlier refusal cannot satisfy the
        // check that this one gave a reason.
        std::string error;
        ASSERT_EQ(ParseKey(r.text, &key, &error), r.ok);
        if (!r.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(key.frame, r.frame);
        EXPECT_EQ(key.name, r.name);
        EXPECT_EQ(key.value, r.value);
    }
}

// The keys carry no ease of their own. EXPECT_TRUE is used because the ASSERT macros return
// without a value, which a function returning a Track cannot do.
Track Make(Motion motion, const std::vector<std::pair<std::int64_t, const char*>>& keys) {
    Track track("p", motion);
    for (const auto& [frame, value] : keys) {
        std::string error;
        EXPECT_TRUE(track.Add(Key{frame, "p", value}, &error)) << error;
    }
    return track;
}

TEST(Keyframes, ValuesBetweenKeys) {
    // Added out of order on purpose: keys are kept by frame.
    const Track linear = Make(Motion::Linear, {{6, "30"}, {2, "10"}, {10, "1e1"}});
    const Track hold = Make(Motion::Hold, {{2, "1"}, {6, "Julia"}});
    // The lowest magnification twice: the plain sum is -29.000000000000004 at frame 1, which the
    // parameter would refuse.
    const Track floor = Make(Motion::Linear, {{0, "-29"}, {5, "-29"}});
    struct Row {
        const Track* track;
        std::int64_t frame;
        const char* expected;
    } rows[] = {
        {&linear, 0, "10"},  // before the first key
        {&linear, 2, "10"},
        {&linear, 3, "15"},
        {&linear, 4, "20"},
        {&linear, 5, "25"},
        {&linear, 6, "30"},
        {&linear, 8, "20"},
        {&linear, 10, "1e1"},  // a key's own text at its
                               // frame
        {&linear, 40, "1e1"},  // after the last key
        {&hold, 0, "1"},
        {&hold, 5, "1"},
        {&hold, 6, "Julia"},
        {&hold, 99, "Julia"},
        {&floor, 1, "-29"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.frame));
        // Results are compared as text, so number formatting is tested too. On the linear track
        // frame 3 is a quarter of the way from 10 to 30, giving "15", and frame 8 is halfway from
        // 30 back to 10, giving "20".
        EXPECT_EQ(r.track->ValueAt(r.frame), r.expected);
    }
}

TEST(Keyframes, RefusedKeys) {
    Track linear("mandel_x", Motion::Linear);
    std::string error;
    EXPECT_TRUE(linear.Add(Key{0, "mandel_x", "1"}, &error));
    EXPECT_FALSE(linear.Add(Key{0, "mandel_x", "2"}, &error));  // the same frame twice
    EXPECT_FALSE(linear.Add(Key{1, "mandel_x", "far"}, &error));
    EXPECT_FALSE(linear.Add(Key{1, "mandel_x", "inf"}, &error));
    Track hold("palette", Motion::Hold);
    EXPECT_TRUE(hold.Add(Key{1, "palette", "Hue Wheel"}, &error));
}

}  // namespace
}  // namespace zv::tools

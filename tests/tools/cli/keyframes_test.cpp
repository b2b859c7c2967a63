// Keyframes of `zelvane animate`: what --key accepts, and the value of a track between, at,
// before and after its keys.
#include "cli/keyframes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zv::tools {
namespace {

// The text is cut at the first colon and the first equals sign after it, so "3:equation=z = z^3 +
// c" keeps its later equals signs and spaces in the value. The name comes back in lower case
// (Palette gives palette) while the value keeps its capitals. The frame must be a whole number
// from 0 up, and 9999999999 is refused although the 64-bit field could hold it.
TEST(Keyframes, ParseKey) {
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
        // A fresh key and error for each row, so nothing left by an earlier row can satisfy a
        // check.
        Key key;
        std::string error;
        // A wrong verdict ends the test here, because the fields below mean something only for an
        // accepted key.
        ASSERT_EQ(ParseKey(r.text, &key, &error), r.ok);
        if (!r.ok) {
            // A refusal has to come with a message; its wording is left open, and the key's fields
            // are not looked at.
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(key.frame, r.frame);
        EXPECT_EQ(key.name, r.name);
        EXPECT_EQ(key.value, r.value);
    }
}

// A colon after the value starts an ease name, so "mandel_x=1:ease" is refused rather than read as
// the value "1:ease". An empty name after the colon, a second ease and an empty value before an
// ease are refused too.
TEST(Keyframes, ParseKeyWithEase) {
    struct Row {
        const char* text;
        bool ok;
        const char* value;
        Ease ease;
        // Tells a written ease from the default: the first two rows both give Ease::Linear and
        // differ only here. IdleEaseWarning depends on this difference.
        bool given;
    } rows[] = {
        {"0:mandel_x=-0.5", true, "-0.5", Ease::Linear, false},
        {"0:mandel_x=-0.5:linear", true, "-0.5", Ease::Linear, true},
        {"4:mandel_magnification=12:ease-in", true, "12", Ease::EaseIn, true},
        {"4:mandel_magnification=12:ease-out", true, "12", Ease::EaseOut, true},
        {"4:mandel_magnification=12:ease-in-out", true, "12", Ease::EaseInOut, true},
        {"4:palette=Hue Wheel:hold", true, "Hue Wheel", Ease::Hold, true},
        {"4:mandel_x=1:Ease-In", false, "", Ease::Linear, false},  // names are lower case
        {"4:mandel_x=1:ease", false, "", Ease::Linear, false},
        {"4:mandel_x=1:", false, "", Ease::Linear, false},
        {"4:mandel_x=:hold", false, "", Ease::Linear, false},
        {"4:mandel_x=1:hold:hold", false, "", Ease::Linear, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Key key;
        std::string error;
        ASSERT_EQ(ParseKey(r.text, &key, &error), r.ok) << error;
        if (!r.ok) continue;
        EXPECT_EQ(key.value, r.value);
        EXPECT_EQ(key.ease, r.ease);
        EXPECT_EQ(key.ease_given, r.given);
    }
}

// The eased share u at the quarters, typed from the formulas (each exact in binary).
TEST(Keyframes, EaseFormulas) {
    // The rows agree with t^2 for ease-in, 1 - (1 - t)^2 for ease-out and 3t^2 - 2t^3 for
    // ease-in-out. At t = 0.25 these give 0.0625, 1 - 0.5625 = 0.4375 and 0.1875 - 0.03125 =
    // 0.15625. Every ease listed starts at 0 and ends at 1, so a track meets its keys.
    struct Row {
        Ease ease;
        double t, u;
    } rows[] = {
        {Ease::Linear, 0, 0},
        {Ease::Linear, 0.25, 0.25},
        {Ease::Linear, 1, 1},
        {Ease::EaseIn, 0, 0},
        {Ease::EaseIn, 0.25, 0.0625},
        {Ease::EaseIn, 0.5, 0.25},
        {Ease::EaseIn, 0.75, 0.5625},
        {Ease::EaseIn, 1, 1},
        {Ease::EaseOut, 0, 0},
        {Ease::EaseOut, 0.25, 0.4375},
        {Ease::EaseOut, 0.5, 0.75},
        {Ease::EaseOut, 0.75, 0.9375},
        {Ease::EaseOut, 1, 1},
        {Ease::EaseInOut, 0, 0},
        {Ease::EaseInOut, 0.25, 0.15625},
        {Ease::EaseInOut, 0.5, 0.5},
        {Ease::EaseInOut, 0.75, 0.84375},
        {Ease::EaseInOut, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(EaseName(r.ease)) + " at " + std::to_string(r.t));
        EXPECT_EQ(Eased(r.ease, r.t), r.u);
    }
}

// Builds a track from keys that name no ease, added in the order given. A refused key is reported
// with EXPECT, since gtest's ASSERT cannot be used in a function that returns a value; the track
// is still returned without that key.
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
    // A held track takes words as well as numbers, and changes only on a key's frame: still "1" at
    // frame 5, "Julia" from frame 6.
    const Track hold = Make(Motion::Hold, {{2, "1"}, {6, "Julia"}});
    // The lowest magnification twice: the plain sum is -29.000000000000004 at frame 1, which the
    // parameter would refuse.
    const Track floor = Make(Motion::Linear, {{0, "-29"}, {5, "-29"}});
    struct Row {
        const Track* track;
        std::int64_t frame;
        // Values are compared as text, so number formatting counts. Frame 3 is a quarter of the
        // way from 10 to 30, giving "15" without decimals, while frame 10 returns the key's own
        // "1e1" and not "10".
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
        EXPECT_EQ(r.track->ValueAt(r.frame), r.expected);
    }
}

// A key's ease shapes the way to the next key; the key after it starts its own way.
TEST(Keyframes, EasedTracks) {
    // Unlike Make, this takes whole keys, so that each can carry its own ease.
    const auto make = [](const std::vector<Key>& keys) {
        Track track("p", Motion::Linear);
        std::string error;
        for (const Key& k : keys) EXPECT_TRUE(track.Add(k, &error)) << error;
        return track;
    };
    const auto key = [](std::int64_t frame, const char* value, Ease ease) {
        return Key{frame, "p", value, ease, true};
    };
    // 0 to 16 over frames 0 to 4, then back to 0 by frame 8 along the second key's ease.
    const Track in_out =
        make({key(0, "0", Ease::EaseIn), key(4, "16", Ease::EaseOut), key(8, "0", Ease::Linear)});
    // A quarter of the way the share is 0.15625, and 0.15625 * 16 = 2.5; at three quarters it is
    // 0.84375, giving 13.5.
    const Track smooth = make({key(0, "0", Ease::EaseInOut), key(4, "16", Ease::Linear)});
    // Hold as an ease on a linear track freezes just the stretch after its key: 2 through frame 3,
    // then 16 at frame 4.
    const Track hold = make({key(0, "2", Ease::Hold), key(4, "16", Ease::Linear)});
    struct Row {
        const Track* track;
        std::int64_t frame;
        const char* expected;
    } rows[] = {
        {&in_out, 1, "1"},   {&in_out, 2, "4"}, {&in_out, 3, "9"},
        {&in_out, 4, "16"},  {&in_out, 5, "9"},  // u = 7/16 of the way down
        {&in_out, 6, "4"},   {&in_out, 7, "1"}, {&in_out, 8, "0"},
        {&smooth, 1, "2.5"}, {&smooth, 2, "8"}, {&smooth, 3, "13.5"},
        {&hold, 1, "2"},     {&hold, 3, "2"},   {&hold, 4, "16"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.frame));
        EXPECT_EQ(r.track->ValueAt(r.frame), r.expected);
    }
}

// An ease on the last key moves nothing and is warned about; one on a key a motion leaves, one
// not given, or a held track's hold is not.
TEST(Keyframes, AnEaseOnTheLastKeyIsWarnedAbout) {
    // The last key is the one with the highest frame, not the one added last. A lone key is also
    // the last, and a written linear is warned about like any other ease.
    struct Row {
        const char* what;
        Motion motion;
        std::vector<Key> keys;
        bool warned;
    } rows[] = {
        {"ease on the last key", Motion::Linear,
         {{0, "p", "0", Ease::Linear, false}, {249, "p", "18", Ease::EaseInOut, true}}, true},
        {"linear given on the last key", Motion::Linear,
         {{0, "p", "0", Ease::Linear, false}, {9, "p", "1", Ease::Linear, true}}, true},
        {"one key with an ease", Motion::Linear, {{0, "p", "3", Ease::EaseIn, true}}, true},
        {"ease on the key the motion leaves", Motion::Linear,
         {{0, "p", "0", Ease::EaseInOut, true}, {249, "p", "18", Ease::Linear, false}}, false},
        {"keys given in another order", Motion::Linear,
         {{249, "p", "18", Ease::Linear, false}, {0, "p", "0", Ease::EaseOut, true}}, false},
        {"hold on a held track's last key", Motion::Hold,
         {{0, "p", "1", Ease::Hold, false}, {5, "p", "2", Ease::Hold, true}}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Track track("p", r.motion);
        std::string error;
        for (const Key& k : r.keys) ASSERT_TRUE(track.Add(k, &error)) << error;
        // Asked only once all keys are in, because a later Add can change which key is last. An
        // empty string means there is nothing to warn about.
        const std::string warning = track.IdleEaseWarning();
        EXPECT_EQ(!warning.empty(), r.warned) << warning;
    }
    Track zoom("mandel_magnification", Motion::Linear);
    std::string error;
    ASSERT_TRUE(zoom.Add({0, "mandel_magnification", "0", Ease::Linear, false}, &error));
    ASSERT_TRUE(zoom.Add({249, "mandel_magnification", "18", Ease::EaseInOut, true}, &error));
    // The whole text is pinned here: it names the key's frame and parameter, and repeats the ease
    // in the suggested option.
    EXPECT_EQ(zoom.IdleEaseWarning(),
              "--key 249:mandel_magnification: no motion leaves the last key, so ease-in-out "
              "changes nothing; an ease shapes the motion from its key to the next "
              "(--key FRAME:NAME=VALUE:ease-in-out on the key it leaves)");
}

TEST(Keyframes, RefusedKeys) {
    Track linear("mandel_x", Motion::Linear);
    std::string error;
    EXPECT_TRUE(linear.Add(Key{0, "mandel_x", "1"}, &error));
    // A second key on a frame is refused, not taken as a replacement.
    EXPECT_FALSE(linear.Add(Key{0, "mandel_x", "2"}, &error));  // the same frame twice
    // Frame 1 is still free, so the value alone causes this refusal and the next: a linear track
    // needs numbers it can interpolate, and "inf" is not finite.
    EXPECT_FALSE(linear.Add(Key{1, "mandel_x", "far"}, &error));
    EXPECT_FALSE(linear.Add(Key{1, "mandel_x", "inf"}, &error));
    Track hold("palette", Motion::Hold);
    EXPECT_TRUE(hold.Add(Key{1, "palette", "Hue Wheel"}, &error));
    EXPECT_TRUE(hold.Add(Key{2, "palette", "1", Ease::Hold, true}, &error));
    EXPECT_FALSE(hold.Add(Key{3, "palette", "2", Ease::EaseIn, true}, &error));  // popups hold
    // Even a written linear is refused on a held track, whereas the first palette key, which names
    // no ease, is accepted. Frames 3 and 4 are unused, so the ease is the only ground for refusal.
    EXPECT_FALSE(hold.Add(Key{4, "palette", "2", Ease::Linear, true}, &error));
}

}  // namespace
}  // namespace zv::tools

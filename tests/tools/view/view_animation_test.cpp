// The way of the view as keys: frames for the states however many or few frames there are, the
// eases at both ends, and the history the way is taken from.
#include "view/view_animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "params/param_index.h"
#include "session/render_session.h"

namespace zv::tools {
namespace {

// The registered values of the module, from a session opened once.
const ParamValues& Registered() {
    static const ParamValues values = [] {
        RenderSession session;
        RenderOptions o;
        o.width = 16;
        o.height = 9;
        std::string error;
        EXPECT_TRUE(session.Open(ZELVANE_MODULE_PATH, o, nullptr, &error)) << error;
        ParamValues v;
        for (std::uint16_t i = 1; i <= session.ParamCount(); ++i)
            v.push_back(session.Registered(i));
        return v;
    }();
    return values;
}

ParamValues WithMagnification(double m) {
    ParamValues v = Registered();
    v[PARAM_MANDEL_MAGNIFICATION - 1].u.slider.value = m;
    return v;
}

// The --key words of one parameter, in order.
std::vector<std::string> KeysOf(const std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string& k = args[i + 1];
        if (args[i] == "--key" && k.find(":" + name + "=") != std::string::npos) keys.push_back(k);
    }
    return keys;
}

TEST(ViewAnimation, EveryStateHasAFrameWhileThereAreFrames) {
    const LayerShape layer{16, 9, {1, 1}};
    // Zoom steps of 3, 3 and 6: shares 1, 1 and 2 of the way.
    const std::vector<ParamValues> way = {WithMagnification(0), WithMagnification(3),
                                          WithMagnification(6), WithMagnification(12)};
    struct Case {
        double seconds, fps;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {1,
         9,
         {"0:mandel_magnification=0:ease-in", "2:mandel_magnification=3",
          "4:mandel_magnification=6:ease-out", "8:mandel_magnification=12"}},
        // Fewer frames than states: the later of two states on a frame stays, and the first.
        {0.3,
         10,
         {"0:mandel_magnification=0:ease-in", "1:mandel_magnification=6:ease-out",
          "2:mandel_magnification=12"}},
        {0.2, 10, {"0:mandel_magnification=0:ease-in-out", "1:mandel_magnification=12"}},
        {1, 1, {}},  // one frame: the current values, as --param
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds * c.fps);
        std::vector<std::string> args;
        std::string error;
        ASSERT_TRUE(AnimationArgs(layer, Registered(), way, {c.seconds, c.fps, {"--size", "16x9"}},
                                  &args, &error))
            << error;
        EXPECT_EQ(KeysOf(args, "mandel_magnification"), c.keys);
        EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 2),
                  (std::vector<std::string>{"--size", "16x9"}));
        EXPECT_TRUE(KeysOf(args, "mandel_x").empty());  // what never moves has no keys
        if (c.keys.empty()) {
            EXPECT_NE(std::find(args.begin(), args.end(), "mandel_magnification=12"), args.end());
        }
    }
}

TEST(ViewAnimation, ValuesThatNeverMoveAreParams) {
    ParamValues start = WithMagnification(0);
    start[PARAM_PALETTE - 1].u.popup.value = 3;
    ParamValues end = start;
    end[PARAM_MANDEL_MAGNIFICATION - 1].u.slider.value = 1.5;
    end[PARAM_TRANSPARENCY - 1].u.checkbox.value = 1;
    std::vector<std::string> args;
    std::string error;
    ASSERT_TRUE(
        AnimationArgs({16, 9, {1, 1}}, Registered(), {start, end}, {2, 5, {}}, &args, &error));
    EXPECT_EQ(args, (std::vector<std::string>{"--param", "palette=3", "--frames", "10", "--key",
                                              "0:mandel_magnification=0:ease-in-out", "--key",
                                              "9:mandel_magnification=1.5", "--key",
                                              "0:transparency=off", "--key", "9:transparency=on"}));
    for (const AnimationPlan& bad : {AnimationPlan{0, 25, {}}, AnimationPlan{1, -1, {}},
                                     AnimationPlan{0.01, 10, {}}, AnimationPlan{1e5, 100, {}}}) {
        EXPECT_FALSE(AnimationArgs({16, 9, {1, 1}}, Registered(), {start}, bad, &args, &error));
    }
}

TEST(ViewHistoryTest, StepsCommittedUndoneAndRedone) {
    ViewHistory history(WithMagnification(0));
    EXPECT_FALSE(history.Commit(WithMagnification(0)));
    EXPECT_TRUE(history.Commit(WithMagnification(1)));
    EXPECT_EQ(history.UndoCount(WithMagnification(2)), 2u);  // one committed, one pending
    ParamValues to;
    ASSERT_TRUE(history.Undo(WithMagnification(2), &to));
    EXPECT_TRUE(SameValues(to, WithMagnification(1)));
    EXPECT_EQ(history.RedoCount(to), 1u);
    EXPECT_EQ(history.Way(to).size(), 2u);  // the first state and the one undo stands at
    ASSERT_TRUE(history.Redo(to, &to));
    EXPECT_TRUE(SameValues(to, WithMagnification(2)));
    // -0 is not 0 to the module: a step of its own.
    ParamValues negative = WithMagnification(0);
    negative[PARAM_MANDEL_Y - 1].u.slider.value = -0.0;
    EXPECT_FALSE(SameValues(negative, WithMagnification(0)));
    // Past the cap, the oldest step after the first state goes.
    ViewHistory full(WithMagnification(0));
    for (std::size_t i = 1; i <= kHistoryMax + 5; ++i) full.Commit(WithMagnification(i));
    const std::vector<ParamValues> way = full.Way(WithMagnification(kHistoryMax + 5));
    EXPECT_EQ(way.size(), kHistoryMax);
    EXPECT_TRUE(SameValues(way.front(), WithMagnification(0)));
    EXPECT_TRUE(SameValues(way[1], WithMagnification(7)));  // steps 1 to 6 went
}

}  // namespace
}  // namespace zv::tools

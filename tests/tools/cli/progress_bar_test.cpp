// The progress bar's text: durations for the user, the bar with what it says, padding over a
// longer line before it, nothing when disabled.
#include "cli/progress_bar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace zv::tools {
namespace {

// Part seconds count as a whole one: 0.2 gives 1 s, and 59.5 becomes 60 and so moves on to "1 min
// 00 s". From an hour up the seconds are dropped: 7505 is 2 h 5 min 5 s and reads "2 h 05 min".
// Negative and NaN times read as zero.
TEST(ProgressBar, Durations) {
    struct Row {
        double seconds;
        const char* text;
    } rows[] = {
        {0, "0 s"},         {0.2, "1 s"},          {59, "59 s"},         {59.5, "1 min 00 s"},
        {61, "1 min 01 s"}, {3599, "59 min 59 s"}, {3600, "1 h 00 min"}, {7505, "2 h 05 min"},
        {-3, "0 s"},        {NAN, "0 s"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seconds);
        EXPECT_EQ(Duration(r.seconds), r.text);
    }
}

// Returns everything written since the file was made, not just the latest draw, and leaves the
// position at the end. The flush comes first so that buffered text is counted.
std::string Drawn(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
    return text;
}

TEST(ProgressBar, DrawsShareTextAndTimeLeft) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        ProgressBar bar(f, true, std::chrono::milliseconds(0));
        bar.Update(0.5, "frame 1 of 2, 1.0 fps");
        const std::string first = Drawn(f);
        // A search limited to position 0 tests for a prefix. The time left depends on the clock,
        // so only the text before it and the closing " left" are compared. Half of the 40 cells
        // are filled.
        EXPECT_EQ(first.rfind("\r[####################....................]  50% frame 1 of 2, "
                              "1.0 fps, ",
                              0),
                  0u)
            << first;
        EXPECT_EQ(first.substr(first.size() - 5), " left");
        std::fseek(f, 0, SEEK_END);
        bar.Update(1.0, "");  // shorter: blanks cover the rest of the line before
        // The file now holds both draws, so the length of the first is cut off to leave the
        // second.
        const std::string second = Drawn(f).substr(first.size());
        EXPECT_EQ(second.rfind("\r[########################################] 100% 0 s left", 0), 0u)
            << second;
        // Equal lengths show that the padding reaches the end of the old line and goes no further.
        EXPECT_EQ(second.size(), first.size());
    }
    std::fclose(f);

    std::FILE* quiet = std::tmpfile();
    ASSERT_NE(quiet, nullptr);
    {
        // Both forms of Update are called, since each must stay silent when the bar is disabled.
        ProgressBar bar(quiet, false, std::chrono::milliseconds(0));
        bar.Update(0.5, "frame 1 of 2");
        bar.Update(3, 4);
    }
    EXPECT_EQ(Drawn(quiet), "");
    std::fclose(quiet);
}

}  // namespace
}  // namespace zv::tools

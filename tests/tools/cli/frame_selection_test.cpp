// The frames one `zelvane animate` renders: what --frame-range and --slice accept, which frames a
// slice of a range holds (every frame in exactly one slice), and which files --skip-existing
// counts as there.
#include "cli/frame_selection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fresh_dir.h"

namespace zv::tools {
namespace {

// Checks the frame selection by calling its functions directly, without starting the command.
// ParseSlice and ParseFrameRange turn option text into a Slice and a FrameRange, SliceFrames
// combines those two types into a list of frame numbers, and DropExisting thins such a list by
// asking about the file of a frame. The tests of parsing and of slices run through tables or
// nested loops, with a trace naming the failing case. The tests of files work on real files in a
// fixture's directory.
TEST(FrameSelection, ParseSlice) {
    struct Row {
        const char* text;
        bool ok;
        // The values expected of an accepted text; a refused row has 0, 0 as filler, which the
        // loop doesn't compare.
        std::int64_t index, count;
    } rows[] = {
        {"0/1", true, 0, 1},
        {"3/10", true, 3, 10},
        {"9/10", true, 9, 10},
        {"007/8", true, 7, 8},
        {"999999/1000000", true, 999999, 1000000},
        {"10/10", false, 0, 0},  // K counts from 0
        {"11/10", false, 0, 0},
        {"0/0", false, 0, 0},
        {"0/1000001", false, 0, 0},
        {"3", false, 0, 0},
        {"3/", false, 0, 0},
        {"/3", false, 0, 0},
        {"-1/3", false, 0, 0},
        {"+1/3", false, 0, 0},
        {"1/-3", false, 0, 0},
        {"1 /3", false, 0, 0},
        {"1/3 ", false, 0, 0},
        {"1/3/4", false, 0, 0},
        {"a/b", false, 0, 0},
        {"1.0/3", false, 0, 0},
        {"0x1/3", false, 0, 0},
        {"9999999999/3", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Starts from values that no refused row names, so a parser that stored part of its result
        // before refusing would show: "3/" must leave index at 5, not 3.
        Slice slice{5, 7};
        std::string error;
        ASSERT_EQ(ParseSlice(r.text, &slice, &error), r.ok) << error;
        if (!r.ok) {
            EXPECT_NE(error.find("--slice"), std::string::npos) << error;
            // The message quotes the text as it was given, so the empty row looks for a bare pair
            // of quotes.
            EXPECT_NE(error.find(std::string("'") + r.text + "'"), std::string::npos) << error;
            EXPECT_EQ(slice.index, 5) << "a refused text changes nothing";
            continue;
        }
        EXPECT_EQ(slice.index, r.index);
        EXPECT_EQ(slice.count, r.count);
    }
    // 4/4 is well formed but K is too large, and the message has to say which values K may take.
    std::string error;
    Slice slice;
    ASSERT_FALSE(ParseSlice("4/4", &slice, &error));
    EXPECT_NE(error.find("from 0 to N - 1"), std::string::npos) << error;
}

// The third field of a call is the number of frames in the run. With 10 frames the last is 9, so
// "0-9" passes, "0-10" is refused, and the message names 9 as the upper bound. Both ends belong to
// the range, which is why "3-3" is valid.
TEST(FrameSelection, ParseFrameRange) {
    struct Row {
        const char* text;
        bool ok;
        std::int64_t first, last;
    } rows[] = {
        {"0-9", true, 0, 9},   {"3-3", true, 3, 3},   {"9-9", true, 9, 9},   {"0-10", false, 0, 0},
        {"5-4", false, 0, 0},  {"4", false, 0, 0},    {"-1-3", false, 0, 0}, {"1-x", false, 0, 0},
        {"1--3", false, 0, 0}, {" 1-3", false, 0, 0}, {"", false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        FrameRange range;
        std::string error;
        ASSERT_EQ(ParseFrameRange(r.text, 10, &range, &error), r.ok) << error;
        if (r.ok) {
            EXPECT_EQ(range.first, r.first);
            EXPECT_EQ(range.last, r.last);
        } else {
            EXPECT_NE(error.find("0 <= A <= B <= 9"), std::string::npos) << error;
        }
    }
}

// A slice holds the frames f of the range with f % count == index. For 4-11 and slice 0/3, frame 4
// leaves remainder 1, so the first match is 6, then 9. Counting from the start of the range would
// give 4, 7, 10 instead.
TEST(FrameSelection, SliceFramesOfARange) {
    struct Row {
        std::int64_t first, last, index, count;
        std::vector<std::int64_t> frames;
    } rows[] = {
        {0, 9, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {0, 9, 0, 3, {0, 3, 6, 9}},
        {0, 9, 1, 3, {1, 4, 7}},
        {0, 9, 2, 3, {2, 5, 8}},
        {0, 9, 9, 10, {9}},
        {0, 9, 3, 12, {3}},
        {0, 9, 11, 12, {}},     // more slices than frames: the last ones are empty
        {4, 11, 0, 3, {6, 9}},  // by the frames' numbers in the whole run, not in the range
        {4, 11, 1, 3, {4, 7, 10}},
        {4, 11, 2, 3, {5, 8, 11}},
        {5, 5, 0, 2, {}},
        {5, 5, 1, 2, {5}},
        {999990, 999999, 4, 5, {999994, 999999}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.first << "-" << r.last << " slice " << r.index << "/" << r.count);
        EXPECT_EQ(SliceFrames({r.first, r.last}, {r.index, r.count}), r.frames);
    }
}

// However the frames and slices fall, the N slices of a range hold each of its frames once.
TEST(FrameSelection, EveryFrameInExactlyOneSlice) {
    const std::int64_t frames[] = {1, 2, 7, 10, 250};
    // 16 and 251 exceed some or all of the frame totals, so empty slices are covered too.
    const std::int64_t counts[] = {1, 2, 3, 4, 10, 16, 251};
    for (const std::int64_t n : frames) {
        // The whole run, then a part of it: for n = 10 the second range is 3 to 7, and for n = 1
        // it is still the one frame 0.
        for (const FrameRange range : {FrameRange{0, n - 1}, FrameRange{n / 3, n - 1 - n / 5}}) {
            for (const std::int64_t count : counts) {
                SCOPED_TRACE(testing::Message()
                             << range.first << "-" << range.last << " in " << count << " slices");
                // Indexed by the frame's number in the whole run, so it has n entries even when
                // the range is shorter.
                std::vector<int> seen(static_cast<std::size_t>(n), 0);
                for (std::int64_t k = 0; k < count; ++k) {
                    const std::vector<std::int64_t> slice = SliceFrames(range, {k, count});
                    for (std::size_t i = 0; i < slice.size(); ++i) {
                        // These bounds must be asserted before the count below: an ASSERT leaves
                        // the test, so a frame outside the range can't index past the end of seen.
                        ASSERT_GE(slice[i], range.first);
                        ASSERT_LE(slice[i], range.last);
                        ASSERT_EQ(slice[i] % count, k);
                        if (i > 0) {
                            // A step of exactly count means ascending order with no frame left out
                            // between neighbours.
                            ASSERT_EQ(slice[i] - slice[i - 1], count);
                        }
                        ++seen[static_cast<std::size_t>(slice[i])];
                    }
                }
                // Goes over the whole run: a frame missing from every slice shows as 0, one held
                // twice as 2.
                for (std::int64_t f = 0; f < n; ++f) {
                    const bool in_range = f >= range.first && f <= range.last;
                    EXPECT_EQ(seen[static_cast<std::size_t>(f)], in_range ? 1 : 0) << "frame " << f;
                }
            }
        }
    }
}

class ExistingFrames : public zv::test::FreshDirTest {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next check. Empty bytes still create a file, of length zero.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
};

// Only a whole file counts: not the writer's temporary files (a killed command's leftovers), an
// empty file, a directory or a link to nothing; a link to a frame does.
TEST_F(ExistingFrames, OnlyFinishedFilesCount) {
    namespace fs = std::filesystem;
    Write("f_0.png", "a frame");
    // f_1.png itself is never created, so frame 1 must count as missing despite this neighbour.
    Write("f_1.png.0123abcd.part", "half a fra");  // a write that never finished
    Write("f_2.png", "");
    fs::create_directory(dir_ / "f_3.png");
    // Both arrays are indexed by the digit in the file's name, f_0.png to f_5.png.
    const char* kind[] = {"file", "temporary", "empty", "directory", "dangling link", "link"};
    bool there[] = {true, false, false, false, false, false};
#if !defined(_WIN32)  // links need rights that a Windows user may not have
    fs::create_symlink(dir_ / "nowhere.png", dir_ / "f_4.png");
    fs::create_symlink(dir_ / "f_0.png", dir_ / "f_5.png");
    // Without links f_5.png doesn't exist, so the expectation stays false there and the counts
    // below follow it.
    there[5] = true;
#endif
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kind[i]);
        EXPECT_EQ(FrameFileExists(Path("f_" + std::to_string(i) + ".png")), there[i]);
    }

    // Frames 6 and 8 have no file of any kind, and 7 is left out so that numbers and positions in
    // the list differ.
    std::vector<std::int64_t> frames = {0, 1, 2, 3, 4, 5, 6, 8};
    // The list is edited in place and the number removed is returned; with links, frames 0 and 5
    // go, giving 2. The frames left keep their order.
    const std::int64_t dropped = DropExisting(
        &frames, [&](std::int64_t f) { return Path("f_" + std::to_string(f) + ".png"); });
    EXPECT_EQ(dropped, there[5] ? 2 : 1);
    const std::vector<std::int64_t> left = there[5]
                                               ? std::vector<std::int64_t>{1, 2, 3, 4, 6, 8}
                                               : std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 8};
    EXPECT_EQ(frames, left);
    // Dropping a frame from the list must not touch the disk: neither the finished file nor the
    // leftover temporary one changes or disappears.
    std::ifstream in(dir_ / "f_0.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a frame") << "left as it was";
    EXPECT_TRUE(fs::exists(dir_ / "f_1.png.0123abcd.part"));
}

}  // namespace
}  // namespace zv::tools

// `zelvane animate` as a user runs it: a ten-frame zoom whose end frames are the renders of its
// end keys, a key that holds, raw video on standard output, and usage errors.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/fresh_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the tool through the shell, with args pasted in as they are, so callers supply their own
// quotes and redirections. Error output is dropped. A run that does not exit normally gives -1,
// which matches neither the 0 nor the 2 that the tests expect.
int Zelvane(const std::string& args) {
    const std::string command = std::string("'") + ZELVANE_TOOL_PATH + "' " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as empty rather than failing, so tests check existence or
// size where an empty result could mislead.
std::vector<unsigned char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AnimateCommand : public zv::test::FreshDirTest {
protected:
    // The single quotes keep the path one shell word, also after a redirection sign.
    std::string In(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }
};

// This and kZoom end in a space because the command is put together by plain concatenation.
constexpr char kView[] =
    "--size 64x48 --quiet --param mandel_x=-0.743643887 "
    "--param mandel_y=0.131825904 ";
// Ten frames are numbered 0 to 9, so the second magnification key falls on the last one. The
// doubled backslash reaches the shell as a single one, which keeps "Hue Wheel" one argument. That
// palette starts at frame 6 and is still in force at frame 9, where the test below compares it
// with palette=2.
constexpr char kZoom[] =
    "--frames 10 --key 0:mandel_magnification=0 "
    "--key 9:mandel_magnification=13.5 --key 0:palette=1 "
    "--key 6:palette=Hue\\ Wheel ";

TEST_F(AnimateCommand, ZoomEndsAreTheRendersOfItsEndKeys) {
    ASSERT_EQ(
        Zelvane(std::string("animate ") + kView + kZoom + "-o " + In("f_%03d.png") + " >/dev/null"),
        0);
    ASSERT_EQ(Zelvane(std::string("render ") + kView +
                      "--param mandel_magnification=0 --param palette=1 -o " + In("first.png") +
                      " >/dev/null"),
              0);
    ASSERT_EQ(Zelvane(std::string("render ") + kView +
                      "--param mandel_magnification=13.5 --param palette=2 -o " + In("last.png") +
                      " >/dev/null"),
              0);
    std::vector<std::vector<unsigned char>> frames;
    for (int i = 0; i < 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f_%03d.png", i);
        // Stops the test here, since ReadFile would turn a missing frame into an empty one.
        ASSERT_TRUE(fs::exists(dir_ / name)) << name;
        frames.push_back(ReadFile(dir_ / name));
    }
    // The last of ten frames is f_009.png, so this name would mean an eleventh frame.
    EXPECT_FALSE(fs::exists(dir_ / "f_010.png"));
    // Whole PNG files are compared byte by byte. The end frames must therefore hit the key values
    // exactly, and both commands must encode a picture in the same way.
    EXPECT_EQ(frames.front(), ReadFile(dir_ / "first.png"));
    EXPECT_EQ(frames.back(), ReadFile(dir_ / "last.png"));
    // The magnification climbs 13.5 over nine steps, so no two neighbouring frames may come out
    // equal.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_NE(frames[i], frames[i - 1]) << "frame " << i << " should zoom further";
    }
}

TEST_F(AnimateCommand, RawVideoIsEveryFrameInRgba) {
    ASSERT_EQ(Zelvane(std::string("animate ") + kView + kZoom + "--raw-video >" + In("clip.rgba")),
              0);
    ASSERT_EQ(Zelvane(std::string("render ") + kView +
                      "--param mandel_magnification=13.5 --param palette=2 -o " + In("last.argb") +
                      " >/dev/null"),
              0);
    const std::vector<unsigned char> clip = ReadFile(dir_ / "clip.rgba");
    const std::vector<unsigned char> argb = ReadFile(dir_ / "last.argb");
    const std::size_t frame = 64 * 48 * 4;
    // Ten frames of 12288 bytes make 122880. This must hold before the pointer below steps over
    // the first nine of them.
    ASSERT_EQ(clip.size(), 10 * frame);
    ASSERT_EQ(argb.size(), frame);
    const unsigned char* last = clip.data() + 9 * frame;
    int differing = 0;
    for (std::size_t i = 0; i < frame; i += 4) {
        // The .argb file stores alpha first and the video stores it last, so bytes 1, 2, 3, 0 of a
        // pixel are what the clip should hold.
        const unsigned char expected[4] = {argb[i + 1], argb[i + 2], argb[i + 3], argb[i]};
        // Counting the bytes that differ gives one number on failure instead of two dumps of 12288
        // bytes.
        for (int c = 0; c < 4; ++c) differing += last[i + c] != expected[c];
    }
    EXPECT_EQ(differing, 0);
}

// Keyed by file name, so two directories compare equal whatever order the iterator lists them in.
std::map<std::string, std::vector<unsigned char>> Files(const fs::path& dir) {
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return files;
}

// A render farm's jobs each render a range; together they make the files of one whole run.
TEST_F(AnimateCommand, FrameRangesMakeTheFilesOfOneRun) {
    // With eased keys a frame's values depend on its place in the whole run. A range that eased
    // from its own first frame would give other pictures.
    const std::string eased = std::string(kView) +
                              "--frames 9 --key 0:mandel_magnification=0:ease-in-out "
                              "--key 8:mandel_magnification=12 --key 0:hue=0:ease-in "
                              "--key 8:hue=270 ";
    fs::create_directories(dir_ / "whole");
    fs::create_directories(dir_ / "parts");
    ASSERT_EQ(Zelvane("animate " + eased + "-o " + In("whole/z_%02d.png") + " >/dev/null"), 0);
    // Both ends of a range count: 3, 1 and 5 frames make up the nine. The middle range covers a
    // single frame.
    for (const char* range : {"0-2", "3-3", "4-8"}) {
        ASSERT_EQ(Zelvane("animate " + eased + "--frame-range " + range + " -o " +
                          In("parts/z_%02d.png") + " >/dev/null"),
                  0)
            << range;
    }
    const auto whole = Files(dir_ / "whole");
    EXPECT_EQ(whole.size(), 9u);
    // Compared inside EXPECT_TRUE so that a failure does not print the files' bytes.
    EXPECT_TRUE(whole == Files(dir_ / "parts"));
    // A range of raw video is those frames only.
    ASSERT_EQ(Zelvane("animate " + eased + "--frame-range 7-8 --raw-video >" + In("tail.rgba")),
              0);
    ASSERT_EQ(Zelvane("animate " + eased + "--raw-video >" + In("all.rgba")), 0);
    const std::vector<unsigned char> all = ReadFile(dir_ / "all.rgba");
    const std::size_t frame = 64 * 48 * 4;
    ASSERT_EQ(all.size(), 9 * frame);
    // Frames 7 and 8 are the last two of nine, so the tail starts at byte 7 * 12288 = 86016 of the
    // full clip.
    EXPECT_TRUE(ReadFile(dir_ / "tail.rgba") ==
                std::vector<unsigned char>(all.begin() + 7 * frame, all.end()));
}

TEST_F(AnimateCommand, UsageErrors) {
    // A valid output pattern for every row, so that the row's own arguments are what gets refused.
    const std::string out = " -o " + In("u_%d.png");
    const char* rows[] = {
        "--size 8x8",  // no --frames
        "--size 8x8 --frames 0",
        "--size 8x8 --frames 3 --key 3:mandel_x=0",  // past the last frame
        "--size 8x8 --frames 3 --key mandel_x=0",
        "--size 8x8 --frames 3 --key 0:bogus=1",
        "--size 8x8 --frames 3 --key 0:mandel_magnification=500",  // outside the valid range
        "--size 8x8 --frames 3 --key 0:mandel_x=1 --key 0:mandel_x=2",
        "--size 8x8 --frames 3 --key 1:palette=Plaid",
        "--size 8x8 --frames 3 --key 1:palette=2:ease-in",  // popups only hold
        "--size 8x8 --frames 3 --key 1:mandel_x=2:bounce",
        "--size 8x8 --frames 3 --frame-range 2-1",
        "--size 8x8 --frames 3 --frame-range 0-3",  // past the last frame
        "--size 8x8 --frames 3 --frame-range 1",
        "--size 8x8 --frames 3 --frame-range -1-2",
        "--size 8x8 --frames 3 --frame-range 0-x",
    };
    for (const char* args : rows) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Zelvane(std::string("animate ") + args + out + " >/dev/null"), 2);
    }
    // Three refusals about the output: two frames with no number in the name, a name with two
    // number fields, and raw video together with an output pattern.
    EXPECT_EQ(Zelvane("animate --size 8x8 --frames 2 -o " + In("one.png") + " >/dev/null"), 2);
    EXPECT_EQ(Zelvane("animate --size 8x8 --frames 2 -o " + In("a_%d_%d.png") + " >/dev/null"), 2);
    EXPECT_EQ(Zelvane("animate --size 8x8 --frames 2 --raw-video" + out + " >/dev/null"), 2);
    // The fixture starts each test with an empty directory, so a file found here would come from
    // one of the commands above.
    EXPECT_TRUE(fs::is_empty(dir_)) << "a refused command writes nothing";
}

}  // namespace

// `zelvane animate --slice` and `--skip-existing` as a farm's tasks run them: slices (of the
// whole run and of a range, with and without workers) that make exactly the files of one run,
// a rerun that renders only the frames whose files are missing, and the refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/fresh_dir.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const fs::path& path) {
    const std::vector<unsigned char> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Every file of a directory by name, with its bytes.
std::map<std::string, std::vector<unsigned char>> Files(const fs::path& dir) {
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return files;
}

class FarmCommand : public FreshDirTest {
protected:
    // The quoted path of a file in the test's directory, for a command line.
    std::string In(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }
};

// The exit status of `zelvane ARGS` run by sh, ARGS redirecting what it wants to keep.
int Animate(const std::string& args) {
    const int status = std::system((std::string("'") + ZELVANE_TOOL_PATH + "' " + args).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr char kZoom[] =
    "animate --size 48x32 --frames 10 --param mandel_x=-0.743643887 "
    "--param mandel_y=0.131825904 --key 0:mandel_magnification=0:ease-in-out "
    "--key 9:mandel_magnification=12 --key 0:hue=0 --key 9:hue=200 ";

std::string FrameName(int frame) {
    char name[16];
    std::snprintf(name, sizeof name, "z_%02d.png", frame);
    return name;
}

TEST_F(FarmCommand, SlicesMakeTheFilesOfOneRun) {
    for (const char* dir : {"whole", "slices", "range"}) fs::create_directories(dir_ / dir);
    ASSERT_EQ(Animate(std::string(kZoom) + "--jobs 1 -o " + In("whole/z_%02d.png") + " >/dev/null"),
              0);
    const auto whole = Files(dir_ / "whole");
    ASSERT_EQ(whole.size(), 10u);
    // Three slices, one of them in this process, the others on two workers each.
    for (const char* slice : {"0/3 --jobs 1", "1/3 --jobs 2", "2/3 --jobs 2"}) {
        SCOPED_TRACE(slice);
        ASSERT_EQ(Animate(std::string(kZoom) + "--slice " + slice + " -o " +
                          In("slices/z_%02d.png") + " >/dev/null"),
                  0);
    }
    EXPECT_TRUE(Files(dir_ / "slices") == whole);
    // The slices of frames 2 to 8: those frames of one run, named as in one run.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(Animate(std::string(kZoom) + "--frame-range 2-8 --slice " + std::to_string(k) +
                          "/4 --jobs 2 -o " + In("range/z_%02d.png") + " >/dev/null"),
                  0);
    }
    const auto range = Files(dir_ / "range");
    ASSERT_EQ(range.size(), 7u);
    for (int f = 2; f <= 8; ++f) EXPECT_TRUE(range.at(FrameName(f)) == whole.at(FrameName(f))) << f;
    // A slice without frames (more slices than the range has frames) renders none, and says so.
    ASSERT_EQ(Animate(std::string(kZoom) + "--frame-range 5-5 --slice 0/2 -o " +
                      In("empty/z_%02d.png") + " >" + In("empty.out")),
              0);
    EXPECT_EQ(ReadText(dir_ / "empty.out").rfind("0 frames, 48x32, ", 0), 0u)
        << ReadText(dir_ / "empty.out");
    EXPECT_FALSE(fs::exists(dir_ / "empty"));
}

// A task killed midway leaves whole files and perhaps a temporary one; the rerun leaves the
// files that are there, however they got there, and renders the rest.
TEST_F(FarmCommand, SkipExistingRendersOnlyTheMissingFrames) {
    fs::create_directories(dir_ / "whole");
    fs::create_directories(dir_ / "rerun");
    ASSERT_EQ(Animate(std::string(kZoom) + "--jobs 1 -o " + In("whole/z_%02d.png") + " >/dev/null"),
              0);
    const auto whole = Files(dir_ / "whole");
    for (int f = 0; f < 4; ++f) {
        fs::copy_file(dir_ / "whole" / FrameName(f), dir_ / "rerun" / FrameName(f));
    }
    // Not a frame at all: left as it is, since the command reads no file it skips.
    std::ofstream(dir_ / "rerun" / FrameName(5), std::ios::binary) << "left alone";
    // A killed writer's temporary file, and an empty file: neither counts as the frame.
    std::ofstream(dir_ / "rerun" / (FrameName(6) + ".0123abcd.part"), std::ios::binary) << "half";
    std::ofstream(dir_ / "rerun" / FrameName(7), std::ios::binary);
    const auto before = fs::last_write_time(dir_ / "rerun" / FrameName(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    for (const char* jobs : {"--jobs 3", "--jobs 1"}) {
        SCOPED_TRACE(jobs);
        fs::remove(dir_ / "rerun" / FrameName(9));  // absent the second time too
        ASSERT_EQ(Animate(std::string(kZoom) + "--skip-existing " + jobs + " -o " +
                          In("rerun/z_%02d.png") + " >" + In("out") + " 2>" + In("err")),
                  0)
            << ReadText(dir_ / "err");
        const bool first = std::string(jobs) == "--jobs 3";
        EXPECT_EQ(
            ReadText(dir_ / "err"),
            first ? "zelvane animate: 5 of 10 frames skipped, their files exist; 5 to render\n"
                  : "zelvane animate: 9 of 10 frames skipped, their files exist; 1 to render\n");
        EXPECT_EQ(
            ReadText(dir_ / "out").rfind(first ? "5 frames, 48x32, " : "1 frames, 48x32, ", 0), 0u)
            << ReadText(dir_ / "out");
        auto files = Files(dir_ / "rerun");
        EXPECT_EQ(ReadText(dir_ / "rerun" / FrameName(5)), "left alone");
        EXPECT_TRUE(fs::last_write_time(dir_ / "rerun" / FrameName(0)) == before);
        files.erase(FrameName(5));
        files.erase(FrameName(6) + ".0123abcd.part");  // another command's file: not ours to remove
        auto expected = whole;
        expected.erase(FrameName(5));
        EXPECT_TRUE(files == expected);
    }

    // Every frame there: nothing to render, nothing said with --quiet, in a slice as well.
    ASSERT_EQ(Animate(std::string(kZoom) + "--skip-existing --quiet --slice 1/4 -o " +
                      In("rerun/z_%02d.png") + " >" + In("out") + " 2>" + In("err")),
              0);
    EXPECT_EQ(ReadText(dir_ / "err"), "");
    EXPECT_EQ(ReadText(dir_ / "out").rfind("0 frames, 48x32, ", 0), 0u) << ReadText(dir_ / "out");
}

TEST_F(FarmCommand, UsageErrors) {
    const struct Row {
        const char* args;
        const char* says;
    } rows[] = {
        {"--slice 3/3", "--slice takes K from 0 to N - 1, not '3/3'"},
        {"--slice 4/3", "--slice takes K from 0 to N - 1, not '4/3'"},
        {"--slice 0/0", "--slice takes K/N, whole numbers with 0 <= K < N <= 1000000"},
        {"--slice 1", "not '1'"},
        {"--slice a/4", "not 'a/4'"},
        {"--slice -1/4", "not '-1/4'"},
        {"--slice 1/4.5", "not '1/4.5'"},
        {"--slice ''", "not ''"},
        {"--slice 0/2000000", "not '0/2000000'"},
        {"--slice 0/2 --raw-video", "--slice renders every N-th frame, which is no video"},
        {"--skip-existing --raw-video", "--raw-video writes no files"},
        {"--slice 0/2 --frame-range 4-10", "--frame-range takes A-B"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args);
        const bool raw = std::string(r.args).find("raw") != std::string::npos;
        ASSERT_EQ(Animate(std::string(kZoom) + r.args +
                          (raw ? " >" + In("video") : " -o " + In("u_%d.png") + " >/dev/null") +
                          " 2>" + In("err")),
                  2);
        const std::string err = ReadText(dir_ / "err");
        EXPECT_NE(err.find(r.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        fs::remove(dir_ / "err");
        fs::remove(dir_ / "video");
    }
    EXPECT_TRUE(fs::is_empty(dir_)) << "a refused command writes nothing";
}

}  // namespace
}  // namespace zv::test

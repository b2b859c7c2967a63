// The output writer in process, on every system the command is built for (Windows under Wine
// too): a new output, an output replaced, a write given up, and failures that leave the old
// output and no temporary file.
#include "output_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using zv::tools::OutputFile;

class OutputFileInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("zelvane_output_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    // Writes text through an OutputFile; commits it when asked.
    static bool Write(const std::string& path, const std::string& text, bool commit,
                      std::string* error) {
        OutputFile file;
        if (!file.Open(path, error) || !file.Write(text.data(), text.size(), error)) return false;
        return !commit || file.Commit(error);
    }
    fs::path dir_;
};

TEST_F(OutputFileInProcess, NewAndReplacedOutputsAreWhole) {
    std::string error;
    ASSERT_TRUE(Write(Path("f.png"), "first", true, &error)) << error;
    EXPECT_EQ(Read(Path("f.png")), "first");
    // Larger than the writer's block, over an existing output.
    const std::string big(200000, 'x');
    ASSERT_TRUE(Write(Path("f.png"), big, true, &error)) << error;
    EXPECT_EQ(Read(Path("f.png")), big);
    ASSERT_TRUE(Write(Path("f.png"), "short", true, &error)) << error;
    EXPECT_EQ(Read(Path("f.png")), "short");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileInProcess, WhatIsNotCommittedLeavesNothing) {
    std::string error;
    ASSERT_TRUE(Write(Path("f.png"), "old", true, &error)) << error;
    {
        OutputFile file;
        ASSERT_TRUE(file.Open(Path("f.png"), &error)) << error;
        ASSERT_TRUE(file.Write("new", 3, &error)) << error;
        EXPECT_TRUE(fs::exists(file.TemporaryPath()));
        EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), dir_) << "beside the output";
    }  // given up
    EXPECT_EQ(Read(Path("f.png")), "old");
    EXPECT_EQ(Entries(), 1u);

    // A directory in the output's place: the rename fails, the temporary file goes.
    fs::create_directory(Path("d.png"));
    EXPECT_FALSE(Write(Path("d.png"), "data", true, &error));
    EXPECT_NE(error.find("d.png"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(Path("d.png")));
    // No directory at all.
    EXPECT_FALSE(Write(Path("none/f.png"), "data", true, &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_EQ(Entries(), 2u);
}

}  // namespace

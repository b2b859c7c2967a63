// The output writer in process, on every system the command is built for (Windows under Wine
// too): a new output, an output replaced, a write given up, and failures that leave the old
// output and no temporary file.
#include "imageio/output_file.h"
#include "support/fresh_dir.h"

#include "imageio/argb_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zv::tools::OutputFile;

class OutputFileInProcess : public zv::test::FreshDirTest {
protected:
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

// Pieces below the writer's block are gathered, pieces of a block or more go straight to the
// file: mixed, they must land in the order written, none lost or doubled.
TEST_F(OutputFileInProcess, PiecesOfEverySizeLandInOrder) {
    const std::string block_and_one(65537, 'b');
    const std::string exactly_block(65536, 'c');
    const std::string pieces[] = {"head", block_and_one, "mid", exactly_block, exactly_block,
                                  std::string(65535, 'd'), "tail"};
    std::string error;
    OutputFile file;
    ASSERT_TRUE(file.Open(Path("f.argb"), &error)) << error;
    std::string expected;
    for (const std::string& piece : pieces) {
        ASSERT_TRUE(file.Write(piece.data(), piece.size(), &error)) << error;
        expected += piece;
    }
    ASSERT_TRUE(file.Commit(&error)) << error;
    const std::string written = Read(Path("f.argb"));
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

// Blocks reserved ahead change nothing in the file: it holds what was written, whether that is
// less than the reservation (the blocks beyond it are given back), more, or the same, and
// whether the reservation came first or after some bytes.
TEST_F(OutputFileInProcess, ReservedBlocksLeaveTheFileAsWritten) {
    struct Case {
        const char* name;
        std::size_t before;   // bytes written before the reservation
        std::size_t reserve;
        std::size_t after;    // bytes written after it
    };
    const Case cases[] = {
        {"exactly what is written", 0, 300000, 300000},
        {"more than is written", 0, 4 << 20, 70000},
        {"less than is written", 0, 1000, 200000},
        {"after a buffered piece", 10, 200000, 200000},
        {"after a piece that went to the file", 65536, 100000, 100000},
        {"nothing written", 0, 1 << 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        for (std::size_t i = 0; i < c.before + c.after; ++i) {
            expected.push_back(static_cast<char>('a' + i % 23));
        }
        std::string error;
        ASSERT_TRUE(Write(Path("f.argb"), "old contents, longer than some cases", true, &error))
            << error;
        OutputFile file;
        ASSERT_TRUE(file.Open(Path("f.argb"), &error)) << error;
        ASSERT_TRUE(file.Write(expected.data(), c.before, &error)) << error;
        file.Reserve(c.reserve);
        ASSERT_TRUE(file.Write(expected.data() + c.before, c.after, &error)) << error;
        const std::string temporary = file.TemporaryPath();
        ASSERT_TRUE(file.Commit(&error)) << error;
        const std::string written = Read(Path("f.argb"));
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
        EXPECT_FALSE(fs::exists(temporary));
#if !defined(_WIN32)
        // Nor does the file keep the blocks reserved beyond what it holds.
        struct stat st {};
        ASSERT_EQ(::stat(Path("f.argb").c_str(), &st), 0);
        if (c.reserve > expected.size() + (1 << 20)) {
            EXPECT_LT(static_cast<std::size_t>(st.st_blocks) * 512, c.reserve);
        }
#endif
    }
    EXPECT_EQ(Entries(), 1u);
}

// A .argb file is the rows top first, whatever way the image holds them: rows one after the
// other (written in one piece), padded, bottom-up, and 16-bit channels in the other byte order.
TEST_F(OutputFileInProcess, ArgbFilesAreTheRowsTopFirstInEveryLayout) {
    // Two rows of one 8-bit pixel each, or of one 16-bit pixel, as the file must hold them.
    const std::string top8 = "\x01\x02\x03\x04";
    const std::string bottom8 = "\x05\x06\x07\x08";
    const std::string top16 = "\x01\x02\x03\x04\x05\x06\x07\x08";
    const std::string bottom16 = "\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10";
    const std::string padding = "\xee\xee\xee\xee";
    auto swap_pairs = [](std::string row) {
        for (std::size_t i = 0; i < row.size(); i += 2) std::swap(row[i], row[i + 1]);
        return row;
    };
    struct Layout {
        const char* name;
        bool deep;
        std::string memory;  // the image as it lies
        std::ptrdiff_t first_row;
        std::ptrdiff_t stride;
        bool little_endian;
        std::string file;
    };
    const Layout layouts[] = {
        {"8 bits, rows one after the other", false, top8 + bottom8, 0, 4, true, top8 + bottom8},
        {"8 bits, padded rows", false, top8 + padding + bottom8 + padding, 0, 8, true,
         top8 + bottom8},
        {"8 bits, bottom-up", false, bottom8 + top8, 4, -4, true, top8 + bottom8},
        {"16 bits, rows one after the other", true, top16 + bottom16, 0, 8, true,
         top16 + bottom16},
        {"16 bits, the other byte order", true, swap_pairs(top16) + swap_pairs(bottom16), 0, 8,
         false, top16 + bottom16},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        zv::tools::ImageRows rows;
        rows.width = 1;
        rows.height = 2;
        rows.deep = l.deep;
        rows.top = reinterpret_cast<const unsigned char*>(l.memory.data()) + l.first_row;
        rows.stride = l.stride;
        rows.little_endian = l.little_endian;
        std::string error;
        ASSERT_TRUE(zv::tools::WriteArgb(Path("f.argb"), rows, &error)) << error;
        EXPECT_EQ(Read(Path("f.argb")), l.file);
    }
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

// Committed as new: names that exist (a file, a directory, a dangling link) are passed over and
// left as they were; the file takes the first free name, and nothing else is left.
TEST_F(OutputFileInProcess, ANewFileTakesTheFirstFreeNameAndReplacesNone) {
    std::string error;
    ASSERT_TRUE(Write(Path("n-1.png"), "someone's", true, &error)) << error;
    fs::create_directory(Path("n-2.png"));
    int n = 0;
    const auto next = [&] { return Path(("n-" + std::to_string(++n) + ".png").c_str()); };
    OutputFile file;
    ASSERT_TRUE(file.Open(next(), &error)) << error;
    n = 0;
    ASSERT_TRUE(file.Write("mine", 4, &error)) << error;
    std::string taken;
    ASSERT_TRUE(file.CommitAsNew(next, &taken, &error)) << error;
    EXPECT_EQ(taken, Path("n-3.png"));
    EXPECT_EQ(Read(Path("n-3.png")), "mine");
    EXPECT_EQ(Read(Path("n-1.png")), "someone's");
    EXPECT_TRUE(fs::is_directory(Path("n-2.png")));
    EXPECT_EQ(Entries(), 3u);
    // Every name taken: the file is given up, nothing left of it.
    OutputFile other;
    ASSERT_TRUE(other.Open(Path("n-1.png"), &error)) << error;
    EXPECT_FALSE(other.CommitAsNew([&] { return Path("n-1.png"); }, &taken, &error));
    EXPECT_NE(error.find("every name tried exists"), std::string::npos) << error;
    EXPECT_EQ(Entries(), 3u);
}

}  // namespace

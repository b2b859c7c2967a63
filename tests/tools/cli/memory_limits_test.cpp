// The zelvane command under a memory limit (RLIMIT_AS in the child): an allocation that fails
// anywhere ends the command with one line and status 1, the old output kept; and a render
// needs no more than its two frame images.
#include <gtest/gtest.h>

#include "command_runner.h"

namespace {

using zv::test::CommandResult;
using zv::test::Limits;
using zv::test::ReadText;
using zv::test::RunZelvane;

class MemoryLimitTest : public zv::test::CommandDir {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's shadow memory needs terabytes of address space.
        GTEST_SKIP() << "address-space limits do not apply under AddressSanitizer";
#endif
        CommandDir::SetUp();
    }
};

// 4000 x 4000 at 8 bits: 61 MiB an image. Under 146 MiB the two frame images fit beside the
// command (about 10 MiB), a third image does not.
constexpr std::uint64_t kRoomForTwoImages = 150'000'000;
constexpr char kSide[] = "4000x4000";

TEST_F(MemoryLimitTest, RendersNeedOnlyTheirTwoImages) {
    // Files are written from the output image itself, by render and by animate.
    for (const char* command : {"render", "animate"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, "--quiet",       "--size",
                                         kSide,   "--param",       "mandel_escape_limit=1",
                                         "-o",    Path("big.argb")};
        if (std::string(command) == "animate") args.insert(args.end(), {"--frames", "1"});
        const CommandResult r = RunZelvane(args, Limits{.address_space = kRoomForTwoImages});
        EXPECT_EQ(r.status, 0) << r.err;
        std::error_code ec;
        EXPECT_EQ(std::filesystem::file_size(Path("big.argb"), ec), 4000u * 4000 * 4);
        std::filesystem::remove(Path("big.argb"));
    }
}

TEST_F(MemoryLimitTest, FailedAllocationsEndWithOneLineAndKeepTheOldOutput) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // the output's name last
        std::uint64_t limit;
        const char* message;
    };
    const Case cases[] = {
        // The host refuses images that do not fit at all.
        {"render, images too large",
         {"render", "--size", "16000x16000", "-o", "old.png"},
         1'000'000'000,
         "cannot make a 16000x16000 image"},
        // The copy of the frame that the orbit is drawn on does not fit beside the two images:
        // the allocation throws.
        {"interact, frame copy",
         {"interact", "--size", kSide, "--script", "/dev/null", "-o", "old.png"},
         kRoomForTwoImages,
         "zelvane interact: out of memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText("old.png", "old\n");
        std::vector<std::string> args = c.args;
        args.insert(args.begin() + 1, {"--quiet", "--param", "mandel_escape_limit=1"});
        args.back() = Path(args.back());
        const CommandResult r = RunZelvane(args, Limits{.address_space = c.limit});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(zv::test::Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadText(Path("old.png")), "old\n");
        EXPECT_EQ(Entries(), 1u) << "no temporary file is left";
    }
}

}  // namespace

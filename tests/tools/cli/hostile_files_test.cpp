// The zelvane command under hostile conditions of files: the output never written through a
// link or over a file of the user's, renders racing for one output, write failures that keep
// the old output and leave nothing behind.
#include <gtest/gtest.h>

#include "command_runner.h"

namespace {

namespace fs = std::filesystem;
using zv::test::CommandDir;
using zv::test::CommandResult;
using zv::test::Limits;
using zv::test::ReadText;
using zv::test::RunZelvane;

class OutputFileTest : public CommandDir {};

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool IsPng(const fs::path& path) { return ReadText(path).rfind(kPngSignature, 0) == 0; }

TEST_F(OutputFileTest, NeverWritesThroughALinkOrOverTheUsersFiles) {
    // A link where the old fixed temporary name was, to a file that must not change; the
    // user's own file of the name output + ".part"; and an output that is itself a link.
    WriteText("victim.txt", "precious\n");
    fs::create_symlink(Path("victim.txt"), Path("sym.png.part"));
    WriteText("mine.png.part", "the user's own\n");
    WriteText("target.txt", "linked\n");
    fs::create_symlink(Path("target.txt"), Path("linked.png"));

    for (const char* output : {"sym.png", "mine.png", "linked.png"}) {
        SCOPED_TRACE(output);
        const CommandResult r =
            RunZelvane({"render", "--quiet", "--size", "8x8", "-o", Path(output)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(IsPng(Path(output)));
    }
    EXPECT_EQ(ReadText(Path("victim.txt")), "precious\n");
    EXPECT_TRUE(fs::is_symlink(Path("sym.png.part")));
    EXPECT_EQ(ReadText(Path("mine.png.part")), "the user's own\n");
    // The link named as the output is replaced by the file; what it pointed to is untouched.
    EXPECT_FALSE(fs::is_symlink(Path("linked.png")));
    EXPECT_EQ(ReadText(Path("target.txt")), "linked\n");
    EXPECT_EQ(Entries(), 7u) << "no temporary file is left";
}

TEST_F(OutputFileTest, SixRendersToOneOutputEachEndWhole) {
    // Six different frames at once: each command succeeds, and the output is exactly one of
    // them, never a mix or a part.
    std::vector<std::vector<std::string>> commands;
    for (int i = 0; i < 6; ++i) {
        commands.push_back({"render", "--quiet", "--size", "480x320", "--param",
                            "mandel_magnification=" + std::to_string(i), "-o", Path("race.png")});
    }
    const std::vector<CommandResult> results = zv::test::RunZelvaneTogether(commands);
    for (const CommandResult& r : results) EXPECT_EQ(r.status, 0) << r.err;
    const std::string raced = ReadText(Path("race.png"));
    int matches = 0;
    for (int i = 0; i < 6; ++i) {
        const std::string one = Path("one_" + std::to_string(i) + ".png");
        std::vector<std::string> args = commands[static_cast<std::size_t>(i)];
        args.back() = one;
        ASSERT_EQ(RunZelvane(args).status, 0);
        matches += ReadText(one) == raced;
    }
    EXPECT_EQ(matches, 1);
    EXPECT_EQ(Entries(), 7u) << "no temporary file is left";
}

TEST_F(OutputFileTest, FailuresKeepTheOldOutputAndLeaveNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Limits limits;
        const char* reason;  // the system's reason, in the message
    };
    fs::create_directory(Path("dir.png"));
    const Case cases[] = {
        // The file grows past what the process may write: the write fails with EFBIG.
        {"write fails", {"-o", Path("old.png")}, Limits{.file_bytes = 4096}, "File too large"},
        {"write fails, .argb",
         {"-o", Path("old.argb")},
         Limits{.file_bytes = 4096},
         "File too large"},
        {"no such directory", {"-o", Path("none/f.png")}, Limits{}, "No such file or directory"},
        // A directory cannot be replaced by a file: the rename fails.
        {"output is a directory", {"-o", Path("dir.png")}, Limits{}, "directory"},
    };
    WriteText("old.png", "old\n");
    WriteText("old.argb", "old\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"render", "--quiet", "--size", "256x256"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult r = RunZelvane(args, c.limits);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(zv::test::Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadText(Path("old.png")), "old\n");
    EXPECT_EQ(ReadText(Path("old.argb")), "old\n");
    EXPECT_TRUE(fs::is_directory(Path("dir.png")));
    EXPECT_EQ(Entries(), 3u) << "no temporary file is left";
}

TEST_F(OutputFileTest, AnInterruptedWriteLeavesNothing) {
    // Ctrl-C (or a TERM from a job control) while the PNG is being encoded: the command ends by
    // the signal, its temporary file removed, the old output as it was.
    WriteText("big.png", "old\n");
    const std::string err = zv::test::ErrPath(9);
    const pid_t child = zv::test::StartZelvane(
        {"render", "--quiet", "--size", "3000x3000", "--depth", "16", "-o", Path("big.png")}, {},
        err, "/dev/null");
    ASSERT_GT(child, 0);
    bool writing = false;
    for (int i = 0; i < 60000 && !writing; ++i) {
        for (const auto& entry : fs::directory_iterator(dir_)) {
            writing |= entry.path().extension() == ".part";
        }
        if (!writing) usleep(1000);
    }
    ASSERT_TRUE(writing) << "the temporary file never appeared";
    ASSERT_EQ(kill(child, SIGINT), 0);
    const CommandResult r = zv::test::Finish(child, err);
    EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
    EXPECT_EQ(ReadText(Path("big.png")), "old\n");
    EXPECT_EQ(Entries(), 1u) << "no temporary file is left";
}

}  // namespace

// Input files and messages of the zelvane command: a script that is a directory, missing or
// endless is refused with status 2 and its name; a bad line's bytes come back escaped; writes
// to a full standard output fail the command and say why.
#include <gtest/gtest.h>

#include "command_runner.h"
#include "text/quoted.h"

namespace {

using zv::test::CommandResult;
using zv::test::Limits;
using zv::test::RunZelvane;

class InputFileTest : public zv::test::CommandDir {};

TEST_F(InputFileTest, ScriptsThatCannotBeReadAreRefusedWithTheirName) {
    std::filesystem::create_directory(Path("scripts"));
    struct Case {
        std::string script;
        const char* reason;
    };
    const Case cases[] = {
        {Path("scripts"), "it is a directory"},
        {Path("missing.txt"), "No such file or directory"},
        // Endless: refused at the size limit, before the memory runs out.
        {"/dev/zero", "larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const CommandResult r =
            RunZelvane({"interact", "--size", "8x8", "--script", c.script, "-o", Path("f.png")},
                       Limits{.address_space = zv::test::AddressLimit(1'000'000'000)});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(zv::test::Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("'" + c.script + "'"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    EXPECT_EQ(Entries(), 1u) << "nothing is written";
}

TEST_F(InputFileTest, BadInputComesBackEscaped) {
    // A terminal's colour sequence and a byte that is no UTF-8 in a script line, in an option
    // value and in a parameter value.
    WriteText("script.txt", "draw\nclick 1 \x1b[31m2\xff\n");
    struct Case {
        std::vector<std::string> args;
        const char* escaped;
    };
    const Case cases[] = {
        {{"interact", "--script", Path("script.txt")}, "line 2"},
        {{"render", "--size", "8x\x1b[31m8\xff"}, "--size"},
        {{"render", "--param", "mandel_x=\x1b[31m\xff"}, "mandel_x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        const CommandResult r = RunZelvane(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\xff'), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\\x1B[31m"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\\xFF"), std::string::npos) << r.err;
    }
}

TEST_F(InputFileTest, WriteToAFullOutputSaysWhy) {
    // Raw video, and what a command prints when it is done or asked for help: a standard output
    // on a full device fails the command with the reason.
    const std::vector<std::vector<std::string>> commands = {
        {"animate", "--quiet", "--size", "8x8", "--frames", "2", "--raw-video"},
        {"render", "--quiet", "--size", "8x8", "-o", Path("f.png")},
        {"info"},
        {"render", "--help"},
        {"--help"},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0] + " " + args.back());
        const CommandResult r = RunZelvane(args, {}, "/dev/null", "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(zv::test::Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    }
}

TEST(Quoted, EscapesWhatATerminalWouldNotShow) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    const Case cases[] = {
        {"plain text 1.5", "'plain text 1.5'"},
        {"it's a\\b", "'it\\'s a\\\\b'"},
        {"tab\tnew\nline\r", "'tab\\x09new\\x0Aline\\x0D'"},
        {"\x1b[2J\x7f", "'\\x1B[2J\\x7F'"},
        {"caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x98\x80",
         "'caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x98\x80'"},
        {"\xff\xfe", "'\\xFF\\xFE'"},
        {"\x80 lone continuation", "'\\x80 lone continuation'"},
        {"\xc3", "'\\xC3'"},                             // cut short at the end
        {"\xc3(", "'\\xC3('"},                           // cut short by an ASCII byte
        {"\xc0\x80", "'\\xC0\\x80'"},                    // an overlong NUL
        {"\xe0\x80\xaf", "'\\xE0\\x80\\xAF'"},           // an overlong '/'
        {"\xed\xa0\x80", "'\\xED\\xA0\\x80'"},           // a surrogate
        {"\xf4\x90\x80\x80", "'\\xF4\\x90\\x80\\x80'"},  // above U+10FFFF
        {"\xc2\x9b", "'\\xC2\\x9B'"},                    // C1 control sequence introducer
        {"\xe2\x80\xae", "'\\xE2\\x80\\xAE'"},           // right-to-left override
        {"\xef\xbb\xbf", "'\\xEF\\xBB\\xBF'"},           // byte-order mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(zv::tools::Quoted(c.text), c.quoted);
    }
    EXPECT_EQ(zv::tools::Quoted(std::string("a\0b", 3)), "'a\\x00b'");
}

}  // namespace

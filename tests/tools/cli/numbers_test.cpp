// Numbers as the tools read and write them: one parser for the command's options, --param and
// --key values and the frei0r settings, which takes subnormal values and refuses hexadecimal,
// infinities, NaN and values out of range; one formatter whose text reads back exactly; both
// the same in every locale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "command_runner.h"
#include "cli/options.h"

namespace {

using zv::tools::NumberText;
using zv::tools::ParseFiniteNumber;

std::uint64_t Bits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

TEST(Numbers, DecimalNumbersOnlySubnormalsIncluded) {
    struct Accepted {
        const char* text;
        std::uint64_t bits;
    };
    const Accepted accepted[] = {
        {"5e-324", 0x0000000000000001},  // the smallest subnormal
        {"-4.9406564584124654e-324", 0x8000000000000001},
        {"2.2250738585072009e-308", 0x000FFFFFFFFFFFFF},  // the largest subnormal
        {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFF},
        {"+1.5", 0x3FF8000000000000},
        {"-0", 0x8000000000000000},
        {".5", 0x3FE0000000000000},
        {"5.", 0x4014000000000000},
        {"1E3", 0x408F400000000000},
    };
    for (const Accepted& a : accepted) {
        SCOPED_TRACE(a.text);
        double v = 0;
        ASSERT_TRUE(ParseFiniteNumber(a.text, &v));
        EXPECT_EQ(Bits(v), a.bits);
    }
    const char* refused[] = {"0x1p-3",   "0X10", "0x10", "0x",    "inf",    "-inf",
                             "infinity", "nan",  "-nan", "1e400", "-1e400", "1e-400",
                             " 1",       "1 ",   "1,5",  "",      "+",      "-",
                             "++1",      "+-1",  "1e",   "e5",    "1.5.2"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        double v = 7;
        EXPECT_FALSE(ParseFiniteNumber(text, &v));
        EXPECT_EQ(v, 7) << "a refused text leaves the value";
    }
}

TEST(Numbers, WrittenTextReadsBackExactly) {
    struct Case {
        double v;
        const char* text;
    };
    // The fewest digits that read back as the same double, plain unless an exponent is much
    // shorter.
    const Case cases[] = {
        {0.1, "0.1"},
        {5e-324, "5e-324"},
        {-0.0, "-0"},
        {1e300, "1e+300"},
        {-0.743643887037151, "-0.743643887037151"},
        {-0.703f, "-0.703000009059906"},
        {1e7, "10000000"},
        {1e-7, "0.0000001"},
        {1e-8, "1e-08"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText(c.v), c.text);
        double back = 0;
        ASSERT_TRUE(ParseFiniteNumber(NumberText(c.v), &back));
        EXPECT_EQ(Bits(back), Bits(c.v));
    }
}

// A locale with a decimal comma: one the system has, or else German made for this test with
// localedef from the system's locale sources (Debian's package locales), which a new machine has
// without any locale built. Empty if there is neither.
std::string CommaLocale(const std::filesystem::path& dir) {
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) return name;
    }
    std::filesystem::create_directories(dir);
    const std::string made =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(made.c_str()) != 0) return {};
    setenv("LOCPATH", dir.c_str(), 1);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return "de_DE.UTF-8";
    unsetenv("LOCPATH");
    return {};
}

TEST(Numbers, TheLocaleChangesNothing) {
    // A host such as melt sets the user's locale; with a decimal comma, printf and strtod would
    // write 0,5 and stop reading 0.5 at the point.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelvane_locale_" + std::to_string(getpid()));
    const std::string comma = CommaLocale(dir);
    if (comma.empty()) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no locale with a decimal comma, and localedef cannot make de_DE.UTF-8 "
                        "(Debian package locales)";
    }
    SCOPED_TRACE(comma);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    double v = 0;
    const bool read = ParseFiniteNumber("0.5", &v);
    const std::string written = NumberText(0.25);
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(read);
    EXPECT_EQ(v, 0.5);
    EXPECT_EQ(written, "0.25");
}

class NumbersInCommands : public zv::test::CommandDir {};

TEST_F(NumbersInCommands, EveryReaderTakesTheSameNumbers) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"render", "--param", "mandel_y=5e-324"}, 0},
        {{"render", "--param", "mandel_y=0x1p-3"}, 2},
        {{"render", "--param", "mandel_y=1e-400"}, 2},
        {{"render", "--param", "hue=0x10"}, 2},  // an angle
        {{"animate", "--frames", "2", "--key", "0:mandel_y=5e-324", "--key", "1:mandel_y=1"}, 0},
        {{"animate", "--frames", "2", "--key", "0:mandel_y=0x1p-3", "--key", "1:mandel_y=1"}, 2},
        {{"interact", "--script", "/dev/null", "--window-offset", "5e-324,-0"}, 0},
        {{"interact", "--script", "/dev/null", "--window-offset", "0x10,0"}, 2},
        {{"interact", "--script", "/dev/null", "--window-scale", "0x1p1"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        SCOPED_TRACE(args[0] + " " + args.back());
        args.insert(args.begin() + 1, {"--quiet", "--size", "8x8"});
        if (args[0] != "interact") args.insert(args.end(), {"-o", Path("f_%d.png")});
        const zv::test::CommandResult r = zv::test::RunZelvane(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 2) {
            EXPECT_EQ(zv::test::Lines(r.err), 1u) << r.err;
        }
    }
}

}  // namespace

// Every input of the parsers' seed corpus replayed through the parsers' fuzz session: each must
// keep every contract, under the sanitizers too; and inputs at each parser's edges.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/parsers.h"

namespace zv::test {
namespace {

class ParserInputs : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(fuzz::LoadParameterDefinitions(&error)) << error;
    }
    static fuzz::ParserOutcome Run(const std::string& bytes) {
        return fuzz::RunParsers(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                bytes.size());
    }
};

TEST_F(ParserInputs, SeedCorpusKeepsEveryContract) {
    const std::filesystem::path root =
        std::filesystem::path(ZELVANE_FUZZ_INPUTS) / "corpus-parsers";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream stream(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(stream), {}};
        const fuzz::ParserOutcome outcome = Run(bytes);
        EXPECT_TRUE(outcome.kept) << outcome.why;
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no inputs in " << root;
}

// Inputs at the edges of each parser (the first byte picks it): taken or refused as each
// parser's contract says, and every contract kept either way.
TEST_F(ParserInputs, EdgesAreTakenOrRefusedAndKeepEveryContract) {
    using namespace std::string_literals;
    const struct {
        std::string input;
        bool accepted;
    } rows[] = {
        {""s, true},                                      // `zelvane info` without options
        {"\0\1--size\0" "0x5"s, false},                   // a size the render options refuse
        {"\0\1--param\0=1"s, false},                      // a setting without a name
        {"\0\1--size=7x9\0-o\0x.ARGB\0--alpha=255"s, true},
        {"\0\2--frames\0" "9223372036854775808"s, false},  // a whole number past 64 bits
        {"\0\3--window-scale\0nan"s, false},
        {"\1click 1\n"s, false},                          // a click without its y
        {"\1\n\n#\ndraw extra\n"s, false},
        {"\1tool hand\nclick 0 0 mod=0x100  # pan\n"s, true},
        {"\2mandel_x"s, false},                            // an item without a value
        {"\2quality=medium"s, false},
        {"\2 mandel_x = 1 ; ;quality=low"s, true},
        {"\3\1" "0:hue=1\n0:hue=2\n999999999:hue=-1e300\n"s, false},  // two keys at one frame
        {"\3\1" "3:mandel_x=1e308\n5:mandel_x=-1e308\n"s, true},
        {"\3\0" "1:palette=2\n1x:palette=3\n"s, false},
        // Refusals that once echoed a key's raw bytes: an unknown easing, a second key.
        {"\3\1" "0:hue=\x1b[31m:bounce"s, false},
        {"\3\1" "0:h\x01ue=1\n0:h\x01ue=2"s, false},
        {"\4\3" "1e999"s, false},
        {"\4\0" "7"s, false},                             // a popup item past the list
        {"\4\x1e" "2"s, false},                           // a group end takes no value
        {"\4\x13" "Off"s, true},
        {"\5" " 1"s, false},
        {"\5" "1e308"s, true},
        {"\5" "1e309"s, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.input));
        const fuzz::ParserOutcome outcome = Run(row.input);
        EXPECT_TRUE(outcome.kept) << outcome.why;
        EXPECT_EQ(outcome.accepted, row.accepted);
    }
}

}  // namespace
}  // namespace zv::test

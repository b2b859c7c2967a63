// Every input of the fuzzer's seed corpus and every input that once found a fault, replayed
// through the fuzz session: each must run clean, under the sanitizers too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/session.h"

namespace zv::test {
namespace {

std::vector<std::filesystem::path> InputsIn(const char* dir) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root = std::filesystem::path(ZELVANE_FUZZ_INPUTS) / dir;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

void ReplayAll(const char* dir) {
    const auto files = InputsIn(dir);
    ASSERT_FALSE(files.empty()) << "no inputs in " << dir;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream stream(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), {}};
        const fuzz::Outcome outcome = fuzz::RunSession(bytes.data(), bytes.size());
        EXPECT_TRUE(outcome.clean) << outcome.why;
        EXPECT_GT(outcome.commands + outcome.batches, 0);
    }
}

TEST(FuzzInputs, SeedCorpusRunsClean) { ReplayAll("corpus"); }

TEST(FuzzInputs, EveryInputThatFoundAFaultRunsClean) { ReplayAll("regressions"); }

}  // namespace
}  // namespace zv::test

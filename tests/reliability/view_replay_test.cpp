// Every input of the view's seed corpus replayed through the view's fuzz session: each must keep
// the contract (whole answers, no 5xx, one answer to a well-framed request), under the
// sanitizers too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/view_requests.h"

namespace zv::test {
namespace {

TEST(ViewInputs, SeedCorpusKeepsTheContract) {
    std::string error;
    ASSERT_TRUE(fuzz::OpenViewSession(&error)) << error;
    const std::filesystem::path root = std::filesystem::path(ZELVANE_FUZZ_INPUTS) / "corpus-view";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream stream(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(stream), {}};
        const fuzz::ViewOutcome outcome = fuzz::RunViewRequests(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_TRUE(outcome.kept) << outcome.why;
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no inputs in " << root;
}

}  // namespace
}  // namespace zv::test

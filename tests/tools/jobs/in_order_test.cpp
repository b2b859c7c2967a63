// Results handed on in order whatever order they arrive in, and the work done counted with the
// running jobs' parts.
#include "jobs/in_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::tools {
namespace {

TEST(InOrder, HandsOnInNumberOrderWhateverTheArrivalOrder) {
    struct Case {
        std::vector<std::int64_t> arrivals;
        // How many results are handed on after each arrival.
        std::vector<std::int64_t> next_after;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, {1, 2, 3, 4}},
        {{3, 2, 1, 0}, {0, 0, 0, 4}},
        {{1, 0, 3, 2}, {0, 2, 2, 4}},
        {{2, 0, 1, 4, 3}, {0, 1, 3, 3, 5}},
        {{0}, {1}},
    };
    for (const Case& c : cases) {
        std::string order;
        for (const std::int64_t a : c.arrivals) order += std::to_string(a) + " ";
        SCOPED_TRACE("arrivals " + order);
        InOrder<std::string> results;
        std::vector<std::int64_t> handed;
        for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
            results.Put(c.arrivals[i], "result " + std::to_string(c.arrivals[i]));
            ASSERT_TRUE(results.Release([&](std::int64_t n, std::string r) {
                EXPECT_EQ(r, "result " + std::to_string(n));
                handed.push_back(n);
                return true;
            }));
            EXPECT_EQ(results.Next(), c.next_after[i]);
        }
        std::vector<std::int64_t> expected(c.arrivals.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<std::int64_t>(i);
        EXPECT_EQ(handed, expected);
        EXPECT_EQ(results.Waiting(), 0u);
    }
}

TEST(InOrder, StopsAtTheFirstRefusalAndKeepsWhatFollows) {
    InOrder<int> results;
    results.Put(2, 20);
    results.Put(1, 10);
    results.Put(0, 0);
    std::vector<std::int64_t> handed;
    EXPECT_FALSE(results.Release([&](std::int64_t n, int) {
        handed.push_back(n);
        return n != 1;  // the writer fails on the second
    }));
    EXPECT_EQ(handed, (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(results.Next(), 1);  // the refused result is not counted as handed on
    EXPECT_EQ(results.Waiting(), 1u);
}

TEST(WorkDone, CountsTheRunningJobsShares) {
    WorkDone work;
    EXPECT_EQ(work.Total(), 0);
    work.Start(0);
    work.Start(1);
    work.Report(0, 0.5);
    work.Report(1, 0.25);
    EXPECT_EQ(work.Total(), 0.75);
    work.Finish(0, 1);
    EXPECT_EQ(work.Total(), 1.25);
    work.Finish(1, 0.5);  // a band: a part of a frame
    EXPECT_EQ(work.Total(), 1.5);
}

}  // namespace
}  // namespace zv::tools

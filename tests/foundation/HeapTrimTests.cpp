#include "foundation/HeapTrim.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace palvo;
using palvo::test::advance;

TEST(HeapTrimmer, OneTrimRunsAfterTheLastRequestOfABurst)
{
    int trims = 0;
    HeapTrimmer& trimmer = HeapTrimmer::shared();
    trimmer.setTrimFunction([&] { ++trims; });

    trimmer.trimSoon();
    advance(HeapTrimmer::delay - 1);
    trimmer.trimSoon(); // the burst goes on: the trim moves
    advance(HeapTrimmer::delay - 1);
    EXPECT_EQ(trims, 0) << "no trim while requests keep coming";
    advance(1);
    EXPECT_EQ(trims, 1);
    advance(10 * HeapTrimmer::delay);
    EXPECT_EQ(trims, 1) << "nothing repeats without a new request";

    trimmer.trimSoon();
    advance(HeapTrimmer::delay);
    EXPECT_EQ(trims, 2);
}

TEST(HeapTrimmer, ReleaseStepsRunBeforeEachTrimWhileTheirTokensLive)
{
    std::vector<std::string> order;
    HeapTrimmer& trimmer = HeapTrimmer::shared();
    trimmer.setTrimFunction([&] { order.push_back("trim"); });
    auto first = trimmer.addReleaseStep([&] { order.push_back("first"); });
    auto second = trimmer.addReleaseStep([&] { order.push_back("second"); });

    trimmer.trimSoon();
    EXPECT_TRUE(order.empty()) << "nothing is released before the trim is due";
    advance(HeapTrimmer::delay);
    EXPECT_EQ(order, (std::vector<std::string> { "first", "second", "trim" }));

    first.reset();
    order.clear();
    trimmer.trimSoon();
    advance(HeapTrimmer::delay);
    EXPECT_EQ(order, (std::vector<std::string> { "second", "trim" })) << "a dropped token takes its step away";
}

#include "foundation/HeapTrim.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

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

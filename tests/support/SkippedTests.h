#pragma once

#include "tests/support/UnderCi.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace palvo::test {

// The exit status of a test program once its tests ran: `result` as RUN_ALL_TESTS gave
// it, except that under CI a test that skipped fails the program, with its name and
// why it skipped. Elsewhere a skip stays a skip, with the same line.
inline int failSkippedTestsUnderCi(int result)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    int skipped = 0;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(j);
            if (!test.should_run() || !test.result()->Skipped())
                continue;
            ++skipped;
            std::string reason;
            for (int k = 0; k < test.result()->total_part_count(); ++k)
                if (test.result()->GetTestPartResult(k).skipped())
                    reason = test.result()->GetTestPartResult(k).message();
            std::fprintf(stderr, "skipped: %s.%s: %s\n", suite.name(), test.name(), reason.c_str());
        }
    }
    if (skipped > 0 && underCi()) {
        std::fprintf(stderr, "under CI a test that cannot run fails: %d skipped\n", skipped);
        return 1;
    }
    return result;
}

} // namespace palvo::test

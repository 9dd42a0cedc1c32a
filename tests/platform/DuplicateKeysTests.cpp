/*
 * Checks that building a map from a list of pairs keeps the first value of each key and reports
 * the dropped ones. A report goes out twice, as a diagnostic line gathered by LogCapture and as a
 * usage log kept by the simulated desktop, so both are set up before the call. One call makes one
 * report, however many repeats it finds.
 */
#include "platform/DuplicateKeys.h"

#include "foundation/Log.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace palvo;

// The count is of dropped pairs, not of distinct keys: "a" occurs three times, so two are dropped
// and the sample names it twice. The sample is a quoted list in the diagnostic line but
// comma-joined in the usage log.
TEST(MakeDictionaryKeepingFirst, KeepsTheFirstValueAndReportsEveryRepeat)
{
    auto desktop = SimDesktopBuilder().install();
    LogCapture capture;
    const std::vector<std::pair<QString, int>> pairs { { "a", 1 }, { "b", 2 }, { "a", 3 }, { "a", 4 } };

    const auto map = makeDictionaryKeepingFirst(pairs, QStringLiteral("Tests.site"));

    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.value("a"), 1);
    EXPECT_EQ(map.value("b"), 2);
    EXPECT_EQ(capture.diagnostics(), QStringList { QStringLiteral("[Palvo] duplicate keys at Tests.site count=2 sample=[\"a\", \"a\"]") });
    // Stops the test here if no log arrived, since first() on an empty list is undefined.
    ASSERT_EQ(desktop->usageLogs().size(), 1);
    const auto& log = desktop->usageLogs().first();
    EXPECT_EQ(log.level, LogLevel::Error);
    EXPECT_EQ(log.message, QStringLiteral("Duplicate key collision"));
    EXPECT_EQ(log.attribute("scope").toString(), QStringLiteral("data-integrity"));
    EXPECT_EQ(log.attribute("site").toString(), QStringLiteral("Tests.site"));
    EXPECT_EQ(log.attribute("count").toLongLong(), 2);
    EXPECT_EQ(log.attribute("sample").toString(), QStringLiteral("a,a"));
}

TEST(MakeDictionaryKeepingFirst, SampleHoldsTheFirstFiveRepeatsInOrder)
{
    auto desktop = SimDesktopBuilder().install();
    LogCapture capture;
    std::vector<std::pair<QString, int>> pairs;
    // The repeats are the third, fifth, sixth, eighth and ninth keys: k, x, k, y, x. "z" occurs
    // once and stays out of the sample.
    for (const char* key : { "k", "x", "k", "y", "x", "k", "z", "y", "x" })
        pairs.emplace_back(QString::fromLatin1(key), 0);

    makeDictionaryKeepingFirst(pairs, QStringLiteral("S"));

    // value(0) gives an empty string when nothing was written, so a missing line fails the
    // comparison instead of crashing.
    EXPECT_EQ(capture.diagnostics().value(0), QStringLiteral("[Palvo] duplicate keys at S count=5 sample=[\"k\", \"x\", \"k\", \"y\", \"x\"]"));
    EXPECT_EQ(desktop->usageLogs().value(0).attribute("sample").toString(), QStringLiteral("k,x,k,y,x"));
}

// Both outputs must stay silent, for an empty list as well as for a single pair.
TEST(MakeDictionaryKeepingFirst, ReportsNothingWithoutRepeats)
{
    auto desktop = SimDesktopBuilder().install();
    LogCapture capture;
    const auto empty = makeDictionaryKeepingFirst(std::vector<std::pair<QString, int>> {}, QStringLiteral("S"));
    const auto single = makeDictionaryKeepingFirst(std::vector<std::pair<QString, int>> { { "a", 1 } }, QStringLiteral("S"));

    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(single.size(), 1);
    EXPECT_TRUE(capture.diagnostics().isEmpty());
    EXPECT_TRUE(desktop->usageLogs().isEmpty());
}

// Keys are data, so "%@ %d" must not be taken for a format when the line is put together.
TEST(MakeDictionaryKeepingFirst, ALogLineKeepsPercentSignsOfKeys)
{
    LogCapture capture; // no platform installed: the line is still written
    makeDictionaryKeepingFirst(std::vector<std::pair<QString, int>> { { "%@ %d", 1 }, { "%@ %d", 2 } }, QStringLiteral("S"));
    EXPECT_EQ(capture.diagnostics().value(0), QStringLiteral("[Palvo] duplicate keys at S count=1 sample=[\"%@ %d\"]"));
}

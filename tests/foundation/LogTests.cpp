#include "foundation/Localization.h"
#include "foundation/Log.h"

#include <gtest/gtest.h>

using namespace palvo;

TEST(Log, DiagnosticsArePrefixedAndLiteral)
{
    LogCapture capture;
    diagnostic(QStringLiteral("Window \"100% %s %@\" moved"));
    Logger(QStringLiteral("TileStore")).error(QStringLiteral("rebuild failed"));
    EXPECT_EQ(capture.diagnostics(), QStringList { QStringLiteral("[Palvo] Window \"100% %s %@\" moved") });
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].subsystem, QStringLiteral("verinalt.Palvo"));
    EXPECT_EQ(capture.records()[0].category, QStringLiteral("TileStore"));
    EXPECT_EQ(capture.records()[0].level, LogLevel::Error);
}

TEST(Localization, MissingEntriesReturnTheEnglishKey)
{
    EXPECT_EQ(localized("Open System Settings"), QStringLiteral("Open System Settings"));
}

/*
 * Checks that log calls reach the installed sink, filtered by its minimum level, and that a
 * missing translation falls back to its key. LogCapture takes the sink's place for as long as it
 * lives, so it has to exist before the calls it should see.
 */
#include "foundation/Localization.h"
#include "foundation/Log.h"

#include <gtest/gtest.h>

using namespace palvo;

TEST(Log, DiagnosticsArePrefixedAndLiteral)
{
    LogCapture capture;
    diagnostic(QStringLiteral("Window \"100% %s %@\" moved"));
    Logger(QStringLiteral("TileStore")).error(QStringLiteral("rebuild failed"));
    // The percent signs come through untouched, so the text is not treated as a format.
    // Diagnostics and records are kept apart: two calls leave one of each.
    EXPECT_EQ(capture.diagnostics(), QStringList { QStringLiteral("[Palvo] Window \"100% %s %@\" moved") });
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].subsystem, QStringLiteral("verinalt.Palvo"));
    EXPECT_EQ(capture.records()[0].category, QStringLiteral("TileStore"));
    EXPECT_EQ(capture.records()[0].level, LogLevel::Error);
}

TEST(Log, RecordsBelowTheSinksLevelAreNotWritten)
{
    struct NoticeSink final : LogSink {
        QStringList messages;
        void write(const LogRecord& record) override { messages << record.message; }
        void diagnostic(const QString&) override {}
        LogLevel minimumLevel() const override { return LogLevel::Notice; }
    };
    auto sink = std::make_shared<NoticeSink>();
    const std::shared_ptr<LogSink> previous = installLogSink(sink);
    const Logger log(QStringLiteral("Player"));
    // The levels are read while this sink is installed, since the answer depends on the current
    // sink, and checked once the previous one is back.
    const bool debugEnabled = Logger::isEnabled(LogLevel::Debug);
    const bool noticeEnabled = Logger::isEnabled(LogLevel::Notice);
    log.debug(QStringLiteral("raw line"));
    log.info(QStringLiteral("started"));
    log.notice(QStringLiteral("restarted"));
    log.fault(QStringLiteral("gone"));
    {
        // A capture keeps every level while it lives, then the sink before it counts again.
        LogCapture capture;
        EXPECT_TRUE(Logger::isEnabled(LogLevel::Debug));
        log.debug(QStringLiteral("captured"));
        EXPECT_EQ(capture.messages(QStringLiteral("Player")), QStringList { QStringLiteral("captured") });
    }
    const bool debugEnabledAfterCapture = Logger::isEnabled(LogLevel::Debug);
    installLogSink(previous);

    EXPECT_FALSE(debugEnabled);
    EXPECT_TRUE(noticeEnabled);
    EXPECT_FALSE(debugEnabledAfterCapture);
    // Notice equals the minimum and passes, fault lies above it, and "captured" went to the
    // capture instead.
    EXPECT_EQ(sink->messages, (QStringList { QStringLiteral("restarted"), QStringLiteral("gone") }));
}

TEST(Localization, MissingEntriesReturnTheEnglishKey)
{
    EXPECT_EQ(localized("Open System Settings"), QStringLiteral("Open System Settings"));
}

/*
 * Passes log records and diagnostic lines to one process-wide sink that can be swapped at run
 * time. A record is first checked against a cached minimum level without a lock; if it passes, the
 * sink's shared pointer is copied under the mutex and called after unlocking. Diagnostic lines
 * skip the level check. LogCapture swaps in a sink that stores what it receives and puts the
 * former one back when destroyed.
 */
#include "foundation/Log.h"

#include <atomic>
#include <cstdio>

namespace palvo {

namespace {

const char* levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Notice: return "notice";
    case LogLevel::Error: return "error";
    case LogLevel::Fault: return "fault";
    }
    return "info";
}

class ConsoleSink final : public LogSink {
public:
    void write(const LogRecord& record) override
    {
        // Checked again here because the level check and the fetch of the sink are separate steps:
        // a record let through for a more permissive sink can arrive after a swap.
        if (record.level < LogLevel::Notice)
            return;
        const QByteArray line = QStringLiteral("%1[%2] %3: %4\n")
                                    .arg(record.subsystem, record.category, QString::fromLatin1(levelName(record.level)), record.message)
                                    .toUtf8();
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    }
    void diagnostic(const QString& line) override
    {
        const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fflush(stdout);
    }
    LogLevel minimumLevel() const override { return LogLevel::Notice; }
};

std::mutex sinkMutex;
std::shared_ptr<LogSink>& currentSink()
{
    static std::shared_ptr<LogSink> sink = std::make_shared<ConsoleSink>();
    return sink;
}

// The current sink's minimum level, read without the lock on every write.
std::atomic<LogLevel> sinkMinimumLevel { LogLevel::Notice };

std::shared_ptr<LogSink> sink()
{
    // The returned copy keeps the sink alive if another thread replaces it meanwhile, and the sink
    // runs unlocked, so it may log in turn without deadlocking on this mutex.
    std::lock_guard lock(sinkMutex);
    return currentSink();
}

} // namespace

bool Logger::isEnabled(LogLevel level)
{
    return level >= sinkMinimumLevel.load(std::memory_order_relaxed);
}

void Logger::write(LogLevel level, const QString& message) const
{
    if (!isEnabled(level))
        return;
    sink()->write({ QString::fromLatin1(kLogSubsystem), category_, level, message });
}

void diagnostic(const QString& text)
{
    sink()->diagnostic(QStringLiteral("[Palvo] ") + text);
}

std::shared_ptr<LogSink> installLogSink(std::shared_ptr<LogSink> newSink)
{
    std::lock_guard lock(sinkMutex);
    if (!newSink)
        newSink = std::make_shared<ConsoleSink>();
    sinkMinimumLevel.store(newSink->minimumLevel(), std::memory_order_relaxed);
    // The old sink goes to the caller, so if this was its last reference it is destroyed after the
    // lock is released.
    return std::exchange(currentSink(), std::move(newSink));
}

struct LogCapture::Sink final : LogSink {
    mutable std::mutex mutex;
    std::vector<LogRecord> records;
    QStringList diagnostics;
    void write(const LogRecord& record) override
    {
        std::lock_guard lock(mutex);
        records.push_back(record);
    }
    void diagnostic(const QString& line) override
    {
        std::lock_guard lock(mutex);
        diagnostics.append(line);
    }
};

LogCapture::LogCapture()
    : sink_(std::make_shared<Sink>())
{
    previous_ = installLogSink(sink_);
}

// Captures that overlap must end in reverse order of creation, since each puts back the sink it
// found.
LogCapture::~LogCapture() { installLogSink(previous_); }

std::vector<LogRecord> LogCapture::records() const
{
    std::lock_guard lock(sink_->mutex);
    return sink_->records;
}

QStringList LogCapture::diagnostics() const
{
    std::lock_guard lock(sink_->mutex);
    return sink_->diagnostics;
}

QStringList LogCapture::messages(const QString& category) const
{
    QStringList result;
    // records() returns a copy, so the filtering holds no lock.
    for (const auto& record : records())
        if (record.category == category)
            result.append(record.message);
    return result;
}

void LogCapture::clear()
{
    std::lock_guard lock(sink_->mutex);
    sink_->records.clear();
    sink_->diagnostics.clear();
}

} // namespace palvo

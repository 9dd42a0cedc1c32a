#pragma once

#include "platform/UsageReporting.h"

#include <QString>

#include <mutex>

namespace palvo {

// The reporting client on this desktop: nothing leaves the machine. Between `start` and
// `close`, every log that the options' filter keeps is appended to a local file as one
// JSON object a line: {"time": ISO 8601 UTC, "level", "message", "attributes": {...}},
// the attributes in the order given. The endpoint is accepted and never written
// anywhere, since it carries the project's key. Logs may come from any thread.
class LinuxUsageReporter final : public UsageReporter {
public:
    // The file "UsageLog.jsonl" in Palvo's caches folder.
    LinuxUsageReporter();
    explicit LinuxUsageReporter(QString filePath);

    void start(const UsageReportingOptions& options) override;
    void send(const StructuredLog& log) override;
    void close() override;

    const QString& filePath() const { return path_; }
    bool isStarted() const;

    // One log as the file's line (without the line break).
    static QByteArray encodeLine(const StructuredLog& log, const QDateTime& time);

private:
    QString path_;
    mutable std::mutex mutex_;
    bool started_ = false;
    bool closed_ = false;
    std::function<bool(const StructuredLog&)> filter_;
};

} // namespace palvo

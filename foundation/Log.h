#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace palvo {

inline constexpr const char* kLogSubsystem = "verinalt.Palvo";

enum class LogLevel { Debug, Info, Notice, Error, Fault };

struct LogRecord {
    QString subsystem;
    QString category;
    LogLevel level = LogLevel::Info;
    QString message;
};

// Where log records and diagnostic lines go. The default sink writes records of level
// notice and above to standard error and diagnostics to standard output.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogRecord& record) = 0;
    virtual void diagnostic(const QString& line) = 0; // the full line, prefix included
    // The lowest level this sink keeps; records below it are never formatted.
    virtual LogLevel minimumLevel() const { return LogLevel::Debug; }
};

// A logger per category (the type's name), subsystem "verinalt.Palvo".
class Logger {
public:
    explicit Logger(QString category) : category_(std::move(category)) {}

    void debug(const QString& message) const { write(LogLevel::Debug, message); }
    void info(const QString& message) const { write(LogLevel::Info, message); }
    void notice(const QString& message) const { write(LogLevel::Notice, message); }
    void error(const QString& message) const { write(LogLevel::Error, message); }
    void fault(const QString& message) const { write(LogLevel::Fault, message); }
    void write(LogLevel level, const QString& message) const;
    // Whether a record of `level` goes anywhere: check it before formatting a costly message.
    static bool isEnabled(LogLevel level);

    const QString& category() const { return category_; }

private:
    QString category_;
};

// Prints "[Palvo] " followed by `text` exactly as given (no format expansion: a "%"
// in a window title stays as it is).
void diagnostic(const QString& text);

// Replaces the process-wide sink; returns the previous one. A null sink restores the default.
std::shared_ptr<LogSink> installLogSink(std::shared_ptr<LogSink> sink);

// Captures records and diagnostic lines while it lives (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const;
    QStringList diagnostics() const;
    // Records of one category, messages only.
    QStringList messages(const QString& category) const;
    void clear();

private:
    struct Sink;
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<LogSink> previous_;
};

} // namespace palvo

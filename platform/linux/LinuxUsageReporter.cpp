/*
 * Appends structured logs to a local file, one JSON object a line. A log passes the started and
 * closed checks, then the filter, is stamped with the time, encoded and written through a file
 * opened for that one call. One mutex guards the flags and the filter and is held during the write
 * as well, so concurrent senders take turns. Logs sent before `start` or after `close` are
 * dropped.
 */
#include "platform/linux/LinuxUsageReporter.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace palvo {

namespace {

QString levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return QStringLiteral("debug");
    case LogLevel::Info: return QStringLiteral("info");
    case LogLevel::Notice: return QStringLiteral("notice");
    case LogLevel::Error: return QStringLiteral("error");
    case LogLevel::Fault: return QStringLiteral("fault");
    }
    return QStringLiteral("info");
}

// One JSON value as compact text (a one-element array, unwrapped).
QByteArray encodeValue(const QJsonValue& value)
{
    // QJsonDocument takes only an array or object at the top, hence the wrapping. The text `hi`
    // becomes `["hi"]`, six bytes, and the middle four are `"hi"` with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QJsonValue jsonValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double: return value.toDouble();
    // Types not listed above are written as their text form, as a JSON string.
    default: return value.toString();
    }
}

} // namespace

LinuxUsageReporter::LinuxUsageReporter()
    : LinuxUsageReporter(QDir(paths::cachesDirectory()).filePath(QStringLiteral("UsageLog.jsonl")))
{
}

LinuxUsageReporter::LinuxUsageReporter(QString filePath)
    : path_(std::move(filePath))
{
}

void LinuxUsageReporter::start(const UsageReportingOptions& options)
{
    std::lock_guard lock(mutex_);
    // The first start wins: a second one does not replace the filter, and a closed reporter cannot
    // be started again.
    if (started_ || closed_)
        return;
    started_ = true;
    filter_ = options.logFilter;
}

bool LinuxUsageReporter::isStarted() const
{
    std::lock_guard lock(mutex_);
    return started_ && !closed_;
}

void LinuxUsageReporter::send(const StructuredLog& log)
{
    std::lock_guard lock(mutex_);
    if (!started_ || closed_)
        return;
    // An unset filter keeps every log. The filter runs with the mutex held, and the mutex is not
    // recursive, so it must not call back into this reporter.
    if (filter_ && !filter_(log))
        return;
    const QDateTime time = RunLoop::isInstalled() ? RunLoop::main().wallClock() : QDateTime::currentDateTimeUtc();
    // The client's own failures never reach the user: they are logged and the log is dropped.
    static const Logger logger(QStringLiteral("UsageReporter"));
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        logger.error(QStringLiteral("Could not create the folder of ") + path_);
        return;
    }
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        logger.error(QStringLiteral("Could not open ") + path_ + QStringLiteral(": ") + file.errorString());
        return;
    }
    // One write per line, so a line is never interleaved with another.
    if (file.write(encodeLine(log, time) + '\n') < 0)
        logger.error(QStringLiteral("Could not write ") + path_ + QStringLiteral(": ") + file.errorString());
}

void LinuxUsageReporter::close()
{
    // Every line is written when it is sent: nothing is left to flush.
    std::lock_guard lock(mutex_);
    closed_ = true;
}

QByteArray LinuxUsageReporter::encodeLine(const StructuredLog& log, const QDateTime& time)
{
    // Put together by hand because QJsonObject would sort the keys. The pairs `n` = 3 and `ok` =
    // true give `{"n":3,"ok":true}`. Line breaks inside texts are escaped by the JSON encoder, so
    // a log stays on one line.
    QByteArray attributes = "{";
    bool first = true;
    for (const auto& [key, value] : log.attributes) {
        if (!first)
            attributes += ',';
        first = false;
        attributes += encodeValue(key) + ':' + encodeValue(jsonValue(value));
    }
    attributes += '}';
    return "{\"time\":" + encodeValue(time.toUTC().toString(Qt::ISODateWithMs)) + ",\"level\":" + encodeValue(levelName(log.level))
        + ",\"message\":" + encodeValue(log.message) + ",\"attributes\":" + attributes + '}';
}

} // namespace palvo

#pragma once

#include "foundation/Log.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

namespace palvo {

// A structured log for the crash and usage reporting client: a level, a message and
// text or integer attributes in the order given.
struct StructuredLog {
    LogLevel level = LogLevel::Error;
    QString message;
    QList<QPair<QString, QVariant>> attributes;

    QVariant attribute(const QString& key) const
    {
        for (const auto& [name, value] : attributes)
            if (name == key)
                return value;
        return {};
    }
};

// How the reporting client is set up, once, when it starts.
struct UsageReportingOptions {
    // Where reports go: the ingestion address with the project's key. A setting, never
    // built into the program; empty when none is set.
    QString endpoint;
    bool attachesPersonalInformation = false;
    bool installsCrashHandler = false;
    bool tracksSessions = false;
    bool tracksWatchdogTerminations = false;
    bool tracksAppHangs = false;
    bool recordsNetworkBreadcrumbs = false;
    double traceSampleRate = 0;
    // How long closing may take to flush what is queued, in seconds.
    double shutdownTimeLimit = 2.0;
    bool sendsStructuredLogs = true;
    bool sendsErrorEvents = false;
    bool sendsSpans = false;
    // Which structured logs leave the process; every one when unset.
    std::function<bool(const StructuredLog&)> logFilter;
};

// The crash and usage reporting client. What it passes on is its own filter's business:
// a client passes nothing on before `start` or after `close`.
class UsageReporter {
public:
    virtual ~UsageReporter() = default;
    virtual void start(const UsageReportingOptions& options) { (void)options; }
    virtual void send(const StructuredLog& log) = 0;
    // Flushes what is queued within the options' shutdown limit, then ends the client.
    virtual void close() {}
};

} // namespace palvo

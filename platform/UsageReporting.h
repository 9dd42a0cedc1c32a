#pragma once

#include "foundation/Log.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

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

// The crash and usage reporting client. What it passes on is its own filter's business.
class UsageReporter {
public:
    virtual ~UsageReporter() = default;
    virtual void send(const StructuredLog& log) = 0;
};

} // namespace palvo

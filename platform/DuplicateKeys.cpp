/*
 * Reports one batch of dropped keys twice: as a readable diagnostic line, and as a structured log
 * where a usage reporter is installed.
 */
#include "platform/DuplicateKeys.h"

#include "foundation/Log.h"
#include "platform/Platform.h"
#include "platform/UsageReporting.h"

namespace palvo {

void reportDuplicateKeys(const QString& site, const QStringList& duplicateKeys)
{
    if (duplicateKeys.isEmpty())
        return;
    // Only the sample is capped; the count stays complete, so seven keys give count=7 and five
    // samples. Repeats are not merged: "a" seen three times by makeDictionaryKeepingFirst arrives
    // as two entries.
    const QStringList sample = duplicateKeys.mid(0, 5);
    QStringList quoted;
    quoted.reserve(sample.size());
    for (const QString& key : sample)
        quoted.append(QLatin1Char('"') + key + QLatin1Char('"'));
    diagnostic(QStringLiteral("duplicate keys at ") + site + QStringLiteral(" count=") + QString::number(duplicateKeys.size())
               + QStringLiteral(" sample=[") + quoted.join(QStringLiteral(", ")) + QLatin1Char(']'));

    // Without a reporter the diagnostic line above is the only trace.
    if (auto reporter = Platform::find<UsageReporter>()) {
        StructuredLog log;
        log.level = LogLevel::Error;
        log.message = QStringLiteral("Duplicate key collision");
        log.attributes = {
            { QStringLiteral("scope"), QStringLiteral("data-integrity") },
            { QStringLiteral("site"), site },
            { QStringLiteral("count"), static_cast<qint64>(duplicateKeys.size()) },
            { QStringLiteral("sample"), sample.join(QLatin1Char(',')) },
        };
        reporter->send(log);
    }
}

} // namespace palvo

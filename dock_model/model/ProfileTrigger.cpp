/*
 * Codes a profile trigger as a JSON object whose single case key tells which kind of trigger it
 * holds. Writing picks the key from the variant's active alternative; reading first settles on
 * exactly one known key and then decodes the payload that belongs to it.
 */
#include "dock_model/model/ProfileTrigger.h"

#include "foundation/Json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace palvo {

namespace {
const QString kTimeOfDay = QStringLiteral("timeOfDay");
const QString kFrontmostApp = QStringLiteral("frontmostApp");
const QString kSpace = QStringLiteral("space");
const QString kPayload = QStringLiteral("_0");

// A space trigger, for example, becomes {"space": {"_0": {"id": ..., "bundleIdentifier": ...}}}.
QJsonObject wrap(const QString& key, const QJsonObject& payload)
{
    return QJsonObject { { key, QJsonObject { { kPayload, payload } } } };
}
} // namespace

const QString& ProfileTrigger::id() const
{
    // The explicit reference return type matters: without it the lambda would return a copy, and
    // id() would hand out a reference to a destroyed string.
    return std::visit([](const auto& trigger) -> const QString& { return trigger.id; }, value_);
}

QJsonValue ProfileTrigger::toJson() const
{
    if (const auto* t = timeOfDay()) {
        QJsonArray weekdays;
        // The set iterates in ascending order, so the days 7, 1, 3 are written as 1, 3, 7.
        for (qint64 day : t->weekdays)
            weekdays.append(day);
        return wrap(kTimeOfDay,
            QJsonObject { { QStringLiteral("id"), t->id }, { QStringLiteral("startMinuteOfDay"), t->startMinuteOfDay },
                { QStringLiteral("endMinuteOfDay"), t->endMinuteOfDay }, { QStringLiteral("weekdays"), weekdays } });
    }
    // The time-of-day case has already returned, so a trigger that is not a space trigger is a
    // frontmost-app one and its pointer is not null.
    const bool isSpace = kindCase() == Case::space;
    const QString& bundleIdentifier = isSpace ? space()->bundleIdentifier : frontmostApp()->bundleIdentifier;
    return wrap(isSpace ? kSpace : kFrontmostApp,
        QJsonObject { { QStringLiteral("id"), id() }, { QStringLiteral("bundleIdentifier"), bundleIdentifier } });
}

ProfileTrigger ProfileTrigger::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader reader(value, path);
    QString caseKey;
    int found = 0;
    // Every known key is counted rather than stopping at the first, so an object with both "space"
    // and "timeOfDay" gives 2 and is rejected, just like one with none.
    for (const QString& key : { kTimeOfDay, kFrontmostApp, kSpace }) {
        if (reader.contains(key)) {
            caseKey = key;
            ++found;
        }
    }
    if (found != 1)
        throw JsonError(path, QStringLiteral("Invalid number of keys found, expected one."));
    const JsonReader payload = reader.child(caseKey).child(kPayload);
    const QString id = payload.string(QStringLiteral("id"));
    if (caseKey == kTimeOfDay) {
        TimeOfDayTrigger trigger { id, payload.integer(QStringLiteral("startMinuteOfDay")),
            payload.integer(QStringLiteral("endMinuteOfDay")), {} };
        const QJsonArray weekdays = payload.array(QStringLiteral("weekdays"));
        // The index goes into the path, so a bad second day is reported at "weekdays[1]". Repeated
        // days collapse in the set.
        for (qsizetype i = 0; i < weekdays.size(); ++i)
            trigger.weekdays.insert(json::toInteger(weekdays.at(i), payload.pathOf(QStringLiteral("weekdays[%1]").arg(i))));
        return trigger;
    }
    const QString bundleIdentifier = payload.string(QStringLiteral("bundleIdentifier"));
    if (caseKey == kSpace)
        return SpaceTrigger { id, bundleIdentifier };
    return FrontmostAppTrigger { id, bundleIdentifier };
}

} // namespace palvo

#pragma once

#include "platform/Calendars.h"

#include <libecal/libecal.h>

#include <QColor>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace palvo::eds {

// An item's identifier names its source, its component and, for a detached instance,
// its recurrence. Each part is percent-encoded, so none can be mistaken for the "/"
// between them.
QString itemIdentifier(const QString& sourceUid, const QString& uid, const QString& recurrenceId = {});
struct ItemAddress {
    QString sourceUid;
    QString uid;
    QString recurrenceId; // empty for the item itself
};
std::optional<ItemAddress> parseItemIdentifier(const QString& identifier);

// What a calendar or task list lends its items.
struct SourceLook {
    QString uid;
    QString title;
    QColor color; // invalid when the source has none, or none that reads as a colour

    bool operator==(const SourceLook&) const = default;
};

// Finds the zone a TZID names (the calendar's own zones, then the built-in ones).
using ZoneLookup = std::function<ICalTimezone*(const char* tzid)>;

// The zone of the user's own clock, for times that float (carry no zone).
ICalTimezone* localZone();

// The moment an iCalendar date-time denotes: in its own zone, in `floatingZone` when it
// floats. A date alone denotes the start of that day on the user's own clock.
QDateTime momentOf(ICalTime* time, ICalTimezone* floatingZone);

// One occurrence of an event, with the start and end that the expansion of its
// recurrence gave it.
CalendarEventRecord eventRecord(ICalComponent* event, ICalTime* start, ICalTime* end, const SourceLook& source, ICalTimezone* floatingZone);

// A to-do as a reminder; absent for a component that is not one.
std::optional<ReminderRecord> reminderRecord(ICalComponent* todo, const SourceLook& source, const ZoneLookup& zoneOf, ICalTimezone* floatingZone);

} // namespace palvo::eds

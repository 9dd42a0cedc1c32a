/*
 * Turns iCalendar components into the event and reminder records that the rest of the program
 * uses, and builds and parses the identifiers that lead back to an item. Both records take their
 * times through momentOf, which decides how dates, zoned times and floating times become moments.
 * Properties that a component lacks come out as absent values, not as errors.
 */
#include "platform/linux/eds/EdsComponents.h"

#include <QStringList>
#include <QTimeZone>
#include <QUrl>

namespace palvo::eds {

namespace {

// Text of a property the component may lack: absent when it has none.
std::optional<QString> edsOptionalText(const char* text)
{
    // Only a missing property is absent; an empty text stays an empty string.
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// A reference the libical call handed over, released with its holder.
template <class T>
class EdsOwned {
public:
    // Takes over the caller's reference without adding one, so it may hold only objects the caller
    // has to release. Null is allowed.
    explicit EdsOwned(T* object) : object_(object) {}
    ~EdsOwned()
    {
        if (object_)
            g_object_unref(object_);
    }
    // A copy would release the same reference twice.
    EdsOwned(const EdsOwned&) = delete;
    EdsOwned& operator=(const EdsOwned&) = delete;
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_;
};

// The moment of a date-time property, its TZID resolved through `zoneOf`.
std::optional<QDateTime> edsPropertyMoment(ICalComponent* component, ICalPropertyKind kind, ICalTime* (*value)(ICalProperty*),
    const ZoneLookup& zoneOf, ICalTimezone* floatingZone, bool* isDate = nullptr)
{
    EdsOwned<ICalProperty> property(i_cal_component_get_first_property(component, kind));
    if (!property)
        return std::nullopt;
    EdsOwned<ICalTime> time(value(property.get()));
    if (!time || i_cal_time_is_null_time(time.get()))
        return std::nullopt;
    // The floating zone stands in when there is no TZID, and also when `zoneOf` does not know the
    // one named.
    ICalTimezone* zone = floatingZone;
    EdsOwned<ICalParameter> tzid(i_cal_property_get_first_parameter(property.get(), I_CAL_TZID_PARAMETER));
    if (tzid && zoneOf)
        if (ICalTimezone* named = zoneOf(i_cal_parameter_get_tzid(tzid.get())))
            zone = named;
    // A time that already carries a zone, such as one in UTC, keeps it, and a date gets none
    // because it names a day and not a moment.
    if (!i_cal_time_get_timezone(time.get()) && !i_cal_time_is_date(time.get()))
        i_cal_time_set_timezone(time.get(), zone);
    // Written only once a value was found, so the caller sets its own default first.
    if (isDate)
        *isDate = i_cal_time_is_date(time.get());
    const QDateTime moment = momentOf(time.get(), floatingZone);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

} // namespace

QString itemIdentifier(const QString& sourceUid, const QString& uid, const QString& recurrenceId)
{
    // Encoding turns a "/" inside a part into "%2F", which leaves the plain slash free as
    // separator: source "work" and uid "a/b" give "work/a%2Fb". A recurrence id adds a third part.
    QStringList parts { QString::fromLatin1(QUrl::toPercentEncoding(sourceUid)), QString::fromLatin1(QUrl::toPercentEncoding(uid)) };
    if (!recurrenceId.isEmpty())
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(recurrenceId)));
    return parts.join(QLatin1Char('/'));
}

std::optional<ItemAddress> parseItemIdentifier(const QString& identifier)
{
    const QStringList parts = identifier.split(QLatin1Char('/'));
    // The split comes before the decoding, so an encoded slash cannot add a part.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    auto decoded = [](const QString& part) { return QUrl::fromPercentEncoding(part.toLatin1()); };
    ItemAddress address { decoded(parts[0]), decoded(parts[1]), parts.size() == 3 ? decoded(parts[2]) : QString() };
    // "work/a/" is refused as well: itemIdentifier leaves out an empty recurrence id together with
    // its slash.
    if (address.sourceUid.isEmpty() || address.uid.isEmpty() || (parts.size() == 3 && address.recurrenceId.isEmpty()))
        return std::nullopt;
    return address;
}

ICalTimezone* localZone()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    // UTC serves when the system's zone has no name or libical does not know it, so the result can
    // be used without a test for null.
    if (ICalTimezone* zone = id.isEmpty() ? nullptr : i_cal_timezone_get_builtin_timezone(id.constData()))
        return zone;
    return i_cal_timezone_get_utc_timezone();
}

QDateTime momentOf(ICalTime* time, ICalTimezone* floatingZone)
{
    if (!time || i_cal_time_is_null_time(time) || !i_cal_time_is_valid_time(time))
        return {};
    // A date becomes the start of that day in local time without any zone conversion, so an
    // all-day item stays on its day wherever the user is.
    if (i_cal_time_is_date(time))
        return QDate(i_cal_time_get_year(time), i_cal_time_get_month(time), i_cal_time_get_day(time)).startOfDay();
    ICalTimezone* zone = i_cal_time_get_timezone(time);
    // A floating time is read in the caller's zone, or in UTC if none is given. 10:00 in a zone
    // two hours ahead of UTC thus becomes the moment 08:00 UTC.
    if (!zone)
        zone = floatingZone ? floatingZone : i_cal_timezone_get_utc_timezone();
    return QDateTime::fromSecsSinceEpoch(i_cal_time_as_timet_with_zone(time, zone));
}

CalendarEventRecord eventRecord(ICalComponent* event, ICalTime* start, ICalTime* end, const SourceLook& source, ICalTimezone* floatingZone)
{
    CalendarEventRecord record;
    // Holds no recurrence id, so every occurrence of a series has the same identifier and only the
    // dates tell them apart.
    record.eventIdentifier = itemIdentifier(source.uid, QString::fromUtf8(i_cal_component_get_uid(event)));
    record.calendarItemIdentifier = record.eventIdentifier;
    record.title = edsOptionalText(i_cal_component_get_summary(event));
    // The times come from the arguments and not from the component, whose own start need not be
    // that of the occurrence at hand.
    record.startDate = momentOf(start, floatingZone);
    record.endDate = momentOf(end, floatingZone);
    record.isAllDay = start && i_cal_time_is_date(start);
    // An event without an end lasts its start day (all day) or no time at all.
    if (!record.endDate.isValid() && record.startDate.isValid())
        record.endDate = record.isAllDay ? record.startDate.addDays(1) : record.startDate;
    record.location = edsOptionalText(i_cal_component_get_location(event));
    record.notes = edsOptionalText(i_cal_component_get_description(event));
    EdsOwned<ICalProperty> url(i_cal_component_get_first_property(event, I_CAL_URL_PROPERTY));
    if (url)
        if (const char* text = i_cal_property_get_url(url.get()))
            record.url = QUrl(QString::fromUtf8(text).trimmed());
    record.calendarTitle = source.title;
    record.calendarColor = source.color;
    return record;
}

std::optional<ReminderRecord> reminderRecord(ICalComponent* todo, const SourceLook& source, const ZoneLookup& zoneOf, ICalTimezone* floatingZone)
{
    if (i_cal_component_isa(todo) != I_CAL_VTODO_COMPONENT)
        return std::nullopt;
    ReminderRecord record;
    // The string belongs to this function and is freed once copied. For a to-do that is no single
    // occurrence it adds nothing, and the identifier keeps two parts.
    gchar* recurrenceId = e_cal_util_component_get_recurid_as_string(todo);
    record.identifier = itemIdentifier(source.uid, QString::fromUtf8(i_cal_component_get_uid(todo)), QString::fromUtf8(recurrenceId));
    g_free(recurrenceId);
    record.title = edsOptionalText(i_cal_component_get_summary(todo));
    bool dueIsDate = false;
    record.dueDate = edsPropertyMoment(todo, I_CAL_DUE_PROPERTY, i_cal_property_get_due, zoneOf, floatingZone, &dueIsDate);
    // A due date without a time of day still gives a moment, the start of that day; this flag
    // keeps it from being shown as due at midnight.
    record.hasDueTime = record.dueDate && !dueIsDate;
    record.listTitle = source.title;
    EdsOwned<ICalProperty> priority(i_cal_component_get_first_property(todo, I_CAL_PRIORITY_PROPERTY));
    // 0 is iCalendar's value for an undefined priority, so a missing property reads the same.
    record.priority = priority ? i_cal_property_get_priority(priority.get()) : 0;
    record.completionDate = edsPropertyMoment(todo, I_CAL_COMPLETED_PROPERTY, i_cal_property_get_completed, zoneOf, floatingZone);
    // Either sign is enough, since a to-do may have the status without a completion date, or the
    // date without the status.
    record.isCompleted = record.completionDate || i_cal_component_get_status(todo) == I_CAL_STATUS_COMPLETED;
    return record;
}

} // namespace palvo::eds

/*
 * Turns calendar event snapshots and a tile size into the texts, agenda sections, sizes and link
 * that a calendar tile shows. Texts that depend on the time take `now` from the caller instead of
 * reading the clock, so one instant can serve a whole drawing. Events are grouped by local start
 * day for the agenda, and each row's hours are worded separately, without the day.
 */
#include "widget_tiles/CalendarWidgetModel.h"

#include "widget_tiles/CompactWidgetMetrics.h"
#include "widget_tiles/LocalizedDates.h"

#include <QLocale>

#include <algorithm>

namespace palvo::calendar_widget {

namespace {
// Scales `side` by `k` and keeps the result within `lo` and `hi`. With 0.07, 12 and 22, a side of
// 100 gives 12 (from 7), 200 gives 14 and 400 gives 22 (from 28).
double clamped(double k, double side, double lo, double hi) { return std::min(hi, std::max(lo, k * side)); }
} // namespace

CompactLayoutMetrics compactMetrics(Size size, TileSpan span)
{
    const CompactWidgetMetrics m = compactWidgetMetrics(size, span);
    // The values are matched to the fields by position and all are doubles, so a changed field
    // order in either struct would still compile but mix up the sizes.
    return { m.padding, m.spacing, m.stackSpacing, m.accentWidth, m.captionFontSize, m.titleFontSize, m.heroFontSize, m.detailFontSize, m.iconSize };
}

ExpandedLayoutMetrics expandedMetrics(Size size)
{
    const double s = std::max(1.0, std::min(size.width, size.height));
    ExpandedLayoutMetrics m;
    m.contentPadding = clamped(0.07, s, 12, 22);
    m.contentGap = clamped(0.05, s, 10, 18);
    m.stackSpacing = clamped(0.025, s, 4, 10);
    m.sectionSpacing = clamped(0.04, s, 10, 18);
    m.sectionGroupSpacing = clamped(0.045, s, 10, 18);
    m.sectionTitleFontSize = clamped(0.04, s, 9, 12);
    m.headerFontSize = clamped(0.06, s, 13, 18);
    m.eventRowSpacing = clamped(0.018, s, 4, 8);
    m.eventRowGap = clamped(0.022, s, 6, 10);
    m.eventRowVerticalPadding = clamped(0.018, s, 5, 8);
    m.eventRowHorizontalPadding = clamped(0.025, s, 7, 12);
    m.eventRowCornerRadius = clamped(0.03, s, 8, 12);
    m.eventTitleFontSize = clamped(0.05, s, 11, 14);
    m.eventDetailFontSize = clamped(0.04, s, 9, 12);
    m.accentWidth = clamped(0.012, s, 3, 5);
    m.emptyIconSize = clamped(0.16, s, 22, 36);
    return m;
}

QString emptyStateTitle(bool isLoading, const std::optional<QString>& lastErrorDescription)
{
    // Loading outranks an error, so a retry after a failure shows as loading.
    if (isLoading)
        return QStringLiteral("Loading Calendar");
    if (lastErrorDescription)
        return QStringLiteral("Calendar Unavailable");
    return QStringLiteral("No Upcoming Events");
}

QString emptyStateMessage(const std::optional<QString>& lastErrorDescription)
{
    return lastErrorDescription.value_or(QStringLiteral("You\u2019re clear for now."));
}

QString compactTimeText(const CalendarEventSnapshot& event, const QDateTime& now)
{
    if (event.isAllDay)
        return QStringLiteral("ALL DAY");
    if (isSameDay(event.startDate, now))
        return shortTimeText(event.startDate);
    return formattedDate(event.startDate, QStringLiteral("MMM d j:mm"));
}

QString compactScheduleText(const CalendarEventSnapshot& event, const QDateTime& now)
{
    if (event.isAllDay) {
        // Only the start day is compared: an all-day event that began yesterday and still runs is
        // shown with yesterday's date.
        if (isSameDay(event.startDate, now))
            return QStringLiteral("Today, all day");
        return formattedDate(event.startDate, QStringLiteral("EEE MMM d")) + QStringLiteral(", all day");
    }
    return shortTimeText(event.startDate) + QStringLiteral(" \u2022 ") + relativeStartText(event, now);
}

// Steps by elapsed time, not by calendar day: 59 s gives "in 0m", 5400 s "in 1h 30m", 7200 s "in
// 2h", 86400 to 172799 s "tomorrow" and 172800 s "in 2d". An event at 9:00 the next morning, seen
// at 10:00, is therefore "in 23h". A start in the past or less than a second away is "now".
QString relativeStartText(const CalendarEventSnapshot& event, const QDateTime& now)
{
    // Whole seconds, truncated towards zero.
    const qint64 s = now.msecsTo(event.startDate) / 1000;
    if (s <= 0)
        return QStringLiteral("now");
    if (s < 3600)
        return QStringLiteral("in %1m").arg(s / 60);
    if (s < 86400) {
        const qint64 minutes = (s / 60) % 60;
        if (minutes == 0)
            return QStringLiteral("in %1h").arg(s / 3600);
        return QStringLiteral("in %1h %2m").arg(s / 3600).arg(minutes);
    }
    if (s < 172800)
        return QStringLiteral("tomorrow");
    return QStringLiteral("in %1d").arg(s / 86400);
}

// Upper-casing goes by the system locale because the rules differ by language, as with the Turkish
// dotted i.
QString dateFaceWeekdayText(const QDateTime& date) { return QLocale::system().toUpper(formattedDate(date, QStringLiteral("EEE"))); }

QString meetingLinkLabel(const QUrl& url)
{
    QString host = url.host();
    if (host.isEmpty())
        return url.toString(QUrl::FullyEncoded);
    // Only a leading "www." goes: "awww.example.com" is another host.
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

// The events need not be sorted: each one searches the sections made so far, and keeps its input
// order within its day. An event lasting several days appears only under its first.
QList<AgendaSection> agendaSections(const QList<CalendarEventSnapshot>& events, const QDateTime& now)
{
    QList<AgendaSection> sections;
    for (const CalendarEventSnapshot& event : events) {
        const QDate day = event.startDate.toLocalTime().date();
        auto found = std::find_if(sections.begin(), sections.end(), [&day](const AgendaSection& s) { return s.id.date() == day; });
        if (found == sections.end()) {
            AgendaSection section;
            // `startOfDay` also copes with days on which a clock change skips midnight, giving the
            // first moment that exists.
            section.id = day.startOfDay();
            const qint64 days = calendarDaysBetween(now, section.id);
            if (days == 0)
                section.title = QStringLiteral("Today");
            else if (days == 1)
                section.title = QStringLiteral("Tomorrow");
            else
                section.title = formattedDate(section.id, QStringLiteral("EEE d MMM"));
            sections.append(section);
            // Appending may move the list's storage, so the iterator is taken afresh from the new
            // last element.
            found = sections.end() - 1;
        }
        found->events.append(event);
    }
    return sections;
}

// The end's date is not shown, so an event running past midnight reads like 23:00 to 01:00.
QString rowScheduleText(const CalendarEventSnapshot& event)
{
    if (event.isAllDay)
        return QStringLiteral("All day");
    return shortTimeText(event.startDate) + QStringLiteral(" \u2013 ") + shortTimeText(event.endDate);
}

// The identifier is escaped first and the path is then set in tolerant mode, which keeps those
// escapes: "A/B" becomes "/A%2FB". The default decoded mode would escape the percent sign again.
QUrl calendarEventURL(const CalendarEventSnapshot& event)
{
    QUrl url;
    url.setScheme(QStringLiteral("ical"));
    url.setHost(QStringLiteral("ekevent"));
    // The identifier is one path segment: "/", "?" and "#" in it are escaped.
    url.setPath(QStringLiteral("/") + QString::fromLatin1(QUrl::toPercentEncoding(event.eventIdentifier)), QUrl::TolerantMode);
    url.setQuery(QStringLiteral("method=show&options=more"));
    return url;
}

} // namespace palvo::calendar_widget

/*
 * Publishes the next calendar event and a short list of upcoming ones. `access_` receives a fetch
 * and a clear callback and handles refresh requests; the fetch asks the store for the next 30
 * days, filters and sorts the records, and turns them into display snapshots. It then arms a
 * one-shot timer that forces another refresh just after the next event ends. The functions in
 * `calendar_rules` touch no service state and take the current time as an argument.
 */
#include "widget_data/CalendarService.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"

#include <QRegularExpression>

#include <algorithm>

namespace palvo {

namespace calendar_rules {

// Absent, empty and blank text are treated alike. The fallback is returned as given, untrimmed.
QString trimmedOr(const std::optional<QString>& text, const QString& fallback)
{
    const QString trimmed = text ? text->trimmed() : QString();
    return trimmed.isEmpty() ? fallback : trimmed;
}

namespace {

// Only the scheme decides. It is lower-cased before the comparison, so entries of
// `quickJoinSchemes` must be lower case to match.
bool joinsMeeting(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return std::any_of(std::begin(quickJoinSchemes), std::end(quickJoinSchemes),
        [&](const char* known) { return scheme == QLatin1String(known); });
}

} // namespace

std::optional<QUrl> firstQuickJoinURL(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Links with a scheme, and bare web addresses, as a reader would recognise them.
    static const QRegularExpression link(QStringLiteral(R"(\b(?:[A-Za-z][A-Za-z0-9+.\-]*:(?://)?|www\.)[^\s<>"'{}|\\^`]+)"));
    // Takes links in text order and returns the first that joins a meeting, passing over ordinary
    // and malformed ones.
    for (auto match = link.globalMatch(text); match.hasNext();) {
        QString candidate = match.next().captured(0);
        // Punctuation after a link usually belongs to the sentence: a link followed by ")." loses
        // both characters.
        while (!candidate.isEmpty() && QStringLiteral(".,;:!?)]").contains(candidate.back()))
            candidate.chop(1);
        // A bare web address has no scheme and would be rejected below, so it is given one.
        if (candidate.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            candidate.prepend(QLatin1String("http://"));
        const QUrl url(candidate, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            continue;
        if (joinsMeeting(url))
            return url;
    }
    return std::nullopt;
}

// Looks in the event's own link, then the notes, then the location. A link that joins no meeting
// does not stop the search.
std::optional<QUrl> quickJoinURL(const CalendarEventRecord& event, const QString& trimmedLocation)
{
    if (event.url && event.url->isValid() && joinsMeeting(*event.url))
        return event.url;
    if (event.notes)
        if (auto url = firstQuickJoinURL(*event.notes))
            return url;
    return firstQuickJoinURL(trimmedLocation);
}

bool eventSortsBefore(const CalendarEventRecord& a, const CalendarEventRecord& b)
{
    if (a.startDate != b.startDate)
        return a.startDate < b.startDate;
    // Titles are compared as they are displayed, so an event without one sorts under "Untitled
    // Event".
    const QString titleA = trimmedOr(a.title, QStringLiteral("Untitled Event"));
    const QString titleB = trimmedOr(b.title, QStringLiteral("Untitled Event"));
    return QString::localeAwareCompare(titleA.toLower(), titleB.toLower()) < 0;
}

// At 10:00 a timed event that began at 9:45 is kept and one from 9:44 is dropped. All-day events
// escape that limit, but one that began before today is dropped even if it is still running. An
// event ending exactly now counts as over.
QList<CalendarEventRecord> listedEvents(const QList<CalendarEventRecord>& events, const QDateTime& now)
{
    // Days follow the user's own time zone.
    const QDateTime startOfToday = now.toLocalTime().date().startOfDay();
    QList<CalendarEventRecord> kept;
    for (const CalendarEventRecord& event : events) {
        // Events without dates cannot be placed on the agenda.
        if (!event.startDate.isValid() || !event.endDate.isValid())
            continue;
        if (event.endDate <= now || event.startDate < startOfToday)
            continue;
        // A timed event that began more than fifteen minutes ago has been joined or missed.
        if (!event.isAllDay && event.startDate < now.addSecs(-900))
            continue;
        kept.append(event);
    }
    std::stable_sort(kept.begin(), kept.end(), eventSortsBefore);
    return kept;
}

} // namespace calendar_rules

CalendarEventSnapshot CalendarEventSnapshot::fromRecord(const CalendarEventRecord& event)
{
    CalendarEventSnapshot snapshot;
    snapshot.eventIdentifier = event.eventIdentifier.isEmpty() ? event.calendarItemIdentifier : event.eventIdentifier;
    snapshot.title = calendar_rules::trimmedOr(event.title, QStringLiteral("Untitled Event"));
    snapshot.startDate = event.startDate;
    snapshot.endDate = event.endDate;
    snapshot.isAllDay = event.isAllDay;
    snapshot.location = calendar_rules::trimmedOr(event.location, QString());
    snapshot.calendarTitle = event.calendarTitle;
    snapshot.color = event.calendarColor.isValid() ? event.calendarColor : QColor(Qt::white);
    // Needs `snapshot.location`, already trimmed above, so it must come after that assignment.
    snapshot.quickJoinURL = calendar_rules::quickJoinURL(event, snapshot.location);
    return snapshot;
}

CalendarService::CalendarService()
    : access_(CalendarEntity::events, refreshSpan,
          { QStringLiteral("Enable Calendar access in Settings to show upcoming events."), QStringLiteral("Calendar read access is needed to show upcoming events."),
              QStringLiteral("Calendar is unavailable right now."), QStringLiteral("This desktop has no calendar service.") },
          { [this] { fetchEvents(); }, [this] { clearEvents(); } })
{
}

void CalendarService::refresh(bool force)
{
    access_.refresh(force);
}

void CalendarService::clearEvents()
{
    nextEvent_.set(std::nullopt);
    upcomingEvents_.set({});
}

void CalendarService::fetchEvents()
{
    access_.isLoading.set(true);
    // One reading of the clock serves the query, the filter and `finishRead`, so they agree on
    // what is past.
    const QDateTime now = RunLoop::main().wallClock();
    const QDateTime end = CalendarStoreRefresh::daysAhead(now, 30);
    const QList<CalendarEventRecord> listed = calendar_rules::listedEvents(access_.store().events(now, end), now);

    const CalendarEventRecord* next = nullptr;
    // The first timed event is preferred, so a meeting at 14:00 beats today's all-day event. An
    // all-day event is used only when no timed one is listed.
    for (const CalendarEventRecord& event : listed)
        if (!event.isAllDay) {
            next = &event;
            break;
        }
    if (!next && !listed.isEmpty())
        next = &listed.first();
    nextEvent_.set(next ? std::optional(CalendarEventSnapshot::fromRecord(*next)) : std::nullopt);

    QList<CalendarEventSnapshot> upcoming;
    for (qsizetype i = 0; i < std::min<qsizetype>(upcomingLimit, listed.size()); ++i)
        upcoming.append(CalendarEventSnapshot::fromRecord(listed[i]));
    upcomingEvents_.set(std::move(upcoming));

    access_.finishRead(now);
    // Without a next event this passes nothing, which still cancels the earlier timer.
    scheduleRolloverTimer(next ? std::optional(next->endDate) : std::nullopt);
}

void CalendarService::scheduleRolloverTimer(std::optional<QDateTime> endDate)
{
    // Cancelling first leaves at most one rollover pending, however often events are fetched.
    rolloverTimer_.cancel();
    rolloverDate_.reset();
    if (!endDate)
        return;
    // The extra second puts the refresh past the end: an event ending at 10:00:00 is read again at
    // 10:00:01, when the filter drops it.
    const QDateTime fireDate = endDate->addSecs(1);
    rolloverDate_ = fireDate;
    const double delay = static_cast<double>(RunLoop::main().wallClock().msecsTo(fireDate)) / 1000.0;
    // The callback holds only a weak reference, so it does nothing once `alive_` has been
    // released.
    std::weak_ptr<bool> alive = alive_;
    auto fire = [this, alive] {
        if (alive.lock())
            refresh(true);
    };
    // The event may be over already. Scheduling with no delay instead of calling `refresh` here
    // avoids starting a new fetch inside the one still running.
    if (delay <= 0) {
        rolloverTimer_ = RunLoop::main().schedule(0, std::move(fire));
        return;
    }
    rolloverTimer_ = RunLoop::main().schedule(delay, std::move(fire));
}

} // namespace palvo

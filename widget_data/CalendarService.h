#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "platform/Calendars.h"
#include "widget_data/CalendarStoreRefresh.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace palvo {

// One event as the calendar widget shows it.
struct CalendarEventSnapshot {
    QString eventIdentifier;
    QString title;
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;
    QString location;
    QString calendarTitle;
    QColor color;
    std::optional<QUrl> quickJoinURL;

    static CalendarEventSnapshot fromRecord(const CalendarEventRecord& event);
    bool operator==(const CalendarEventSnapshot&) const = default;
};

namespace calendar_rules {
// Schemes of the links that join a meeting.
inline constexpr const char* quickJoinSchemes[] = { "http", "https", "zoommtg", "msteams", "webex", "facetime" };
// The first link in a text whose scheme joins a meeting.
std::optional<QUrl> firstQuickJoinURL(const QString& text);
// The event's own link, else the first in its notes, else the first in its location.
std::optional<QUrl> quickJoinURL(const CalendarEventRecord& event, const QString& trimmedLocation);
// Earlier start first; equal starts by title, case-insensitively.
bool eventSortsBefore(const CalendarEventRecord& a, const CalendarEventRecord& b);
// The events the widget lists at `now`, sorted.
QList<CalendarEventRecord> listedEvents(const QList<CalendarEventRecord>& events, const QDateTime& now);
// Whitespace trimmed at both ends; `fallback` when nothing remains.
QString trimmedOr(const std::optional<QString>& text, const QString& fallback);
} // namespace calendar_rules

// The next event and the first eight of the next thirty days. Main thread only.
class CalendarService {
    PALVO_SHARED_INSTANCE(CalendarService)

public:
    static constexpr double refreshSpan = 300; // seconds an unforced refresh waits
    static constexpr int upcomingLimit = 8;

    const Published<std::optional<CalendarEventSnapshot>>& nextEvent() const { return nextEvent_; }
    const Published<QList<CalendarEventSnapshot>>& upcomingEvents() const { return upcomingEvents_; }
    const Published<CalendarAuthorizationStatus>& authorizationStatus() const { return access_.authorizationStatus; }
    const Published<bool>& isLoading() const { return access_.isLoading; }
    const Published<std::optional<QString>>& lastErrorDescription() const { return access_.lastErrorDescription; }
    std::optional<QDateTime> lastRefreshDate() const { return access_.lastRefreshDate; }
    // When the forced refresh after the next event's end is due; absent without one.
    std::optional<QDateTime> rolloverDate() const { return rolloverDate_; }

    // Unforced refreshes within 300 s of the last completed fetch do nothing.
    void refresh(bool force);

private:
    CalendarService();

    void fetchEvents();
    void clearEvents();
    void scheduleRolloverTimer(std::optional<QDateTime> endDate);

    Published<std::optional<CalendarEventSnapshot>> nextEvent_;
    Published<QList<CalendarEventSnapshot>> upcomingEvents_;
    CalendarStoreRefresh access_;
    std::optional<QDateTime> rolloverDate_;
    Cancellable rolloverTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace palvo

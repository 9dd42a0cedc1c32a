#pragma once

#include "dock_model/model/TileSpan.h"
#include "foundation/Geometry.h"
#include "widget_data/CalendarService.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace palvo::calendar_widget {

struct CompactLayoutMetrics {
    double contentPadding = 0;
    double contentSpacing = 0;
    double stackSpacing = 0;
    double accentWidth = 0;
    double captionFontSize = 0;
    double titleFontSize = 0;
    double heroFontSize = 0;
    double detailFontSize = 0;
    double iconSize = 0;
};
CompactLayoutMetrics compactMetrics(Size size, TileSpan span);

// The agenda's sizes.
struct ExpandedLayoutMetrics {
    double contentPadding = 0;
    double contentGap = 0;
    double stackSpacing = 0;
    double sectionSpacing = 0;
    double sectionGroupSpacing = 0;
    double sectionTitleFontSize = 0;
    double headerFontSize = 0;
    double eventRowSpacing = 0;
    double eventRowGap = 0;
    double eventRowVerticalPadding = 0;
    double eventRowHorizontalPadding = 0;
    double eventRowCornerRadius = 0;
    double eventTitleFontSize = 0;
    double eventDetailFontSize = 0;
    double accentWidth = 0;
    double emptyIconSize = 0;
};
ExpandedLayoutMetrics expandedMetrics(Size size);

QString emptyStateTitle(bool isLoading, const std::optional<QString>& lastErrorDescription);
QString emptyStateMessage(const std::optional<QString>& lastErrorDescription);
QString compactTimeText(const CalendarEventSnapshot& event, const QDateTime& now);
QString compactScheduleText(const CalendarEventSnapshot& event, const QDateTime& now);
QString relativeStartText(const CalendarEventSnapshot& event, const QDateTime& now);
QString dateFaceWeekdayText(const QDateTime& date);
// The link's host without a leading "www."; the whole address without a host.
QString meetingLinkLabel(const QUrl& url);

struct AgendaSection {
    QDateTime id; // the start of the day
    QString title;
    QList<CalendarEventSnapshot> events;
};
// The events by the day they start on, days in the order they first occur.
QList<AgendaSection> agendaSections(const QList<CalendarEventSnapshot>& events, const QDateTime& now);
QString rowScheduleText(const CalendarEventSnapshot& event);
// The address that shows the event in a calendar application; the identifier is one
// path segment, escaped.
QUrl calendarEventURL(const CalendarEventSnapshot& event);

} // namespace palvo::calendar_widget

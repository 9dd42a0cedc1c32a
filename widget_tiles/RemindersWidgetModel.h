#pragma once

#include "dock_model/model/TileSpan.h"
#include "foundation/Geometry.h"
#include "widget_data/RemindersService.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace palvo::reminders_widget {

struct Metrics {
    double padding = 0;
    double rowSpacing = 0;
    double stackSpacing = 0;
    double accentBarWidth = 0;
    double headerFontSize = 0;
    double titleFontSize = 0;
    double headlineFontSize = 0;
    double detailFontSize = 0;
    double iconSize = 0;
};
Metrics metrics(Size size, TileSpan span);

// Red, orange, yellow, or the secondary label colour for an unscheduled reminder.
QColor accentColor(ReminderDueState category);
// The window background with 18 % of the first reminder's accent (yellow without one).
QColor backgroundTint(const std::optional<ReminderItemSnapshot>& first, const QDateTime& now);

// "OVERDUE", the due time, "TODAY", "TOM", a weekday, or "TO DO".
QString dueHeadline(const ReminderItemSnapshot& item, const QDateTime& now);
QString dateLabel(const ReminderItemSnapshot& item, const QDateTime& now);
// The due line of three and four tiles ("Overdue • Mon in Work").
QString dueLine(const ReminderItemSnapshot& item, const QDateTime& now);
// The due line of two tiles, the list after a bullet.
QString twoTileDueLine(const ReminderItemSnapshot& item, const QDateTime& now);

QString stateTitle(bool isLoading, const std::optional<QString>& lastErrorDescription);
QString stateMessage(const std::optional<QString>& lastErrorDescription);

} // namespace palvo::reminders_widget

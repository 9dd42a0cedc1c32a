#pragma once

#include <QDateTime>
#include <QString>

namespace palvo {

// Dates as the user's locale writes them, from a template of fields ("EEE d MMM",
// "MMM d j:mm"): the locale chooses the order, the separators and the hour cycle.
QString formattedDate(const QDateTime& date, const QString& templateText);
// The time alone in the locale's short style ("14:05", "2:05 PM").
QString shortTimeText(const QDateTime& date);
// The date in the locale's full style without the time.
QString fullDateText(const QDateTime& date);
// Whole calendar days from `from`'s day to `to`'s day, in local time.
qint64 calendarDaysBetween(const QDateTime& from, const QDateTime& to);
bool isSameDay(const QDateTime& a, const QDateTime& b);

} // namespace palvo

/*
 * Turns a reminder and a given moment into the colours and short texts of the reminders widget.
 * The functions keep no state and take the moment as an argument instead of reading the clock, so
 * a caller should pass the same one to all of them, or a headline and its colour could disagree
 * around midnight. The due category picks the colour and the kind of wording, and the number of
 * calendar days picks the day name. The two due-line functions share one helper and differ in how
 * they attach the list's name.
 */
#include "widget_tiles/RemindersWidgetModel.h"

#include "widget_tiles/CompactWidgetMetrics.h"
#include "widget_tiles/LocalizedDates.h"
#include "widget_tiles/NowPlayingModel.h"

#include <QLocale>

#include <algorithm>

namespace palvo::reminders_widget {

Metrics metrics(Size size, TileSpan span)
{
    const CompactWidgetMetrics m = compactWidgetMetrics(size, span);
    // Filled by position, so the order must match the fields of Metrics. All of them are doubles,
    // and a swapped pair would still compile.
    return { m.padding, m.spacing, m.stackSpacing, m.accentWidth, m.captionFontSize, m.titleFontSize, m.heroFontSize, m.detailFontSize, m.iconSize };
}

QColor accentColor(ReminderDueState category)
{
    switch (category) {
    case ReminderDueState::overdue:
        return QColor(255, 69, 58);
    case ReminderDueState::dueToday:
        return QColor(255, 159, 10);
    case ReminderDueState::upcoming:
        return QColor(255, 214, 10);
    case ReminderDueState::unscheduled:
        break;
    }
    // Reached for unscheduled reminders, which get a translucent grey instead of a signal colour.
    return QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.6f);
}

QColor backgroundTint(const std::optional<ReminderItemSnapshot>& first, const QDateTime& now)
{
    const QColor source = first ? accentColor(first->dueCategory(now)) : accentColor(ReminderDueState::upcoming);
    const QColor window = now_playing::windowBackgroundColor();
    // Works per channel on 0 to 1 values: a window channel of 0.2 and an accent channel of 1.0
    // give 0.164 + 0.18 = 0.344. Alpha is not blended, so the tint is opaque even when the accent
    // is the translucent grey.
    const auto blend = [](float a, float b) { return a * 0.82f + b * 0.18f; };
    return QColor::fromRgbF(blend(window.redF(), source.redF()), blend(window.greenF(), source.greenF()), blend(window.blueF(), source.blueF()));
}

QString dueHeadline(const ReminderItemSnapshot& item, const QDateTime& now)
{
    const ReminderDueState category = item.dueCategory(now);
    if (category == ReminderDueState::overdue)
        return QStringLiteral("OVERDUE");
    // The date is tested as well as the category because it is dereferenced below; a reminder
    // without one falls through to "TO DO".
    if ((category == ReminderDueState::dueToday || category == ReminderDueState::upcoming) && item.dueDate) {
        const qint64 days = calendarDaysBetween(now, *item.dueDate);
        // Only a reminder with a real due time shows the clock time; a date-only one due the same
        // day gets "TODAY".
        if (item.hasDueTime && days == 0)
            return QLocale::system().toUpper(shortTimeText(*item.dueDate));
        if (days == 0)
            return QStringLiteral("TODAY");
        if (days == 1)
            return QStringLiteral("TOM");
        return QLocale::system().toUpper(formattedDate(*item.dueDate, QStringLiteral("EEE")));
    }
    return QStringLiteral("TO DO");
}

QString dateLabel(const ReminderItemSnapshot& item, const QDateTime& now)
{
    if (!item.dueDate)
        return {};
    const QDateTime& due = *item.dueDate;
    const QString time = shortTimeText(due);
    const qint64 days = calendarDaysBetween(now, due);
    if (days == 0)
        return item.hasDueTime ? time : QStringLiteral("Today");
    if (days == 1)
        return item.hasDueTime ? QStringLiteral("Tomorrow ") + time : QStringLiteral("Tomorrow");
    // Two to six days ahead a weekday name is unambiguous. At seven days it would repeat today's
    // weekday, so from there on the month and day are shown.
    if (days < 7)
        return formattedDate(due, QStringLiteral("EEE")) + (item.hasDueTime ? QStringLiteral(" ") + time : QString());
    return formattedDate(due, item.hasDueTime ? QStringLiteral("MMM d j:mm") : QStringLiteral("MMM d"));
}

namespace {

// The caller supplies the text to attach, so that one version can say " in Work" and the other can
// pass nothing and add the list itself. A missing date returns before the category is looked at.
QString dueLineWithout(const ReminderItemSnapshot& item, const QDateTime& now, const QString& suffix)
{
    if (!item.dueDate)
        return QStringLiteral("No due date");
    switch (item.dueCategory(now)) {
    case ReminderDueState::dueToday:
        return item.hasDueTime ? shortTimeText(*item.dueDate) : QStringLiteral("Today") + suffix;
    case ReminderDueState::overdue: {
        const QString when = item.hasDueTime && isSameDay(*item.dueDate, now) ? shortTimeText(*item.dueDate) : dateLabel(item, now);
        return QStringLiteral("Overdue \u2022 ") + when + suffix;
    }
    case ReminderDueState::upcoming:
    case ReminderDueState::unscheduled:
        break;
    }
    return dateLabel(item, now) + suffix;
}

} // namespace

QString dueLine(const ReminderItemSnapshot& item, const QDateTime& now)
{
    // Left empty for a nameless list, otherwise the line would end in a dangling " in ".
    const QString suffix = item.listTitle.isEmpty() ? QString() : QStringLiteral(" in ") + item.listTitle;
    return dueLineWithout(item, now, suffix);
}

QString twoTileDueLine(const ReminderItemSnapshot& item, const QDateTime& now)
{
    // Without a date the list's name takes the whole line; "No due date" appears only when the
    // list has no name either.
    if (!item.dueDate)
        return item.listTitle.isEmpty() ? QStringLiteral("No due date") : item.listTitle;
    const QString line = dueLineWithout(item, now, QString());
    return item.listTitle.isEmpty() ? line : line + QStringLiteral(" \u2022 ") + item.listTitle;
}

QString stateTitle(bool isLoading, const std::optional<QString>& lastErrorDescription)
{
    // Loading takes precedence, so an error left from an earlier attempt is not shown as the title
    // during a new one.
    if (isLoading)
        return QStringLiteral("Loading Reminders");
    return lastErrorDescription ? QStringLiteral("Reminders Unavailable") : QStringLiteral("All Clear");
}

QString stateMessage(const std::optional<QString>& lastErrorDescription)
{
    return lastErrorDescription.value_or(QStringLiteral("No incomplete reminders right now."));
}

} // namespace palvo::reminders_widget

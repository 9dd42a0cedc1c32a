#pragma once

#include "foundation/Cancellable.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace palvo {

// What the user allowed the dock to do with calendars or reminders. `noService`: the
// desktop has no calendar service to read (none is installed, or it does not run).
enum class CalendarAuthorizationStatus { notDetermined, restricted, denied, fullAccess, writeOnly, unknown, noService };

// The two kinds of calendar items, each with its own permission.
enum class CalendarEntity { events, reminders };

// One event as the calendar store holds it.
struct CalendarEventRecord {
    QString eventIdentifier; // may be empty
    QString calendarItemIdentifier;
    std::optional<QString> title;
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;
    std::optional<QString> location;
    std::optional<QString> notes;
    std::optional<QUrl> url;
    QString calendarTitle;
    QColor calendarColor; // invalid when the calendar has none

    bool operator==(const CalendarEventRecord&) const = default;
};

// One reminder as the calendar store holds it.
struct ReminderRecord {
    QString identifier;
    std::optional<QString> title;
    std::optional<QDateTime> dueDate; // the date its due components denote
    bool hasDueTime = false; // the due components carry an hour or a minute
    QString listTitle;
    int priority = 0; // 0 none, 1-4 high, 5 medium, 6-9 low
    bool isCompleted = false;
    std::optional<QDateTime> completionDate;
};

enum class ReminderCompletion { saved, notAReminder, saveFailed };

// The user's calendars and reminder lists. Main thread only; completions arrive on
// the main thread.
class Calendars {
public:
    virtual ~Calendars() = default;

    virtual CalendarAuthorizationStatus authorizationStatus(CalendarEntity entity) = 0;
    // Asks the user for full access; `completion` gets whether it was granted.
    virtual void requestFullAccess(CalendarEntity entity, std::function<void(bool granted)> completion) = 0;
    // The events of every calendar that overlap start ... end. A store that reads ahead
    // answers from what it holds, and tells the observers once it has read further.
    virtual QList<CalendarEventRecord> events(const QDateTime& start, const QDateTime& end) = 0;
    // The incomplete reminders of every list due before `dueBefore` (all of them when
    // absent, those without a due date included).
    virtual void fetchIncompleteReminders(std::optional<QDateTime> dueBefore, std::function<void(QList<ReminderRecord>)> completion) = 0;
    // Marks the item completed at `date` and saves it; `completion` gets the outcome.
    virtual void completeReminder(const QString& identifier, const QDateTime& date, std::function<void(ReminderCompletion)> completion) = 0;
    // Calls `handler` after every change of the store.
    [[nodiscard]] virtual Cancellable observeChanges(std::function<void()> handler) = 0;
};

} // namespace palvo

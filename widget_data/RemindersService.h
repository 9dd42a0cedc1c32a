#pragma once

#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "platform/Calendars.h"
#include "widget_data/CalendarStoreRefresh.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

// Where a reminder stands against today, in sort order.
enum class ReminderDueState { overdue, dueToday, upcoming, unscheduled };

// One open reminder as the reminders widget shows it.
struct ReminderItemSnapshot {
    QString identifier;
    QString title;
    std::optional<QDateTime> dueDate;
    bool hasDueTime = false;
    QString listTitle;
    int priority = 0;

    static ReminderItemSnapshot fromRecord(const ReminderRecord& reminder);
    ReminderDueState dueCategory(const QDateTime& now) const;
    bool operator==(const ReminderItemSnapshot&) const = default;
};

// The result of one fetch: every open reminder, sorted, and the count per category.
struct RemindersSnapshot {
    QList<ReminderItemSnapshot> items;
    int overdueCount = 0;
    int dueTodayCount = 0;
    int upcomingCount = 0;
    int unscheduledCount = 0;

    static RemindersSnapshot make(QList<ReminderItemSnapshot> items, const QDateTime& now);
    bool operator==(const RemindersSnapshot&) const = default;
};

namespace reminder_rules {
// High (1-4) 0, medium (5) 1, low (6-9) 2, none or out of range 3.
int priorityOrder(int priority);
bool reminderSortsBefore(const ReminderItemSnapshot& a, const ReminderItemSnapshot& b, const QDateTime& now);
} // namespace reminder_rules

// The user's open reminders. Main thread only.
class RemindersService {
    PALVO_SHARED_INSTANCE(RemindersService)

public:
    static constexpr double refreshSpan = 300;

    const Published<std::optional<RemindersSnapshot>>& snapshot() const { return snapshot_; }
    const Published<CalendarAuthorizationStatus>& authorizationStatus() const { return access_.authorizationStatus; }
    const Published<bool>& isLoading() const { return access_.isLoading; }
    const Published<std::optional<QString>>& lastErrorDescription() const { return access_.lastErrorDescription; }
    std::optional<QDateTime> lastRefreshDate() const { return access_.lastRefreshDate; }

    void refresh(bool force);
    // Marks the reminder completed; `completion` gets true when it was saved (a forced
    // refresh follows).
    void completeReminder(const QString& identifier, std::function<void(bool saved)> completion = {});

private:
    RemindersService();

    void scheduleFetch();
    void clearReminders();

    Published<std::optional<RemindersSnapshot>> snapshot_;
    CalendarStoreRefresh access_;
    // The fetch that owns the state; an older one that answers late is ignored.
    std::shared_ptr<int> pendingFetch_;
    int fetchSequence_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace palvo

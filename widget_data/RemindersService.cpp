/*
 * Turns calendar reminder records into a sorted, counted snapshot and publishes it. A refresh goes
 * to access_, which holds scheduleFetch and clearReminders as its callbacks for reading and for
 * emptying. A fetch asks the store, converts and sorts the answer against one fixed time,
 * publishes it and then reports the read as finished. Store answers arrive through callbacks, so a
 * fetch is tied to pendingFetch_, and replacing or resetting that pointer makes its late answer
 * harmless. Completing a reminder goes to the store directly and then forces a refresh.
 */
#include "widget_data/RemindersService.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"

#include <algorithm>

namespace palvo {

ReminderItemSnapshot ReminderItemSnapshot::fromRecord(const ReminderRecord& reminder)
{
    ReminderItemSnapshot item;
    item.identifier = reminder.identifier;
    const QString title = reminder.title ? reminder.title->trimmed() : QString();
    item.title = title.isEmpty() ? QStringLiteral("Untitled Reminder") : title;
    // An invalid date is dropped here, so the item counts as unscheduled and later comparisons see
    // valid dates.
    if (reminder.dueDate && reminder.dueDate->isValid())
        item.dueDate = reminder.dueDate;
    item.hasDueTime = item.dueDate && reminder.hasDueTime;
    item.listTitle = reminder.listTitle;
    item.priority = reminder.priority;
    return item;
}

ReminderDueState ReminderItemSnapshot::dueCategory(const QDateTime& now) const
{
    if (!dueDate)
        return ReminderDueState::unscheduled;
    // Days follow the user's own time zone.
    const QDate today = now.toLocalTime().date();
    const QDate dueDay = dueDate->toLocalTime().date();
    if (dueDay < today)
        return ReminderDueState::overdue;
    if (dueDay == today) {
        // A reminder due today at 09:00 is overdue at 15:00 if it has a time. Without one it stays
        // due today until the day ends, whatever clock time its date carries.
        if (hasDueTime && *dueDate < now)
            return ReminderDueState::overdue;
        return ReminderDueState::dueToday;
    }
    return *dueDate < now ? ReminderDueState::overdue : ReminderDueState::upcoming;
}

namespace reminder_rules {

int priorityOrder(int priority)
{
    if (priority >= 1 && priority <= 4)
        return 0;
    if (priority == 5)
        return 1;
    if (priority >= 6 && priority <= 9)
        return 2;
    return 3;
}

bool reminderSortsBefore(const ReminderItemSnapshot& a, const ReminderItemSnapshot& b, const QDateTime& now)
{
    const auto categoryA = a.dueCategory(now);
    const auto categoryB = b.dueCategory(now);
    // The enum's declaration order is the sort order, so reordering its values reorders the list.
    if (categoryA != categoryB)
        return categoryA < categoryB;
    if (a.dueDate && b.dueDate && *a.dueDate != *b.dueDate)
        return *a.dueDate < *b.dueDate;
    if (a.dueDate.has_value() != b.dueDate.has_value())
        return a.dueDate.has_value();
    if (priorityOrder(a.priority) != priorityOrder(b.priority))
        return priorityOrder(a.priority) < priorityOrder(b.priority);
    // Lower-casing both sides makes the list and title comparisons ignore case, while the locale
    // decides the order of letters.
    const int lists = QString::localeAwareCompare(a.listTitle.toLower(), b.listTitle.toLower());
    if (lists != 0)
        return lists < 0;
    return QString::localeAwareCompare(a.title.toLower(), b.title.toLower()) < 0;
}

} // namespace reminder_rules

RemindersSnapshot RemindersSnapshot::make(QList<ReminderItemSnapshot> items, const QDateTime& now)
{
    // Being stable, the sort leaves items that tie on every rule in the order the store gave them.
    // The same time serves the sort and the counts, so an item cannot be sorted under one category
    // and counted under another.
    std::stable_sort(items.begin(), items.end(),
        [&](const ReminderItemSnapshot& a, const ReminderItemSnapshot& b) { return reminder_rules::reminderSortsBefore(a, b, now); });
    RemindersSnapshot snapshot;
    for (const ReminderItemSnapshot& item : items) {
        switch (item.dueCategory(now)) {
        case ReminderDueState::overdue:
            ++snapshot.overdueCount;
            break;
        case ReminderDueState::dueToday:
            ++snapshot.dueTodayCount;
            break;
        case ReminderDueState::upcoming:
            ++snapshot.upcomingCount;
            break;
        case ReminderDueState::unscheduled:
            ++snapshot.unscheduledCount;
            break;
        }
    }
    snapshot.items = std::move(items);
    return snapshot;
}

RemindersService::RemindersService()
    : access_(CalendarEntity::reminders, refreshSpan,
          { QStringLiteral("Enable Reminders access in Settings to show your open tasks."), QStringLiteral("Reminders read access is needed to show your open tasks."),
              QStringLiteral("Reminders are unavailable right now."), QStringLiteral("This desktop has no calendar service.") },
          { [this] { scheduleFetch(); }, [this] { clearReminders(); } })
{
}

void RemindersService::refresh(bool force)
{
    access_.refresh(force);
}

void RemindersService::clearReminders()
{
    // A fetch still under way must not bring the reminders back.
    pendingFetch_.reset();
    snapshot_.set(std::nullopt);
}

void RemindersService::scheduleFetch()
{
    // The pointer's lifetime matters, not its number: assigning a new one frees the old, so weak
    // copies held by earlier callbacks expire. The same happens when the service is destroyed,
    // which is why callbacks test the weak pointer before they touch any member.
    pendingFetch_ = std::make_shared<int>(++fetchSequence_);
    std::weak_ptr<int> fetch = pendingFetch_;
    access_.isLoading.set(true);
    const QDateTime now = RunLoop::main().wallClock();
    const QDateTime end = CalendarStoreRefresh::daysAhead(now, 14);

    auto finish = [this, fetch, now](QList<ReminderRecord> reminders) {
        // Cancelled meanwhile: the newer fetch owns the state.
        if (!fetch.lock())
            return;
        QList<ReminderItemSnapshot> items;
        for (const ReminderRecord& reminder : reminders)
            items.append(ReminderItemSnapshot::fromRecord(reminder));
        // Items are judged against the time the fetch started, and that same time is reported as
        // the time of the read.
        snapshot_.set(RemindersSnapshot::make(std::move(items), now));
        access_.finishRead(now);
        pendingFetch_.reset();
    };
    // The first request stops 14 days ahead. If it brings nothing, a second one without an end
    // date follows under the same token, so a user with only distant reminders still sees them. If
    // it brings even one, later reminders are left out.
    access_.store().fetchIncompleteReminders(end, [this, fetch, finish](QList<ReminderRecord> bounded) {
        if (!fetch.lock())
            return;
        if (!bounded.isEmpty()) {
            finish(std::move(bounded));
            return;
        }
        access_.store().fetchIncompleteReminders(std::nullopt, finish);
    });
}

void RemindersService::completeReminder(const QString& identifier, std::function<void(bool)> completion)
{
    // The completion may be empty, so each outcome goes through this wrapper. It owns the
    // completion and can run after the service has gone.
    auto answer = [completion = std::move(completion)](bool saved) {
        if (completion)
            completion(saved);
    };
    // Without a calendar service the answer comes at once, before this method returns.
    if (!Platform::find<Calendars>()) {
        answer(false);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    access_.store().completeReminder(identifier, RunLoop::main().wallClock(), [this, alive, answer](ReminderCompletion outcome) {
        if (!alive.lock()) {
            answer(false);
            return;
        }
        switch (outcome) {
        // This case answers false but leaves the published error text as it was, unlike a failed
        // save.
        case ReminderCompletion::notAReminder:
            answer(false);
            return;
        case ReminderCompletion::saveFailed:
            access_.lastErrorDescription.set(QStringLiteral("Couldn\u2019t update reminder."));
            answer(false);
            return;
        case ReminderCompletion::saved:
            break;
        }
        // The forced refresh is requested before the caller hears of the success.
        refresh(true);
        answer(true);
    });
}

} // namespace palvo

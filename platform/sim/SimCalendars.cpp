/*
 * Answers calendar questions from lists in memory: events and the authorization status at once,
 * access requests, reminder fetches and completions through a callback. Those callbacks hold the
 * store weakly and still run once it is gone, with a refusal, an empty list or a failed save. For
 * weak_from_this to work, the store must be owned by a shared_ptr; otherwise they would get these
 * answers every time. Changes to events and reminders call the observers directly, before the
 * changing method returns.
 */
#include "platform/sim/SimCalendars.h"

#include "foundation/RunLoop.h"

#include <algorithm>

namespace palvo {

CalendarAuthorizationStatus SimCalendars::authorizationStatus(CalendarEntity entity)
{
    return status_.value(int(entity), CalendarAuthorizationStatus::notDetermined);
}

void SimCalendars::setAuthorizationStatus(CalendarEntity entity, CalendarAuthorizationStatus status)
{
    // Takes effect at once and doesn't tell the observers, who hear only about events and
    // reminders.
    status_[int(entity)] = status;
}

void SimCalendars::setAccessAnswer(CalendarEntity entity, bool granted)
{
    accessAnswer_[int(entity)] = granted;
}

void SimCalendars::requestFullAccess(CalendarEntity entity, std::function<void(bool)> completion)
{
    // Counted when asked and not when answered, so requests whose status is already decided count
    // too.
    ++accessRequests_;
    std::weak_ptr<SimCalendars> weak = weak_from_this();
    postToMain([weak, entity, completion = std::move(completion)] {
        auto self = weak.lock();
        bool granted = false;
        if (self) {
            // Only an undecided status takes up the prepared answer. A denied one stays denied
            // even if accessAnswer_ says true, until setAuthorizationStatus changes it.
            if (self->authorizationStatus(entity) == CalendarAuthorizationStatus::notDetermined)
                self->status_[int(entity)] = self->accessAnswer_.value(int(entity))
                    ? CalendarAuthorizationStatus::fullAccess
                    : CalendarAuthorizationStatus::denied;
            granted = self->authorizationStatus(entity) == CalendarAuthorizationStatus::fullAccess;
        }
        completion(granted);
    });
}

QList<CalendarEventRecord> SimCalendars::events(const QDateTime& start, const QDateTime& end)
{
    QList<CalendarEventRecord> result;
    // Takes events that overlap the range, leaving out those that merely touch it. For 10:00 to
    // 12:00, an event from 9:30 to 10:30 is in, while 9:00 to 10:00 and 12:00 to 13:00 are out.
    for (const CalendarEventRecord& event : events_)
        if (event.endDate > start && event.startDate < end)
            result.append(event);
    return result;
}

QList<ReminderRecord> SimCalendars::matchingReminders(const std::optional<QDateTime>& dueBefore) const
{
    QList<ReminderRecord> result;
    for (const ReminderRecord& reminder : reminders_) {
        if (reminder.isCompleted)
            continue;
        // With a limit, a reminder without a due date is left out, and so is one due exactly at
        // the limit. Without a limit, every incomplete reminder matches.
        if (dueBefore && (!reminder.dueDate || *reminder.dueDate >= *dueBefore))
            continue;
        result.append(reminder);
    }
    return result;
}

void SimCalendars::fetchIncompleteReminders(std::optional<QDateTime> dueBefore, std::function<void(QList<ReminderRecord>)> completion)
{
    std::weak_ptr<SimCalendars> weak = weak_from_this();
    // The store answers with its contents at the time it answers.
    auto answer = [weak, dueBefore, completion = std::move(completion)] {
        auto self = weak.lock();
        completion(self ? self->matchingReminders(dueBefore) : QList<ReminderRecord> {});
    };
    // Decided when the fetch is made: turning holding off later doesn't release the fetches
    // already held.
    if (holdsFetches_)
        heldFetches_.push_back(std::move(answer));
    else
        postToMain(std::move(answer));
}

void SimCalendars::releaseHeldReminderFetch(int index)
{
    if (index < 0 || index >= heldReminderFetchCount())
        return;
    // Moved out and erased before it runs, because the completion may fetch or release again and
    // change the list. Later fetches move up: after releasing 0, the former 1 is 0. The answer
    // runs within this call and isn't posted.
    auto answer = std::move(heldFetches_[static_cast<std::size_t>(index)]);
    heldFetches_.erase(heldFetches_.begin() + index);
    answer();
}

void SimCalendars::completeReminder(const QString& identifier, const QDateTime& date, std::function<void(ReminderCompletion)> completion)
{
    std::weak_ptr<SimCalendars> weak = weak_from_this();
    // The store answers on a later turn, as a store in another process would.
    postToMain([weak, identifier, date, completion = std::move(completion)] {
        auto self = weak.lock();
        completion(self ? self->saveCompletion(identifier, date) : ReminderCompletion::saveFailed);
    });
}

ReminderCompletion SimCalendars::saveCompletion(const QString& identifier, const QDateTime& date)
{
    // The lookup comes before the check for failing saves, so an unknown identifier gives
    // notAReminder even while saves fail.
    auto found = std::find_if(reminders_.begin(), reminders_.end(), [&](const ReminderRecord& r) { return r.identifier == identifier; });
    if (found == reminders_.end())
        return ReminderCompletion::notAReminder;
    if (savesFail_)
        return ReminderCompletion::saveFailed;
    found->isCompleted = true;
    found->completionDate = date;
    // Observers hear of the change before the caller's completion gets its result.
    notifyChanged();
    return ReminderCompletion::saved;
}

void SimCalendars::addEvent(CalendarEventRecord event)
{
    events_.append(std::move(event));
    notifyChanged();
}

void SimCalendars::addReminder(ReminderRecord reminder)
{
    reminders_.append(std::move(reminder));
    notifyChanged();
}

void SimCalendars::removeAll()
{
    events_.clear();
    reminders_.clear();
    notifyChanged();
}

Cancellable SimCalendars::observeChanges(std::function<void()> handler)
{
    // A std::function can't be compared with another, so each handler gets a shared pointer whose
    // address tells it apart when cancelling.
    auto entry = std::make_shared<std::function<void()>>(std::move(handler));
    observers_->push_back(entry);
    std::weak_ptr<std::vector<std::shared_ptr<std::function<void()>>>> weakList = observers_;
    std::weak_ptr<std::function<void()>> weakEntry = entry;
    // Both pointers are weak, so a handle kept for long holds neither the list nor the handler
    // alive, and cancelling after the store is gone does nothing.
    return Cancellable([weakList, weakEntry] {
        auto list = weakList.lock();
        auto entry = weakEntry.lock();
        if (list && entry)
            std::erase(*list, entry);
    });
}

void SimCalendars::notifyChanged()
{
    // Loops over a copy, since a handler may add or cancel observers and change the list. The copy
    // also keeps the handlers alive, so one cancelled during this round is still called in it.
    const auto observers = *observers_;
    for (const auto& observer : observers)
        (*observer)();
}

} // namespace palvo

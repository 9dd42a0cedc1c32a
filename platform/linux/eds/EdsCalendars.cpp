/*
 * Answers calendar and reminder calls on the main thread from a state shared with a worker, which
 * does the reading. Calls go to the worker as closures; a completion stays behind in the state,
 * filed under a request number that travels with the closure. Events are answered at once from
 * what has been read so far.
 */
#include "platform/linux/eds/EdsCalendars.h"

#include "foundation/RunLoop.h"
#include "platform/linux/eds/EdsWorker.h"

namespace palvo {

EdsCalendars::EdsCalendars()
    : state_(std::make_shared<EdsMainState>())
{
}

// Defined here, where EdsWorker is a complete type, as the unique_ptr's deleter needs.
EdsCalendars::~EdsCalendars() = default;

EdsWorker& EdsCalendars::worker()
{
    if (!worker_) {
        const QDateTime now = RunLoop::main().wallClock();
        // Set before the worker is made, so that both start from the same window.
        state_->requestedWindow = EdsEventWindow::around(now, now);
        worker_ = std::make_unique<EdsWorker>(state_, state_->requestedWindow);
    }
    return *worker_;
}

CalendarAuthorizationStatus EdsCalendars::authorizationStatus(CalendarEntity)
{
    // Called for its effect of starting the worker. The entity plays no part: events and reminders
    // share one status.
    worker();
    return state_->status;
}

void EdsCalendars::requestFullAccess(CalendarEntity, std::function<void(bool)> completion)
{
    worker();
    if (state_->status == CalendarAuthorizationStatus::notDetermined) {
        state_->accessWaiters.push_back(std::move(completion));
        return;
    }
    // Posted even though the answer is known, so the completion never runs inside this call.
    postToMain([completion = std::move(completion), granted = state_->status == CalendarAuthorizationStatus::fullAccess] { completion(granted); });
}

QList<CalendarEventRecord> EdsCalendars::events(const QDateTime& start, const QDateTime& end)
{
    EdsWorker& reader = worker();
    // The new window is noted at once, so further calls within it do not ask again while it is
    // being read.
    if (!state_->requestedWindow.covers(start, end)) {
        state_->requestedWindow = EdsEventWindow::around(start, end);
        reader.invoke([window = state_->requestedWindow](EdsWorker& eds) { eds.setEventWindow(window); });
    }
    QList<CalendarEventRecord> overlapping;
    for (const CalendarEventRecord& event : state_->events)
        if (event.endDate > start && event.startDate < end)
            overlapping.append(event);
    return overlapping;
}

void EdsCalendars::fetchIncompleteReminders(std::optional<QDateTime> dueBefore, std::function<void(QList<ReminderRecord>)> completion)
{
    const quint64 request = state_->nextRequest++;
    // Filed before the worker is asked, so the completion is in place whenever the answer comes.
    state_->reminderFetches.emplace(request, std::move(completion));
    worker().invoke([request, dueBefore](EdsWorker& eds) { eds.fetchReminders(request, dueBefore); });
}

void EdsCalendars::completeReminder(const QString& identifier, const QDateTime& date, std::function<void(ReminderCompletion)> completion)
{
    const quint64 request = state_->nextRequest++;
    state_->completions.emplace(request, std::move(completion));
    worker().invoke([request, identifier, date](EdsWorker& eds) { eds.complete(request, identifier, date); });
}

Cancellable EdsCalendars::observeChanges(std::function<void()> handler)
{
    worker();
    return state_->changes.sink([handler = std::move(handler)](const int&) { handler(); });
}

} // namespace palvo

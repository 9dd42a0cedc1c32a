#pragma once

#include "platform/Calendars.h"

#include <memory>

namespace palvo {

class EdsWorker;
struct EdsMainState;

// The desktop's calendars and task lists, from Evolution Data Server: every enabled
// calendar source with its title and colour, its events with their recurrences
// expanded, and every enabled task list with its open to-dos.
//
// EDS is only ever called on a thread of its own, which runs a GLib main loop for the
// sources, the clients and their views; what it reads is posted back to the main run
// loop. Events are read ahead for a window of days around what was last asked for and
// answered from there; a change that a view reports reads them again and tells the
// observers, as does any change of the task lists or of the sources themselves.
//
// Nothing reaches EDS before the first call, so a dock without calendar widgets never
// starts it. There is nothing to ask the user: access counts as granted once the source
// registry answers, and as `noService` when it cannot be reached (EDS is not installed,
// or it does not run). An access request waits for that answer.
class EdsCalendars final : public Calendars {
public:
    // Days read ahead from the start of the day of a request.
    static constexpr int windowDays = 32;

    EdsCalendars();
    ~EdsCalendars() override;
    EdsCalendars(const EdsCalendars&) = delete;
    EdsCalendars& operator=(const EdsCalendars&) = delete;

    CalendarAuthorizationStatus authorizationStatus(CalendarEntity entity) override;
    void requestFullAccess(CalendarEntity entity, std::function<void(bool granted)> completion) override;
    QList<CalendarEventRecord> events(const QDateTime& start, const QDateTime& end) override;
    void fetchIncompleteReminders(std::optional<QDateTime> dueBefore, std::function<void(QList<ReminderRecord>)> completion) override;
    void completeReminder(const QString& identifier, const QDateTime& date, std::function<void(ReminderCompletion)> completion) override;
    [[nodiscard]] Cancellable observeChanges(std::function<void()> handler) override;

private:
    // The thread that reads EDS, started by the first call.
    EdsWorker& worker();

    std::shared_ptr<EdsMainState> state_;
    std::unique_ptr<EdsWorker> worker_;
};

} // namespace palvo

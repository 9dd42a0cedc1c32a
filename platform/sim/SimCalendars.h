#pragma once

#include "platform/Calendars.h"

#include <QHash>

#include <memory>
#include <vector>

namespace palvo {

// The simulated desktop's calendar store: events and reminders held in memory.
// Access requests and reminder fetches are answered on a later turn of the main
// loop, or held until released when a test wants to see what happens meanwhile.
class SimCalendars final : public Calendars, public std::enable_shared_from_this<SimCalendars> {
public:
    CalendarAuthorizationStatus authorizationStatus(CalendarEntity entity) override;
    void requestFullAccess(CalendarEntity entity, std::function<void(bool)> completion) override;
    QList<CalendarEventRecord> events(const QDateTime& start, const QDateTime& end) override;
    void fetchIncompleteReminders(std::optional<QDateTime> dueBefore, std::function<void(QList<ReminderRecord>)> completion) override;
    void completeReminder(const QString& identifier, const QDateTime& date, std::function<void(ReminderCompletion)> completion) override;
    Cancellable observeChanges(std::function<void()> handler) override;

    void setAuthorizationStatus(CalendarEntity entity, CalendarAuthorizationStatus status);
    // What the user answers to an access request (granted: full access; else denied).
    void setAccessAnswer(CalendarEntity entity, bool granted);
    // Every change below tells the observers.
    void addEvent(CalendarEventRecord event);
    void addReminder(ReminderRecord reminder);
    void removeAll();
    QList<ReminderRecord> reminders() const { return reminders_; }
    int accessRequestCount() const { return accessRequests_; }
    void setSavesFail(bool fail) { savesFail_ = fail; }

    // Holding: reminder fetches wait until released, oldest first.
    void setHoldsReminderFetches(bool hold) { holdsFetches_ = hold; }
    int heldReminderFetchCount() const { return static_cast<int>(heldFetches_.size()); }
    void releaseHeldReminderFetch(int index);

private:
    QList<ReminderRecord> matchingReminders(const std::optional<QDateTime>& dueBefore) const;
    ReminderCompletion saveCompletion(const QString& identifier, const QDateTime& date);
    void notifyChanged();

    QHash<int, CalendarAuthorizationStatus> status_ { { int(CalendarEntity::events), CalendarAuthorizationStatus::fullAccess },
        { int(CalendarEntity::reminders), CalendarAuthorizationStatus::fullAccess } };
    QHash<int, bool> accessAnswer_ { { int(CalendarEntity::events), true }, { int(CalendarEntity::reminders), true } };
    QList<CalendarEventRecord> events_;
    QList<ReminderRecord> reminders_;
    int accessRequests_ = 0;
    bool savesFail_ = false;
    bool holdsFetches_ = false;
    std::vector<std::function<void()>> heldFetches_;
    std::shared_ptr<std::vector<std::shared_ptr<std::function<void()>>>> observers_ = std::make_shared<std::vector<std::shared_ptr<std::function<void()>>>>();
};

} // namespace palvo

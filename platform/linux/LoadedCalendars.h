#pragma once

#include "platform/Calendars.h"

#include <QString>

#include <memory>

namespace palvo {

// The desktop's calendars from a module loaded on the first call: the calendar service's
// client libraries (some twenty of them) are then part of the dock only once a calendar
// or reminders widget asks for them. The module names a function, `palvo_make_calendars`,
// that makes its `Calendars`; it stays loaded from then on. A module that is missing or
// does not load counts as a desktop without a calendar service (`noService`), with the
// reason logged once.
class LoadedCalendars final : public Calendars {
public:
    // The module as built and installed: lib/palvo beside the program's bin folder.
    static QString installedModulePath();

    explicit LoadedCalendars(QString modulePath);

    CalendarAuthorizationStatus authorizationStatus(CalendarEntity entity) override;
    void requestFullAccess(CalendarEntity entity, std::function<void(bool granted)> completion) override;
    QList<CalendarEventRecord> events(const QDateTime& start, const QDateTime& end) override;
    void fetchIncompleteReminders(std::optional<QDateTime> dueBefore, std::function<void(QList<ReminderRecord>)> completion) override;
    void completeReminder(const QString& identifier, const QDateTime& date, std::function<void(ReminderCompletion)> completion) override;
    [[nodiscard]] Cancellable observeChanges(std::function<void()> handler) override;

private:
    // The module's calendars, loaded at the first call; null when it cannot be loaded.
    Calendars* loaded();

    QString modulePath_;
    bool tried_ = false;
    std::unique_ptr<Calendars> calendars_;
};

} // namespace palvo

/*
 * Forwards each calendar call to an implementation that a shared library provides. All calls go
 * through `loaded()`, which tries the library once and from then on returns the same pointer, or
 * null. On null each method gives its own neutral answer, and those that take a completion still
 * call it, through the main loop. The flag and the pointer have no lock, so calls must not overlap
 * on different threads.
 */
#include "platform/linux/LoadedCalendars.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace palvo {

namespace {

using MakeCalendars = Calendars* (*)();

} // namespace

QString LoadedCalendars::installedModulePath()
{
    // A program in `/opt/p/bin` looks in `/opt/p/bin/../lib/palvo`, which is `/opt/p/lib/palvo`.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../lib/palvo/palvo-calendars.so"));
}

LoadedCalendars::LoadedCalendars(QString modulePath)
    : modulePath_(std::move(modulePath))
{
}

Calendars* LoadedCalendars::loaded()
{
    if (tried_)
        return calendars_.get();
    // Set before the attempt, so a failed load is neither repeated nor logged again.
    tried_ = true;
    // Never unloaded: what it makes may hold its code until the dock ends.
    QLibrary module(modulePath_);
    // Every symbol at once, so that a module built against another program fails here.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    // resolve() loads the library if needed, so a null here covers both a library that did not
    // load and one without this function. The local QLibrary may go out of scope, since its
    // destructor does not unload.
    const auto make = reinterpret_cast<MakeCalendars>(module.resolve("palvo_make_calendars"));
    if (!make) {
        Logger(QStringLiteral("Calendars")).error(QStringLiteral("The calendar module did not load: %1").arg(module.errorString()));
        return nullptr;
    }
    // Takes ownership of the object made. If the function returns null, later calls are answered
    // as without a service.
    calendars_.reset(make());
    return calendars_.get();
}

CalendarAuthorizationStatus LoadedCalendars::authorizationStatus(CalendarEntity entity)
{
    Calendars* calendars = loaded();
    return calendars ? calendars->authorizationStatus(entity) : CalendarAuthorizationStatus::noService;
}

void LoadedCalendars::requestFullAccess(CalendarEntity entity, std::function<void(bool)> completion)
{
    if (Calendars* calendars = loaded()) {
        calendars->requestFullAccess(entity, std::move(completion));
        return;
    }
    postToMain([completion = std::move(completion)] { completion(false); });
}

QList<CalendarEventRecord> LoadedCalendars::events(const QDateTime& start, const QDateTime& end)
{
    Calendars* calendars = loaded();
    return calendars ? calendars->events(start, end) : QList<CalendarEventRecord>();
}

void LoadedCalendars::fetchIncompleteReminders(std::optional<QDateTime> dueBefore, std::function<void(QList<ReminderRecord>)> completion)
{
    if (Calendars* calendars = loaded()) {
        calendars->fetchIncompleteReminders(dueBefore, std::move(completion));
        return;
    }
    postToMain([completion = std::move(completion)] { completion({}); });
}

void LoadedCalendars::completeReminder(const QString& identifier, const QDateTime& date, std::function<void(ReminderCompletion)> completion)
{
    if (Calendars* calendars = loaded()) {
        calendars->completeReminder(identifier, date, std::move(completion));
        return;
    }
    postToMain([completion = std::move(completion)] { completion(ReminderCompletion::saveFailed); });
}

Cancellable LoadedCalendars::observeChanges(std::function<void()> handler)
{
    if (Calendars* calendars = loaded())
        return calendars->observeChanges(std::move(handler));
    return {};
}

} // namespace palvo

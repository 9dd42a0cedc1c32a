#pragma once

#include "foundation/Published.h"
#include "platform/linux/eds/EdsCalendars.h"
#include "platform/linux/eds/EdsComponents.h"

#include <libecal/libecal.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace palvo {

// The span of time whose events are read ahead.
struct EdsEventWindow {
    QDateTime start;
    QDateTime end;

    bool operator==(const EdsEventWindow&) const = default;
    bool covers(const QDateTime& from, const QDateTime& to) const { return start <= from && to <= end; }
    // From the start of the day of `from` (on the user's clock), far enough to hold `to`.
    static EdsEventWindow around(const QDateTime& from, const QDateTime& to)
    {
        const QDateTime start = from.toLocalTime().date().startOfDay();
        return { start, std::max(start.addDays(EdsCalendars::windowDays), to) };
    }
};

// What the main thread keeps: the worker's answers and whoever waits for them.
struct EdsMainState {
    CalendarAuthorizationStatus status = CalendarAuthorizationStatus::notDetermined;
    std::vector<std::function<void(bool)>> accessWaiters;
    // The window last asked of the worker, and the events it answered for it.
    EdsEventWindow requestedWindow;
    QList<CalendarEventRecord> events;
    std::map<quint64, std::function<void(QList<ReminderRecord>)>> reminderFetches;
    std::map<quint64, std::function<void(ReminderCompletion)>> completions;
    quint64 nextRequest = 1;
    PassthroughSubject<int> changes;

    void answerAccess(bool available)
    {
        status = available ? CalendarAuthorizationStatus::fullAccess : CalendarAuthorizationStatus::noService;
        for (auto& waiter : std::exchange(accessWaiters, {}))
            waiter(available);
    }

    void receiveEvents(const EdsEventWindow& window, QList<CalendarEventRecord> read)
    {
        // A newer window is on its way; this answer is for one nobody asks about.
        if (!(window == requestedWindow) || read == events)
            return;
        events = std::move(read);
        changes.send(0);
    }

    template <class Answer, class Value>
    static void answer(std::map<quint64, Answer>& waiting, quint64 request, Value value)
    {
        auto found = waiting.find(request);
        if (found == waiting.end())
            return;
        Answer call = std::move(found->second);
        waiting.erase(found);
        call(std::move(value));
    }
};

// The thread that talks to EDS, and everything it holds. Apart from the constructor,
// the destructor, `invoke` and `scheduleIdle`, every member runs on that thread.
class EdsWorker {
public:
    EdsWorker(std::weak_ptr<EdsMainState> state, EdsEventWindow window);
    ~EdsWorker();
    EdsWorker(const EdsWorker&) = delete;
    EdsWorker& operator=(const EdsWorker&) = delete;

    // From the main thread: runs `job` on the worker's thread, in the order asked.
    void invoke(std::function<void(EdsWorker&)> job);
    void setEventWindow(const EdsEventWindow& window);
    void fetchReminders(quint64 request, std::optional<QDateTime> dueBefore);
    void complete(quint64 request, const QString& identifier, const QDateTime& date);

private:
    // One calendar or task list the registry lists as enabled.
    struct Book {
        EdsWorker* worker = nullptr;
        ECalClientSourceType type = E_CAL_CLIENT_SOURCE_TYPE_EVENTS;
        eds::SourceLook look;
        ECalClient* client = nullptr; // absent when it could not be opened
        ECalClientView* view = nullptr;
        bool reopen = false; // its backend went away, or it could not be opened: opened again at the next look at the sources
        // Calendars: the occurrences in the window, and whether they need reading again.
        QList<CalendarEventRecord> events;
        bool stale = true;
    };
    using BookKey = std::pair<std::string, int>;
    void run();
    void toMain(std::function<void(EdsMainState&)> job);

    // The libraries end the process when a settings schema they read is missing, as in
    // a session whose XDG_DATA_DIRS leaves out the system's folder.
    static bool schemasInstalled();
    void connectRegistry();

    // Runs `step` once on an idle turn of the worker's loop, however often it is asked
    // before. Safe from any thread: the registry is one per process, and it tells of its
    // sources on the thread that made it first, which need not be this one.
    void scheduleIdle(std::atomic<bool>& pending, void (EdsWorker::*step)());

    // A source that could not be opened is tried again, at longer and longer intervals:
    // one just added may not yet be known to the calendar factory.
    void scheduleReopen(const BookKey& key);
    static eds::SourceLook lookOf(ESource* source, const char* extension);

    // Opens what the registry lists as enabled and closes what it no longer lists.
    void resync();
    std::unique_ptr<Book> openBook(const BookKey& key, ESource* source, ECalClientSourceType type, eds::SourceLook look);
    std::map<BookKey, std::unique_ptr<Book>>::iterator closeBook(std::map<BookKey, std::unique_ptr<Book>>::iterator it);
    void markChanged(Book& book);

    // The view tells of every change of the open to-dos, or of the events in the window.
    void startView(Book& book);
    void stopView(Book& book);

    // Reads what changed and tells the main thread.
    void flush();
    void readEvents(Book& book);
    ReminderCompletion saveCompletion(const QString& identifier, const QDateTime& date);
    void closeEverything();
    std::weak_ptr<EdsMainState> state_;
    GMainContext* context_;
    GCancellable* cancellable_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
    // The worker thread's own.
    EdsEventWindow window_;
    ICalTimezone* floatingZone_;
    ESourceRegistry* registry_ = nullptr;
    std::map<BookKey, std::unique_ptr<Book>> books_;
    std::atomic<bool> resyncPending_ = false;
    std::atomic<bool> flushPending_ = false;
    std::map<BookKey, int> openFailures_;
    bool eventsChanged_ = false;
    bool tasksChanged_ = false;
};

} // namespace palvo

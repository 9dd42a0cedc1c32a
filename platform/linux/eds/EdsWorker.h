#pragma once

#include "platform/linux/eds/EdsComponents.h"
#include "platform/linux/eds/EdsMainState.h"

#include <libecal/libecal.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace palvo {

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

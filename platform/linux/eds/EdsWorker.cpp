/*
 * Runs a thread with its own GLib main context that opens the enabled calendars and task lists,
 * watches them and reads them, and posts every result to the main thread. Jobs from the main
 * thread, registry signals, view signals and retries all arrive as sources on that context.
 * Signals only set flags and queue one idle step: resync brings the open books in line with the
 * registry, and flush rereads stale calendars and sends the whole event list. Reminders are not
 * kept here; they are read when asked for. The thread releases all it opened before the destructor
 * frees the context.
 */
#include "platform/linux/eds/EdsWorker.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <algorithm>
#include <set>

namespace palvo {

namespace {

const Logger& edsLog()
{
    static const Logger logger(QStringLiteral("EdsCalendars"));
    return logger;
}

QString edsErrorText(const GError* error)
{
    return error ? QString::fromUtf8(error->message) : QStringLiteral("no reason given");
}

// False for a null error. The only cancel comes from the destructor, so callers use this to keep
// quiet, and not to retry, while the worker is shutting down.
bool edsCancelled(const GError* error)
{
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// The order events are kept in, so that two readings of the same calendars compare equal.
bool edsEventOrder(const CalendarEventRecord& a, const CalendarEventRecord& b)
{
    // Start, identifier, then end. std::sort is not stable, so with the start alone two events at
    // 9:00 could swap places between readings, and receiveEvents would take an unchanged list for
    // a new one.
    if (a.startDate != b.startDate)
        return a.startDate < b.startDate;
    if (a.eventIdentifier != b.eventIdentifier)
        return a.eventIdentifier < b.eventIdentifier;
    return a.endDate < b.endDate;
}

// Used both to read the to-dos and to watch them, so the changes reported concern the same set
// that fetchReminders answers from.
constexpr const char* kOpenTasksQuery = "(not (is-completed?))";
// Retries of a source that cannot be opened wait 1, 2, 4 ... and at most 64 seconds.
constexpr int kLongestReopenShift = 6;

} // namespace

EdsWorker::EdsWorker(std::weak_ptr<EdsMainState> state, EdsEventWindow window)
    : state_(std::move(state))
    , context_(g_main_context_new())
    , cancellable_(g_cancellable_new())
    , window_(std::move(window))
    , floatingZone_(eds::localZone())
{
    // Started in the body, not in the initialiser list: window_, floatingZone_ and the flags are
    // declared after thread_, and run() must find them all set.
    thread_ = std::thread([this] { run(); });
}

EdsWorker::~EdsWorker()
{
    // Calls under way give up, and the loop ends at its next turn. (A quit sent as a
    // job could run inside a call that turns the loop itself, before the loop runs.)
    stopping_ = true;
    // stopping_ is already set here, so whether the cancel cuts a call short or the wakeup ends a
    // blocked wait, the loop's next test sees it. The context and the cancellable are released
    // only after the join, because the thread uses both to its last step.
    g_cancellable_cancel(cancellable_);
    g_main_context_wakeup(context_);
    thread_.join();
    g_main_context_unref(context_);
    g_object_unref(cancellable_);
}

// The job travels in a heap-allocated Call that the destroy notify deletes, so it is freed whether
// the job ran or the context went away first. At default priority it goes ahead of the idle steps
// that scheduleIdle queues.
void EdsWorker::invoke(std::function<void(EdsWorker&)> job)
{
    struct Call {
        EdsWorker* worker;
        std::function<void(EdsWorker&)> job;
    };
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* call = static_cast<Call*>(data);
            call->job(*call->worker);
            return G_SOURCE_REMOVE;
        },
        new Call { this, std::move(job) }, [](gpointer data) { delete static_cast<Call*>(data); });
}

// Does nothing, and answers nothing, for the window already held. Otherwise each calendar's view
// is replaced, since the time range is part of its query, and its events are read again; task
// lists do not depend on the window.
void EdsWorker::setEventWindow(const EdsEventWindow& window)
{
    if (window == window_)
        return;
    window_ = window;
    for (auto& [key, book] : books_)
        if (book->type == E_CAL_CLIENT_SOURCE_TYPE_EVENTS) {
            stopView(*book);
            startView(*book);
            book->stale = true;
        }
    // Set even when no calendar is open, so that flush still answers for the new window, if only
    // with an empty list.
    eventsChanged_ = true;
    flush();
}

// Every request gets exactly one answer. A list that is closed or fails to read is passed over, so
// the answer may be partial or empty, but the waiting callback is still called.
void EdsWorker::fetchReminders(quint64 request, std::optional<QDateTime> dueBefore)
{
    QList<ReminderRecord> found;
    for (auto& [key, book] : books_) {
        if (book->type != E_CAL_CLIENT_SOURCE_TYPE_TASKS || !book->client)
            continue;
        GSList* objects = nullptr;
        GError* error = nullptr;
        if (!e_cal_client_get_object_list_sync(book->client, kOpenTasksQuery, &objects, cancellable_, &error)) {
            if (!edsCancelled(error))
                edsLog().notice(QStringLiteral("Couldn't read the task list %1: %2").arg(book->look.title, edsErrorText(error)));
            g_clear_error(&error);
            continue;
        }
        ECalClient* client = book->client;
        const eds::ZoneLookup zoneOf = [this, client](const char* tzid) { return e_cal_client_tzlookup_cb(tzid, client, cancellable_, nullptr); };
        for (GSList* object = objects; object; object = object->next) {
            auto record = eds::reminderRecord(I_CAL_COMPONENT(object->data), book->look, zoneOf, floatingZone_);
            if (!record || record->isCompleted)
                continue;
            // The bound is exclusive: with dueBefore at 12:00, a reminder due 11:59 is kept and
            // one due 12:00 is not. With a bound, reminders that have no due date are left out;
            // without one they are included.
            if (dueBefore && (!record->dueDate || *record->dueDate >= *dueBefore))
                continue;
            found.append(std::move(*record));
        }
        g_slist_free_full(objects, g_object_unref);
    }
    toMain([request, found](EdsMainState& state) { EdsMainState::answer(state.reminderFetches, request, found); });
}

void EdsWorker::complete(quint64 request, const QString& identifier, const QDateTime& date)
{
    const ReminderCompletion outcome = saveCompletion(identifier, date);
    toMain([request, outcome](EdsMainState& state) { EdsMainState::answer(state.completions, request, outcome); });
}

void EdsWorker::run()
{
    // Must come before anything is opened: clients and views deliver their signals to the context
    // that is the thread's default when they are made.
    g_main_context_push_thread_default(context_);
    connectRegistry();
    // Each turn blocks until a source is ready or the destructor wakes the context, so an idle
    // worker uses no processor time.
    while (!stopping_)
        g_main_context_iteration(context_, TRUE);
    closeEverything();
    g_main_context_pop_thread_default(context_);
}

// The weak pointer is locked only when the job runs on the main thread. If the state has gone by
// then, the job is dropped, so a late answer cannot reach callbacks that no longer exist.
void EdsWorker::toMain(std::function<void(EdsMainState&)> job)
{
    postToMain([state = state_, job = std::move(job)] {
        if (auto alive = state.lock())
            job(*alive);
    });
}

bool EdsWorker::schemasInstalled()
{
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    for (const char* id : { "org.gnome.Evolution.DefaultSources", "org.gnome.evolution-data-server", "org.gnome.evolution-data-server.calendar" }) {
        GSettingsSchema* schema = schemas ? g_settings_schema_source_lookup(schemas, id, TRUE) : nullptr;
        if (!schema) {
            edsLog().notice(QStringLiteral("No calendar service: the settings schema %1 is not installed").arg(QString::fromLatin1(id)));
            return false;
        }
        g_settings_schema_unref(schema);
    }
    return true;
}

// Ends by answering the access question one way or the other. On failure registry_ stays null and
// no books are opened; the loop still runs, so later fetches answer with nothing and later windows
// with an empty list.
void EdsWorker::connectRegistry()
{
    if (!schemasInstalled()) {
        toMain([](EdsMainState& state) { state.answerAccess(false); });
        return;
    }
    GError* error = nullptr;
    registry_ = e_source_registry_new_sync(cancellable_, &error);
    // The registry always lists sources of its own: a registry without any is one
    // that no service stands behind.
    GList* sources = registry_ ? e_source_registry_list_sources(registry_, nullptr) : nullptr;
    const bool answered = sources != nullptr;
    g_list_free_full(sources, g_object_unref);
    if (!answered) {
        // The error is null when the registry was made but listed nothing, which is why the
        // message is chosen by registry_ and not by the error.
        if (!edsCancelled(error))
            edsLog().notice(QStringLiteral("No calendar service: %1").arg(registry_ ? QStringLiteral("the source registry does not answer") : edsErrorText(error)));
        g_clear_error(&error);
        g_clear_object(&registry_);
        toMain([](EdsMainState& state) { state.answerAccess(false); });
        return;
    }
    for (const char* signal : { "source-added", "source-removed", "source-changed", "source-enabled", "source-disabled" })
        g_signal_connect(registry_, signal, G_CALLBACK(+[](ESourceRegistry*, ESource*, gpointer data) {
            auto* self = static_cast<EdsWorker*>(data);
            self->scheduleIdle(self->resyncPending_, &EdsWorker::resync);
        }),
            this);
    // The first answer comes with every source open and the events of the first window read.
    resync();
    toMain([](EdsMainState& state) { state.answerAccess(true); });
}

// `pending` folds a burst into one run: if 50 view signals arrive before the loop is idle, the
// first queues the step and the other 49 return at once.
void EdsWorker::scheduleIdle(std::atomic<bool>& pending, void (EdsWorker::*step)())
{
    if (pending.exchange(true))
        return;
    struct Idle {
        EdsWorker* worker;
        std::atomic<bool>* pending;
        void (EdsWorker::*step)();
    };
    GSource* idle = g_idle_source_new();
    g_source_set_callback(
        idle,
        [](gpointer data) -> gboolean {
            auto* call = static_cast<Idle*>(data);
            // Cleared before the step runs, not after: a change that arrives during the step then
            // queues another run instead of being swallowed.
            call->pending->store(false);
            (call->worker->*call->step)();
            return G_SOURCE_REMOVE;
        },
        new Idle { this, &pending, step }, [](gpointer data) { delete static_cast<Idle*>(data); });
    g_source_attach(idle, context_);
    g_source_unref(idle);
}

// Counts the failure and sets the wait from it: the first gives 1 << 0 = 1 second, the third 1 <<
// 2 = 4, the seventh 1 << 6 = 64, and the eighth and later stay at 64. openBook forgets the count
// on success.
void EdsWorker::scheduleReopen(const BookKey& key)
{
    const int failures = ++openFailures_[key];
    struct Retry {
        EdsWorker* worker;
        BookKey key;
    };
    GSource* timeout = g_timeout_source_new_seconds(guint(1) << std::min(failures - 1, kLongestReopenShift));
    g_source_set_callback(
        timeout,
        [](gpointer data) -> gboolean {
            auto* retry = static_cast<Retry*>(data);
            // The retry holds the key, not the Book, since the book may have been closed or
            // replaced while it waited. One that has a client by now is left alone.
            if (auto found = retry->worker->books_.find(retry->key); found != retry->worker->books_.end() && !found->second->client) {
                found->second->reopen = true;
                retry->worker->resync();
            }
            return G_SOURCE_REMOVE;
        },
        new Retry { this, key }, [](gpointer data) { delete static_cast<Retry*>(data); });
    g_source_attach(timeout, context_);
    g_source_unref(timeout);
}

eds::SourceLook EdsWorker::lookOf(ESource* source, const char* extension)
{
    eds::SourceLook look;
    look.uid = QString::fromUtf8(e_source_get_uid(source));
    gchar* title = e_source_dup_display_name(source);
    look.title = QString::fromUtf8(title);
    g_free(title);
    gchar* color = e_source_selectable_dup_color(E_SOURCE_SELECTABLE(e_source_get_extension(source, extension)));
    if (color && *color)
        look.color = QColor(QString::fromUtf8(color));
    g_free(color);
    return look;
}

// Needs registry_ to be set. Books marked for reopening are closed first, so the loop below finds
// their keys absent and opens them like new sources.
void EdsWorker::resync()
{
    for (auto it = books_.begin(); it != books_.end();)
        it = it->second->reopen ? closeBook(it) : std::next(it);
    std::set<BookKey> listed;
    const std::pair<const char*, ECalClientSourceType> kinds[] = {
        { E_SOURCE_EXTENSION_CALENDAR, E_CAL_CLIENT_SOURCE_TYPE_EVENTS },
        { E_SOURCE_EXTENSION_TASK_LIST, E_CAL_CLIENT_SOURCE_TYPE_TASKS },
    };
    for (const auto& [extension, type] : kinds) {
        GList* sources = e_source_registry_list_enabled(registry_, extension);
        for (GList* item = sources; item; item = item->next) {
            ESource* source = E_SOURCE(item->data);
            // The type is part of the key, so a source that is both a calendar and a task list
            // gets two books, each with its own client and view.
            const BookKey key { e_source_get_uid(source), int(type) };
            listed.insert(key);
            eds::SourceLook look = lookOf(source, extension);
            if (auto found = books_.find(key); found != books_.end()) {
                // The events already read carry the old title and colour, so a changed look means
                // reading them again; the client and view stay open.
                if (!(found->second->look == look)) {
                    found->second->look = std::move(look);
                    markChanged(*found->second);
                }
                continue;
            }
            books_.emplace(key, openBook(key, source, type, std::move(look)));
        }
        g_list_free_full(sources, g_object_unref);
    }
    for (auto it = books_.begin(); it != books_.end();)
        it = listed.count(it->first) ? std::next(it) : closeBook(it);
    // A source that was switched off or removed and later returns starts again from a one-second
    // wait.
    std::erase_if(openFailures_, [&](const auto& failure) { return !listed.count(failure.first); });
    flush();
}

// Returns a book even when opening fails. Kept in books_ without a client, it stops each later
// resync from trying again at once; only the retry, by setting `reopen`, does that.
std::unique_ptr<EdsWorker::Book> EdsWorker::openBook(const BookKey& key, ESource* source, ECalClientSourceType type, eds::SourceLook look)
{
    auto book = std::make_unique<Book>();
    book->worker = this;
    book->type = type;
    book->look = std::move(look);
    GError* error = nullptr;
    // A remote calendar is opened at once, offline until it connects.
    if (EClient* client = e_cal_client_connect_sync(source, type, guint32(-1), cancellable_, &error)) {
        openFailures_.erase(key);
        book->client = E_CAL_CLIENT(client);
        e_cal_client_set_default_timezone(book->client, floatingZone_);
        // The handler only marks the book and queues a resync, so the client is not released in
        // the middle of its own signal. The Book's address is fine as signal data because moving
        // the unique_ptr into the map does not move the Book.
        g_signal_connect(book->client, "backend-died", G_CALLBACK(+[](EClient*, gpointer data) {
            auto* died = static_cast<Book*>(data);
            died->reopen = true;
            died->worker->scheduleIdle(died->worker->resyncPending_, &EdsWorker::resync);
        }),
            book.get());
        startView(*book);
    } else {
        if (!edsCancelled(error)) {
            edsLog().notice(QStringLiteral("Couldn't open %1: %2").arg(book->look.title, edsErrorText(error)));
            scheduleReopen(key);
        }
        g_clear_error(&error);
    }
    markChanged(*book);
    return book;
}

// Returns the iterator after the erased book, so loops can go on from it. Marking the change first
// makes the next flush send a list without this calendar's events. Handlers are disconnected
// before the references are dropped, since they point at the Book about to be destroyed.
std::map<EdsWorker::BookKey, std::unique_ptr<EdsWorker::Book>>::iterator EdsWorker::closeBook(std::map<BookKey, std::unique_ptr<Book>>::iterator it)
{
    Book& book = *it->second;
    markChanged(book);
    stopView(book);
    if (book.client) {
        g_signal_handlers_disconnect_by_data(book.client, &book);
        g_object_unref(book.client);
    }
    return books_.erase(it);
}

// Only notes the change; a flush must follow to act on it. Calendars are marked one by one so that
// flush can reread just those, while for task lists one flag is enough, as none of their contents
// are kept.
void EdsWorker::markChanged(Book& book)
{
    if (book.type == E_CAL_CLIENT_SOURCE_TYPE_EVENTS) {
        book.stale = true;
        eventsChanged_ = true;
    } else {
        tasksChanged_ = true;
    }
}

// Callers start the view before flush reads the events, so a change that falls between the two is
// still reported. Does nothing for a book without a client.
void EdsWorker::startView(Book& book)
{
    if (!book.client)
        return;
    QByteArray query = kOpenTasksQuery;
    if (book.type == E_CAL_CLIENT_SOURCE_TYPE_EVENTS) {
        gchar* start = isodate_from_time_t(time_t(window_.start.toSecsSinceEpoch()));
        gchar* end = isodate_from_time_t(time_t(window_.end.toSecsSinceEpoch()));
        query = QByteArray("(occur-in-time-range? (make-time \"") + start + "\") (make-time \"" + end + "\"))";
        g_free(start);
        g_free(end);
    }
    ECalClientView* view = nullptr;
    GError* error = nullptr;
    if (!e_cal_client_get_view_sync(book.client, query.constData(), &view, cancellable_, &error)) {
        if (!edsCancelled(error))
            edsLog().notice(QStringLiteral("Couldn't watch %1: %2").arg(book.look.title, edsErrorText(error)));
        g_clear_error(&error);
        return;
    }
    // What the view holds at first is read anyway.
    e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
    // Connected before the view starts, so no notification is missed. What changed is not looked
    // at: any signal just marks the book, and a burst of them ends in one flush.
    for (const char* signal : { "objects-added", "objects-modified", "objects-removed" })
        g_signal_connect(view, signal, G_CALLBACK(+[](ECalClientView*, gpointer, gpointer data) {
            auto* changed = static_cast<Book*>(data);
            changed->worker->markChanged(*changed);
            changed->worker->scheduleIdle(changed->worker->flushPending_, &EdsWorker::flush);
        }),
            &book);
    e_cal_client_view_start(view, &error);
    if (error) {
        edsLog().notice(QStringLiteral("Couldn't watch %1: %2").arg(book.look.title, edsErrorText(error)));
        g_clear_error(&error);
    }
    book.view = view;
}

void EdsWorker::stopView(Book& book)
{
    if (!book.view)
        return;
    g_signal_handlers_disconnect_by_data(book.view, &book);
    e_cal_client_view_stop(book.view, nullptr);
    g_object_unref(book.view);
    book.view = nullptr;
}

// Rereads only stale calendars but always sends the full list, joined from all of them. The flags
// are cleared before the work, so a change noted meanwhile waits for the next flush.
void EdsWorker::flush()
{
    if (eventsChanged_) {
        eventsChanged_ = false;
        QList<CalendarEventRecord> all;
        for (auto& [key, book] : books_) {
            if (book->type != E_CAL_CLIENT_SOURCE_TYPE_EVENTS)
                continue;
            if (book->stale)
                readEvents(*book);
            all.append(book->events);
        }
        std::sort(all.begin(), all.end(), edsEventOrder);
        // The window goes along with the events because receiveEvents drops an answer whose window
        // is no longer the one last requested.
        toMain([window = window_, all = std::move(all)](EdsMainState& state) mutable { state.receiveEvents(window, std::move(all)); });
    }
    if (std::exchange(tasksChanged_, false))
        toMain([](EdsMainState& state) { state.changes.send(0); });
}

// Afterwards `events` holds just what this reading found. Without a client it is left empty, so a
// calendar that could not be opened adds nothing to the list.
void EdsWorker::readEvents(Book& book)
{
    book.stale = false;
    book.events.clear();
    if (!book.client)
        return;
    e_cal_client_generate_instances_sync(
        book.client, time_t(window_.start.toSecsSinceEpoch()), time_t(window_.end.toSecsSinceEpoch()), cancellable_,
        [](ICalComponent* event, ICalTime* start, ICalTime* end, gpointer data, GCancellable*, GError**) -> gboolean {
            auto* reading = static_cast<Book*>(data);
            reading->events.append(eds::eventRecord(event, start, end, reading->look, reading->worker->floatingZone_));
            return TRUE;
        },
        &book);
}

// Tells apart two failures: notAReminder when the identifier leads to no to-do in an open task
// list, and saveFailed when the to-do could not be read or written.
ReminderCompletion EdsWorker::saveCompletion(const QString& identifier, const QDateTime& date)
{
    const auto address = eds::parseItemIdentifier(identifier);
    if (!address)
        return ReminderCompletion::notAReminder;
    const auto found = books_.find(BookKey { address->sourceUid.toStdString(), int(E_CAL_CLIENT_SOURCE_TYPE_TASKS) });
    if (found == books_.end() || !found->second->client)
        return ReminderCompletion::notAReminder;
    ECalClient* client = found->second->client;
    const QByteArray uid = address->uid.toUtf8();
    const QByteArray recurrenceId = address->recurrenceId.toUtf8();
    ICalComponent* stored = nullptr;
    GError* error = nullptr;
    // A null recurrence asks for the to-do itself; otherwise the detached instance is fetched. The
    // same distinction picks the scope of the save below, E_CAL_OBJ_MOD_ALL or E_CAL_OBJ_MOD_THIS.
    if (!e_cal_client_get_object_sync(client, uid.constData(), recurrenceId.isEmpty() ? nullptr : recurrenceId.constData(), &stored, cancellable_, &error)) {
        const bool missing = g_error_matches(error, E_CAL_CLIENT_ERROR, E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND);
        if (!missing)
            edsLog().error(QStringLiteral("Couldn't read the reminder to complete: %1").arg(edsErrorText(error)));
        g_clear_error(&error);
        return missing ? ReminderCompletion::notAReminder : ReminderCompletion::saveFailed;
    }
    // A to-do with detached instances comes wrapped in a calendar of them all.
    ICalComponent* todo = stored;
    if (i_cal_component_isa(stored) == I_CAL_VCALENDAR_COMPONENT) {
        todo = i_cal_component_get_first_component(stored, I_CAL_VTODO_COMPONENT);
        g_object_unref(stored);
    }
    if (!todo || i_cal_component_isa(todo) != I_CAL_VTODO_COMPONENT) {
        if (todo)
            g_object_unref(todo);
        return ReminderCompletion::notAReminder;
    }
    // A recurring to-do moves on to its next occurrence instead.
    const bool saved = e_cal_util_mark_task_complete_sync(todo, time_t(date.toSecsSinceEpoch()), client, cancellable_, &error)
        && e_cal_client_modify_object_sync(client, todo, recurrenceId.isEmpty() ? E_CAL_OBJ_MOD_ALL : E_CAL_OBJ_MOD_THIS, E_CAL_OPERATION_FLAG_NONE,
            cancellable_, &error);
    // The save is tried only if marking succeeded, so `error` is set by at most one of the two
    // calls and the log below names the one that failed.
    g_object_unref(todo);
    if (!saved) {
        edsLog().error(QStringLiteral("Couldn't save the completed reminder: %1").arg(edsErrorText(error)));
        g_clear_error(&error);
        return ReminderCompletion::saveFailed;
    }
    return ReminderCompletion::saved;
}

// Runs on the worker's thread once the loop has ended, while the context is still its default.
// Nothing is marked or flushed, as no further answer is due.
void EdsWorker::closeEverything()
{
    // Idle calls and retries still queued go with the context, never run.
    for (auto& [key, book] : books_) {
        stopView(*book);
        if (book->client) {
            g_signal_handlers_disconnect_by_data(book->client, book.get());
            g_object_unref(book->client);
        }
    }
    books_.clear();
    if (registry_) {
        // The registry is shared by the process and may outlive this worker, so its handlers,
        // which hold `this`, have to be taken off before the reference is given up.
        g_signal_handlers_disconnect_by_data(registry_, this);
        g_object_unref(registry_);
        registry_ = nullptr;
    }
}

} // namespace palvo

// The desktop's calendars against a private Evolution Data Server: the test fills
// calendars and task lists through EDS as another program of the desktop would, and
// checks what the calendar and reminders services publish. Run under eds-session.
#include "platform/Platform.h"
#include "platform/linux/eds/EdsCalendars.h"
#include "platform/linux/eds/EdsComponents.h"
#include "platform/linux/LoadedCalendars.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/TestWorld.h"
#include "widget_data/CalendarService.h"
#include "widget_data/RemindersService.h"

#include <libecal/libecal.h>

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace palvo;
using test::processUntil;

namespace {

// The test's clock: the manual run loop's, 15 January 2026 at 12:00 UTC, 14:00 in Helsinki
// (the tests run with TZ=Europe/Helsinki).
const QTimeZone helsinki("Europe/Helsinki");
// Helsinki is two hours ahead of UTC in January: inHelsinki(15, 12) is 10:00 UTC, two hours before
// the test's now.
QDateTime inHelsinki(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 1, day), QTime(hour, minute), helsinki); }

// Copies the message, then frees the error and sets the caller's pointer to null, so the same
// variable can go into the next GLib call, which requires a null error. Without an error the text
// is empty.
QString errorText(GError*& error)
{
    const QString text = error ? QString::fromUtf8(error->message) : QString();
    g_clear_error(&error);
    return text;
}

// The test's own registry of sources, for the life of the test program.
ESourceRegistry* fixtureRegistry()
{
    // Made once, at the first call. A failure is remembered as well: later callers get the same
    // null without another attempt, and SetUp turns it into a failed test.
    static ESourceRegistry* registry = [] {
        GError* error = nullptr;
        ESourceRegistry* made = e_source_registry_new_sync(nullptr, &error);
        if (!made)
            ADD_FAILURE() << "no source registry on this bus (run under eds-session): " << errorText(error).toStdString();
        return made;
    }();
    return registry;
}

// A calendar or task list the test makes, fills and finally removes, with the client it
// writes through.
class FixtureBook {
public:
    // Takes a source through three stages: a scratch description is committed, the registry's own
    // object for that uid is fetched, and a client is connected to it. If the source never
    // appears, both later members stay null.
    FixtureBook(const char* uid, ECalClientSourceType type, const char* title, const char* color, bool enabled = true)
        : type_(type)
    {
        GError* error = nullptr;
        // The uid is chosen by the test, so the source can be looked up by it once the registry
        // has taken it in.
        ESource* scratch = e_source_new_with_uid(uid, nullptr, &error);
        EXPECT_TRUE(scratch) << errorText(error).toStdString();
        e_source_set_display_name(scratch, title);
        e_source_set_parent(scratch, "local-stub");
        e_source_set_enabled(scratch, enabled);
        // Asking for an extension that the new source lacks adds it, and this extension is what
        // makes the source a calendar or a task list.
        auto* backend = E_SOURCE_BACKEND(e_source_get_extension(scratch, extension()));
        e_source_backend_set_backend_name(backend, "local");
        e_source_selectable_set_color(E_SOURCE_SELECTABLE(backend), color);
        EXPECT_TRUE(e_source_registry_commit_source_sync(fixtureRegistry(), scratch, nullptr, &error)) << errorText(error).toStdString();
        // The scratch source only carried the settings to the registry, which hands out an object
        // of its own for the same uid.
        g_object_unref(scratch);
        // The assignment inside the condition is intended: each try yields null or a new
        // reference, and the first that is not null ends the wait and is kept until the
        // destructor.
        EXPECT_TRUE(processUntil([&] { return (source_ = e_source_registry_ref_source(fixtureRegistry(), uid)) != nullptr; }));
        if (!source_)
            return;
        // The calendar factory learns of a new source a little after the registry.
        QString failure;
        // Connecting is tried again until it works. Each try clears its error through errorText,
        // as the next one needs a null error, and the text of the last try is kept for the failure
        // message.
        EXPECT_TRUE(processUntil([&] {
            client_ = E_CAL_CLIENT(e_cal_client_connect_sync(source_, type, guint32(-1), nullptr, &error));
            failure = errorText(error);
            return client_ != nullptr;
        })) << failure.toStdString();
    }

    // Lets go of the client first, then removes the source from EDS itself, so a later test does
    // not find this calendar's events among its own. Either pointer may be null if the constructor
    // gave up early.
    ~FixtureBook()
    {
        if (client_)
            g_object_unref(client_);
        if (source_) {
            GError* error = nullptr;
            EXPECT_TRUE(e_source_remove_sync(source_, nullptr, &error)) << errorText(error).toStdString();
            g_object_unref(source_);
        }
    }

    // A copy would release the same references twice and remove the source twice.
    FixtureBook(const FixtureBook&) = delete;
    FixtureBook& operator=(const FixtureBook&) = delete;

    // Writes straight to EDS and not through the services under test, which must learn of the item
    // by themselves. A text that does not parse ends this method, but not the test that called it.
    void add(const char* ical)
    {
        ICalComponent* component = i_cal_component_new_from_string(ical);
        ASSERT_TRUE(component);
        GError* error = nullptr;
        // EDS returns the uid of the stored item in a string that the caller has to free, even
        // though it is not used here.
        gchar* uid = nullptr;
        EXPECT_TRUE(e_cal_client_create_object_sync(client_, component, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error)) << errorText(error).toStdString();
        g_free(uid);
        g_object_unref(component);
    }

    // The UID inside the text selects the stored item to replace, so it must be that of an item
    // added before. E_CAL_OBJ_MOD_ALL applies the change to the whole series if the item recurs.
    void modify(const char* ical)
    {
        ICalComponent* component = i_cal_component_new_from_string(ical);
        ASSERT_TRUE(component);
        GError* error = nullptr;
        EXPECT_TRUE(e_cal_client_modify_object_sync(client_, component, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE, nullptr, &error))
            << errorText(error).toStdString();
        g_object_unref(component);
    }

    // With no recurrence id and E_CAL_OBJ_MOD_ALL the item goes with all its occurrences.
    void remove(const char* uid)
    {
        GError* error = nullptr;
        EXPECT_TRUE(e_cal_client_remove_object_sync(client_, uid, nullptr, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE, nullptr, &error))
            << errorText(error).toStdString();
    }

    // The stored component, as iCalendar text.
    QString read(const char* uid)
    {
        ICalComponent* component = nullptr;
        GError* error = nullptr;
        if (!e_cal_client_get_object_sync(client_, uid, nullptr, &component, nullptr, &error)) {
            // ASSERT macros return without a value and so cannot be used in a method that returns
            // text. The failure is recorded and the empty result then fails the caller's own
            // checks too.
            ADD_FAILURE() << errorText(error).toStdString();
            return {};
        }
        // The string is newly allocated, so it is copied into the result and freed separately from
        // the component.
        gchar* text = i_cal_component_as_ical_string(component);
        const QString result = QString::fromUtf8(text);
        g_free(text);
        g_object_unref(component);
        return result;
    }

    // Renames the source and leaves its events untouched, so observers see it as a change to the
    // calendar, not to an item.
    void setTitle(const char* title)
    {
        e_source_set_display_name(source_, title);
        write();
    }
    // Disabling keeps the calendar and its events in EDS; the services are expected to stop
    // showing them.
    void setEnabled(bool enabled)
    {
        e_source_set_enabled(source_, enabled);
        write();
    }

private:
    // Must agree with the type the client connects with: events live in a calendar source, and
    // otherwise a task list is assumed, the one other type used here.
    const char* extension() const { return type_ == E_CAL_CLIENT_SOURCE_TYPE_EVENTS ? E_SOURCE_EXTENSION_CALENDAR : E_SOURCE_EXTENSION_TASK_LIST; }
    // Setters on source_ change this process's object alone; the write sends the change to the
    // registry, from where others hear of it.
    void write()
    {
        GError* error = nullptr;
        EXPECT_TRUE(e_source_write_sync(source_, nullptr, &error)) << errorText(error).toStdString();
    }

    // Set before the constructor's body runs, because extension() reads it there.
    ECalClientSourceType type_;
    // An owned reference, as is client_; null until the constructor has obtained it.
    ESource* source_ = nullptr;
    ECalClient* client_ = nullptr;
};

constexpr auto kEvents = E_CAL_CLIENT_SOURCE_TYPE_EVENTS;
constexpr auto kTasks = E_CAL_CLIENT_SOURCE_TYPE_TASKS;

// Weekly since a week ago, four times: today and the next two weeks are ahead.
const char* const kWeeklySync = "BEGIN:VEVENT\r\nUID:weekly-sync\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Weekly sync\r\n"
                                "DTSTART;TZID=Europe/Helsinki:20260108T150000\r\nDTEND;TZID=Europe/Helsinki:20260108T153000\r\n"
                                "RRULE:FREQ=WEEKLY;COUNT=4\r\nEND:VEVENT\r\n";
// The end date of an all-day event is exclusive, so 16 to 17 January is the single day of the
// 16th.
const char* const kOffsite = "BEGIN:VEVENT\r\nUID:offsite\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Offsite\r\n"
                             "DTSTART;VALUE=DATE:20260116\r\nDTEND;VALUE=DATE:20260117\r\nEND:VEVENT\r\n";
// Starts at 23:30 and ends at 01:00 the next day, to show that an event across midnight stays one
// event with both its times.
const char* const kLateDeploy = "BEGIN:VEVENT\r\nUID:late-deploy\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Late deploy\r\n"
                                "DTSTART;TZID=Europe/Helsinki:20260116T233000\r\nDTEND;TZID=Europe/Helsinki:20260117T010000\r\nEND:VEVENT\r\n";
// Its own link is a mail address, so the notes are searched before the location.
const char* const kDesignReview = "BEGIN:VEVENT\r\nUID:design-review\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:  Design review \r\n"
                                  "DTSTART:20260119T100000\r\nDTEND:20260119T110000\r\nURL:mailto:organizer@example.com\r\n"
                                  "DESCRIPTION:Agenda first.\\nJoin at https://meet.example.com/design-review today\r\n"
                                  "LOCATION:  zoommtg://zoom.us/join?confno=123  \r\nEND:VEVENT\r\n";
// 09:00 in New York is 14:00 UTC in January. With neither a URL nor a description, the location is
// where its join link has to be found.
const char* const kNewYorkCall = "BEGIN:VEVENT\r\nUID:new-york-call\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:New York call\r\n"
                                 "DTSTART;TZID=America/New_York:20260120T090000\r\nDTEND;TZID=America/New_York:20260120T093000\r\n"
                                 "LOCATION:zoommtg://zoom.us/join?confno=456\r\nEND:VEVENT\r\n";
// Its time lies between events that are expected, so its absence from the list can come only from
// its calendar being disabled.
const char* const kArchived = "BEGIN:VEVENT\r\nUID:archived\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Archived review\r\n"
                              "DTSTART:20260118T100000Z\r\nDTEND:20260118T110000Z\r\nEND:VEVENT\r\n";

// Due on the day before the test's today and without a time: the overdue case.
const char* const kPayInvoice = "BEGIN:VTODO\r\nUID:pay-invoice\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Pay invoice\r\n"
                                "DUE;VALUE=DATE:20260114\r\nPRIORITY:1\r\nEND:VTODO\r\n";
// Due at 17:00 today while the test's clock shows 14:00, so it counts as due today and not as
// overdue.
const char* const kCallTheBank = "BEGIN:VTODO\r\nUID:call-the-bank\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Call the bank\r\n"
                                 "DUE;TZID=Europe/Helsinki:20260115T170000\r\nPRIORITY:5\r\nEND:VTODO\r\n";
const char* const kReadTheManual = "BEGIN:VTODO\r\nUID:read-the-manual\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Read the manual\r\nEND:VTODO\r\n";
// Its due date has passed, so it would show as overdue if its completion were not taken into
// account.
const char* const kFiledTaxes = "BEGIN:VTODO\r\nUID:filed-taxes\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:File taxes\r\n"
                                "DUE;VALUE=DATE:20260110\r\nSTATUS:COMPLETED\r\nCOMPLETED:20260110T100000Z\r\nPERCENT-COMPLETE:100\r\nEND:VTODO\r\n";
// Overdue too, so it would head the reminders if the disabled list were read.
const char* const kOldListTask = "BEGIN:VTODO\r\nUID:old-task\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Old task\r\n"
                                 "DUE;VALUE=DATE:20260113\r\nEND:VTODO\r\n";

class EdsCalendarsTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the fixtures can rely on a
    // registry.
    void SetUp() override { ASSERT_TRUE(fixtureRegistry()); }
    void install() { Platform::install<Calendars>(std::make_shared<EdsCalendars>()); }

    static CalendarService& calendar() { return CalendarService::shared(); }
    static RemindersService& reminders() { return RemindersService::shared(); }

    // The titles in the order published, so comparing them with a list checks the sorting as well
    // as the content.
    static QStringList upcomingTitles()
    {
        QStringList titles;
        for (const auto& event : calendar().upcomingEvents().get())
            titles << event.title;
        return titles;
    }
    // Empty both when no snapshot has been published and when the snapshot has no items; tests
    // that care look at the snapshot itself.
    static QStringList reminderTitles()
    {
        QStringList titles;
        if (const auto& snapshot = reminders().snapshot().get())
            for (const auto& item : snapshot->items)
                titles << item.title;
        return titles;
    }
    static std::optional<ReminderItemSnapshot> reminderTitled(const QString& title)
    {
        if (const auto& snapshot = reminders().snapshot().get())
            for (const auto& item : snapshot->items)
                if (item.title == title)
                    return item;
        return std::nullopt;
    }
    // What completing answered, once EDS has answered.
    static std::optional<bool> complete(const QString& identifier)
    {
        // Stays empty if no answer comes before the wait ends, and an empty optional equals
        // neither true nor false, so a missing answer fails the comparison in the test.
        std::optional<bool> saved;
        reminders().completeReminder(identifier, [&](bool result) { saved = result; });
        processUntil([&] { return saved.has_value(); });
        return saved;
    }
};

TEST_F(EdsCalendarsTest, PublishesTheEventsOfEnabledCalendarsWithRecurrencesExpanded)
{
    FixtureBook work("palvo-test-work", kEvents, "Fixture Work", "#1e90ff");
    FixtureBook archive("palvo-test-archive", kEvents, "Archive", "#ff0000", false);
    for (const char* event : { kWeeklySync, kOffsite, kLateDeploy, kDesignReview, kNewYorkCall })
        work.add(event);
    archive.add(kArchived);
    install();

    calendar().refresh(false);
    // Ordered by start. The weekly series falls on 8, 15, 22 and 29 January; the first is past,
    // which leaves three, one ahead of the other events and two behind them. The archived review
    // is missing.
    const QStringList expected { "Weekly sync", "Offsite", "Late deploy", "Design review", "New York call", "Weekly sync", "Weekly sync" };
    ASSERT_TRUE(processUntil([&] { return upcomingTitles() == expected; })) << upcomingTitles().join(", ").toStdString();
    EXPECT_FALSE(calendar().isLoading().get());
    EXPECT_EQ(calendar().authorizationStatus().get(), CalendarAuthorizationStatus::fullAccess);

    // One row for each title in the expected list and in the same order, as the loop below pairs
    // them by index.
    const struct {
        QDateTime start;
        QDateTime end;
        bool allDay;
    } times[] = {
        { inHelsinki(15, 15), inHelsinki(15, 15, 30), false }, // the recurrence's second week: today
        { inHelsinki(16, 0), inHelsinki(17, 0), true },
        { inHelsinki(16, 23, 30), inHelsinki(17, 1), false }, // across midnight
        { inHelsinki(19, 10), inHelsinki(19, 11), false }, // a floating time, on the user's clock
        { QDateTime(QDate(2026, 1, 20), QTime(14, 0), Qt::UTC), QDateTime(QDate(2026, 1, 20), QTime(14, 30), Qt::UTC), false },
        { inHelsinki(22, 15), inHelsinki(22, 15, 30), false },
        { inHelsinki(29, 15), inHelsinki(29, 15, 30), false },
    };
    const QList<CalendarEventSnapshot> events = calendar().upcomingEvents().get();
    for (qsizetype i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(events[i].title.toStdString());
        // QDateTime compares moments, so a row written in UTC equals an event given in another
        // zone.
        EXPECT_EQ(events[i].startDate, times[i].start);
        EXPECT_EQ(events[i].endDate, times[i].end);
        EXPECT_EQ(events[i].isAllDay, times[i].allDay);
        EXPECT_EQ(events[i].calendarTitle, "Fixture Work");
        // The calendar's own colour, #1e90ff, carried over to each of its events.
        EXPECT_EQ(events[i].color, QColor(0x1e, 0x90, 0xff));
    }
    // The occurrences of one event share its identifier, as the events of one calendar do not.
    EXPECT_EQ(events[0].eventIdentifier, events[5].eventIdentifier);
    EXPECT_NE(events[0].eventIdentifier, events[1].eventIdentifier);

    // The spaces around the location in the iCalendar text are trimmed.
    EXPECT_EQ(events[3].location, "zoommtg://zoom.us/join?confno=123");
    // The mail address in the URL property is passed over as no way to join, and the link in the
    // notes wins over the Zoom one in the location. It ends at the space before "today".
    EXPECT_EQ(events[3].quickJoinURL, QUrl("https://meet.example.com/design-review"));
    EXPECT_EQ(events[4].quickJoinURL, QUrl("zoommtg://zoom.us/join?confno=456"));
    EXPECT_EQ(events[1].quickJoinURL, std::nullopt);
    ASSERT_TRUE(calendar().nextEvent().get());
    EXPECT_EQ(calendar().nextEvent().get()->startDate, inHelsinki(15, 15));
}

// The dock's own way in: the module it loads at the first call, as built.
TEST_F(EdsCalendarsTest, TheDockReadsTheCalendarsThroughTheirModule)
{
    FixtureBook work("palvo-test-module", kEvents, "Fixture Module", "#1e90ff");
    work.add(kOffsite);
    // Takes the module's path and not an EdsCalendars object, so the events below have to come
    // through the module loaded from that file.
    Platform::install<Calendars>(std::make_shared<LoadedCalendars>(QStringLiteral(PALVO_CALENDARS_MODULE)));

    calendar().refresh(false);
    ASSERT_TRUE(processUntil([&] { return upcomingTitles() == QStringList { "Offsite" }; })) << upcomingTitles().join(", ").toStdString();
    EXPECT_EQ(Platform::get<Calendars>().authorizationStatus(CalendarEntity::events), CalendarAuthorizationStatus::fullAccess);
    EXPECT_EQ(calendar().upcomingEvents().get().front().calendarTitle, "Fixture Module");
}

TEST_F(EdsCalendarsTest, ChangesReachTheServiceThroughTheCalendarsViews)
{
    FixtureBook work("palvo-test-changes", kEvents, "Fixture Work", "#1e90ff");
    work.add(kLateDeploy);
    install();
    calendar().refresh(false);
    // The first list has to be out before anything changes; otherwise the changes could arrive
    // with the first read and would prove nothing about the views.
    ASSERT_TRUE(processUntil([&] { return upcomingTitles() == QStringList { "Late deploy" }; }));

    // Nothing asks again and no time passes: only the views tell of these changes.
    work.modify("BEGIN:VEVENT\r\nUID:late-deploy\r\nDTSTAMP:20260102T000000Z\r\nSUMMARY:Late deploy, moved\r\n"
                "DTSTART;TZID=Europe/Helsinki:20260117T233000\r\nDTEND;TZID=Europe/Helsinki:20260118T010000\r\nEND:VEVENT\r\n");
    // Starts on the 16th, before the event just moved to the 17th, so it has to be sorted in ahead
    // of the one already shown.
    work.add("BEGIN:VEVENT\r\nUID:retro\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Retro\r\n"
             "DTSTART;TZID=Europe/Helsinki:20260116T100000\r\nDTEND;TZID=Europe/Helsinki:20260116T110000\r\nEND:VEVENT\r\n");
    EXPECT_TRUE(processUntil([&] { return upcomingTitles() == QStringList { "Retro", "Late deploy, moved" }; })) << upcomingTitles().join(", ").toStdString();
    EXPECT_EQ(calendar().upcomingEvents().get().last().startDate, inHelsinki(17, 23, 30));

    work.setTitle("Release Work");
    // The check for an empty list guards first(), since the list is read anew on every try and may
    // be empty while the service reloads.
    EXPECT_TRUE(processUntil([&] { return !calendar().upcomingEvents().get().isEmpty() && calendar().upcomingEvents().get().first().calendarTitle == "Release Work"; }));

    work.remove("retro");
    EXPECT_TRUE(processUntil([&] { return upcomingTitles() == QStringList { "Late deploy, moved" }; })) << upcomingTitles().join(", ").toStdString();

    // One event is still stored at this point, so the list empties because of the calendar's state
    // and not for lack of events.
    work.setEnabled(false);
    EXPECT_TRUE(processUntil([&] { return upcomingTitles().isEmpty(); })) << upcomingTitles().join(", ").toStdString();
    EXPECT_FALSE(calendar().lastErrorDescription().get());
}

TEST_F(EdsCalendarsTest, PublishesOpenTasksAndWritesCompletionsBack)
{
    FixtureBook errands("palvo-test-errands", kTasks, "Errands", "#00aa00");
    FixtureBook oldList("palvo-test-old-list", kTasks, "Old list", "#aaaaaa", false);
    for (const char* task : { kPayInvoice, kCallTheBank, kReadTheManual, kFiledTaxes })
        errands.add(task);
    oldList.add(kOldListTask);
    install();

    reminders().refresh(false);
    // Something is due within two weeks: the undated task waits.
    ASSERT_TRUE(processUntil([&] { return reminderTitles() == QStringList { "Pay invoice", "Call the bank" }; })) << reminderTitles().join(", ").toStdString();
    // A copy, so the identifiers and values taken from it stay valid when the service publishes
    // new snapshots further down.
    const auto snapshot = *reminders().snapshot().get();
    // The invoice was due on the 14th and the bank call is due later today, one of each. The
    // completed tax task and the disabled list's task would raise the first count if they were let
    // through.
    EXPECT_EQ(snapshot.overdueCount, 1);
    EXPECT_EQ(snapshot.dueTodayCount, 1);
    const ReminderItemSnapshot invoice = snapshot.items[0];
    // A due date without a time becomes midnight at the start of that day on the user's clock, and
    // hasDueTime tells it apart from a task really due at midnight.
    EXPECT_EQ(invoice.dueDate, inHelsinki(14, 0));
    EXPECT_FALSE(invoice.hasDueTime);
    EXPECT_EQ(invoice.priority, 1);
    EXPECT_EQ(invoice.listTitle, "Errands");
    const ReminderItemSnapshot bank = snapshot.items[1];
    EXPECT_EQ(bank.dueDate, inHelsinki(15, 17));
    EXPECT_TRUE(bank.hasDueTime);
    EXPECT_EQ(bank.priority, 5);

    // A task another program adds shows without anyone asking again.
    errands.add("BEGIN:VTODO\r\nUID:water-plants\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Water the plants\r\n"
                "DUE;TZID=Europe/Helsinki:20260116T090000\r\nEND:VTODO\r\n");
    EXPECT_TRUE(processUntil([&] { return reminderTitles() == QStringList { "Pay invoice", "Call the bank", "Water the plants" }; }))
        << reminderTitles().join(", ").toStdString();
    // Taken away again because the later steps need the invoice and the bank call to be the last
    // tasks with a near due date.
    errands.remove("water-plants");

    EXPECT_EQ(complete(invoice.identifier), true);
    const QString stored = errands.read("pay-invoice");
    // The time written is the test clock's now, 12:00 UTC, and not the machine's. It is read back
    // from EDS, so this checks what was stored rather than what the service shows.
    EXPECT_TRUE(stored.contains("COMPLETED:20260115T120000Z")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("STATUS:COMPLETED")) << stored.toStdString();
    // The completed task leaves the list with no new refresh from the test.
    EXPECT_TRUE(processUntil([&] { return reminderTitles() == QStringList { "Call the bank" }; })) << reminderTitles().join(", ").toStdString();

    // Nothing left within two weeks: every open task, the undated one too.
    EXPECT_EQ(complete(bank.identifier), true);
    EXPECT_TRUE(processUntil([&] { return reminderTitles() == QStringList { "Read the manual" }; })) << reminderTitles().join(", ").toStdString();
    EXPECT_EQ(reminders().snapshot().get()->unscheduledCount, 1);

    // An identifier that names nothing completes nothing, and is no failure to show.
    errands.remove("read-the-manual");
    // The removal may or may not have reached the service yet. If the task is still listed, its
    // identifier names an item that EDS no longer has; if not, the empty string stands in. Both
    // have to answer false.
    EXPECT_EQ(complete(reminderTitled("Read the manual") ? reminderTitled("Read the manual")->identifier : QString()), false);
    EXPECT_FALSE(reminders().lastErrorDescription().get());
}

// Run on a bus without EDS (eds-session --no-service).
TEST(EdsNoCalendarService, BothServicesSayTheDesktopHasNone)
{
    Platform::install<Calendars>(std::make_shared<EdsCalendars>());
    CalendarService::shared().refresh(false);
    RemindersService::shared().refresh(false);
    const QString message = "This desktop has no calendar service.";
    // Waits for both services, as each reports by itself and one may be ahead of the other.
    EXPECT_TRUE(processUntil([&] {
        return CalendarService::shared().lastErrorDescription().get() == message && RemindersService::shared().lastErrorDescription().get() == message;
    }));
    EXPECT_FALSE(CalendarService::shared().isLoading().get());
    EXPECT_FALSE(RemindersService::shared().isLoading().get());
    // A status of its own, so that a desktop without EDS is not taken for one where access was
    // refused.
    EXPECT_EQ(Platform::get<Calendars>().authorizationStatus(CalendarEntity::events), CalendarAuthorizationStatus::noService);
    EXPECT_TRUE(CalendarService::shared().upcomingEvents().get().isEmpty());
    // No snapshot at all, which differs from an empty one that would say there is nothing to do.
    EXPECT_FALSE(RemindersService::shared().snapshot().get());
}

// A module that is not there (a broken install) is a desktop without calendars: every
// call answers, none waits.
TEST(EdsNoCalendarService, AMissingModuleIsADesktopWithoutCalendars)
{
    // The literals join to the real module's path with a suffix, a file that is not there to load.
    Platform::install<Calendars>(std::make_shared<LoadedCalendars>(QStringLiteral(PALVO_CALENDARS_MODULE ".gone")));
    CalendarService::shared().refresh(false);
    RemindersService::shared().refresh(false);
    const QString message = "This desktop has no calendar service.";
    EXPECT_TRUE(processUntil([&] {
        return CalendarService::shared().lastErrorDescription().get() == message && RemindersService::shared().lastErrorDescription().get() == message;
    }));
    std::optional<ReminderCompletion> completion;
    // The identifier does not matter, as there is no module to look it up in; what counts is that
    // the completion still runs.
    Platform::get<Calendars>().completeReminder(QStringLiteral("any"), inHelsinki(15, 12), [&](ReminderCompletion outcome) { completion = outcome; });
    EXPECT_TRUE(processUntil([&] { return completion.has_value(); }));
    // Reported as a failed save, so a caller does not take the task for completed.
    EXPECT_EQ(completion, ReminderCompletion::saveFailed);
    // This call returns its result directly, so the lack of a module shows as an empty list.
    EXPECT_TRUE(Platform::get<Calendars>().events(inHelsinki(15, 0), inHelsinki(16, 0)).isEmpty());
}

// Builds an identifier and parses it back, and the three parts must come out as they went in.
// Since a slash separates the parts, slashes inside them need escaping, and so does a percent
// sign: otherwise the literal "%2F" in the second case would come back as a slash.
TEST(EdsItemIdentifiers, NameSourceComponentAndRecurrenceWhateverTheyHold)
{
    const struct {
        QString source, uid, recurrence;
    } cases[] = {
        { "system-task-list", "pay-invoice", "" },
        { "a/b", "uid/with/slashes%2F", "" },
        { "1f2e", "event@example.com", "20260115T120000Z" },
    };
    for (const auto& c : cases) {
        const auto address = eds::parseItemIdentifier(eds::itemIdentifier(c.source, c.uid, c.recurrence));
        ASSERT_TRUE(address) << c.uid.toStdString();
        EXPECT_EQ(address->sourceUid, c.source);
        EXPECT_EQ(address->uid, c.uid);
        EXPECT_EQ(address->recurrenceId, c.recurrence);
    }
    // Too few parts, an empty source or uid, too many parts, and a separator with no recurrence
    // after it. An item without a recurrence is valid, as the first two cases above show, but it
    // is not written with a trailing slash.
    for (const char* malformed : { "", "only-one-part", "/uid", "source/", "a/b/c/d", "a/b/" })
        EXPECT_FALSE(eds::parseItemIdentifier(malformed)) << malformed;
}

TEST(EdsReminderRecords, DueDatesInTheirOwnZonesAndTheRest)
{
    const eds::SourceLook list { "list", "Errands", QColor() };
    // Looks zones up in libical's own table, so these records can be made without EDS or a
    // calendar client.
    const eds::ZoneLookup builtIn = [](const char* tzid) { return i_cal_timezone_get_builtin_timezone(tzid); };
    // Each case supplies just the properties it is about; the loop puts the same UID and summary
    // around them. An absent PRIORITY is expected as 0.
    const struct {
        const char* label;
        const char* properties;
        std::optional<QDateTime> due;
        bool hasDueTime;
        int priority;
        bool completed;
    } cases[] = {
        { "a day", "DUE;VALUE=DATE:20260114\r\n", inHelsinki(14, 0), false, 0, false },
        { "UTC", "DUE:20260115T100000Z\r\nPRIORITY:9\r\n", QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC), true, 9, false },
        { "a named zone", "DUE;TZID=America/New_York:20260115T090000\r\n", QDateTime(QDate(2026, 1, 15), QTime(14, 0), Qt::UTC), true, 0, false },
        { "floating", "DUE:20260115T090000\r\n", inHelsinki(15, 9), true, 0, false },
        { "no due date", "PRIORITY:5\r\n", std::nullopt, false, 5, false },
        { "completed", "COMPLETED:20260110T100000Z\r\n", std::nullopt, false, 0, true },
        { "marked completed", "STATUS:COMPLETED\r\n", std::nullopt, false, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray text = QByteArray("BEGIN:VTODO\r\nUID:task\r\nSUMMARY:Task\r\n") + c.properties + "END:VTODO\r\n";
        ICalComponent* todo = i_cal_component_new_from_string(text.constData());
        ASSERT_TRUE(todo);
        const auto record = eds::reminderRecord(todo, list, builtIn, eds::localZone());
        // Released before the assertion that may leave the test, and before the record is read:
        // the record does not depend on the component.
        g_object_unref(todo);
        ASSERT_TRUE(record);
        // The New York case is due at 09:00 there and has to equal 14:00 UTC, while the floating
        // 09:00 is read in the local zone passed in.
        EXPECT_EQ(record->dueDate, c.due);
        EXPECT_EQ(record->hasDueTime, c.hasDueTime);
        EXPECT_EQ(record->priority, c.priority);
        // Either sign is enough: the last two cases have a COMPLETED time without a status and a
        // status without a time.
        EXPECT_EQ(record->isCompleted, c.completed);
        EXPECT_EQ(record->listTitle, "Errands");
    }
    // An event is no task, so it gives no record rather than one with empty fields.
    ICalComponent* event = i_cal_component_new_from_string("BEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\n");
    EXPECT_FALSE(eds::reminderRecord(event, list, builtIn, eds::localZone()));
    g_object_unref(event);
}

} // namespace

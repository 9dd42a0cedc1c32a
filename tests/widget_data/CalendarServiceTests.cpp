/*
 * Checks how calendar records become the upcoming list, the next event and the messages shown when
 * access is missing. A simulated store is installed before each fixture test, and the shared
 * service reads it on a refresh, on a store change or when its rollover timer fires. Time comes
 * from the run loop, so waits are simulated and expected dates can be exact. The final test covers
 * turning a single record into a snapshot, including the choice of a join link.
 */
#include "widget_data/CalendarService.h"

#include "platform/Platform.h"
#include "platform/sim/SimCalendars.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;
using Status = CalendarAuthorizationStatus;

namespace {

// Reads the run loop's clock, the one the tests advance. Taking the real time instead would break
// exact checks such as the one on the last refresh date.
QDateTime now() { return RunLoop::main().wallClock(); }

// Both identifiers are built from the title, so they differ between events with different titles.
// Link, notes and location keep the record's defaults, and tests that need them set them
// afterwards.
CalendarEventRecord event(const QString& title, const QDateTime& start, const QDateTime& end, bool allDay = false)
{
    CalendarEventRecord record;
    record.eventIdentifier = "id-" + title;
    record.calendarItemIdentifier = "item-" + title;
    record.title = title;
    record.startDate = start;
    record.endDate = end;
    record.isAllDay = allDay;
    record.calendarTitle = "Work";
    record.calendarColor = QColor(Qt::red);
    return record;
}

class CalendarServiceTest : public ::testing::Test {
protected:
    // Runs before each test body, so the store is in place before the service is first asked to
    // refresh.
    void SetUp() override { Platform::install<Calendars>(store); }
    static CalendarService& service() { return CalendarService::shared(); }
    QStringList upcomingTitles() const
    {
        QStringList titles;
        for (const auto& snapshot : service().upcomingEvents().get())
            titles << snapshot.title;
        return titles;
    }

    // The framework builds a new fixture for each test, so every test starts with an empty store
    // of its own.
    std::shared_ptr<SimCalendars> store = std::make_shared<SimCalendars>();
};

TEST_F(CalendarServiceTest, ListsWhatIsAheadSortedAndPicksTheNextTimedEvent)
{
    const QDateTime t = now();
    // All-day events are laid out on local days, so midnight is taken in local time.
    const QDateTime todayStart = t.toLocalTime().date().startOfDay();
    store->addEvent(event("All day today", todayStart, todayStart.addDays(1), true));
    // A timed event stays listed for a while after it starts: ten minutes ago is kept, twenty is
    // not, though both end an hour from now. The same rule drops the trip that began yesterday.
    // The all-day event is exempt, having begun at midnight.
    store->addEvent(event("Began ten minutes ago", t.addSecs(-600), t.addSecs(3600)));
    store->addEvent(event("Began twenty minutes ago", t.addSecs(-1200), t.addSecs(3600)));
    store->addEvent(event("Trip since yesterday", todayStart.addDays(-1), todayStart.addDays(2)));
    store->addEvent(event("Already over", t.addSecs(-300), t.addSecs(-1)));
    // Both events have the same times, so the title decides, ignoring case. A comparison by
    // character code would put "Beta" before "alpha".
    store->addEvent(event("Beta", t.addSecs(7200), t.addSecs(9000)));
    store->addEvent(event("alpha", t.addSecs(7200), t.addSecs(9000)));
    store->addEvent(event("Too far", t.addDays(31), t.addDays(31).addSecs(60)));

    service().refresh(false);
    EXPECT_EQ(upcomingTitles(), (QStringList { "All day today", "Began ten minutes ago", "alpha", "Beta" }));
    ASSERT_TRUE(service().nextEvent().get());
    // The all-day event is first in the list, but a timed one is preferred as the next event.
    EXPECT_EQ(service().nextEvent().get()->title, "Began ten minutes ago");
    EXPECT_FALSE(service().isLoading().get());
    EXPECT_EQ(service().lastRefreshDate(), t);
}

TEST_F(CalendarServiceTest, OnlyAllDayEventsMakeTheFirstOneNextAndTwelveGiveEight)
{
    const QDateTime todayStart = now().toLocalTime().date().startOfDay();
    // Added before the earlier "Birthday", so taking the first event stored would give the wrong
    // answer. With no timed event, the next one is the first after sorting.
    store->addEvent(event("Holiday", todayStart.addDays(1), todayStart.addDays(2), true));
    store->addEvent(event("Birthday", todayStart, todayStart.addDays(1), true));
    service().refresh(true);
    ASSERT_TRUE(service().nextEvent().get());
    EXPECT_EQ(service().nextEvent().get()->title, "Birthday");

    // Numbers are padded to two digits, 00 to 09. No refresh follows: the service has to pick up
    // the additions from the store's own change signal.
    for (int i = 0; i < 10; ++i)
        store->addEvent(event(QString("Meeting %1").arg(i, 2, 10, QChar('0')), now().addSecs(3600 * (i + 1)), now().addSecs(3600 * (i + 1) + 600)));
    EXPECT_EQ(service().upcomingEvents().get().size(), CalendarService::upcomingLimit);
    // Eight places hold "Birthday" and seven meetings, 00 to 06.
    EXPECT_EQ(upcomingTitles().last(), "Meeting 06"); // after Birthday; Holiday comes later
    EXPECT_EQ(service().nextEvent().get()->title, "Meeting 00");
}

TEST_F(CalendarServiceTest, UnforcedRefreshWaitsThreeHundredSeconds)
{
    store->addEvent(event("Standup", now().addSecs(3600), now().addSecs(4000)));
    service().refresh(false);
    ASSERT_EQ(service().upcomingEvents().get().size(), 1);

    // Access withdrawn without a store change: only a refresh that reads again sees it.
    store->setAuthorizationStatus(CalendarEntity::events, Status::denied);
    // One second short of the limit, so the unforced refresh does nothing: the old event stays and
    // the withdrawn access is not yet reported.
    test::advance(299);
    service().refresh(false);
    EXPECT_EQ(service().upcomingEvents().get().size(), 1);
    EXPECT_FALSE(service().lastErrorDescription().get());

    // Now exactly 300 seconds have passed, which is already enough. Lost access empties the list
    // as well as setting the message.
    test::advance(1);
    service().refresh(false);
    EXPECT_TRUE(service().upcomingEvents().get().isEmpty());
    EXPECT_EQ(service().lastErrorDescription().get(), "Enable Calendar access in Settings to show upcoming events.");
}

TEST_F(CalendarServiceTest, RefreshesOneSecondAfterTheNextEventEnds)
{
    const QDateTime t = now();
    store->addEvent(event("First", t.addSecs(60), t.addSecs(600)));
    store->addEvent(event("Second", t.addSecs(3600), t.addSecs(4000)));
    service().refresh(false);
    // The timer is set for the end of the next event plus one second: 600 + 1 = 601.
    EXPECT_EQ(service().rolloverDate(), t.addSecs(601));

    test::advance(600.5);
    EXPECT_EQ(service().nextEvent().get()->title, "First"); // still listed until the refresh
    // Brings the total to 601 seconds, when the timer fires. The new next event ends at 4000, so
    // the timer moves to 4001.
    test::advance(0.5);
    ASSERT_TRUE(service().nextEvent().get());
    EXPECT_EQ(service().nextEvent().get()->title, "Second");
    EXPECT_EQ(service().rolloverDate(), t.addSecs(4001));

    // Without a next event no timer runs.
    store->removeAll();
    EXPECT_FALSE(service().nextEvent().get());
    EXPECT_FALSE(service().rolloverDate());
    // Counts the timers of the whole run loop, so the old rollover timer must have been cancelled,
    // not just had its date cleared.
    EXPECT_EQ(test::runLoop().pendingTimers(), 0u);
}

TEST_F(CalendarServiceTest, AuthorizationStates)
{
    // The access answer matters just in the rows where the status is not determined, since the
    // others never ask. A refusal there gives the same message as a status of denied.
    const struct {
        Status status;
        bool accessAnswer;
        std::optional<QString> message;
    } cases[] = {
        { Status::denied, true, "Enable Calendar access in Settings to show upcoming events." },
        { Status::restricted, true, "Enable Calendar access in Settings to show upcoming events." },
        { Status::writeOnly, true, "Calendar read access is needed to show upcoming events." },
        { Status::unknown, true, "Calendar is unavailable right now." },
        { Status::noService, true, "This desktop has no calendar service." },
        { Status::notDetermined, false, "Enable Calendar access in Settings to show upcoming events." },
        { Status::notDetermined, true, std::nullopt },
    };
    store->addEvent(event("Review", now().addSecs(3600), now().addSecs(4000)));
    for (const auto& c : cases) {
        store->setAuthorizationStatus(CalendarEntity::events, c.status);
        store->setAccessAnswer(CalendarEntity::events, c.accessAnswer);
        // Forced, because the clock stands still between cases and an unforced refresh would be
        // skipped as too recent.
        service().refresh(true);
        service().refresh(true); // a second request while the first is open asks nothing more
        test::runUntilIdle();
        EXPECT_EQ(service().lastErrorDescription().get(), c.message) << int(c.status);
        EXPECT_EQ(service().upcomingEvents().get().size(), c.message ? 0 : 1) << int(c.status);
        EXPECT_FALSE(service().isLoading().get());
    }
    // Seven cases with two refreshes each make two requests: one for each undetermined row.
    EXPECT_EQ(store->accessRequestCount(), 2);
    EXPECT_EQ(service().authorizationStatus().get(), Status::fullAccess);
}

TEST(CalendarServiceWithoutStore, SaysTheDesktopHasNoCalendarService)
{
    // This test does not use the fixture, so no store is installed. The answer matches the one for
    // a store without a service, and loading ends without the run loop having to run.
    CalendarService::shared().refresh(true);
    EXPECT_EQ(CalendarService::shared().lastErrorDescription().get(), "This desktop has no calendar service.");
    EXPECT_FALSE(CalendarService::shared().isLoading().get());
}

TEST(CalendarSnapshot, FieldsAndQuickJoinLinks)
{
    // A title of nothing but white space counts as missing. The item identifier is built from it
    // untouched, so it keeps the spaces and the line break when it stands in for the cleared event
    // identifier below. An invalid colour becomes white.
    CalendarEventRecord record = event("  \n ", QDateTime(), QDateTime());
    record.eventIdentifier.clear();
    record.calendarColor = QColor();
    record.location = std::nullopt;
    const auto snapshot = CalendarEventSnapshot::fromRecord(record);
    EXPECT_EQ(snapshot.title, "Untitled Event");
    EXPECT_EQ(snapshot.eventIdentifier, "item-  \n ");
    EXPECT_EQ(snapshot.location, "");
    EXPECT_EQ(snapshot.color, QColor(Qt::white));

    // The event's own link wins if its scheme can be joined. A mail link cannot, so the notes are
    // searched next, and the full stop ending the sentence is not part of the link. The location
    // is used too, with spaces trimmed. File transfer links are passed over, and an address
    // starting with www gets http in front.
    const struct {
        std::optional<QUrl> url;
        std::optional<QString> notes;
        std::optional<QString> location;
        std::optional<QUrl> link;
    } cases[] = {
        { QUrl("https://meet.example.com/abc"), "Join: https://other.example.com/x", std::nullopt, QUrl("https://meet.example.com/abc") },
        { QUrl("mailto:boss@example.com"), "Dial in at msteams://teams.example/l/1.", std::nullopt, QUrl("msteams://teams.example/l/1") },
        { std::nullopt, std::nullopt, "  zoommtg://zoom.example/join?confno=1  ", QUrl("zoommtg://zoom.example/join?confno=1") },
        { std::nullopt, "Files at ftp://files.example.com/a and sftp://x.example/y", std::nullopt, std::nullopt },
        { std::nullopt, "see www.example.com/room", std::nullopt, QUrl("http://www.example.com/room") },
        { std::nullopt, "", "Room 4", std::nullopt },
    };
    for (const auto& c : cases) {
        // A new record for each case, so a link from an earlier row cannot carry over.
        CalendarEventRecord withLinks = event("Call", QDateTime(), QDateTime());
        withLinks.url = c.url;
        withLinks.notes = c.notes;
        withLinks.location = c.location;
        EXPECT_EQ(CalendarEventSnapshot::fromRecord(withLinks).quickJoinURL, c.link) << c.notes.value_or(c.location.value_or("")).toStdString();
    }
}

} // namespace

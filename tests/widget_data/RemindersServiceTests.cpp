/*
 * Checks how reminder records become a sorted, counted snapshot, and how the shared service
 * fetches, refreshes and completes them against a simulated calendar store. The rule tests build
 * records and call the conversion directly, with no store. The service tests change the store's
 * content or access status, start a refresh, then read the published snapshot, loading flag and
 * error text. Order matters there: a fetch answers after the call that started it, so a test turns
 * the run loop or releases a held fetch before it looks at the result.
 */
#include "widget_data/RemindersService.h"

#include "platform/Platform.h"
#include "platform/sim/SimCalendars.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;
using Status = CalendarAuthorizationStatus;
using Due = ReminderDueState;

namespace {

QDateTime remindersNow() { return RunLoop::main().wallClock(); }
// A local time of a day counted from today.
QDateTime localDay(int days, QTime time) { return QDateTime(remindersNow().toLocalTime().date().addDays(days), time); }

// The identifier is derived from the title, so a test can complete "Call mum" as "r-Call mum".
// Titles within one store must therefore differ.
ReminderRecord reminder(const QString& title, std::optional<QDateTime> due = std::nullopt, bool hasTime = true, int priority = 0,
    const QString& list = "Home")
{
    return ReminderRecord { "r-" + title, title, due, hasTime, list, priority, false, std::nullopt };
}

// An absent snapshot gives an empty list, so a comparison fails with readable titles instead of
// dereferencing nothing.
QStringList titles(const std::optional<RemindersSnapshot>& snapshot)
{
    QStringList result;
    if (snapshot)
        for (const auto& item : snapshot->items)
            result << item.title;
    return result;
}

TEST(ReminderRules, DueCategories)
{
    const QTime later = remindersNow().toLocalTime().time().addSecs(3600);
    const QTime earlier = remindersNow().toLocalTime().time().addSecs(-3600);
    const struct {
        const char* label;
        std::optional<QDateTime> due;
        bool hasTime;
        Due category;
    } cases[] = {
        { "yesterday", localDay(-1, QTime(9, 0)), true, Due::overdue },
        { "today, time passed", localDay(0, earlier), true, Due::overdue },
        { "today, no time", localDay(0, QTime(0, 0)), false, Due::dueToday },
        { "today, later", localDay(0, later), true, Due::dueToday },
        { "in three days", localDay(3, QTime(9, 0)), true, Due::upcoming },
        { "no date", std::nullopt, false, Due::unscheduled },
    };
    // The untimed case is due at today's midnight, already behind the clock, yet must stay due
    // today: without a time only the date counts.
    for (const auto& c : cases)
        EXPECT_EQ(ReminderItemSnapshot::fromRecord(reminder("x", c.due, c.hasTime)).dueCategory(remindersNow()), c.category) << c.label;
}

TEST(ReminderRules, OrderAndCounts)
{
    QList<ReminderItemSnapshot> items;
    for (const auto& record : {
             reminder("Late high", localDay(-1, QTime(10, 0)), true, 1),
             reminder("Later low", localDay(-2, QTime(10, 0)), true, 9),
             reminder("undated none", std::nullopt, false, 0),
             reminder("undated low", std::nullopt, false, 9),
             reminder("b task", std::nullopt, false, 2, "Work"),
             reminder("Work high", std::nullopt, false, 1, "work"),
             reminder("a task", std::nullopt, false, 3, "Work"),
             reminder("home high", std::nullopt, false, 4, "Home"),
             reminder("Soon", localDay(3, QTime(9, 0))),
         })
        items.append(ReminderItemSnapshot::fromRecord(record));
    const auto snapshot = RemindersSnapshot::make(items, remindersNow());
    // Dated items come first by due date, so the low priority from two days ago precedes the high
    // one from yesterday. Undated items go by priority order, then list, then title: raw
    // priorities 1 to 4 share order 0, so "home high" leads through its list, and "Work high"
    // follows "a task" and "b task" despite its raw 1.
    EXPECT_EQ(titles(snapshot), (QStringList { "Later low", "Late high", "Soon", "home high", "a task", "b task", "Work high", "undated low", "undated none" }));
    EXPECT_EQ(snapshot.overdueCount, 2);
    EXPECT_EQ(snapshot.dueTodayCount, 0);
    EXPECT_EQ(snapshot.upcomingCount, 1);
    EXPECT_EQ(snapshot.unscheduledCount, 6);

    // Raw priorities collapse into bands: 1 to 4 give 0, 5 gives 1, 6 to 9 give 2. Zero and values
    // outside 1 to 9 give 3 and sort last.
    const struct {
        int priority;
        int order;
    } priorities[] = { { 1, 0 }, { 4, 0 }, { 5, 1 }, { 6, 2 }, { 9, 2 }, { 0, 3 }, { -1, 3 }, { 10, 3 } };
    for (const auto& p : priorities)
        EXPECT_EQ(reminder_rules::priorityOrder(p.priority), p.order) << p.priority;

    EXPECT_EQ(ReminderItemSnapshot::fromRecord(reminder("   ")).title, "Untitled Reminder");
}

// GoogleTest builds a new fixture for each test, so the store starts empty, and it exists before
// SetUp installs it. Keeping the pointer lets a test change data behind the service.
class RemindersServiceTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::install<Calendars>(store); }
    static RemindersService& service() { return RemindersService::shared(); }

    std::shared_ptr<SimCalendars> store = std::make_shared<SimCalendars>();
};

TEST_F(RemindersServiceTest, BoundedQueryFirstThenEveryOpenReminder)
{
    store->addReminder(reminder("Undated"));
    store->addReminder(reminder("Next month", localDay(30, QTime(9, 0))));
    service().refresh(false);
    EXPECT_TRUE(service().isLoading().get());
    test::runUntilIdle();
    // Nothing due within two weeks: every open reminder.
    EXPECT_EQ(titles(service().snapshot().get()), (QStringList { "Next month", "Undated" }));
    EXPECT_EQ(service().snapshot().get()->unscheduledCount, 1);

    // No refresh call follows: the store change alone starts a fetch. With one reminder now inside
    // the window, the two others drop out of the snapshot.
    store->addReminder(reminder("Tomorrow", localDay(1, QTime(9, 0))));
    test::runUntilIdle();
    EXPECT_EQ(titles(service().snapshot().get()), (QStringList { "Tomorrow" }));
    EXPECT_FALSE(service().isLoading().get());
}

TEST_F(RemindersServiceTest, UnforcedRefreshWaitsThreeHundredSeconds)
{
    service().refresh(false);
    test::runUntilIdle();
    ASSERT_TRUE(service().snapshot().get());
    // Losing read access serves as a probe: a refresh that really runs clears the snapshot, so its
    // survival at 299 s proves the call was skipped. At 300 s the same call runs, and the error
    // shows without a turn of the run loop.
    store->setAuthorizationStatus(CalendarEntity::reminders, Status::writeOnly);
    test::advance(299);
    service().refresh(false);
    EXPECT_TRUE(service().snapshot().get());
    test::advance(1);
    service().refresh(false);
    EXPECT_FALSE(service().snapshot().get());
    EXPECT_EQ(service().lastErrorDescription().get(), "Reminders read access is needed to show your open tasks.");
}

TEST_F(RemindersServiceTest, ALateAnswerOfACancelledFetchIsDiscarded)
{
    store->setHoldsReminderFetches(true);
    service().refresh(true);
    store->addReminder(reminder("Water plants", localDay(1, QTime(9, 0)))); // the store change starts a newer fetch
    ASSERT_EQ(store->heldReminderFetchCount(), 2);

    // A released fetch leaves the queue, so index 0 is the older fetch here and the newer one in
    // the second call. The older answer must neither publish a snapshot nor end the loading state,
    // which now belongs to the newer fetch.
    store->releaseHeldReminderFetch(0);
    EXPECT_FALSE(service().snapshot().get());
    EXPECT_TRUE(service().isLoading().get());

    store->releaseHeldReminderFetch(0);
    EXPECT_EQ(titles(service().snapshot().get()), (QStringList { "Water plants" }));
    EXPECT_FALSE(service().isLoading().get());
}

TEST_F(RemindersServiceTest, Completion)
{
    store->addReminder(reminder("Call mum", localDay(1, QTime(9, 0))));
    store->addReminder(reminder("Pay rent", localDay(1, QTime(10, 0))));
    service().refresh(true);
    test::runUntilIdle();

    // What each completion answered, once the store has answered.
    auto complete = [&](const QString& identifier) {
        // Empty until the callback runs, which keeps "no answer" apart from "answered false". The
        // callback writes to this local, so the run loop must go idle before the lambda returns.
        std::optional<bool> saved;
        service().completeReminder(identifier, [&](bool result) { saved = result; });
        EXPECT_FALSE(saved) << "answered before the store did";
        test::runUntilIdle();
        return saved;
    };

    // An unknown identifier answers false but sets no error text, unlike the failed save below.
    EXPECT_EQ(complete("no-such-item"), false);
    EXPECT_EQ(titles(service().snapshot().get()).size(), 2);
    EXPECT_FALSE(service().lastErrorDescription().get());

    store->setSavesFail(true);
    EXPECT_EQ(complete("r-Call mum"), false);
    EXPECT_EQ(service().lastErrorDescription().get(), QString::fromUtf8("Couldn\u2019t update reminder."));
    EXPECT_EQ(titles(service().snapshot().get()).size(), 2);

    store->setSavesFail(false);
    EXPECT_EQ(complete("r-Call mum"), true);
    EXPECT_EQ(titles(service().snapshot().get()), (QStringList { "Pay rent" }));
    // The completed reminder leaves the snapshot but stays in the store with a completion date.
    EXPECT_TRUE(store->reminders().first().completionDate);
}

TEST_F(RemindersServiceTest, AuthorizationStates)
{
    const struct {
        Status status;
        bool answer;
        std::optional<QString> message;
    } cases[] = {
        { Status::denied, true, "Enable Reminders access in Settings to show your open tasks." },
        { Status::writeOnly, true, "Reminders read access is needed to show your open tasks." },
        { Status::unknown, true, "Reminders are unavailable right now." },
        { Status::noService, true, "This desktop has no calendar service." },
        { Status::notDetermined, false, "Enable Reminders access in Settings to show your open tasks." },
        { Status::notDetermined, true, std::nullopt },
    };
    // The answer matters just for notDetermined: the four cases before it would be granted access
    // if asked, yet must still fail. An absent message means the refresh succeeds, so one field
    // drives both the error and the snapshot check.
    for (const auto& c : cases) {
        store->setAuthorizationStatus(CalendarEntity::reminders, c.status);
        store->setAccessAnswer(CalendarEntity::reminders, c.answer);
        service().refresh(true);
        service().refresh(true);
        test::runUntilIdle();
        EXPECT_EQ(service().lastErrorDescription().get(), c.message) << int(c.status);
        EXPECT_EQ(service().snapshot().get().has_value(), !c.message) << int(c.status);
        EXPECT_FALSE(service().isLoading().get());
    }
    // The two notDetermined cases ask once each, although every case refreshes twice before the
    // run loop turns.
    EXPECT_EQ(store->accessRequestCount(), 2);
}

} // namespace

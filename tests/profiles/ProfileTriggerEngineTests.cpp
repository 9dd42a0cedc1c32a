/*
 * Checks how triggers choose the dock's profile, first as plain functions and then with the engine
 * running. The table tests hand a fixed moment (time, frontmost application, applications on the
 * Space) to the static matching, ranking and clock functions, so they need no desktop. The fixture
 * tests store profiles as JSON, start the shared engine on a simulated desktop, move virtual time
 * or the desktop, and read the active profile back. The order matters there: doubles and desktop
 * first, then the stored profiles, then the start, and the run loop runs before the result is
 * read.
 */
#include "profiles/ProfileTriggerEngine.h"

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "profiles/ProfileService.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace palvo {
namespace {

using Moment = ProfileTriggerEngine::Moment;

// Thursday 15 January 2026 (weekday 5), local time.
QDateTime at(int hour, int minute, int day = 15) { return QDateTime(QDate(2026, 1, day), QTime(hour, minute)); }

// Start and end count minutes from midnight: 1320 is 22:00 and 360 is 6:00. All seven weekdays are
// the default, so a case that gives none is decided by the clock alone.
ProfileTrigger timeTrigger(qint64 start, qint64 end, std::set<qint64> weekdays = { 1, 2, 3, 4, 5, 6, 7 })
{
    return TimeOfDayTrigger { QStringLiteral("t"), start, end, std::move(weekdays) };
}

// A start later than the end means a window over midnight: 1320 to 360 takes 23:30 (minute 1410,
// past the start) and 5:59 (minute 359, before the end).
TEST(TriggerMatching, TimeWindowsAgainstTheClock)
{
    struct Case {
        const char* name;
        ProfileTrigger trigger;
        QDateTime now;
        bool matches;
    };
    // The rows sit on both sides of an edge: with 540 to 1080, 17:59 is minute 1079 and inside,
    // 18:00 is minute 1080 and outside. Equal start and end make an empty window, not a full day;
    // the full day is 0 to 1440, one past the last minute.
    const Case cases[] = {
        { "overnight, late evening", timeTrigger(1320, 360), at(23, 30), true },
        { "overnight, early morning", timeTrigger(1320, 360), at(5, 59), true },
        { "overnight, end is exclusive", timeTrigger(1320, 360), at(6, 0), false },
        { "overnight, before start", timeTrigger(1320, 360), at(21, 59), false },
        { "day, start is inclusive", timeTrigger(540, 1080), at(9, 0), true },
        { "day, last minute", timeTrigger(540, 1080), at(17, 59), true },
        { "day, end is exclusive", timeTrigger(540, 1080), at(18, 0), false },
        { "day, before start", timeTrigger(540, 1080), at(8, 59), false },
        { "equal start and end", timeTrigger(600, 600), at(10, 0), false },
        { "no weekdays", timeTrigger(0, 1440, {}), at(10, 0), false },
        // Friday only: the weekday tested is today's, not the day the window began.
        { "Friday night", timeTrigger(1320, 360, { 6 }), at(23, 0, 16), true },
        { "Friday early morning", timeTrigger(1320, 360, { 6 }), at(5, 0, 16), true },
        { "Saturday morning after Friday night", timeTrigger(1320, 360, { 6 }), at(5, 0, 17), false },
        { "Thursday is weekday 5", timeTrigger(0, 1440, { 5 }), at(12, 0), true },
        { "Sunday is weekday 1", timeTrigger(0, 1440, { 1 }), at(12, 0, 18), true },
        { "Sunday is not weekday 7", timeTrigger(0, 1440, { 7 }), at(12, 0, 18), false },
    };
    // No frontmost application and an empty Space are passed, so only date and time can decide.
    for (const Case& c : cases)
        EXPECT_EQ(ProfileTriggerEngine::matches(c.trigger, Moment { c.now, std::nullopt, {} }), c.matches) << c.name;
}

// Both triggers name the same application and are judged at the same moment, which shows that
// neither reads the other's source: being frontmost does not count as being on the Space, nor the
// reverse.
TEST(TriggerMatching, ApplicationsAgainstFrontmostAndSpace)
{
    const ProfileTrigger front = FrontmostAppTrigger { QStringLiteral("f"), QStringLiteral("com.a") };
    const ProfileTrigger space = SpaceTrigger { QStringLiteral("s"), QStringLiteral("com.a") };
    struct Case {
        const char* name;
        std::optional<QString> frontmost;
        std::set<QString> spaceApps;
        bool frontMatches;
        bool spaceMatches;
    };
    // Identifiers are compared exactly, so com.A fits neither trigger even though it is both
    // frontmost and on the Space.
    const Case cases[] = {
        { "frontmost only", QStringLiteral("com.a"), {}, true, false },
        { "on the Space only", QStringLiteral("com.b"), { QStringLiteral("com.a") }, false, true },
        { "case-sensitive", QStringLiteral("com.A"), { QStringLiteral("com.A") }, false, false },
        { "no frontmost application", std::nullopt, {}, false, false },
    };
    for (const Case& c : cases) {
        const Moment moment { at(12, 0), c.frontmost, c.spaceApps };
        EXPECT_EQ(ProfileTriggerEngine::matches(front, moment), c.frontMatches) << c.name;
        EXPECT_EQ(ProfileTriggerEngine::matches(space, moment), c.spaceMatches) << c.name;
    }
}

// The ID doubles as the name. createdMinute sets the age, a lower number being older, and must
// stay within 0 to 59 because it is the minute of a QTime. Left out, it gives profiles equal
// dates.
DockProfile profile(const QString& id, std::vector<ProfileTrigger> triggers, int createdMinute = 0)
{
    DockProfile p;
    p.id = id;
    p.name = id;
    p.dateCreated = QDateTime(QDate(2025, 1, 1), QTime(0, createdMinute), Qt::UTC);
    p.triggers = std::move(triggers);
    return p;
}

TEST(TriggerRanking, TheMostSpecificThenTheOldestProfileWins)
{
    const ProfileTrigger always = timeTrigger(0, 1440);
    const ProfileTrigger front = FrontmostAppTrigger { QStringLiteral("f"), QStringLiteral("com.a") };
    const ProfileTrigger space = SpaceTrigger { QStringLiteral("s"), QStringLiteral("com.a") };
    // Names an application that is absent from the moment's Space, so it cannot match.
    const ProfileTrigger never = SpaceTrigger { QStringLiteral("n"), QStringLiteral("com.none") };
    // Fits the time, frontmost and Space triggers all at once, so the ranking alone picks the
    // winner.
    const Moment moment { at(12, 0), QStringLiteral("com.a"), { QStringLiteral("com.a") } };
    struct Case {
        const char* name;
        std::vector<DockProfile> profiles;
        std::optional<QString> winner;
    };
    // Where no minute is given the dates are equal and the earlier profile would win a tie. B
    // winning the first three rows therefore proves that the kind of trigger counts before age and
    // position.
    const Case cases[] = {
        { "space over frontmost", { profile("A", { front }), profile("B", { space }) }, QStringLiteral("B") },
        { "frontmost over time", { profile("A", { always }), profile("B", { front }) }, QStringLiteral("B") },
        { "a profile scores its best trigger", { profile("A", { front }), profile("B", { always, space }) }, QStringLiteral("B") },
        { "a tie goes to the older profile", { profile("A", { front }, 5), profile("B", { front }, 1) }, QStringLiteral("B") },
        { "an equal date keeps the earlier one", { profile("A", { front }, 1), profile("B", { front }, 1) }, QStringLiteral("A") },
        { "an older profile that does not match", { profile("A", { never }, 0), profile("B", { always }, 9) }, QStringLiteral("B") },
        { "no triggers", { profile("A", {}), profile("B", { never }) }, std::nullopt },
    };
    for (const Case& c : cases) {
        // No match is turned into nullopt, so the row without a winner goes through the same
        // comparison.
        const auto best = ProfileTriggerEngine::bestMatch(c.profiles, moment);
        EXPECT_EQ(best ? std::optional(best->id) : std::nullopt, c.winner) << c.name;
    }
}

TEST(TriggerClock, TheFirstEvaluationWaitsForTheNextWholeMinute)
{
    struct Case {
        QTime time;
        double seconds;
    };
    // From 10:15:59.5 only half a second is left, but the result never drops below 1. On the
    // minute exactly the wait is a full 60 seconds, not 0.
    const Case cases[] = {
        { QTime(10, 15, 20), 40.0 },
        { QTime(10, 15, 59, 500), 1.0 }, // the floor
        { QTime(10, 15, 0), 60.0 },      // strictly after now
        { QTime(10, 15, 0, 250), 59.75 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ProfileTriggerEngine::secondsToNextWholeMinute(QDateTime(QDate(2026, 1, 15), c.time)), c.seconds) << c.time.toString().toStdString();
}

// The engine on the simulated desktop, in virtual time.
class TriggerEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = test::installSystemDoubles();
        // Mail's window is on Space 2 while Space 1 is shown. Mail can thus be frontmost without
        // being on the current Space, which keeps the two application triggers apart.
        desktop = SimDesktopBuilder()
                      .spaces(2)
                      .app(QStringLiteral("com.front"), QStringLiteral("Front"))
                      .frontmost()
                      .window(QStringLiteral("Front"))
                      .app(QStringLiteral("com.mail"), QStringLiteral("Mail"))
                      .window(SimWindowSetup::titled(QStringLiteral("Inbox")).onSpace(2))
                      .install();
        // Local time, as the windows are given in local minutes.
        const QDateTime local = test::runLoop().wallClock().toLocalTime();
        nowMinute = local.time().hour() * 60 + local.time().minute();
        // Qt counts Monday as 1 and Sunday as 7, the triggers count Sunday as 1: 7 % 7 + 1 = 1,
        // and Thursday gives 4 + 1 = 5.
        weekday = local.date().dayOfWeek() % 7 + 1;
    }

    // Called before a test touches the profile service or starts the engine, so that both find
    // these profiles.
    void storeProfiles(const std::vector<DockProfile>& profiles, const QString& active)
    {
        QJsonArray array;
        for (DockProfile p : profiles) {
            // Each profile gets one pinned application named after it, such as B.app, so the
            // dock's content tells whose layout was applied. Pinned items passed in are replaced.
            p.pinnedItems = { PinnedTileItem::makeApp(p.id + QStringLiteral(".app")) };
            array.append(p.toJson());
        }
        test::storeDefaults({ { "palvo.profiles", PlistValue(json::encode(array)) }, { "palvo.activeProfileID", PlistValue(active) } });
    }
    QString active() const { return ProfileService::shared().activeProfileID(); }
    QString pinnedApp() const
    {
        const auto items = PalvoPreferences::shared().pinnedItems.peek();
        return items.empty() ? QString() : items.front().bundleIdentifier.value_or(QString());
    }
    // The application must exist on the simulated desktop, since its pid is used directly. The run
    // loop is then drained, so callers see the engine's reaction.
    void activate(const QString& bundleIdentifier)
    {
        desktop->activate(*desktop->pidOf(bundleIdentifier));
        test::runUntilIdle();
    }

    test::SystemDoubles system;
    std::shared_ptr<SimDesktop> desktop;
    qint64 nowMinute = 0;
    qint64 weekday = 0;
};

TEST_F(TriggerEngine, ATimeTriggerSwitchesTheDockAtItsBoundary)
{
    // The window is one minute long and opens two minutes from now, on today's weekday only.
    storeProfiles({ profile("A", {}), profile("B", { TimeOfDayTrigger { QStringLiteral("t"), nowMinute + 2, nowMinute + 3, { weekday } } }) }, "A");
    ProfileTriggerEngine::shared().start();
    test::runUntilIdle();
    EXPECT_EQ(active(), QStringLiteral("A"));
    // One second short of the 120 that lead to the boundary; the next step crosses it.
    test::advance(119);
    EXPECT_EQ(active(), QStringLiteral("A"));
    test::advance(1);
    EXPECT_EQ(active(), QStringLiteral("B"));
    EXPECT_EQ(pinnedApp(), QStringLiteral("B.app")) << "the dock shows B's layout";
    // Leaving the window changes nothing: no profile matches.
    test::advance(120);
    EXPECT_EQ(active(), QStringLiteral("B"));
}

TEST_F(TriggerEngine, ApplicationsAndSpacesSwitchAndTheUsersChoiceHolds)
{
    // D is there to be passed over: if the system Dock counted as an application on the Space, D
    // would be chosen at the start.
    storeProfiles({ profile("A", {}), profile("C", { FrontmostAppTrigger { QStringLiteral("f"), QStringLiteral("com.mail") } }),
                      profile("S", { SpaceTrigger { QStringLiteral("s"), QStringLiteral("com.mail") } }),
                      profile("D", { SpaceTrigger { QStringLiteral("d"), QStringLiteral("com.apple.dock") } }) },
        "A");
    ProfileService& service = ProfileService::shared();
    ProfileTriggerEngine::shared().start();
    test::runUntilIdle();
    EXPECT_EQ(active(), QStringLiteral("A")) << "the system Dock's window is not on layer 0";

    // Space 1 is still shown and Mail's window is on Space 2, so only the frontmost trigger of C
    // fits.
    activate(QStringLiteral("com.mail"));
    EXPECT_EQ(active(), QStringLiteral("C"));
    // Now C and S both fit, and the Space trigger outranks the frontmost one.
    desktop->switchToSpace(2);
    test::runUntilIdle();
    EXPECT_EQ(active(), QStringLiteral("S"));

    // The user picks A: the engine stays quiet, even when C would fit.
    service.activateProfile(QStringLiteral("A"));
    activate(QStringLiteral("com.front"));
    activate(QStringLiteral("com.mail"));
    // Two minutes more give the timed evaluations their chance to override the user too.
    test::advance(120);
    EXPECT_EQ(active(), QStringLiteral("A"));

    // Picking the engine's last choice again lets it switch.
    service.activateProfile(QStringLiteral("S"));
    // Back on Space 1 Mail's window is out of sight, so S no longer fits and C is the best match.
    desktop->switchToSpace(1);
    activate(QStringLiteral("com.mail"));
    EXPECT_EQ(active(), QStringLiteral("C"));
}

TEST_F(TriggerEngine, DeletingTheEnginesChoiceLetsItSwitchAgain)
{
    storeProfiles({ profile("A", {}), profile("C", { FrontmostAppTrigger { QStringLiteral("f"), QStringLiteral("com.mail") } }),
                      profile("F", { FrontmostAppTrigger { QStringLiteral("g"), QStringLiteral("com.front") } }) },
        "A");
    ProfileService& service = ProfileService::shared();
    ProfileTriggerEngine::shared().start();
    test::runUntilIdle();
    EXPECT_EQ(active(), QStringLiteral("F"));
    // This choice differs from the engine's last one, F, and would keep the engine quiet. Deleting
    // F takes away the choice it is compared with, so the next activation may switch.
    service.activateProfile(QStringLiteral("A"));
    service.deleteProfile(QStringLiteral("F"));
    activate(QStringLiteral("com.mail"));
    EXPECT_EQ(active(), QStringLiteral("C"));
}

} // namespace
} // namespace palvo

/*
 * Tests the editing of a profile's triggers, from clock texts to stored values. Edits enter
 * through ProfileTriggersModel, which names a trigger by its id, and are checked both in the
 * profile service's stored triggers and in the model's roles. The fixture points the model at the
 * active profile before a test adds anything. Stored triggers can be read right after an edit in
 * some tests, while rows are read after running until idle.
 */
#include "platform/sim/SimDesktopBuilder.h"
#include "profiles/ProfileService.h"
#include "settings_window/ProfileTriggersModel.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

TEST(TriggerTimes, TextAndMinutesConvert)
{
    struct Case {
        const char* text;
        std::optional<qint64> minute;
    };
    // Minutes count from midnight: 23:45 is 23 * 60 + 45 = 1425. A one-digit hour is accepted, but
    // 24:00 and 12:60 are out of range and give no value instead of wrapping.
    const Case cases[] = {
        { "23:45", 1425 }, { "00:00", 0 }, { "9:05", 545 }, { "24:00", std::nullopt }, { "12:60", std::nullopt }, { "  :  ", std::nullopt }, { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(minuteOfDayFromText(QString::fromUtf8(c.text)), c.minute) << c.text;
    EXPECT_EQ(textForMinuteOfDay(545), QStringLiteral("09:05"));
    // The way back does wrap: 1500 - 1440 = 60 minutes, which is 01:00. Hours are padded to two
    // digits, so "9:05" returns as "09:05".
    EXPECT_EQ(textForMinuteOfDay(1500), QStringLiteral("01:00"));
}

class TriggerEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::installSystemDoubles();
        // Two running apps have names equal but for case, with com.z before com.a, so keeping this
        // order differs from sorting by identifier. The accessory app and the app that is
        // installed but not running are there to be left out of the menu.
        desktop = SimDesktopBuilder()
                      .app(QStringLiteral("com.z"), QStringLiteral("zeta"))
                      .app(QStringLiteral("com.b"), QStringLiteral("Beta"))
                      .app(QStringLiteral("com.a"), QStringLiteral("Zeta"))
                      .app(QStringLiteral("com.agent"), QStringLiteral("Agent"))
                      .policy(ActivationPolicy::accessory)
                      .installedApp(QStringLiteral("com.installed"), QStringLiteral("Installed"))
                      .install();
        service = &ProfileService::shared();
        model.setProfileID(service->activeProfileID());
    }
    // Returns a copy of the first profile's triggers, taken anew on each call.
    std::vector<ProfileTrigger> stored() const { return service->profiles()[0].triggers; }
    QVariant role(int row, int role) const { return model.data(model.index(row), role); }

    std::shared_ptr<SimDesktop> desktop;
    ProfileService* service = nullptr;
    // Built together with the fixture, before SetUp() runs, so its constructor must not need the
    // doubles; it gets its profile at the end of SetUp().
    ProfileTriggersModel model;
};

TEST_F(TriggerEditors, NewTriggersAreStoredWithTheirDefaults)
{
    EXPECT_TRUE(model.isEmpty());
    model.addTimeOfDay();
    model.addFrontmostApp();
    model.addSpace();
    test::runUntilIdle();
    // A named copy: the pointers taken below need it to stay alive, and the removal loop can walk
    // it while the stored list shrinks.
    const auto triggers = stored();
    ASSERT_EQ(triggers.size(), 3u);
    const TimeOfDayTrigger* time = triggers[0].timeOfDay();
    ASSERT_TRUE(time);
    // 540 is 09:00 and 1080 is 18:00.
    EXPECT_EQ(time->startMinuteOfDay, 540);
    EXPECT_EQ(time->endMinuteOfDay, 1080);
    EXPECT_EQ(time->weekdays, (std::set<qint64> { 2, 3, 4, 5, 6 }));
    ASSERT_TRUE(triggers[1].frontmostApp());
    EXPECT_TRUE(triggers[1].frontmostApp()->bundleIdentifier.isEmpty());
    ASSERT_TRUE(triggers[2].space());
    // Edits and removals address a trigger by id, so two new triggers must not share one.
    EXPECT_NE(triggers[1].id(), triggers[2].id());

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_FALSE(model.isEmpty());
    EXPECT_EQ(role(0, ProfileTriggersModel::StartTextRole).toString(), QStringLiteral("09:00"));
    // Day n stands at position n - 1, so the stored days 2 to 6 fill the five middle places.
    EXPECT_EQ(role(0, ProfileTriggersModel::WeekdaysRole).toList(),
        (QVariantList { false, true, true, true, true, true, false }));
    EXPECT_EQ(role(1, ProfileTriggersModel::AppNameRole).toString(), QStringLiteral("Pick app…"));

    // Removing the last trigger shows the empty text again.
    for (const ProfileTrigger& t : triggers)
        model.removeTrigger(t.id());
    test::runUntilIdle();
    EXPECT_TRUE(model.isEmpty());
    EXPECT_TRUE(stored().empty());
}

TEST_F(TriggerEditors, EditsAreStoredAsChosen)
{
    model.addTimeOfDay();
    test::runUntilIdle();
    const QString id = stored()[0].id();
    model.setStartText(id, QStringLiteral("23:45"));
    model.setEndText(id, QStringLiteral("00:00"));
    // Text that is no time leaves the end as it was, so the 0 from the line before is what the
    // check finds.
    model.setEndText(id, QStringLiteral("nonsense"));
    // Days 2 to 6 are on by default, so toggling removes them, and the toggle of day 1 afterwards
    // adds it. The set is empty in between, which is allowed.
    for (int day = 2; day <= 6; ++day)
        model.toggleWeekday(id, day);
    model.toggleWeekday(id, 1);
    // stored() returns a temporary, so the trigger is copied out within this statement instead of
    // being kept as a pointer.
    const TimeOfDayTrigger time = *stored()[0].timeOfDay();
    EXPECT_EQ(time.startMinuteOfDay, 1425);
    EXPECT_EQ(time.endMinuteOfDay, 0) << "an end before the start is stored as chosen";
    EXPECT_EQ(time.weekdays, std::set<qint64> { 1 });
}

TEST_F(TriggerEditors, TheApplicationMenuOffersRunningRegularApplications)
{
    std::vector<TriggerAppEntry> entries = triggerAppEntries();
    std::vector<QString> ids;
    for (const auto& e : entries)
        ids.push_back(e.bundleIdentifier);
    // "zeta" and "Zeta" compare equal and keep the workspace's order.
    EXPECT_EQ(ids, (std::vector<QString> { "com.b", "com.z", "com.a" }));

    model.addSpace();
    test::runUntilIdle();
    const QString id = stored()[0].id();
    // A space trigger takes an application in the same way and keeps its id.
    model.selectApp(id, QStringLiteral("com.b"));
    test::runUntilIdle();
    EXPECT_EQ(stored()[0], ProfileTrigger(SpaceTrigger { id, QStringLiteral("com.b") }));
    EXPECT_EQ(role(0, ProfileTriggersModel::AppNameRole).toString(), triggerAppName(QStringLiteral("com.b")));
    // An app that cannot be found is named by its identifier, while one that is installed but not
    // running still gets a proper name.
    EXPECT_EQ(triggerAppName(QStringLiteral("com.missing")), QStringLiteral("com.missing"));
    EXPECT_FALSE(triggerAppName(QStringLiteral("com.installed")).contains(QStringLiteral("com.installed")));
}

} // namespace

/*
 * Checks how a run ends and what the usage logs say about it. The termination tests bring the app
 * up, clear the fixture's timeline and call applicationWillTerminate, so the timeline then holds
 * just the ending: the last log, the system Dock's relaunch where a snapshot is stored, and the
 * closing of the client. The other tests look at the log attributes, the filter that decides which
 * logs leave, and the reporting options that carry this filter.
 */
#include "app/AppDelegate.h"
#include "platform/SystemDockControl.h"
#include "tests/app/AppTestWorld.h"
#include "tests/support/RecordingSystemDockControl.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

class Termination : public AppWorld {
protected:
    // The system Dock's relaunches join the timeline, so that the order of the ending's
    // steps shows.
    void recordRelaunches()
    {
        auto dock = std::make_shared<RecordingSystemDockControl>();
        // Copies the timeline pointer into the callback instead of capturing the fixture, so the
        // installed control does not hold on to the test object.
        dock->onRelaunch = [timeline = timeline] { timeline->append("relaunch system Dock"); };
        Platform::install<SystemDockControl>(dock);
    }
};

TEST_F(Termination, WithTheSystemDockHiddenLogsThenRestoresThenClosesTheClient)
{
    storeSettings({ { "palvo.hidesSystemDock", true } });
    installWorld();
    recordRelaunches();
    AppDelegate delegate;
    delegate.setDockWindowLoader([] { return true; });
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(snapshotStored());
    // Drops the entries from start-up, the hide's own relaunch among them, so the comparison below
    // covers the ending alone.
    timeline->clear();
    // 12.3456 seconds are 12345.6 milliseconds, and the log below must say 12345.
    advance(12.3456);

    delegate.applicationWillTerminate();

    // The log has to go out before the client closes. The Dock's values are put back between the
    // two.
    EXPECT_EQ(*timeline, (QStringList { "log Palvo session ended", "relaunch system Dock", "close reporting" }));
    EXPECT_EQ(delegate.steps().mid(delegate.steps().indexOf("reportSessionEnded")),
        (QStringList { "reportSessionEnded", "restoreSystemDock", "closeUsageReporting" }));
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(userDock()));
    EXPECT_FALSE(snapshotStored());
    EXPECT_FALSE(stateFileExists()) << "which also ends the watchdog";
    EXPECT_EQ(reporter->logs.last().attribute("session.duration_ms"), QVariant(qint64(12345)));
}

TEST_F(Termination, WithoutAStoredSnapshotTheSystemDockIsLeftAloneWhateverTheSetting)
{
    // The setting says hide, but the system Dock was given back (no dock window).
    storeSettings({ { "palvo.hidesSystemDock", true } });
    installWorld();
    AppDelegate delegate;
    // No loader is set, so the dock does not show and start-up has already given the system Dock
    // back.
    delegate.applicationDidFinishLaunching();
    ASSERT_FALSE(snapshotStored());
    // Installed after start-up here, so a relaunch in the timeline could only come from the
    // ending.
    recordRelaunches();
    timeline->clear();
    // Taken just before the ending, because the test is about nothing changing from here on.
    const PlistValue::Dictionary dockBefore = storedDock();

    delegate.applicationWillTerminate();

    EXPECT_EQ(*timeline, (QStringList { "log Palvo session ended", "close reporting" }));
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(dockBefore));
}

TEST_F(Termination, QuittingWhileTheOnboardingWindowIsOpenStillEndsTheSession)
{
    installWorld(allGranted().permission(Permission::accessibility, PermissionStatus::denied));
    recordRelaunches();
    AppDelegate delegate;
    // Ignores the callback, so the onboarding window counts as open until the app quits.
    delegate.setPermissionsWindowPresenter([](const QList<Permission>&, std::function<void()>) {});
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(delegate.isPermissionsWindowOpen());
    timeline->clear();

    delegate.applicationWillTerminate();

    // Nothing was stored about hiding, yet a relaunch is expected: a first run hides the system
    // Dock before the onboarding completes, so quitting there has to bring it back.
    EXPECT_EQ(*timeline, (QStringList { "log Palvo session ended", "relaunch system Dock", "close reporting" }));
    EXPECT_EQ(reporter->logs.last().attribute("session.phase"), QVariant(QStringLiteral("end")));
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(userDock()));
}

// ---- The usage logs ----

QStringList keys(const StructuredLog& log)
{
    QStringList names;
    for (const auto& [name, value] : log.attributes)
        names.append(name);
    return names;
}

TEST_F(AppWorld, BothSessionLogsCarryTheSessionAndThePermissionState)
{
    // Required: Full Disk Access denied. Optional: Finder automation denied, location
    // not determined (pending until onboarding completes).
    installWorld(allGranted()
            .permission(Permission::userFolders, PermissionStatus::denied)
            .permission(Permission::finderAutomation, PermissionStatus::denied)
            .permission(Permission::location, PermissionStatus::notDetermined));
    // The build number is left out on purpose, and the log must then say "unknown" instead of
    // dropping the attribute.
    AppDelegate delegate(BundleInfo { QStringLiteral("2.4.1"), std::nullopt });
    delegate.applicationDidFinishLaunching();
    // 0.0999 seconds are 99.9 milliseconds, which must come out as 99.
    advance(0.0999);
    delegate.applicationWillTerminate();

    ASSERT_EQ(reporter->logs.size(), 2);
    const StructuredLog& started = reporter->logs.at(0);
    const StructuredLog& ended = reporter->logs.at(1);
    EXPECT_EQ(started.message, "Palvo session started");
    EXPECT_EQ(ended.message, "Palvo session ended");
    EXPECT_EQ(started.level, LogLevel::Info);
    const QStringList expectedKeys { "scope", "session.id", "session.phase", "app.version", "app.build", "permissions.required_granted",
        "permissions.setup_complete", "permissions.onboarding_completed", "permissions.missing_required_count", "permissions.missing_count" };
    EXPECT_EQ(keys(started), expectedKeys);
    // The ending log has the same attributes in the same order, with the duration added at the
    // end.
    EXPECT_EQ(keys(ended), expectedKeys + QStringList { "session.duration_ms" });

    // A UUID in lower case and without braces.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(delegate.sessionID()).hasMatch());
    // One required permission is missing, and the two optional ones bring missing_count to 3. The
    // comparison covers names, order and values, and the counts are 64-bit integers.
    const QList<QPair<QString, QVariant>> expected {
        { "scope", QStringLiteral("session") },
        { "session.id", delegate.sessionID() },
        { "session.phase", QStringLiteral("start") },
        { "app.version", QStringLiteral("2.4.1") },
        { "app.build", QStringLiteral("unknown") },
        { "permissions.required_granted", false },
        { "permissions.setup_complete", false },
        { "permissions.onboarding_completed", false },
        { "permissions.missing_required_count", qint64(1) },
        { "permissions.missing_count", qint64(3) },
    };
    EXPECT_EQ(started.attributes, expected);
    EXPECT_EQ(ended.attribute("session.id"), QVariant(delegate.sessionID()));
    EXPECT_EQ(ended.attribute("session.phase"), QVariant(QStringLiteral("end")));
    EXPECT_EQ(ended.attribute("session.duration_ms"), QVariant(qint64(99))) << "truncated, not rounded";
}

TEST_F(AppWorld, TheAttributesFollowTheOnboardingAndTheSkippedPermissions)
{
    // Onboarding done, the denied required permission skipped: nothing is pending, but
    // it still counts as missing.
    storeSettings({ { kOnboardingKey, true }, { "palvo.skippedPermissions", PlistValue::Array { PlistValue("screenCapture"), PlistValue(7) } } });
    installWorld(allGranted()
            .permission(Permission::screenCapture, PermissionStatus::denied)
            .permission(Permission::location, PermissionStatus::notDetermined));
    AppDelegate delegate;
    // Asked for directly, without a start-up, so the stored settings and the simulated permissions
    // decide the values.
    const auto attributes = delegate.sessionAttributes("start");
    // A name that is not found gives an invalid QVariant, which equals none of the values expected
    // below.
    auto value = [&](const char* key) {
        for (const auto& [name, v] : attributes)
            if (name == key)
                return v;
        return QVariant();
    };
    // Setup is complete because nothing is left to ask, while required_granted stays false because
    // skipping does not grant. The missing count is 2: the skipped screen recording and the
    // undetermined location.
    EXPECT_EQ(value("permissions.setup_complete"), QVariant(true));
    EXPECT_EQ(value("permissions.onboarding_completed"), QVariant(true));
    EXPECT_EQ(value("permissions.required_granted"), QVariant(false));
    EXPECT_EQ(value("permissions.missing_required_count"), QVariant(qint64(1)));
    EXPECT_EQ(value("permissions.missing_count"), QVariant(qint64(2)));
}

// Every row has the same message, so the result depends on the attributes alone. The scope has to
// be a text equal to "session" in lower case; a number, a boolean or "Session" is refused.
TEST(SessionLogFilter, PassesOnlyLogsScopedToTheSession)
{
    struct Case {
        const char* name;
        QList<QPair<QString, QVariant>> attributes;
        bool kept;
    } cases[] = {
        { "session scope", { { "scope", QStringLiteral("session") } }, true },
        { "session scope among others", { { "site", QStringLiteral("x") }, { "scope", QStringLiteral("session") } }, true },
        { "other scope", { { "scope", QStringLiteral("data-integrity") } }, false },
        { "scope not a text", { { "scope", qint64(1) } }, false },
        { "scope as a boolean", { { "scope", true } }, false },
        { "no scope", { { "session.id", QStringLiteral("a") } }, false },
        { "no attributes", {}, false },
        { "scope in another case", { { "scope", QStringLiteral("Session") } }, false },
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure, which would otherwise not say which row it came from.
        SCOPED_TRACE(c.name);
        StructuredLog log;
        log.message = "Palvo session started";
        log.attributes = c.attributes;
        EXPECT_EQ(AppDelegate::sessionLogFilter(log), c.kept);
    }
}

TEST(UsageReportingOptions, TakeTheEndpointFromTheSettingsAndKeepEverythingElseOff)
{
    // Checked before the setting is written, so an endpoint built into the app would show.
    EXPECT_TRUE(AppDelegate::usageReportingOptions().endpoint.isEmpty()) << "nothing built in";
    UserDefaults::standard().set(AppDelegate::kUsageReportingEndpointKey, PlistValue(QStringLiteral("https://key@ingest.example/42")));

    const UsageReportingOptions options = AppDelegate::usageReportingOptions();
    EXPECT_EQ(options.endpoint, "https://key@ingest.example/42");
    // Joined into one check: a single option switched on makes it fail.
    EXPECT_FALSE(options.attachesPersonalInformation || options.installsCrashHandler || options.tracksSessions
        || options.tracksWatchdogTerminations || options.tracksAppHangs || options.recordsNetworkBreadcrumbs
        || options.sendsErrorEvents || options.sendsSpans);
    EXPECT_EQ(options.traceSampleRate, 0.0);
    EXPECT_EQ(options.shutdownTimeLimit, 2.0);
    EXPECT_TRUE(options.sendsStructuredLogs);
    // Asserted, because calling an empty std::function throws.
    ASSERT_TRUE(options.logFilter);
    StructuredLog foreign;
    foreign.attributes = { { "scope", QStringLiteral("data-integrity") } };
    // Calls the filter through the options, which shows that the client is given one that refuses
    // other scopes.
    EXPECT_FALSE(options.logFilter(foreign));
}

} // namespace

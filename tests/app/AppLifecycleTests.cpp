#include "app/AppDelegate.h"
#include "app/services/AppUpdateService.h"
#include "app/services/ApplicationInstallService.h"
#include "platform/SoftwareUpdater.h"
#include "platform/sim/SimApplicationInstallation.h"
#include "tests/app/AppTestWorld.h"
#include "widget_plugins/ExternalWidgetLoader.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// An updater that says what it was asked.
class RecordingUpdater final : public SoftwareUpdater {
public:
    // The tests set these two switches before start-up, because observeChanges below drops its
    // callback and a later change would not be announced.
    bool canCheck = true;
    bool checks = true;
    // Both kinds of check append here, so the list tells a check the user asked for from one made
    // in the background.
    QStringList asked;
    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return checks; }
    void setAutomaticallyChecksForUpdates(bool value) override { checks = value; }
    bool automaticallyDownloadsUpdates() const override { return false; }
    void setAutomaticallyDownloadsUpdates(bool) override {}
    double updateCheckInterval() const override { return 86400; }
    void setUpdateCheckInterval(double) override {}
    Cancellable observeChanges(std::function<void()>) override { return {}; }
    void checkForUpdates() override { asked << "check"; }
    void checkForUpdatesInBackground() override { asked << "background check"; }
};

TEST_F(AppWorld, MovingIntoTheApplicationsFolderEndsStartUpBeforeAnythingElseStarts)
{
    installWorld();
    auto installation = std::make_shared<SimApplicationInstallation>(QStringLiteral("/Users/demo/Downloads/Palvo.app"));
    Platform::install<ApplicationInstallation>(installation);
    auto updater = std::make_shared<RecordingUpdater>();
    Platform::install<SoftwareUpdater>(updater);
    // The answer has to be waiting before start-up, because the question comes up inside
    // applicationDidFinishLaunching.
    desktop->answerNextAlert(0); // "Move to Applications"
    AppDelegate delegate;
    bool dockShown = false;
    // The assignment yields true, so the loader would report success as well as record that it was
    // called.
    delegate.setDockWindowLoader([&] { return dockShown = true; });

    delegate.applicationDidFinishLaunching();

    // The move has to be the last step. If start-up went on, the updater and the dock would start
    // in a process that has already handed over to the copy in the Applications folder.
    EXPECT_EQ(delegate.steps().last(), "movedToApplications");
    EXPECT_FALSE(delegate.steps().contains("startUpdater"));
    EXPECT_TRUE(updater->asked.isEmpty());
    EXPECT_FALSE(dockShown);
    EXPECT_EQ(installation->launched, QStringList { "/Applications/Palvo.app" });
    EXPECT_TRUE(reporter->logs.isEmpty()) << "no \"Palvo session started\" for a process that moved";

    // Termination still reports the end of this run.
    delegate.applicationWillTerminate();
    ASSERT_FALSE(reporter->logs.isEmpty());
    EXPECT_EQ(reporter->logs.last().message, "Palvo session ended");
}

struct UpdateGateCase {
    const char* name;
    bool checks, canCheck;
    // The requests expected from start-up alone, before the test asks for a check itself.
    QStringList asked;
};

class BackgroundUpdateCheck : public AppWorld, public ::testing::WithParamInterface<UpdateGateCase> {};

// Start-up asks for a background check when both switches are on. A check the user asks for
// depends on canCheck alone, so the two paths are compared separately.
TEST_P(BackgroundUpdateCheck, FollowsTheAutomaticSwitchAndWhetherACheckCanStart)
{
    const UpdateGateCase& c = GetParam();
    installWorld();
    auto updater = std::make_shared<RecordingUpdater>();
    updater->checks = c.checks;
    updater->canCheck = c.canCheck;
    Platform::install<SoftwareUpdater>(updater);
    AppDelegate delegate;
    delegate.setDockWindowLoader([] { return true; });
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(updater->asked, c.asked);
    // "Check for Updates…" is enabled exactly while a check can start.
    EXPECT_EQ(delegate.validateCheckForUpdates(), c.canCheck);
    // Called even when validation says no, so the delegate itself has to hold the request back.
    // The list is searched for a whole entry, so "background check" does not count as "check".
    delegate.checkForUpdates();
    EXPECT_EQ(updater->asked.contains("check"), c.canCheck);
}

// In AutomaticChecksOff start-up asks for nothing, yet the user's own check still goes through
// because canCheck is true. In CannotCheck both lists stay empty. The names become part of the
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, BackgroundUpdateCheck,
    ::testing::Values(UpdateGateCase { "On", true, true, { "background check" } }, UpdateGateCase { "AutomaticChecksOff", false, true, {} },
        UpdateGateCase { "CannotCheck", true, false, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppWorld, StartUpCreatesTheWidgetsFolderAndRegistersTheInstalledPlugIns)
{
    // The plug-in has to be on disk before start-up, which looks for external widgets once among
    // its steps.
    const QString bundle = QDir(ExternalWidgetLoader::widgetsFolder()).filePath("clock.palvowidget");
    ASSERT_TRUE(QDir().mkpath(bundle));
    QFile manifest(QDir(bundle).filePath("manifest.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"identifier": "com.example.clock", "displayName": "Clock", "systemImageName": "clock"})");
    // Closing writes out the buffered text, so the loader finds a complete manifest.
    manifest.close();
    installWorld();
    AppDelegate delegate;
    delegate.setDockWindowLoader([] { return true; });

    delegate.applicationDidFinishLaunching();

    const ExternalWidgetRegistration* clock = ExternalWidgetRegistry::shared().registration("com.example.clock");
    // Stops the test here when the plug-in was not registered, before the pointer is used.
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->metadata.displayName, "Clock");
    EXPECT_EQ(clock->metadata.displaySystemImageName(), "clock");
}

TEST_F(AppWorld, TheActivationPolicyIsRegularOnlyWhileTheOnboardingOrSettingsWindowNeedsIt)
{
    // One denied permission is enough to make start-up open the onboarding window.
    installWorld(allGranted().permission(Permission::screenCapture, PermissionStatus::denied));
    AppDelegate delegate;
    QList<ActivationPolicy> policies;
    delegate.setActivationPolicyHandler([&](ActivationPolicy policy) { policies << policy; });
    std::function<void()> complete;
    // Keeps the completion callback instead of calling it, so the test decides when onboarding
    // ends.
    delegate.setPermissionsWindowPresenter([&](const QList<Permission>&, std::function<void()> onComplete) { complete = std::move(onComplete); });
    delegate.setDockWindowLoader([] { return true; });

    delegate.applicationDidFinishLaunching();
    // Start-up sets accessory first, and opening the onboarding window then raises it to regular.
    // The whole list is compared, so an extra switch in between would fail too.
    EXPECT_EQ(policies, (QList<ActivationPolicy> { ActivationPolicy::accessory, ActivationPolicy::regular }));
    delegate.showSettingsWindow();
    // Closing the settings window goes back to accessory although onboarding is open.
    delegate.settingsWindowDidClose();
    EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::accessory);
    complete();
    // Completing the onboarding leaves the policy at accessory and goes on to show the dock.
    EXPECT_EQ(delegate.activationPolicy(), ActivationPolicy::accessory);
    EXPECT_TRUE(delegate.isMainWindowShown());
}

} // namespace

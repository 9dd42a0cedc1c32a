/*
 * Covers the settings panes for permissions, updates and the widget store. The permissions pane
 * turns simulated statuses into blocks that tests look up by permission, the updates pane reads
 * and writes an updater registered with Platform before the pane is made, and the widget pane is
 * watched from its first state to its settled one. Shared instances outlive a pane, so a test that
 * swaps the updater resets them before it installs the next one.
 */
#include "app/services/AppUpdateService.h"
#include "app/services/AppcastUpdater.h"
#include "app/services/PermissionsService.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/SoftwareUpdater.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_window/PermissionsSettingsViewModel.h"
#include "settings_window/UpdatesSettingsViewModel.h"
#include "settings_window/WidgetsSettingsViewModel.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

using S = PermissionStatus;

TEST(PermissionsPane, ShowsStatusMethodAndTheActionsEachPermissionHas)
{
    auto desktop = SimDesktopBuilder()
                       .permission(Permission::userFolders, S::granted)
                       .permission(Permission::accessibility, S::denied)
                       .permission(Permission::finderAutomation, S::notDetermined)
                       .permission(Permission::systemEventsAutomation, S::notDetermined)
                       .install();
    PermissionsSettingsViewModel pane;
    // Asks the pane again on each call, so a check sees the current state, and returns a copy that
    // stays valid when the list changes. A permission without a block yields a default one, whose
    // fields then fail the comparison.
    auto block = [&pane](Permission permission) {
        for (const PermissionBlock& b : pane.blocks())
            if (b.permission == permission)
                return b;
        return PermissionBlock {};
    };
    // Four permissions were given a status above, yet six blocks are expected: the list does not
    // depend on which statuses were set.
    EXPECT_EQ(pane.blocks().size(), 6) << "System Events has its block: its failure message points at it";
    EXPECT_EQ(block(Permission::userFolders).statusWord, "Granted");
    EXPECT_EQ(block(Permission::userFolders).methodName, "Full Disk Access");
    EXPECT_EQ(block(Permission::userFolders).requestTitle, "");
    EXPECT_EQ(block(Permission::accessibility).statusWord, "Missing");
    EXPECT_EQ(block(Permission::accessibility).statusColor, "orange");
    EXPECT_EQ(block(Permission::accessibility).methodName, "");
    EXPECT_EQ(block(Permission::finderAutomation).statusWord, "Not Determined");
    // No outcome has been recorded for Finder yet, so there is nothing to forget.
    EXPECT_FALSE(block(Permission::finderAutomation).showsForget);

    // A Finder script records its outcome: "Forget Status" appears and takes it back.
    int changes = 0;
    QObject::connect(&pane, &PermissionsSettingsViewModel::blocksChanged, [&] { ++changes; });
    // Goes to the shared service and not to the pane, which has to notice the change by itself.
    PermissionsService::shared().setFinderAutomationStatus(S::denied);
    // A lower bound, because one status change may be announced more than once.
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(block(Permission::finderAutomation).showsForget);
    pane.forgetStatus("finderAutomation");
    EXPECT_EQ(block(Permission::finderAutomation).statusWord, "Not Determined");
    // Forgetting removes the stored key instead of writing "not determined" into it, so the
    // absence of the key is what counts.
    EXPECT_FALSE(UserDefaults::standard().objectExists(PermissionsService::finderAutomationStatusKey));

    // Full Disk Access granted in the system's settings shows after a re-check.
    desktop->setPermission(Permission::accessibility, S::granted);
    // The simulated system changed without passing through the service, so the pane is told to
    // read the statuses again.
    pane.recheck();
    EXPECT_EQ(block(Permission::accessibility).statusWord, "Granted");
}

// An updater whose state is plain public fields: tests set them before making a pane and read them
// after the pane has written. Checking for updates is never possible and does nothing.
// observeChanges() drops its callback, so a pane gets no notice from here and must show the effect
// of its own setters without one.
class FixedUpdater final : public SoftwareUpdater {
public:
    bool checks = false;
    bool downloads = true;
    // Half an hour in seconds, which matches none of the four named intervals and therefore reads
    // as "Custom".
    double interval = 1800;
    bool canCheckForUpdates() const override { return false; }
    bool automaticallyChecksForUpdates() const override { return checks; }
    void setAutomaticallyChecksForUpdates(bool value) override { checks = value; }
    bool automaticallyDownloadsUpdates() const override { return false; }
    void setAutomaticallyDownloadsUpdates(bool) override {}
    double updateCheckInterval() const override { return interval; }
    void setUpdateCheckInterval(double value) override { interval = value; }
    Cancellable observeChanges(std::function<void()>) override { return {}; }
    void checkForUpdates() override {}
    void checkForUpdatesInBackground() override {}
    bool downloadsUpdates() const override { return downloads; }
};

TEST(UpdatesPane, TheScheduleFollowsAutomaticChecksAndAnOtherIntervalIsCustom)
{
    // Kept here as well as in Platform, so that the fields can be inspected after the pane has
    // changed them.
    auto updater = std::make_shared<FixedUpdater>();
    Platform::install<SoftwareUpdater>(updater);
    UpdatesSettingsViewModel pane;
    EXPECT_FALSE(pane.canCheckForUpdates());
    EXPECT_FALSE(pane.property("scheduleEnabled").toBool());
    EXPECT_EQ(pane.intervalName(), "Custom");
    // With no named interval matching, no entry of the list is selected.
    EXPECT_EQ(pane.intervalIndex(), -1);
    pane.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(updater->checks);
    EXPECT_TRUE(pane.property("scheduleEnabled").toBool());
    // Index 2 is "Weekly" in the list below: 7 * 24 * 3600 = 604800 seconds.
    pane.setIntervalIndex(2);
    EXPECT_EQ(updater->interval, 604800);
    EXPECT_EQ(pane.intervalName(), "Weekly");
    EXPECT_EQ(pane.intervalNames(), (QStringList { "Hourly", "Daily", "Weekly", "Monthly" }));
}

TEST(UpdatesPane, TheDownloadSwitchIsOffWithItsReasonWhereTheUpdaterDownloadsNothing)
{
    const struct {
        bool downloads;
        bool checks;
        bool enabled;
    } cases[] = { { true, true, true }, { true, false, false }, { false, true, false }, { false, false, false } };
    for (const auto& c : cases) {
        // Drops the shared state of the previous case, so that the pane meets this case's updater
        // and not an earlier one.
        SharedInstances::resetForTesting();
        auto updater = std::make_shared<FixedUpdater>();
        updater->downloads = c.downloads;
        updater->checks = c.checks;
        Platform::install<SoftwareUpdater>(updater);
        UpdatesSettingsViewModel pane;
        EXPECT_EQ(pane.downloadsEnabled(), c.enabled) << c.downloads << c.checks;
        EXPECT_EQ(pane.downloadsNote().isEmpty(), c.downloads) << c.downloads << c.checks;
    }
    // This desktop's updater only names a release's page.
    SharedInstances::resetForTesting();
    Platform::install<SoftwareUpdater>(std::make_shared<AppcastUpdater>(QStringLiteral("1.0")));
    UpdatesSettingsViewModel pane;
    // Automatic checks are on, which rules them out as the reason for the disabled switch.
    pane.setAutomaticallyChecksForUpdates(true);
    EXPECT_FALSE(pane.downloadsEnabled());
    EXPECT_EQ(pane.downloadsNote(), "Palvo only tells you where to get a new release here; it never downloads or installs one, so this setting has no effect.");
}

TEST(WidgetStorePane, StartsLoadingWithNothingAndThenReadsUnavailable)
{
    WidgetsSettingsViewModel pane;
    // Read before any pending work has run, so this is the state a view would show first.
    EXPECT_EQ(pane.marketplaceState(), "loading");
    EXPECT_TRUE(pane.entries().isEmpty());
    EXPECT_FALSE(pane.hasPendingChanges());
    EXPECT_TRUE(pane.bundlePendingDeletion().isEmpty());
    EXPECT_TRUE(pane.installError().isEmpty());
    EXPECT_TRUE(pane.installsInProgress().isEmpty());
    // The outcome arrives with the pending work, not during construction.
    test::runUntilIdle();
    EXPECT_EQ(pane.marketplaceState(), "unavailable");
}

} // namespace

/*
 * Runs start-up from many stored settings and checks the order of its steps, the system Dock, the
 * login item and the onboarding window. A test stores its settings, installs the simulated world,
 * gives the delegate its window loaders and calls applicationDidFinishLaunching. Two records tell
 * the order: the delegate's list of steps, and the fixture's timeline, to which the reporting
 * client and the window callbacks add entries. The later tests make something go wrong, such as a
 * hide left by a dead process or a dock window that does not load, and check that the user still
 * ends up with a dock or an honest message.
 */
#include "app/AppDelegate.h"
#include "app/services/SystemDockVisibilityService.h"
#include "dock_model/DockBadgeService.h"
#include "dock_model/TileStore.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/app/AppTestWorld.h"
#include "tests/support/LosingWritesStorage.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The steps that come before the settings make a difference. The test compares the complete list,
// so a step added to start-up has to be added here at its exact place. A stale hide is repaired
// before the move is offered, so the repair has happened even if the move ends the run.
const QStringList kFirstSteps {
    "startUsageReporting",
    "setAccessibilityMessagingTimeout",
    "setAccessoryActivationPolicy",
    "recoverStaleHide",
    "offerToMoveIfNeeded",
    "startUpdater",
    "startLaunchpadHotKey",
    "startLaunchpadOverlay",
    "checkForUpdatesInBackground",
    "startWindowReservation",
    "startDockBadgePolling",
    "discoverExternalWidgets",
};

// The end of start-up when no permission is pending. The login default comes after the main window
// step, which is why a first run turns the login item on last. With a pending permission and an
// onboarding window, the last three wait until that window completes.
const QStringList kLastSteps {
    "importSystemDockItems",
    "startProfileTriggerEngine",
    "refreshPermissions",
    "reportSessionStarted",
    "markOnboardingCompleted",
    "showMainWindow",
    "applyOpensAtLoginDefault",
};

struct StartCase {
    const char* name;
    // A key left out here counts as not stored, which is how the cases describe a first run.
    PlistValue::Dictionary settings;
    LoginItemStatus loginItemBefore;
    // Makes the login item answer a registration with an error and stay as it was.
    bool loginItemRefuses;
    // Expected.
    QStringList middleSteps;
    // Whether the system Dock is hidden at the end, which also holds for a first run with nothing
    // stored.
    bool hidesSystemDock;
    QString orientation; // of the hidden system Dock
    LoginItemStatus loginItemAfter;
    bool opensAtLoginAfter;
    // Counts the attempts, so a refused registration is one too.
    int registrations;
};

class StartupOrder : public AppWorld, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartupOrder, BringsTheServicesUpInOrderAndFollowsTheSettings)
{
    const StartCase& c = GetParam();
    // The settings and the login item have to be in place before start-up, which reads them to
    // choose its steps.
    storeSettings(c.settings);
    loginItem->current = c.loginItemBefore;
    if (c.loginItemRefuses)
        loginItem->refuseWith = "The operation couldn’t be completed.";
    installWorld();
    AppDelegate delegate;
    // The loader adds its own entry to the timeline, so the moment the dock shows can be compared
    // with the reporting entries.
    delegate.setDockWindowLoader([this] {
        timeline->append("dock window");
        return true;
    });

    delegate.applicationDidFinishLaunching();

    // The middle part is the one that differs between cases. For a hidden Dock and an accepted
    // login setting it is hideSystemDock, syncSystemDockOrientation, setLaunchAtLogin.
    EXPECT_EQ(delegate.steps(), kFirstSteps + c.middleSteps + kLastSteps);
    EXPECT_TRUE(delegate.isMainWindowShown());
    EXPECT_TRUE(DockBadgeService::shared().isPolling());

    // The reporting client comes first and the start log goes out before the dock shows.
    EXPECT_EQ(*timeline, (QStringList { "start reporting", "log Palvo session started", "dock window" }));
    ASSERT_FALSE(desktop->requests().isEmpty());
    EXPECT_EQ(desktop->requests().first(), "setMessagingTimeout 1") << "before any other request of the platform";

    // The system Dock: hidden with the user's values saved and a watchdog guarding them,
    // or left exactly as the user had it.
    if (c.hidesSystemDock) {
        // First the stored values are checked, then, after the wait, what the running Dock took
        // from them. The two can differ until the Dock has been relaunched.
        EXPECT_EQ(PlistValue(storedDock()), PlistValue(hiddenUserDock(c.orientation)));
        EXPECT_TRUE(snapshotStored());
        EXPECT_TRUE(stateFileExists());
        EXPECT_EQ(launcher->launches.size(), 1u);
        advance(1.0); // the simulated Dock comes back and reads its domain
        EXPECT_EQ(desktop->systemDockPreferences().at("autohide-delay"), PlistValue(1000.0));
        EXPECT_EQ(desktop->systemDockPreferences().at("orientation"), PlistValue(c.orientation));
    } else {
        EXPECT_EQ(PlistValue(storedDock()), PlistValue(userDock()));
        EXPECT_FALSE(snapshotStored());
        EXPECT_FALSE(stateFileExists());
        EXPECT_TRUE(launcher->launches.empty());
        // The restore step runs in these cases too, but with nothing to restore it must not
        // restart a Dock the user is looking at.
        EXPECT_FALSE(desktop->requests().contains("relaunch com.apple.dock"));
    }

    // The login item and the setting agree, and the first run turned it on once.
    EXPECT_EQ(loginItem->current, c.loginItemAfter);
    // The status alone would not show a needless second registration, so the calls are counted as
    // well.
    EXPECT_EQ(loginItem->registerCalls, c.registrations);
    EXPECT_EQ(setting("palvo.opensAtLogin"), PlistValue(c.opensAtLoginAfter));
    EXPECT_EQ(setting(kOnboardingKey), PlistValue(true));
}

// Parts for middleSteps: one of the first two for the system Dock, followed by one of the last two
// for the login item.
const QStringList kHides { "hideSystemDock", "syncSystemDockOrientation" };
const QStringList kRestores { "restoreSystemDock" };
const QStringList kLogin { "setLaunchAtLogin" };
// After a refusal a second step copies the login item's real state back into the setting, so true
// becomes false in the refused case.
const QStringList kLoginRefused { "setLaunchAtLogin", "syncOpensAtLoginFromLoginItem" };

// The user's Dock sits on the left. With windowPosition set to bottom the hidden Dock is expected
// at the bottom, and without it the left edge stays. In the first run with nothing stored, the
// login item goes from notRegistered to enabled with one registration. When it is already enabled
// the setting becomes true with none. In the refused case one attempt is counted, the item stays
// notRegistered and the setting ends as false.
INSTANTIATE_TEST_SUITE_P(Settings, StartupOrder,
    ::testing::Values(
        StartCase { "HidesTheSystemDockAndRegistersTheLoginItem",
            { { "palvo.hidesSystemDock", true }, { "palvo.opensAtLogin", true }, { "palvo.windowPosition", "bottom" } },
            LoginItemStatus::notRegistered, false, kHides + kLogin, true, "bottom", LoginItemStatus::enabled, true, 1 },
        StartCase { "HidingKeepsTheSystemDocksEdgeWhenTheDockFollowsIt",
            { { "palvo.hidesSystemDock", true }, { "palvo.opensAtLogin", false } },
            LoginItemStatus::notRegistered, false, kHides + kLogin, true, "left", LoginItemStatus::notRegistered, false, 0 },
        StartCase { "ShowsTheSystemDockAndUnregistersTheLoginItem",
            { { "palvo.hidesSystemDock", false }, { "palvo.opensAtLogin", false } },
            LoginItemStatus::enabled, false, kRestores + kLogin, false, {}, LoginItemStatus::notRegistered, false, 0 },
        StartCase { "FirstRunHidesAndTurnsLaunchAtLoginOnWhenTheDockShows",
            {},
            LoginItemStatus::notRegistered, false, kHides + kLogin, true, "left", LoginItemStatus::enabled, true, 1 },
        StartCase { "FirstRunWithTheLoginItemAlreadyOnKeepsIt",
            { { "palvo.hidesSystemDock", false } },
            LoginItemStatus::enabled, false, kRestores + kLogin, false, {}, LoginItemStatus::enabled, true, 0 },
        StartCase { "ARefusedRegistrationBringsTheSettingInLineWithTheLoginItem",
            { { "palvo.hidesSystemDock", false }, { "palvo.opensAtLogin", true } },
            LoginItemStatus::notRegistered, true, kRestores + kLoginRefused, false, {}, LoginItemStatus::notRegistered, false, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppWorld, StartupImportsTheSystemDocksItemsOnceBeforeTheDockShows)
{
    installWorld(allGranted().installedApp("com.apple.Safari", "Safari").installedApp("com.apple.mail", "Mail")
                     .systemDockItems({ "com.apple.Safari", "com.apple.mail" }));
    AppDelegate delegate;
    QStringList pinnedWhenShown;
    // The pinned items are read inside the loader. Read after start-up, they would look right even
    // if the import had come after the dock.
    delegate.setDockWindowLoader([&pinnedWhenShown] {
        for (const PinnedTileItem& item : PalvoPreferences::shared().pinnedItems())
            pinnedWhenShown.append(item.id);
        return true;
    });

    delegate.applicationDidFinishLaunching();

    EXPECT_EQ(pinnedWhenShown, (QStringList { "app:com.apple.Safari", "app:com.apple.mail" }));
}

TEST_F(AppWorld, StartupRepairsAHideADeadProcessLeftBeforeHidingAgain)
{
    // The last run died with the system Dock hidden: hiding values on disk, the user's
    // values only in the snapshot, no state file.
    SystemDockSnapshot snapshot;
    // Fills in a marker for every managed key, and the two lines after the loop replace it where
    // the user had a value. The restored domain must then equal userDock().
    for (const char* key : managedDockKeys)
        snapshot.emplace(key, PlistValue(kSystemDockNullMarker));
    snapshot["orientation"] = "left";
    snapshot["autohide"] = false;
    // With hiding switched off, the only relaunch expected comes from the repair, and the ordinary
    // restore step must add none.
    storeSettings({ { kSnapshotKey, PlistValue(snapshot) }, { "palvo.hidesSystemDock", false } });
    installWorld();
    defaultsStorage().setDomain(kDockDomain, hiddenUserDock());
    // The line above writes to the storage underneath, so the domain has to read its values again
    // before start-up looks at them.
    UserDefaults::domain(kDockDomain).reload();
    AppDelegate delegate;
    delegate.setDockWindowLoader([] { return true; });

    delegate.applicationDidFinishLaunching();

    EXPECT_EQ(PlistValue(storedDock()), PlistValue(userDock()));
    EXPECT_FALSE(snapshotStored());
    EXPECT_EQ(desktop->requests().count("relaunch com.apple.dock"), 1) << "repaired once; the restore that follows has nothing to do";
}

// ---- The onboarding window ----

TEST_F(AppWorld, APendingPermissionOpensTheOnboardingWindowAndTheDockWaitsForIt)
{
    // One denied permission, with the onboarding flag not stored, is enough to count as pending.
    installWorld(allGranted().permission(Permission::screenCapture, PermissionStatus::denied));
    AppDelegate delegate;
    delegate.setDockWindowLoader([this] {
        timeline->append("dock window");
        return true;
    });
    QList<Permission> shown;
    std::function<void()> complete;
    // The callback is moved out and kept, so start-up returns with the window open and the test
    // can look at the state in between.
    delegate.setPermissionsWindowPresenter([&](const QList<Permission>& pending, std::function<void()> onComplete) {
        timeline->append("onboarding window");
        shown = pending;
        complete = std::move(onComplete);
    });

    delegate.applicationDidFinishLaunching();

    EXPECT_EQ(shown, QList<Permission> { Permission::screenCapture });
    // The session log does not wait for the onboarding, but the dock does: it is missing here and
    // comes last once the callback has run.
    EXPECT_EQ(*timeline, (QStringList { "start reporting", "log Palvo session started", "onboarding window" }));
    EXPECT_TRUE(delegate.isPermissionsWindowOpen());
    EXPECT_FALSE(delegate.isMainWindowShown());
    EXPECT_FALSE(setting(kOnboardingKey).isValid());
    EXPECT_FALSE(setting("palvo.opensAtLogin").isValid()) << "the first-run default waits for the dock";

    ASSERT_TRUE(complete);
    complete();

    EXPECT_EQ(setting(kOnboardingKey), PlistValue(true));
    EXPECT_FALSE(delegate.isPermissionsWindowOpen());
    EXPECT_TRUE(delegate.isMainWindowShown());
    EXPECT_EQ(timeline->last(), "dock window");
    // Cuts the list at the onboarding step, so what follows is the work the callback took up
    // again, in order.
    EXPECT_EQ(delegate.steps().mid(delegate.steps().indexOf("showPermissionsWindow")),
        (QStringList { "showPermissionsWindow", "markOnboardingCompleted", "showMainWindow", "applyOpensAtLoginDefault" }));
    EXPECT_EQ(setting("palvo.opensAtLogin"), PlistValue(true));
}

TEST_F(AppWorld, AnOnboardingWindowCompletedAfterTheDelegateWentStillStoresTheFlag)
{
    installWorld(allGranted().permission(Permission::userFolders, PermissionStatus::denied));
    std::function<void()> complete;
    {
        AppDelegate delegate;
        // The callback outlives the delegate declared in this block. It has to store the flag
        // without reaching back into the destroyed object.
        delegate.setPermissionsWindowPresenter([&](const QList<Permission>&, std::function<void()> onComplete) { complete = std::move(onComplete); });
        delegate.applicationDidFinishLaunching();
    }
    ASSERT_TRUE(complete);
    complete();
    EXPECT_EQ(setting(kOnboardingKey), PlistValue(true));
}

TEST_F(AppWorld, WithoutAnOnboardingWindowThePendingPermissionsDoNotKeepTheDockAway)
{
    // The permission is pending, but no presenter is set. Waiting for a window that cannot open
    // would leave the user without a dock, so start-up goes on.
    installWorld(allGranted().permission(Permission::location, PermissionStatus::notDetermined));
    AppDelegate delegate;
    delegate.setDockWindowLoader([] { return true; });

    delegate.applicationDidFinishLaunching();

    EXPECT_TRUE(delegate.isMainWindowShown());
    EXPECT_FALSE(setting(kOnboardingKey).isValid()) << "onboarding is left for the window to complete";
    EXPECT_FALSE(delegate.steps().contains("markOnboardingCompleted"));
}

// ---- A dock window that does not load ----

struct MissingDockCase {
    const char* name;
    bool hidesSystemDock;
    std::optional<bool> loads; // none: no loader at all
    // True where the system Dock was hidden and no dock window took its place. With hiding
    // switched off there is nothing to give back.
    bool givesSystemDockBack;
};

class MissingDockWindow : public AppWorld, public ::testing::WithParamInterface<MissingDockCase> {};

TEST_P(MissingDockWindow, NeverLeavesTheUserWithoutADock)
{
    const MissingDockCase& c = GetParam();
    storeSettings({ { "palvo.hidesSystemDock", c.hidesSystemDock } });
    installWorld();
    AppDelegate delegate;
    // Leaving the loader unset is a case of its own, apart from a loader that returns false. Both
    // have to end the same way while the system Dock is hidden.
    if (c.loads) {
        const bool loads = *c.loads;
        delegate.setDockWindowLoader([loads] { return loads; });
    }

    delegate.applicationDidFinishLaunching();

    // No loader counts as a dock that did not show.
    EXPECT_EQ(delegate.isMainWindowShown(), c.loads.value_or(false));
    if (c.givesSystemDockBack) {
        EXPECT_EQ(PlistValue(storedDock()), PlistValue(userDock()));
        EXPECT_FALSE(snapshotStored());
        EXPECT_FALSE(stateFileExists());
        // Asserted, because the next lines read the first alert.
        ASSERT_EQ(desktop->alertsShown().size(), 1);
        EXPECT_EQ(desktop->alertsShown().first().messageText, "Palvo could not open its dock");
        EXPECT_EQ(desktop->alertsShown().first().informativeText,
            "The system Dock is back, so you still have a dock. Quit Palvo and open it again to try once more.");
    } else {
        EXPECT_TRUE(desktop->alertsShown().isEmpty());
        // Without a give-back the snapshot is there exactly when the setting hid the Dock: kept in
        // LoadsWhileHidden, absent in FailsWhileTheSystemDockShows.
        EXPECT_EQ(snapshotStored(), c.hidesSystemDock);
    }
    // The remaining steps still run, the first-run login default among them.
    EXPECT_EQ(delegate.steps().last(), "applyOpensAtLoginDefault");
    EXPECT_EQ(setting("palvo.opensAtLogin"), PlistValue(true));
}

// The first two cases reach the same result in different ways, by a loader that fails and by
// having none. The third fails as well but shows no alert, because the system Dock was visible
// throughout.
INSTANTIATE_TEST_SUITE_P(Loads, MissingDockWindow,
    ::testing::Values(
        MissingDockCase { "FailsWhileTheSystemDockIsHidden", true, false, true },
        MissingDockCase { "NoDockWindowInThisBuildWhileHidden", true, std::nullopt, true },
        MissingDockCase { "FailsWhileTheSystemDockShows", false, false, false },
        MissingDockCase { "LoadsWhileHidden", true, true, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppWorld, AMissingDockWindowDoesNotClaimTheSystemDockIsBackWhenItIsNot)
{
    // Wraps the storage in use and singles out the Dock's domain. It has to be set before start-up
    // so that the hide and the restore both go through it.
    auto storage = std::make_shared<test::LosingWritesStorage>(UserDefaults::storage(), kDockDomain);
    UserDefaults::setStorage(storage);
    installWorld();
    AppDelegate delegate;
    delegate.setDockWindowLoader([&storage] {
        // Refusing starts inside the loader, when the hide has already been written. The hide
        // therefore succeeds and the restore that follows the failed load does not.
        storage->refusing = true;
        return false;
    });

    delegate.applicationDidFinishLaunching();

    // The snapshot holds the user's values, so dropping it after a failed restore would lose them.
    EXPECT_TRUE(snapshotStored()) << "kept for the watchdog and the next start";
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_EQ(desktop->alertsShown().first().informativeText, "The system Dock could not be brought back either. Quit Palvo, and it will try again.");
}

} // namespace

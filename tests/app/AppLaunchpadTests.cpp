/*
 * Drives the launchpad from start-up through a simulated key press to the dock's tile. The overlay
 * service and the tile are shared objects, and the test reads through one what it changed through
 * the other.
 */
#include "app/AppDelegate.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "platform/sim/SimApplicationFolders.h"
#include "platform/sim/SimGlobalHotKeys.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/app/AppTestWorld.h"
#include "tiles/TileNeighbours.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

TEST_F(AppWorld, AfterStartUpTheHotKeyAndTheDockTileToggleTheLaunchpadOfTheInstalledApps)
{
    installWorld(allGranted().installedApp("com.apple.Safari", "Safari").installedApp("com.apple.mail", "Mail"));
    auto hotKeys = std::make_shared<SimGlobalHotKeys>();
    Platform::install<GlobalHotKeys>(hotKeys);
    Platform::install<ApplicationFolders>(std::make_shared<SimApplicationFolders>(*desktop));
    AppDelegate delegate;
    delegate.setDockWindowLoader([] { return true; });
    delegate.applicationDidFinishLaunching();
    runUntilIdle();

    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    ASSERT_EQ(overlay.entries().get().size(), 2);
    // Mail is expected first although Safari was installed first, so the entries do not keep the
    // order of installation.
    EXPECT_EQ(overlay.entries().get().first().id(), QStringLiteral("app:com.apple.mail"));

    // The shortcut is changed while the app runs, so runUntilIdle has to let the change take
    // effect before the key is pressed.
    PalvoPreferences::shared().launchpadShortcut.set(KeyboardShortcut { 0, KeyboardShortcut::optionFlag });
    runUntilIdle();
    ASSERT_TRUE(hotKeys->press(0, GlobalHotKeys::optionKey));
    runUntilIdle();
    EXPECT_TRUE(overlay.isPresented().get());

    // The dock's tile sees the same state and toggles it back.
    TileLaunchpad& tile = TileLaunchpad::shared();
    EXPECT_TRUE(tile.isPresented().get());
    tile.setPresented(false);
    EXPECT_FALSE(overlay.isPresented().get());
    tile.present();
    EXPECT_TRUE(overlay.isPresented().get());
    EXPECT_TRUE(tile.isPresented().get());
}

} // namespace

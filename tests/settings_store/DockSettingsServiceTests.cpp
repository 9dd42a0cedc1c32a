// The mirror of the system Dock's settings: the one-time import, the own keys, the
// user's tile sizes and the theme-aware tile size.
#include "settings_store/DockSettingsService.h"

#include "app/services/SystemDockVisibilityService.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace palvo {
namespace {

using test::storedValue;

// The doubles stay in a member, so they live as long as the test that uses them. A test that
// stores a system Dock does so before its first call to DockSettingsService::shared(), because the
// import happens when the service starts.
class DockSettings : public ::testing::Test {
protected:
    void SetUp() override { system = test::installSystemDoubles(); }

    static void storeSystemDock(PlistValue::Dictionary values)
    {
        test::defaultsStorage().setDomain(QString::fromLatin1(kSystemDockDomain), std::move(values));
    }
    // Simulates a new start of the application over the values stored so far: the next shared()
    // call builds a new service that loads again. Tests go on with the returned reference, not
    // with one taken before the call.
    static DockSettingsService& restart()
    {
        SharedInstances::resetForTesting();
        UserDefaults::resetForTesting();
        return DockSettingsService::shared();
    }

    test::SystemDoubles system;
};

TEST_F(DockSettings, TheFirstStartImportsTheSystemDockOnce)
{
    // The import takes numbers of either kind and also a number for a switch: the integer 36 and
    // the real 128.0 both become sizes, and the integer 0 for show-recents reads as false.
    storeSystemDock({ { "tilesize", PlistValue(36) }, { "largesize", PlistValue(128.0) }, { "magnification", PlistValue(true) },
        { "orientation", PlistValue("left") }, { "autohide-delay", PlistValue(0.2) }, { "show-recents", PlistValue(0) } });
    auto& dock = DockSettingsService::shared();
    EXPECT_EQ(dock.tileSize(), 36);
    EXPECT_EQ(dock.largeSize(), 128);
    EXPECT_TRUE(dock.magnification());
    EXPECT_EQ(dock.orientation(), DockSettingsOrientation::left);
    EXPECT_EQ(dock.autohideDelay(), 0.2);
    EXPECT_FALSE(dock.showRecents());
    EXPECT_EQ(storedValue("palvo.dockSettings.hasImportedSystemDockSettings"), PlistValue(true));
    // The system Dock above has no minimize effect, yet the built-in value is written too. Sizes
    // are stored as reals, so the integer 36 comes back as 36.0.
    EXPECT_EQ(storedValue("palvo.dockSettings.minimizeEffect"), PlistValue("genie"));
    EXPECT_EQ(storedValue("palvo.dockSettings.tileSize"), PlistValue(36.0));
    // The import stores a complete set of eleven keys, including the five that the system Dock did
    // not supply, such as autohide. Later starts therefore need nothing from the system domain.
    for (const char* key : { "orientation", "tileSize", "largeSize", "magnification", "autohide", "autohideDelay",
             "autohideTimeModifier", "minimizeEffect", "minimizeToApplication", "showRecents", "showProcessIndicators" })
        EXPECT_TRUE(storedValue(QStringLiteral("palvo.dockSettings.") + QLatin1StringView(key)).isValid()) << key;

    // The next start reads the own keys and never the system Dock.
    storeSystemDock({ { "tilesize", PlistValue(20) } });
    EXPECT_EQ(restart().tileSize(), 36);
}

TEST_F(DockSettings, ImportSkipsUnusableValuesAndKeepsLargeSizeAtLeastTheTileSize)
{
    // A large size of 64 under a tile size of 80 is raised to 80. The unknown names "swirl" and
    // "top" and the text "yes" leave the built-in genie, bottom and false, while the number 1
    // counts as true.
    storeSystemDock({ { "tilesize", PlistValue(80) }, { "largesize", PlistValue(64) }, { "mineffect", PlistValue("swirl") },
        { "orientation", PlistValue("top") }, { "autohide", PlistValue("yes") }, { "minimize-to-application", PlistValue(1) } });
    auto& dock = DockSettingsService::shared();
    EXPECT_EQ(dock.largeSize(), 80);
    EXPECT_EQ(dock.minimizeEffect(), DockSettingsMinimizeEffect::genie);
    EXPECT_EQ(dock.orientation(), DockSettingsOrientation::bottom);
    EXPECT_FALSE(dock.autohide());
    EXPECT_TRUE(dock.minimizeToApplication());
}

TEST_F(DockSettings, WithoutSystemDockSettingsNothingIsWrittenAndTheNextStartTriesAgain)
{
    // With an empty system domain the service runs on its built-in 48 but stores neither that
    // value nor the import mark. The missing mark is what lets the restart below import 50.
    auto& dock = DockSettingsService::shared();
    EXPECT_EQ(dock.tileSize(), 48);
    EXPECT_FALSE(storedValue("palvo.dockSettings.hasImportedSystemDockSettings").isValid());
    EXPECT_FALSE(storedValue("palvo.dockSettings.tileSize").isValid());
    storeSystemDock({ { "tilesize", PlistValue(50) } });
    EXPECT_EQ(restart().tileSize(), 50);
}

TEST_F(DockSettings, TheUsersSizeOutlivesARestartWithoutSystemDockSettings)
{
    // The built-in large size of 64 already covers 60, so it stays as it is. The restart finds no
    // system Dock to import and no mark, and still has to read the user's own key.
    DockSettingsService::shared().applyUserTileSize(60);
    auto& restarted = restart();
    EXPECT_EQ(restarted.tileSize(), 60);
    EXPECT_EQ(restarted.largeSize(), 64);
    EXPECT_FALSE(storedValue("palvo.dockSettings.hasImportedSystemDockSettings").isValid());
}

TEST_F(DockSettings, OwnKeysOfTheWrongKindKeepTheBuiltInValues)
{
    // The mark makes the service read its own keys. These are stricter than the import: the number
    // 1 is no switch here, so magnification stays false, and "soon" leaves the delay at 0.5. The
    // integer 60 is a valid size and lifts the large size from 40 to 60.
    test::storeDefaults({ { "palvo.dockSettings.hasImportedSystemDockSettings", PlistValue(true) },
        { "palvo.dockSettings.autohideDelay", PlistValue("soon") }, { "palvo.dockSettings.tileSize", PlistValue(60) },
        { "palvo.dockSettings.largeSize", PlistValue(40) }, { "palvo.dockSettings.magnification", PlistValue(1) } });
    auto& dock = DockSettingsService::shared();
    EXPECT_EQ(dock.autohideDelay(), 0.5);
    EXPECT_EQ(dock.tileSize(), 60);
    EXPECT_EQ(dock.largeSize(), 60);
    EXPECT_FALSE(dock.magnification());
}

// While Palvo hides the system Dock, its domain holds Palvo's hiding values; an import
// then reads the user's own values saved before the hide.
TEST_F(DockSettings, AnImportWhileTheSystemDockIsHiddenReadsTheUsersValues)
{
    // The user's values have to be in place before the hide, which sets them aside and then writes
    // its own over them.
    storeSystemDock({ { "autohide", PlistValue(false) }, { "autohide-delay", PlistValue(0.3) }, { "tilesize", PlistValue(40) } });
    SystemDockVisibilityService::shared().hideSystemDock();
    SystemDockVisibilityService::shared().setSystemDockOrientation(QStringLiteral("left"));
    // Proves that the domain now holds the hiding delay. Without this the checks below could pass
    // by reading the domain directly, so the test stops here if it fails.
    ASSERT_EQ(UserDefaults::domain(QString::fromLatin1(kSystemDockDomain)).object("autohide-delay"), PlistValue(1000.0));

    auto& dock = DockSettingsService::shared();
    EXPECT_FALSE(dock.autohide());
    EXPECT_EQ(dock.autohideDelay(), 0.3);
    EXPECT_EQ(dock.autohideTimeModifier(), 1.0) << "the user's Dock had none";
    EXPECT_EQ(dock.orientation(), DockSettingsOrientation::bottom) << "the user's Dock had none";
    EXPECT_EQ(dock.tileSize(), 40);

    // Moves the service away from the user's false, so that the sync has something to change and
    // its effect can be seen.
    dock.autohide.set(true);
    EXPECT_TRUE(dock.syncWithSystemDock());
    EXPECT_FALSE(dock.autohide()) << "Sync Dock reads the user's values too";
}

TEST_F(DockSettings, TheUsersSizesAreSavedAndMarked)
{
    auto& dock = DockSettingsService::shared();
    auto& prefs = PalvoPreferences::shared();
    // A tile size of 70 would exceed the large size of 64, so applying it also raises the large
    // size to 70 and stores both.
    dock.largeSize.set(64);
    dock.applyUserTileSize(70);
    EXPECT_EQ(dock.largeSize(), 70);
    EXPECT_EQ(storedValue("palvo.dockSettings.tileSize"), PlistValue(70.0));
    EXPECT_EQ(storedValue("palvo.dockSettings.largeSize"), PlistValue(70.0));
    EXPECT_TRUE(prefs.isAppearanceKeyOverridden("palvo.dockSettings.tileSize"));
    EXPECT_FALSE(storedValue("palvo.dockSettings.hasImportedSystemDockSettings").isValid()) << "saves without the mark";

    // The rule holds from the other side as well: a large size of 40 under a tile size of 48
    // becomes 48, and the tile size is not lowered.
    dock.tileSize.set(48);
    dock.applyUserLargeSize(40);
    EXPECT_EQ(dock.largeSize(), 48);
    EXPECT_TRUE(prefs.isAppearanceKeyOverridden("palvo.dockSettings.largeSize"));
}

TEST_F(DockSettings, TheEffectiveTileSizeIsTheThemesUntilTheUserSetsOne)
{
    auto& dock = DockSettingsService::shared();
    // The counter runs the read under observation, so it counts changes of whatever the effective
    // size was computed from.
    test::ChangeCounter observed([&] { dock.effectiveTileSize(); });
    test::activateTheme(QStringLiteral("theme"), "{}", R"({"tileSize":56})");
    test::runUntilIdle();
    EXPECT_EQ(dock.effectiveTileSize(), 56);
    EXPECT_EQ(observed.count(), 1);

    // The user's size changes both the value and its mark, and the effective size depends on both.
    // One call may thus notify more than once, which is why the count is checked with a lower
    // bound.
    dock.applyUserTileSize(44);
    EXPECT_EQ(dock.effectiveTileSize(), 44);
    EXPECT_GE(observed.count(), 2);

    // The user's choice outlives a restart.
    auto& restarted = restart();
    // The theme is activated again so that its 56 competes with the restored 44; the mark has to
    // decide.
    test::activateTheme(QStringLiteral("theme"), "{}", R"({"tileSize":56})");
    EXPECT_EQ(restarted.effectiveTileSize(), 44);

    // Clearing removes the mark but not the stored 44. The theme's 56 wins until a theme offers 0,
    // which is not a usable size, and then the stored 44 shows through.
    PalvoPreferences::shared().clearAppearanceOverrides();
    EXPECT_EQ(restarted.effectiveTileSize(), 56);
    test::activateTheme(QStringLiteral("zero"), "{}", R"({"tileSize":0})");
    EXPECT_EQ(restarted.effectiveTileSize(), 44);
}

TEST_F(DockSettings, TheResolvedPositionFollowsBothInputs)
{
    auto& dock = DockSettingsService::shared();
    auto& prefs = PalvoPreferences::shared();
    // The window position starts as system, which follows the Dock's orientation, so the change to
    // left is seen. The explicit bottom then overrides left. Each of the two assignments notifies
    // once.
    test::ChangeCounter observed([] { resolvedDockWindowPosition(); });
    dock.orientation.set(DockSettingsOrientation::left);
    EXPECT_EQ(resolvedDockWindowPosition(), ResolvedDockWindowPosition::left);
    prefs.windowPosition.set(DockWindowPosition::bottom);
    EXPECT_EQ(resolvedDockWindowPosition(), ResolvedDockWindowPosition::bottom);
    EXPECT_EQ(observed.count(), 2);
}

} // namespace
} // namespace palvo

// Behaviour settings with effects outside the store (the system Dock, the login item)
// and the two resets.
#include "settings_store/PalvoPreferences.h"

#include "app/services/SystemDockVisibilityService.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace palvo {
namespace {

using test::storedValue;

// Settings whose change reaches the system. The doubles stand in for the Dock and the login item
// and count relaunches and registrations, so a test can tell one effect from none or two.
class BehaviorSettings : public ::testing::Test {
protected:
    void SetUp() override { system = test::installSystemDoubles(); }

    PalvoPreferences& prefs() { return PalvoPreferences::shared(); }
    // Reads the system Dock's own domain, not Palvo's. A key that was never written, or was
    // removed again, comes back as an invalid value.
    static PlistValue systemDockValue(const char* key)
    {
        return UserDefaults::domain(QString::fromLatin1(kSystemDockDomain)).object(QString::fromLatin1(key));
    }

    test::SystemDoubles system;
};

// Nothing is stored beforehand, so the system Dock counts as hidden by default and a new edge is
// passed on to it, at the cost of one relaunch.
TEST_F(BehaviorSettings, ThePositionIsWrittenIntoTheHiddenSystemDock)
{
    auto& p = prefs();
    p.windowPosition.set(DockWindowPosition::left);
    EXPECT_EQ(storedValue("palvo.windowPosition"), PlistValue("left"));
    EXPECT_EQ(test::storedSystemDock().at("orientation"), PlistValue("left")) << "synchronized for the relaunched Dock";
    EXPECT_EQ(system.dock->relaunches, 1);

    // This value names no edge of its own: the Dock keeps "left" and is not relaunched.
    p.windowPosition.set(DockWindowPosition::system);
    EXPECT_EQ(storedValue("palvo.windowPosition"), PlistValue("system"));
    EXPECT_EQ(systemDockValue("orientation"), PlistValue("left"));
    EXPECT_EQ(system.dock->relaunches, 1);
}

TEST_F(BehaviorSettings, AVisibleSystemDockIsLeftAlone)
{
    // Stored before the first use of the preferences, so no hiding or restoring takes place that
    // would add to the relaunch count.
    test::storeDefaults({ { "palvo.hidesSystemDock", PlistValue(false) } });
    prefs().windowPosition.set(DockWindowPosition::right);
    EXPECT_FALSE(systemDockValue("orientation").isValid());
    EXPECT_EQ(system.dock->relaunches, 0);
}

TEST_F(BehaviorSettings, HidingAndRestoringTheSystemDock)
{
    test::storeDefaults({ { "palvo.hidesSystemDock", PlistValue(false) }, { "palvo.windowPosition", PlistValue("bottom") } });
    // Gives the user's Dock a value to go back to, but no orientation. Restoring must therefore
    // write the one and remove the other.
    UserDefaults::domain(QString::fromLatin1(kSystemDockDomain)).set("autohide", false);
    auto& p = prefs();

    // Hiding takes a snapshot of the user's Dock settings before it is done; the restore below
    // uses it up.
    p.hidesSystemDock.set(true);
    EXPECT_EQ(systemDockValue("autohide"), PlistValue(true));
    EXPECT_EQ(systemDockValue("autohide-delay"), PlistValue(1000.0));
    EXPECT_EQ(systemDockValue("orientation"), PlistValue("bottom"));
    EXPECT_EQ(system.dock->relaunches, 2) << "hidden, then turned to Palvo's edge";
    EXPECT_TRUE(SystemDockVisibilityService::shared().hasStoredSnapshot());

    p.hidesSystemDock.set(false);
    EXPECT_EQ(systemDockValue("autohide"), PlistValue(false));
    EXPECT_FALSE(systemDockValue("orientation").isValid()) << "the user's Dock had no orientation";
    EXPECT_FALSE(SystemDockVisibilityService::shared().hasStoredSnapshot());
    // Two relaunches from hiding plus one for the restore.
    EXPECT_EQ(system.dock->relaunches, 3);
}

// While no choice is stored, the setting shows the login item's state. Once one is stored, the
// first-run default no longer has any effect.
TEST_F(BehaviorSettings, LaunchAtLoginFollowsTheLoginItem)
{
    // No stored choice and a login item that is already on: on, and the login item untouched.
    system.loginItem->current = LoginItemStatus::enabled;
    auto& p = prefs();
    EXPECT_TRUE(p.opensAtLogin());
    p.applyOpensAtLoginDefault();
    EXPECT_EQ(system.loginItem->registerCalls, 0);
    // The first-run default is recorded, so that it applies once only.
    EXPECT_EQ(storedValue("palvo.opensAtLogin"), PlistValue(true));

    // Unlike the default above, a change by the user does reach the login item.
    p.opensAtLogin.set(false);
    EXPECT_EQ(system.loginItem->unregisterCalls, 1);
    EXPECT_EQ(system.loginItem->current, LoginItemStatus::notRegistered);
    p.applyOpensAtLoginDefault();
    EXPECT_FALSE(p.opensAtLogin()) << "the user's choice stands";
}

TEST_F(BehaviorSettings, TheFirstRunTurnsLaunchAtLoginOn)
{
    // The login item starts out unregistered here, so the default has to register it, exactly
    // once.
    auto& p = prefs();
    EXPECT_FALSE(p.opensAtLogin());
    p.applyOpensAtLoginDefault();
    EXPECT_TRUE(p.opensAtLogin());
    EXPECT_EQ(system.loginItem->registerCalls, 1);
    EXPECT_EQ(storedValue("palvo.opensAtLogin"), PlistValue(true));
}

// The setting must not claim something the system refused: it goes back to false, and that value
// is stored.
TEST_F(BehaviorSettings, ARefusedRegistrationReturnsToTheSystemsState)
{
    system.loginItem->refuseWith = QStringLiteral("not allowed");
    auto& p = prefs();
    // Set up before the change, so it counts both steps: to true, then back to false after the
    // refusal.
    test::ChangeCounter observed([&] { p.opensAtLogin(); });
    p.opensAtLogin.set(true);
    EXPECT_FALSE(p.opensAtLogin());
    EXPECT_EQ(storedValue("palvo.opensAtLogin"), PlistValue(false));
    EXPECT_EQ(system.loginItem->registerCalls, 1) << "the login item is asked once";
    EXPECT_EQ(observed.count(), 2);
    // The flag is lowered again after the refusal as well, not only after a success.
    EXPECT_FALSE(p.isSyncingOpenAtLoginPreference());

    // Already in line: the value is written again and nothing else happens.
    p.syncOpensAtLoginFromLoginItem();
    EXPECT_EQ(storedValue("palvo.opensAtLogin"), PlistValue(false));
}

TEST_F(BehaviorSettings, ResetBehaviorRestoresDefaultsAndKeepsTheProfileStrip)
{
    // The Dock starts visible so that the reset, whose default is to hide it, has something to do.
    test::storeDefaults({ { "palvo.hidesSystemDock", PlistValue(false) } });
    auto& p = prefs();
    test::activateTheme(QStringLiteral("theme"), R"({"tile":{"spacing":6}})");
    p.hidesProfileStrip.set(true);
    p.autohideWindowDelay.set(3);
    p.windowAxisSizing.set(DockWindowAxisSizing::fullAxis);
    p.showsGroupedOpenedAppsInDock.set(false);
    p.widgetHoverPreviewSpans.set({});
    p.launchpadGridColumnCount.set(3);
    // Setting this marks the key as overridden by the user, which makes 5 win over the theme's 6
    // until the reset clears the mark.
    p.tileSpacing.set(5);
    p.pinnedItems.set({ PinnedTileItem::makeApp(QStringLiteral("a")) });
    p.showsActivePinnedSeparator.set(false);

    p.resetBehavior();
    EXPECT_TRUE(p.hidesProfileStrip());
    EXPECT_EQ(p.autohideWindowDelay(), 0.5);
    EXPECT_EQ(p.windowAxisSizing(), DockWindowAxisSizing::fitContent);
    EXPECT_TRUE(p.showsGroupedOpenedAppsInDock());
    EXPECT_EQ(p.widgetHoverPreviewSpans().size(), 4u);
    EXPECT_TRUE(p.opensAtLogin());
    // The reset goes through the login item too, instead of changing the stored value alone.
    EXPECT_EQ(system.loginItem->registerCalls, 1);
    EXPECT_TRUE(p.hidesSystemDock());
    EXPECT_TRUE(SystemDockVisibilityService::shared().hasStoredSnapshot()) << "the system Dock was hidden";
    // The theme shows through again: the user's appearance value stays stored, but the
    // theme's wins now.
    EXPECT_TRUE(p.userOverriddenAppearanceKeys().empty());
    EXPECT_EQ(test::storedValue("palvo.userOverriddenAppearanceKeys"), PlistValue(QStringList {}));
    EXPECT_EQ(p.effectiveTileSpacing(), 6);
    // Untouched: features, content and appearance values.
    EXPECT_EQ(p.launchpadGridColumnCount(), 3);
    EXPECT_EQ(p.tileSpacing(), 5);
    EXPECT_EQ(p.pinnedItems().size(), 1u);

    // Counted after the first reset, because only the difference matters: a second reset finds the
    // defaults in place and must not restart the Dock.
    const int relaunches = system.dock->relaunches;
    p.resetBehavior();
    EXPECT_EQ(system.dock->relaunches, relaunches) << "nothing left to change";
}

// Goes further than the behaviour reset: the user's appearance values themselves return to their
// defaults, and the override marks are cleared as well.
TEST_F(BehaviorSettings, ResetAppearanceLetsTheThemeShowThrough)
{
    auto& p = prefs();
    // The theme gives one radius for the window; the top leading corner takes its 30 from there
    // once the user's own 3 is gone.
    test::activateTheme(QStringLiteral("theme"), R"({"tile":{"spacing":6,"hover":{"opacity":0.4}},"window":{"cornerRadius":30}})");
    p.tileSpacing.set(2);
    p.tileHoverOpacity.set(0.9);
    p.windowCornerRadiusTopLeading.set(3);
    p.dividerColor.set(DockColor { 1, 0, 0 });
    p.windowTintOpacity.set(0.7);
    p.autohidesWindow.set(true);

    p.resetAppearance();
    EXPECT_TRUE(p.userOverriddenAppearanceKeys().empty());
    // The plain setting shows its default of 0, while the effective value further down is the
    // theme's 6.
    EXPECT_EQ(p.tileSpacing(), 0);
    EXPECT_EQ(p.tileHoverOpacity(), std::nullopt);
    EXPECT_EQ(p.windowCornerRadiusTopLeading(), std::nullopt);
    EXPECT_EQ(p.dividerColor(), std::nullopt);
    // A setting without a default loses its key. One with a default, such as the tint opacity, has
    // that default written instead.
    EXPECT_FALSE(test::storedValue("palvo.dividerColor").isValid());
    EXPECT_EQ(test::storedValue("palvo.windowTintOpacity"), PlistValue(0.22));
    EXPECT_EQ(p.effectiveTileSpacing(), 6);
    EXPECT_EQ(p.effectiveTileHoverOpacity(), 0.4);
    EXPECT_EQ(p.effectiveWindowCornerRadiusTopLeading(), 30);
    EXPECT_TRUE(p.autohidesWindow()) << "behaviour is not appearance";
}

} // namespace
} // namespace palvo

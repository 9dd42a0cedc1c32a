/*
 * Checks the start menu pane from its switches down to the stored defaults. Toggling a switch goes
 * through the pane to the preferences and on to UserDefaults, and a preference changed in code
 * comes back to the switches after settle(). The Finder switch depends on the start menu switch:
 * turning the latter off disables it but keeps its value. The last test applies the same rule to
 * the view model without a window.
 */
#include "foundation/UserDefaults.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/SettingsRootViewModel.h"
#include "settings_window/SettingsWindowController.h"
#include "settings_window/StartMenuSettingsViewModel.h"
#include "tests/settings_store/SettingsTestSupport.h"
#include "tests/support/QuickItems.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::findItem;

namespace {

// Reads the raw key past PalvoPreferences. An empty result means nothing was ever written, which
// is not the same as a stored false.
std::optional<bool> stored(const char* key) { return UserDefaults::standard().boolValue(QString::fromLatin1(key)); }

class StartMenuPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::installSystemDoubles();
        SimDesktopBuilder().install();
    }
    void TearDown() override
    {
        // Closes the window before the loop is drained, so work left over from closing runs inside
        // this test.
        host.reset();
        test::runUntilIdle();
    }
    void settle()
    {
        test::runUntilIdle();
        QCoreApplication::processEvents();
        test::runUntilIdle();
    }
    QQuickItem* item(const char* name) const { return findItem(host->controller()->window()->rootObject(), QString::fromLatin1(name)); }
    std::unique_ptr<SettingsWindowHost> host = std::make_unique<SettingsWindowHost>();
};

TEST_F(StartMenuPane, RowsShowTheStoredSwitchesAndTheFinderOverrideFollowsTheStartMenu)
{
    ASSERT_TRUE(host->show());
    host->controller()->model()->select(QStringLiteral("startMenu"));
    settle();
    QQuickItem* enable = item("enableStartMenu");
    QQuickItem* finder = item("openFromFinderTile");
    ASSERT_NE(enable, nullptr);
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(enable->property("text").toString(), "Enable Start Menu");
    EXPECT_EQ(finder->property("text").toString(), "Open Start Menu from Finder tile");
    EXPECT_TRUE(enable->property("checked").toBool()) << "nothing stored: on";
    EXPECT_FALSE(finder->property("checked").toBool()) << "nothing stored: off";
    EXPECT_TRUE(finder->isEnabled());

    // toggle() flips the switch without emitting toggled, so the signal is invoked separately to
    // make the pane write the value.
    QMetaObject::invokeMethod(finder, "toggle");
    QMetaObject::invokeMethod(finder, "toggled");
    settle();
    EXPECT_EQ(stored("palvo.opensStartMenuFromFinderTile"), true) << "written at once";

    QMetaObject::invokeMethod(enable, "toggle");
    QMetaObject::invokeMethod(enable, "toggled");
    settle();
    EXPECT_EQ(stored("palvo.enablesStartMenuOverlay"), false);
    EXPECT_FALSE(finder->isEnabled()) << "greyed out while the start menu is off";
    EXPECT_TRUE(finder->property("checked").toBool()) << "its value is kept";
    EXPECT_EQ(stored("palvo.opensStartMenuFromFinderTile"), true);

    // Changed in the preferences and not through the pane, to show that the open pane follows.
    PalvoPreferences::shared().enablesStartMenuOverlay.set(true);
    settle();
    EXPECT_TRUE(finder->isEnabled());
    EXPECT_TRUE(finder->property("checked").toBool());
}

TEST_F(StartMenuPane, TheOverrideCannotChangeWhileTheStartMenuIsOff)
{
    StartMenuSettingsViewModel model;
    // Turned off first, so that the next call must be ignored: the preference stays false. Once
    // the start menu is on again, the same call takes effect.
    model.setEnablesStartMenu(false);
    model.setOpensFromFinderTile(true);
    EXPECT_FALSE(PalvoPreferences::shared().opensStartMenuFromFinderTile.get());
    model.setEnablesStartMenu(true);
    model.setOpensFromFinderTile(true);
    EXPECT_TRUE(PalvoPreferences::shared().opensStartMenuFromFinderTile.get());
    const QVariantList sections = model.sections();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].toMap()["header"].toString(), "Availability");
    EXPECT_EQ(sections[1].toMap()["header"].toString(), "Finder Tile");
    // The availability row's detail has to name the shortcut that opens the menu.
    EXPECT_TRUE(sections[0].toMap()["row"].toMap()["detail"].toString().contains(QString::fromUtf8("⌃⌥S")));
}

} // namespace

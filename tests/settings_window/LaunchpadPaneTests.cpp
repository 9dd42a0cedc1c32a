/*
 * Exercises the Launchpad settings through the view model alone, inside the settings window, and
 * in the inspector panel beside an open launchpad. Values set on the model are read back from the
 * shared preferences, while the window tests find QML items by name and watch them follow those
 * preferences. The inspector depends on two shared flags, one for the launchpad and one for
 * itself, and its panel is checked after pending work has run.
 */
#include "launchpad/LaunchpadPanelService.h"
#include "launchpad/LaunchpadPanelWindowController.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/LaunchpadSettingsViewModel.h"
#include "settings_window/SettingsRootViewModel.h"
#include "settings_window/SettingsWindowController.h"
#include "tests/settings_store/SettingsTestSupport.h"
#include "tests/support/AppWindows.h"
#include "tests/support/QuickItems.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::findItem;

namespace {

class LaunchpadPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::installSystemDoubles();
        desktop = SimDesktopBuilder().install();
    }
    std::shared_ptr<SimDesktop> desktop;
};

TEST_F(LaunchpadPane, ValueTextsCutToWholeUnits)
{
    LaunchpadSettingsViewModel model;
    struct Case {
        double transparency;
        const char* text;
    };
    // 0.755 must give 75, not the rounded 76. The values 0.29 and 0.57 guard the opposite side:
    // times 100 they come out as 28.999999999999996 and 56.99999999999999 in a double, so a bare
    // truncation would show 28% and 56%.
    for (const Case c : { Case { 0.29, "29%" }, Case { 0.755, "75%" }, Case { 0.0, "0%" }, Case { 1.0, "100%" }, Case { 0.57, "57%" } }) {
        model.setTransparency(c.transparency);
        EXPECT_EQ(model.transparencyText(), c.text) << c.transparency;
    }
    // Values above the range are clamped, so 1.7 is stored as 1.0, which is also the value that
    // has to survive the next call.
    model.setTransparency(1.7);
    EXPECT_EQ(PalvoPreferences::shared().launchpadOverlayTransparency(), 1.0);
    // Every ordered comparison with a NaN is false, so a clamp built on comparisons cannot be
    // relied on to stop it.
    model.setTransparency(std::nan(""));
    EXPECT_EQ(PalvoPreferences::shared().launchpadOverlayTransparency(), 1.0) << "not a number changes nothing";

    // Sizes round to the nearest point, unlike the transparency, which is cut: 100.6 reads 101.
    model.setIconSize(100.6);
    EXPECT_EQ(model.iconSizeText(), "101 pt");
    model.setColumnSpacing(40);
    EXPECT_EQ(model.columnSpacingText(), "40 pt");
    // The column count has an upper limit of 12, so 40 is stored as 12.
    model.setColumns(40);
    EXPECT_EQ(PalvoPreferences::shared().launchpadGridColumnCount(), 12);
}

TEST_F(LaunchpadPane, ControlsFollowAvailabilityAndTheScrollDirection)
{
    LaunchpadSettingsViewModel model;
    model.setAxisIndex(0);
    EXPECT_TRUE(model.rowsEnabled());
    model.setAxisIndex(1);
    EXPECT_EQ(PalvoPreferences::shared().launchpadLayoutAxis(), LaunchpadLayoutAxis::vertical);
    EXPECT_FALSE(model.rowsEnabled()) << "continuous scrolling has no rows";
    // Back to the axis that has rows, so that the next disabled state can come from nothing but
    // the launchpad being switched off.
    model.setAxisIndex(0);
    model.setEnablesLaunchpad(false);
    EXPECT_FALSE(model.rowsEnabled());
    EXPECT_FALSE(PalvoPreferences::shared().enablesLaunchpadOverlay());

    model.storeShortcut(0, 0);
    EXPECT_EQ(PalvoPreferences::shared().launchpadShortcut(), KeyboardShortcut::unset()) << "Clear";
    model.storeShortcut(-1, 0);
    model.storeShortcut(49, static_cast<double>(KeyboardShortcut::optionFlag));
    EXPECT_EQ(model.shortcutKeyCode(), 49);
}

TEST_F(LaunchpadPane, TheBackgroundImageIsChosenNamedAndCleared)
{
    LaunchpadSettingsViewModel model;
    EXPECT_FALSE(model.showsUseDesktopWallpaper());
    // The first argument tells whether the panel was confirmed; with false the path is ignored
    // even though one is passed.
    model.applyBackgroundImagePanelResponse(false, "/tmp/x.png");
    EXPECT_FALSE(PalvoPreferences::shared().launchpadBackgroundImagePath().has_value()) << "a cancel changes nothing";
    // The path is split at its last slash: the file name keeps its spaces, and the directory is
    // where the panel opens next.
    model.applyBackgroundImagePanelResponse(true, "/pictures/beach at dusk.png");
    EXPECT_EQ(model.backgroundImageFileName(), "beach at dusk.png");
    EXPECT_EQ(model.backgroundImagePanelDirectory(), "/pictures") << "whether it exists or not";
    EXPECT_TRUE(model.showsUseDesktopWallpaper());
    // The preference is an optional, so unset and empty are two states. Here it holds an empty
    // string, which keeps the wallpaper button visible while the file name is empty.
    PalvoPreferences::shared().launchpadBackgroundImagePath.set(QString());
    EXPECT_TRUE(model.showsUseDesktopWallpaper()) << "an empty path is still a path";
    EXPECT_EQ(model.backgroundImageFileName(), QString());
    model.useDesktopWallpaper();
    EXPECT_FALSE(model.showsUseDesktopWallpaper());
}

TEST_F(LaunchpadPane, ThePaneShowsInTheSettingsWindow)
{
    auto host = std::make_unique<SettingsWindowHost>();
    ASSERT_TRUE(host->show());
    host->controller()->model()->select(QStringLiteral("launchpad"));
    // The pane's items are looked up after both pending work and Qt's events have been handled; an
    // earlier lookup could miss them.
    test::runUntilIdle();
    QCoreApplication::processEvents();
    QQuickItem* root = host->controller()->window()->rootObject();
    QQuickItem* enable = findItem(root, "enableLaunchpad");
    ASSERT_NE(enable, nullptr);
    EXPECT_TRUE(enable->isVisible());
    EXPECT_EQ(enable->property("text").toString(), "Enable Launchpad");
    QQuickItem* rows = findItem(root, "gridRows");
    ASSERT_NE(rows, nullptr);
    // Set on the preference and not through the pane, so the control has to learn of it by
    // observation.
    PalvoPreferences::shared().launchpadLayoutAxis.set(LaunchpadLayoutAxis::vertical);
    test::runUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(rows->isEnabled()) << "follows a change made elsewhere at once";
    // Destroys the window, after which root, enable and rows must not be used.
    host.reset();
    test::runUntilIdle();
}

} // namespace

namespace {

TEST_F(LaunchpadPane, TheInspectorShowsThePaneBesideTheOpenLaunchpadAndClosesWithIt)
{
    LaunchpadInspectorWindowController controller;
    LaunchpadInspectorService& flag = LaunchpadInspectorService::shared();
    // An open launchpad alone must not create the panel; that takes the inspector's own flag as
    // well.
    LaunchpadOverlayService::shared().setPresented(true);
    test::runUntilIdle();
    EXPECT_FALSE(controller.hasWindow()) << "made on its first showing";
    EXPECT_EQ(test::windowsNamed(QStringLiteral("Launchpad")), 0);

    flag.toggle();
    test::runUntilIdle();
    ASSERT_TRUE(controller.hasWindow());
    // The reference is used to the end of the test, which works because the controller hides the
    // panel on closing and keeps the same object.
    QQuickView& panel = *controller.window();
    ASSERT_TRUE(panel.isVisible());
    // The message is evaluated on failure alone, so first() is not called on an empty list.
    ASSERT_TRUE(panel.errors().isEmpty()) << panel.errors().first().toString().toStdString();
    EXPECT_EQ(panel.title(), "Launchpad");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The panel sits 24 inside the top right corner of the available area. QRect::right() is left
    // + width - 1, hence the + 1: on a screen 1920 wide starting at 0, right() is 1919 and the
    // panel starts at 1919 + 1 - 440 - 24 = 1456.
    EXPECT_EQ(panel.geometry(), QRect(screen.right() + 1 - 440 - 24, screen.top() + 24, 440, 580));
    QQuickItem* root = panel.rootObject();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(findItem(root, "enableLaunchpad")->isVisible()) << "no availability section here";
    EXPECT_NE(findItem(root, "gridColumns"), nullptr);

    // Moved by the user, closed with its button, shown again: where it was left.
    panel.setPosition(100, 120);
    // Closing must also lower the flag, or the next toggle() would switch it off instead of
    // showing the panel.
    panel.close();
    test::runUntilIdle();
    EXPECT_FALSE(flag.isPresented().get());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(LaunchpadOverlayService::shared().isPresented().get()) << "the launchpad stays";
    flag.toggle();
    test::runUntilIdle();
    EXPECT_EQ(controller.window(), &panel) << "the same panel, shown again";
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.position(), QPoint(100, 120));
    EXPECT_EQ(test::windowsNamed(QStringLiteral("Launchpad")), 1);

    // Closing the launchpad clears the inspector's flag too and does not just hide the panel; that
    // is why opening the launchpad again leaves the panel hidden.
    LaunchpadOverlayService::shared().setPresented(false);
    test::runUntilIdle();
    EXPECT_FALSE(flag.isPresented().get());
    EXPECT_FALSE(panel.isVisible());
    LaunchpadOverlayService::shared().setPresented(true);
    test::runUntilIdle();
    EXPECT_FALSE(panel.isVisible()) << "a new launchpad comes without it";
}

} // namespace

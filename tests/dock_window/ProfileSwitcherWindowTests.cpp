/*
 * Drives the profile strip's controller against a real dock window on a simulated desktop, and
 * checks when the strip shows, where it stands and where it takes the pointer. Input goes in
 * through the shared profile, preference and dock services or through the view model, and the
 * results are read back from the controller, its window and its view. Changes made through the
 * services are followed by runUntilIdle() before the strip is checked, while hover and opacity
 * changes are checked at once. The fixture builds the desktop, then the settings and tiles, then
 * the dock, and each test calls open() itself to choose what exists before the controller does.
 */
#include "app/services/PermissionsService.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindow.h"
#include "dock_window/ProfileSwitcherWindowController.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "profiles/ProfileService.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/SettingsNavigator.h"
#include "tests/support/AppWindows.h"
#include "tests/support/QuickItems.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::advance;
using palvo::test::runUntilIdle;

namespace {

// The tile's name is the last dotted part of the bundle, so "com.example.A" gives "A".
Tile switcherApp(const QString& id, const QString& bundle) { return Tile { id, AppTile { bundle, bundle.section('.', -1), std::nullopt } }; }

// A bottom dock 1440 points wide and 68 thick on a 1440 × 900 screen, tiles of 48.
class ProfileSwitcherWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rects here have y growing upwards, so a usable area 875 high from y 0 leaves the top 25
        // points of the screen out. The desktop comes first, before the services and the window
        // that run on it.
        desktop = SimDesktopBuilder().screen(Rect { 0, 0, 1440, 900 }, Rect { 0, 0, 1440, 875 }).app("com.example.A", "A").install();
        PermissionsService::shared();
        DockSettingsService::shared().tileSize.set(48);
        const QList<Tile> tiles { switcherApp("pinned:A", "com.example.A") };
        DockTileFeed::shared().setStoreTiles(tiles, tiles, {});
        // Built after the tile size and tiles are set, so the dock starts with them.
        window = std::make_unique<MainWindow>();
        runUntilIdle();
    }
    void TearDown() override
    {
        // The switcher was given a raw pointer to the dock window, so it has to go first.
        switcher.reset();
        window.reset();
        runUntilIdle();
    }
    // Separate from SetUp so that a test can add profiles either before the controller exists or
    // while it is running.
    void open()
    {
        switcher = std::make_unique<ProfileSwitcherWindowController>(window.get());
        runUntilIdle();
    }
    // Does not wait for the change to spread: callers follow it with runUntilIdle(), or with
    // open(), which ends in one.
    void addProfile(const QString& name) { ProfileService::shared().createProfile(name, QStringLiteral("star")); }

    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ProfileSwitcherWindowController> switcher;
};

TEST_F(ProfileSwitcherWindow, ShownOnlyWithSomethingToSwitch)
{
    open();
    EXPECT_FALSE(switcher->isStripVisible()) << "one profile";
    EXPECT_FALSE(switcher->window()->isVisible());
    EXPECT_TRUE(switcher->viewModel()->profiles().isEmpty()) << "a hidden strip lays nothing out";
    addProfile(QStringLiteral("Work"));
    runUntilIdle();
    EXPECT_TRUE(switcher->isStripVisible());
    EXPECT_TRUE(switcher->window()->isVisible());
    // The profile that was there from the start, plus Work.
    EXPECT_EQ(switcher->viewModel()->profiles().size(), 2);
    EXPECT_GT(switcher->viewModel()->pillLength(), 0);

    PalvoPreferences::shared().hidesProfileStrip.set(true);
    runUntilIdle();
    EXPECT_FALSE(switcher->window()->isVisible());
    PalvoPreferences::shared().hidesProfileStrip.set(false);
    runUntilIdle();
    EXPECT_TRUE(switcher->window()->isVisible());
}

TEST_F(ProfileSwitcherWindow, StandsAboveTheDockAndFollowsItsEdge)
{
    addProfile(QStringLiteral("Work"));
    open();
    const Rect dock = window->dockFrame();
    const Size size = switcher->viewModel()->metrics().outerSize();
    EXPECT_DOUBLE_EQ(switcher->viewModel()->stripThickness(), 44);
    EXPECT_DOUBLE_EQ(switcher->viewModel()->stripLength(), dock.size.width);
    EXPECT_EQ(switcher->frame(), profileStripWindowFrame(ResolvedDockWindowPosition::bottom, dock, size));
    // With y growing upwards, maxY is the dock's top edge: a dock ending at 68 would put the
    // strip's lower edge at 76.
    EXPECT_DOUBLE_EQ(switcher->frame().minY(), dock.maxY() + 8);

    PalvoPreferences::shared().windowPosition.set(DockWindowPosition::left);
    runUntilIdle();
    const Rect side = window->dockFrame();
    EXPECT_TRUE(switcher->viewModel()->vertical());
    // On a left dock the same gap of 8 runs sideways, and the strip is centred on the dock's
    // height to within a point.
    EXPECT_DOUBLE_EQ(switcher->frame().minX(), side.maxX() + 8);
    EXPECT_NEAR(switcher->frame().midY(), side.midY(), 1);
}

TEST_F(ProfileSwitcherWindow, TakesThePointerOnlyWhereTheStripShows)
{
    addProfile(QStringLiteral("Work"));
    open();
    const QRegion collapsed = switcher->inputRegion();
    ASSERT_FALSE(collapsed.isEmpty());
    const QRect bounds = collapsed.boundingRect();
    // The region is in whole pixels while the pill's length may be fractional, so it is rounded
    // up: 60.4 allows 61.
    EXPECT_LE(bounds.width(), int(std::ceil(switcher->viewModel()->pillLength())));
    EXPECT_FALSE(collapsed.contains(QPoint(2, 2))) << "the band along the dock lets clicks through";

    switcher->viewModel()->setHoveringZone(true);
    // Read straight after the setter, with no wait: the region has to follow the hover state at
    // once.
    EXPECT_TRUE(switcher->inputRegion().contains(QPoint(2, 2))) << "revealed: the whole strip";
    switcher->viewModel()->setHoveringZone(false);

    // A dock faded all but out lets every click through.
    window->show();
    window->setOpacity(0.02);
    EXPECT_TRUE(switcher->inputRegion().isEmpty());
    EXPECT_DOUBLE_EQ(switcher->window()->opacity(), 0.02);
    window->setOpacity(1);
    EXPECT_FALSE(switcher->inputRegion().isEmpty());
}

TEST_F(ProfileSwitcherWindow, RevealingHoldsTheDockOnceAndASelectionHoldsTheStrip)
{
    addProfile(QStringLiteral("Work"));
    open();
    ProfileSwitcherButtonViewModel& model = *switcher->viewModel();
    model.setHoveringZone(true);
    // Two hover flags are now set, so counting each one would hold the dock twice.
    model.setHoveringButton(true);
    EXPECT_EQ(window->activeInteractionCount(), 1) << "one count while revealed";

    const QString work = ProfileService::shared().profiles()[1].id;
    // Selected before the pointer leaves: with both hover flags then cleared, only the selection
    // can keep the strip revealed, until the advance below outlasts it.
    model.selectProfile(work);
    model.setHoveringZone(false);
    model.setHoveringButton(false);
    EXPECT_EQ(ProfileService::shared().activeProfileID(), work);
    EXPECT_TRUE(model.revealed());
    advance(1.0);
    EXPECT_FALSE(model.revealed());
    EXPECT_EQ(window->activeInteractionCount(), 0);

    // A scroll landing on another profile activates it.
    model.scrollLanded(0);
    // The argument of scrollLanded is an index into the profile list, so 0 is the original
    // profile.
    EXPECT_EQ(ProfileService::shared().activeProfileID(), ProfileService::shared().profiles()[0].id);
    EXPECT_TRUE(model.revealed());

    // Hiding the window while revealed lets go of the dock.
    ProfileService::shared().deleteProfile(work);
    runUntilIdle();
    EXPECT_FALSE(switcher->isStripVisible());
    EXPECT_EQ(window->activeInteractionCount(), 0);
}

TEST_F(ProfileSwitcherWindow, FollowsTheDocksSpaceSetting)
{
    open();
    // Changed before the window exists: the window takes it when it is made.
    PalvoPreferences::shared().windowSpaceBehavior.set(DockWindowSpaceBehavior::activeSpace);
    // Lets the setting settle while there is still one profile and so no strip window to apply it
    // to.
    runUntilIdle();
    addProfile(QStringLiteral("Work"));
    runUntilIdle();
    ASSERT_TRUE(switcher->hasWindow());
    EXPECT_FALSE(switcher->isOnAllDesktops());
    PalvoPreferences::shared().windowSpaceBehavior.set(DockWindowSpaceBehavior::allSpaces);
    runUntilIdle();
    EXPECT_TRUE(switcher->isOnAllDesktops());
}

// Most docks have one profile: the strip's window waits until there is something to
// switch, and takes then the frame, opacity and input region decided meanwhile.
TEST_F(ProfileSwitcherWindow, TheWindowIsMadeWhenThereIsSomethingToSwitchAndThenReused)
{
    open();
    window->show();
    window->setOpacity(0.5);
    // The first test dereferences window() with a single profile, so a pointer from it would prove
    // nothing here. hasWindow() and a count by title are asked instead.
    EXPECT_FALSE(switcher->hasWindow());
    EXPECT_EQ(test::windowsNamed(QStringLiteral("Palvo Profiles")), 0);

    addProfile(QStringLiteral("Work"));
    runUntilIdle();
    ASSERT_TRUE(switcher->hasWindow());
    QQuickView* made = switcher->window();
    EXPECT_TRUE(made->isVisible());
    // Window geometry has y growing downwards, so the frame is flipped over the screen height of
    // 900: a frame from y 76 to 120 gets its top at 780.
    EXPECT_EQ(made->geometry(), switcher->frame().flipped(900).toQt().toRect());
    EXPECT_DOUBLE_EQ(switcher->frame().minY(), window->dockFrame().maxY() + 8);
    EXPECT_DOUBLE_EQ(made->opacity(), 0.5);
    EXPECT_FALSE(switcher->inputRegion().isEmpty());
    EXPECT_EQ(made->mask(), switcher->inputRegion());
    // This flag would let the pointer through the whole window whatever the mask says, so it has
    // to be clear as well.
    EXPECT_FALSE(made->flags().testFlag(Qt::WindowTransparentForInput));

    const QString work = ProfileService::shared().profiles()[1].id;
    ProfileService::shared().deleteProfile(work);
    runUntilIdle();
    // Reads through the old pointer, which relies on the controller hiding its window rather than
    // destroying it.
    EXPECT_FALSE(made->isVisible());
    addProfile(QStringLiteral("Home"));
    runUntilIdle();
    EXPECT_EQ(switcher->window(), made) << "made once, then shown again";
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(test::windowsNamed(QStringLiteral("Palvo Profiles")), 1);
}

// A hidden strip ignores the mouse: its window takes the pointer nowhere, whichever way it
// was hidden, and takes it again where the strip shows once it is back.
TEST_F(ProfileSwitcherWindow, TheHiddenStripTakesNoInput)
{
    addProfile(QStringLiteral("Work"));
    open();
    QQuickView* made = switcher->window();
    ASSERT_FALSE(switcher->inputRegion().isEmpty());
    // Deleting takes the profile at index 1, so two profiles must exist when this runs.
    const auto hide = [](bool byDeleting) {
        if (byDeleting)
            ProfileService::shared().deleteProfile(ProfileService::shared().profiles()[1].id);
        else
            PalvoPreferences::shared().hidesProfileStrip.set(true);
        runUntilIdle();
    };
    // Undoes hide() by the same route, so each round of the loop starts with two profiles and the
    // strip turned on.
    const auto showAgain = [](bool byDeleting) {
        if (byDeleting)
            ProfileService::shared().createProfile(QStringLiteral("Work"), QStringLiteral("star"));
        else
            PalvoPreferences::shared().hidesProfileStrip.set(false);
        runUntilIdle();
    };
    for (const bool byDeleting : { true, false }) {
        const char* what = byDeleting ? "back to one profile" : "the strip turned off";
        hide(byDeleting);
        EXPECT_FALSE(made->isVisible()) << what;
        EXPECT_TRUE(switcher->inputRegion().isEmpty()) << what;
        // An empty region is not enough by itself: Qt takes an empty mask as no mask, which would
        // leave the whole window taking input. The flag is what shuts it off.
        EXPECT_TRUE(made->flags().testFlag(Qt::WindowTransparentForInput)) << what;

        showAgain(byDeleting);
        EXPECT_TRUE(made->isVisible()) << what;
        EXPECT_FALSE(switcher->inputRegion().isEmpty()) << what;
        EXPECT_FALSE(made->flags().testFlag(Qt::WindowTransparentForInput)) << what;
    }
}

TEST_F(ProfileSwitcherWindow, ManageProfilesAsksForTheProfilesPane)
{
    addProfile(QStringLiteral("Work"));
    open();
    // Starts from a different pane, so the check cannot pass on a value that was already there.
    SettingsNavigator::shared().pendingPaneID.set(QStringLiteral("feedback"));
    switcher->viewModel()->openProfilesSettings();
    EXPECT_EQ(SettingsNavigator::shared().pendingPaneID(), std::optional<QString>(QStringLiteral("profiles")));
}

TEST_F(ProfileSwitcherWindow, TheViewLaysOutTheStrip)
{
    addProfile(QStringLiteral("Work"));
    open();
    QQuickItem* root = switcher->window()->rootObject();
    // The root is null when the view's QML fails to load, so the test stops here instead of
    // crashing below.
    ASSERT_NE(root, nullptr);
    const Size size = switcher->viewModel()->metrics().outerSize();
    EXPECT_DOUBLE_EQ(root->implicitWidth(), size.width);
    EXPECT_DOUBLE_EQ(root->implicitHeight(), size.height);
    auto* pill = root->findChild<QQuickItem*>(QStringLiteral("pill"));
    ASSERT_NE(pill, nullptr);
    EXPECT_DOUBLE_EQ(pill->height(), 24);
}

} // namespace

namespace {
TEST_F(ProfileSwitcherWindow, TheActiveProfileStandsAtTheCentre)
{
    addProfile(QStringLiteral("Work"));
    open();
    QQuickItem* root = switcher->window()->rootObject();
    ASSERT_NE(root, nullptr);
    auto* strip = root->findChild<QQuickItem*>(QStringLiteral("strip"));
    ASSERT_NE(strip, nullptr);
    // Delegates are children of the view's items, not of its objects.
    QQuickItem* active = test::findItem(strip, QStringLiteral("profileItem:") + ProfileService::shared().activeProfileID());
    ASSERT_NE(active, nullptr);
    // Distance between the item's middle and the strip's middle, both in the strip's coordinates,
    // so scrolling is included. An item 40 wide starting at 180 in a strip 400 wide gives 200 -
    // 200 = 0.
    auto offCentre = [&] { return std::abs(active->mapToItem(strip, QPointF(active->width() / 2, 0)).x() - strip->width() / 2); };
    // The list may still be moving into place, so this keeps events running until the item is
    // within a point of the centre, for at most 1000 ms. The scroll values are printed on failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre() < 1; }, 1000)) << offCentre() << " contentX " << strip->property("contentX").toDouble()
                                                                       << " originX " << strip->property("originX").toDouble();
}
} // namespace

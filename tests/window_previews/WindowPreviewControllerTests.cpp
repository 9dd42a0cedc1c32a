/*
 * Drives the hover preview controller against a simulated desktop and checks its state, cards and
 * panel frame without looking at drawn items. Showing a preview for a tile fills the model's
 * cards, records the tile as the source and takes one hold on the dock; dismissing undoes this,
 * whether it comes from a call, a timer, a clicked card or the last window closing. Timed steps
 * move the test clock with advance(), and changes that travel through the workspace need
 * runUntilIdle() before they are checked. The last test covers the pure layout functions alone.
 */
#include "window_previews/WindowPreviewWindowController.h"

#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/SwitcherDesktop.h"
#include "tests/support/TestWorld.h"
#include "window_previews/WindowPreviewCards.h"
#include "window_previews/WindowPreviewPanelModel.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Its top edge is at 10 + 64 = 74 and its centre at x = 632, far enough from the screen's sides
// for a panel to be centred without being pushed in.
const Rect tileFrame { 600, 10, 64, 64 }; // bottom-left space, dock at the bottom

class WindowPreviewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The desktop is installed before the workspace service and the controller are reached, so
        // both start on the simulated windows.
        SimDesktopBuilder builder;
        // The visible frame is 25 shorter than the screen. With y growing upwards, that strip lies
        // at the top.
        builder.screen(Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875));
        desktop = addNotesAndMailWindows(builder).install();
        WorkspaceService::shared();
        controller = &WindowPreviewWindowController::install(false);
        runUntilIdle();
    }

    QStringList cardTitles() const
    {
        QStringList titles;
        for (const auto& card : controller->model()->cards())
            titles.append(card.title);
        return titles;
    }

    std::shared_ptr<SimDesktop> desktop;
    // Points to the instance that install() returns by reference; the fixture does not own it.
    WindowPreviewWindowController* controller = nullptr;
};

TEST_F(WindowPreviewControllerTest, ShowsTheTilesWindowsAtOnceAndHoldsTheDock)
{
    // A tile with no windows is refused and must leave no source tile behind.
    EXPECT_FALSE(controller->showPreview({ "com.example.none" }, "tile-x", tileFrame, RectEdge::maxY)) << "nothing to show";
    EXPECT_FALSE(controller->activeSourceTileID().get().has_value());

    ASSERT_TRUE(controller->showPreview({ "com.example.notes" }, "tile-notes", tileFrame, RectEdge::maxY));
    EXPECT_EQ(controller->activeSourceTileID().get(), std::optional<QString>("tile-notes"));
    EXPECT_EQ(controller->currentTileID(), std::optional<QString>("tile-notes"));
    EXPECT_EQ(DockInteractionHolds::shared().activeCount("tile-notes"), 1);
    EXPECT_EQ(cardTitles(), (QStringList { "Draft", "Old" }));
    EXPECT_TRUE(controller->model()->cards().at(1).isMinimized);
    EXPECT_TRUE(controller->model()->isShown());
    // Above the tile, centred on it, inside the visible frame.
    const Rect panel = controller->panelFrame();
    EXPECT_DOUBLE_EQ(panel.minY(), tileFrame.maxY() + WindowPreviewCards::anchorGap);
    EXPECT_DOUBLE_EQ(panel.midX(), tileFrame.midX());

    // The setting is read again on the next show, so the same tile loses its minimized card.
    PalvoPreferences::shared().includesMinimizedWindows.set(false);
    ASSERT_TRUE(controller->showPreview({ "com.example.notes" }, "tile-notes", tileFrame, RectEdge::maxY));
    EXPECT_EQ(cardTitles(), QStringList { "Draft" }) << "minimized windows follow the setting";
    EXPECT_EQ(DockInteractionHolds::shared().activeCount("tile-notes"), 1) << "showing again keeps one hold";
}

TEST_F(WindowPreviewControllerTest, DismissingReleasesTheHoldAndOnlyForItsOwnTile)
{
    ASSERT_TRUE(controller->showPreview({ "com.example.notes" }, "tile-notes", tileFrame, RectEdge::maxY));
    // A late dismissal from a tile the pointer has already left must not close the preview of the
    // tile that replaced it.
    controller->dismissPreview("tile-mail");
    EXPECT_EQ(controller->currentTileID(), std::optional<QString>("tile-notes")) << "another tile's dismissal does nothing";

    controller->dismissPreview("tile-notes");
    EXPECT_FALSE(controller->currentTileID());
    EXPECT_FALSE(controller->activeSourceTileID().get());
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
    EXPECT_FALSE(controller->model()->isShown());
}

TEST_F(WindowPreviewControllerTest, APendingDismissalWaitsAndNeverStartsWhileThePointerIsOverThePanel)
{
    ASSERT_TRUE(controller->showPreview({ "com.example.notes" }, "tile-notes", tileFrame, RectEdge::maxY));
    controller->setPointerInside(true);
    // This request is dropped, not postponed: nothing closes however long the pointer stays.
    controller->scheduleDismiss("tile-notes");
    advance(5);
    EXPECT_TRUE(controller->currentTileID()) << "the pointer is over the panel";

    controller->setPointerInside(false); // leaving the panel starts the dismissal
    // Stops 0.01 short of the deadline, so the advance by 1 further down would pass it if coming
    // back had not cancelled the timer.
    advance(WindowPreviewWindowController::dismissDelay - 0.01);
    EXPECT_TRUE(controller->currentTileID());
    controller->setPointerInside(true); // coming back cancels it
    advance(1);
    EXPECT_TRUE(controller->currentTileID());

    controller->setPointerInside(false);
    // Leaving again starts the full delay afresh, with no second call to scheduleDismiss().
    advance(WindowPreviewWindowController::dismissDelay);
    EXPECT_FALSE(controller->currentTileID());
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
}

TEST_F(WindowPreviewControllerTest, ClickingACardFocusesItsWindowAndClosesThePanel)
{
    ASSERT_TRUE(controller->showPreview({ "com.example.notes", "com.example.mail" }, "tile-both", tileFrame, RectEdge::maxY));
    // Looked up by title, so the test does not depend on how the cards of two applications are
    // ordered.
    const int inbox = static_cast<int>(cardTitles().indexOf("Inbox"));
    ASSERT_GE(inbox, 0);
    controller->model()->activate(inbox);
    runUntilIdle();
    // The focused window is expected at the front of the registry's list.
    EXPECT_EQ(WindowRegistry::shared().windows().get().first().windowTitle, "Inbox");
    EXPECT_FALSE(controller->currentTileID());
}

TEST_F(WindowPreviewControllerTest, TheCardsFollowTheWindowsAndTheLastOneClosingDismisses)
{
    ASSERT_TRUE(controller->showPreview({ "com.example.mail" }, "tile-mail", tileFrame, RectEdge::maxY));
    // The number is copied out first, because the registry's entry goes away with the window.
    const auto number = *WindowRegistry::shared().windowsForBundleIdentifier("com.example.mail").first().cgWindowID;
    desktop->closeWindow(number);
    runUntilIdle();
    EXPECT_FALSE(controller->currentTileID());
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
}

TEST(WindowPreviewCards, ArrangementAndPlacement)
{
    using A = WindowPreviewArrangement;
    // Only the automatic layout follows the flag; an explicit choice wins whatever the flag says.
    EXPECT_EQ(WindowPreviewCards::arrangement(WindowSwitcherLayout::auto_, true), A::thumbnails);
    EXPECT_EQ(WindowPreviewCards::arrangement(WindowSwitcherLayout::auto_, false), A::list);
    EXPECT_EQ(WindowPreviewCards::arrangement(WindowSwitcherLayout::thumbnails, false), A::thumbnails);
    EXPECT_EQ(WindowPreviewCards::arrangement(WindowSwitcherLayout::list, true), A::list);

    const Rect visible(0, 0, 1000, 800);
    const QSize size(300, 200);
    struct Case {
        const char* what;
        Rect anchor;
        // The side of the anchor on which the panel stands; it is centred along the other axis.
        RectEdge edge;
        Rect expected;
    };
    // The gap is 8. Above the bottom tile, y = 60 + 8 = 68 and x = 430 - 150 = 280; below the top
    // tile, y = 740 - 8 - 200 = 532. At the corner, centring would give x = 30 - 150 = -120, held
    // to 0; at the right, 990 - 150 = 840 is held to 1000 - 300 = 700.
    const Case cases[] = {
        { "above a bottom tile", Rect(400, 0, 60, 60), RectEdge::maxY, Rect(280, 68, 300, 200) },
        { "below a top tile", Rect(400, 740, 60, 60), RectEdge::minY, Rect(280, 532, 300, 200) },
        { "right of a left tile", Rect(0, 300, 60, 60), RectEdge::maxX, Rect(68, 230, 300, 200) },
        { "left of a right tile", Rect(940, 300, 60, 60), RectEdge::minX, Rect(632, 230, 300, 200) },
        { "held inside at the corner", Rect(0, 0, 60, 60), RectEdge::maxY, Rect(0, 68, 300, 200) },
        { "held inside at the right", Rect(980, 0, 20, 60), RectEdge::maxY, Rect(700, 68, 300, 200) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPreviewCards::panelFrame(c.anchor, c.edge, size, visible), c.expected) << c.what;
}

} // namespace

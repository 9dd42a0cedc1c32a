/*
 * Drives the dock's edit mode on a simulated desktop: items dragged from the gallery onto the
 * dock, the gallery overlay beside it, and the one-time hint chip. A palette drag lives in the
 * shared edit-mode service; the drag events sent to the window only give positions, from which a
 * drop destination, a preview and at last a stored tile follow. The tests therefore compare the
 * service, the stored items and the shown tiles with each other. Changes to shared state can need
 * a runUntilIdle before the windows show them, and delays and fades run on virtual time moved by
 * advance.
 */
#include "dock_editor/DockDragService.h"
#include "dock_editor/DockEditModeService.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockEditorHintWindowController.h"
#include "dock_window/DockEditorOverlayWindowController.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowController.h"
#include "dock_window/TileContainerViewModel.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/dock_model/TileStoreTestSupport.h"
#include "tests/support/DockWindowSupport.h"
#include "tests/support/TestWorld.h"
#include "tiles/TileNeighbours.h"
#include "tests/workspace/QtPrinters.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace palvo;
using namespace palvo::test;

namespace {

// A shown tile's ID is the stored item's ID behind a section prefix: the item "app:com.example.A"
// is shown as "pinned:app:com.example.A". Checks on shownIDs() need the long form, checks on
// pinnedItemIDs() the short one.
const QString kA = QStringLiteral("pinned:app:com.example.A");
const QString kB = QStringLiteral("pinned:app:com.example.B");
const QString kTrash = QStringLiteral("trailing:trash");

// A bottom dock of two pinned applications and the Trash on a 1440 x 900 screen.
class DockEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = SimDesktopBuilder()
                      .screen(Rect { 0, 0, 1440, 900 }, Rect { 0, 0, 1440, 875 })
                      .installedApp("com.example.A", "A")
                      .installedApp("com.example.B", "B")
                      .install();
        window = makePinnedDockWindow({ appItem("com.example.A"), appItem("com.example.B") });
    }
    void TearDown() override
    {
        // Both controllers were given a raw pointer to the window, so they go before it. The
        // closing runUntilIdle lets work queued by the teardown run while the desktop still
        // exists.
        hint.reset();
        overlay.reset();
        window.reset();
        runUntilIdle();
    }

    TileContainerViewModel& container() const { return *window->containerModel(); }
    QStringList shownIDs() const { return shownTileIDs(container()); }
    // A point halfway up a shown tile, at the given fraction of its width. The fraction picks the
    // side of a drop: 0.25 on B means in front of B. The frame is read at each call, so the same
    // arguments can give another point once a preview has opened a gap.
    QPointF at(const QString& id, double alongFraction) const
    {
        const Rect frame = shownTileFrame(container(), id);
        return { frame.x() + frame.width() * alongFraction, frame.y() + frame.height() / 2 };
    }

    void startPaletteDrag(DockEditPaletteItem item, std::optional<TileSpan> span = std::nullopt)
    {
        DockEditModeService::shared().setActive(true);
        DockEditModeService::shared().setPaletteDrag(DockEditPaletteDrag { std::move(item), span, {} });
        runUntilIdle();
    }
    // A drag carrying plain text, as palette cards do.
    bool enter(QPointF point)
    {
        // The text is the same whatever is dragged, even a launchpad or a widget: the item to
        // insert comes from the palette drag in the service. move() and drop() reuse this data, so
        // enter() comes first.
        mime.setText(QStringLiteral("spacer"));
        return sendDragEnter(*window, mime, point);
    }
    void move(QPointF point) { sendDragMove(*window, mime, point); }
    void leave() { sendDragLeave(*window); }
    bool drop(QPointF point) { return sendDrop(*window, mime, point); }

    void openOverlay()
    {
        overlay = std::make_unique<DockEditorOverlayWindowController>(window.get());
        runUntilIdle();
    }
    QQuickItem* overlayItem(const QString& name) const { return overlay->window()->rootObject()->findChild<QQuickItem*>(name); }

    std::shared_ptr<SimDesktop> desktop;
    // Members are destroyed in reverse order, so the controllers would go before the window, and
    // the window before the desktop, even without TearDown.
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<DockEditorOverlayWindowController> overlay;
    std::unique_ptr<DockEditorHintWindowController> hint;
    // Qt's drag events hold a pointer to the data, not a copy, so it lives in the fixture and
    // outlasts the enter, the moves and the drop.
    QMimeData mime;
};

} // namespace

// A spacer dragged from the gallery opens a gap where it would land, shows itself there
// and is stored there when let go; the palette drag is over afterwards.
TEST_F(DockEditorWindowTest, APaletteItemIsPreviewedAndStoredWhereItIsDropped)
{
    startPaletteDrag(DockEditPaletteItem::spacer());
    ASSERT_TRUE(enter(at(kB, 0.25)));
    const std::optional<DockEditDropDestination> destination = DockEditModeService::shared().paletteDropDestination().get();
    ASSERT_TRUE(destination);
    // A has pinned index 0 and B index 1. The left quarter of B means in front of B, so the spacer
    // would take index 1.
    EXPECT_EQ(*destination, (DockEditDropDestination { DockEditDropSection::pinned, 1 }));
    const QStringList shown = shownIDs();
    // The preview stands directly before B. A missing preview can't pass: indexOf would give -1
    // and the sum 0, while B has at least A before it.
    EXPECT_EQ(shown.indexOf(QStringLiteral("editor-preview:spacer")) + 1, shown.indexOf(kB));

    EXPECT_TRUE(drop(at(kB, 0.25)));
    const QStringList pinned = pinnedItemIDs();
    ASSERT_EQ(pinned.size(), 3);
    EXPECT_EQ(pinned[0], QStringLiteral("app:com.example.A"));
    EXPECT_TRUE(pinned[1].startsWith(QStringLiteral("custom:")));
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems.peek()[1].kind, PinnedTileItemKind::spacer);
    EXPECT_FALSE(DockEditModeService::shared().paletteDrag().get());
    EXPECT_FALSE(DockEditModeService::shared().paletteDropDestination().get());
    EXPECT_FALSE(shownIDs().contains(QStringLiteral("editor-preview:spacer")));
    EXPECT_TRUE(DockEditModeService::shared().isActive().get()) << "dropping keeps editing";
}

// The window accepts the drag (enter is true) even over a section where the item may not go; it
// just offers no destination there. So the move to the pinned section further down works without a
// new enter.
TEST_F(DockEditorWindowTest, TheLaunchpadGoesOnlyIntoThePinnedSection)
{
    startPaletteDrag(DockEditPaletteItem::launchpad());
    ASSERT_TRUE(enter(at(kTrash, 0.5)));
    EXPECT_FALSE(DockEditModeService::shared().paletteDropDestination().get());
    EXPECT_FALSE(shownIDs().contains(QStringLiteral("editor-preview:launchpad")));
    // A refused drop must not clear the palette drag, or the move below would have no item to
    // preview.
    EXPECT_FALSE(drop(at(kTrash, 0.5))) << "no destination: nothing stored";
    EXPECT_TRUE(DockEditModeService::shared().paletteDrag().get()) << "the drag stays known";

    move(at(kA, 0.25));
    EXPECT_TRUE(shownIDs().contains(QStringLiteral("editor-preview:launchpad")));
    EXPECT_TRUE(drop(at(kA, 0.25)));
    ASSERT_EQ(PalvoPreferences::shared().pinnedItems.peek().size(), 3u);
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems.peek()[0].kind, PinnedTileItemKind::launchpad);
}

TEST_F(DockEditorWindowTest, AWidgetDroppedInTheTrailingSectionKeepsItsWidth)
{
    startPaletteDrag(DockEditPaletteItem::widget(QStringLiteral("com.apple.iCal"), WidgetKind::calendar()), TileSpan::two);
    ASSERT_TRUE(enter(at(kTrash, 0.25)));
    // The Trash is the one trailing tile, so its left quarter gives index 0. Comparing the
    // optional with a value also fails when there is no destination.
    EXPECT_EQ(DockEditModeService::shared().paletteDropDestination().get(), (DockEditDropDestination { DockEditDropSection::trailing, 0 }));
    EXPECT_TRUE(shownIDs().contains(QStringLiteral("editor-preview:widget")));
    EXPECT_TRUE(drop(at(kTrash, 0.25)));
    const QList<Tile>& trailing = TileStore::shared().trailingTiles();
    ASSERT_EQ(trailing.size(), 2);
    ASSERT_TRUE(trailing[0].content.widget());
    EXPECT_EQ(trailing[0].content.widget()->span, TileSpan::two);
    EXPECT_TRUE(trailing[1].content.is(TileContent::Case::trash)) << "before the Trash";
}

// Leaving the dock keeps the palette drag so it can come back; once its drag session is
// over, a later drag of plain text is refused instead of inserting the old item.
TEST_F(DockEditorWindowTest, AnAbandonedPaletteDragLeavesNothingBehind)
{
    startPaletteDrag(DockEditPaletteItem::divider());
    ASSERT_TRUE(enter(at(kB, 0.25)));
    // Leaving takes back the destination and the preview but not the drag; the end of the session,
    // reported separately below, clears that.
    leave();
    EXPECT_TRUE(DockEditModeService::shared().paletteDrag().get());
    EXPECT_FALSE(DockEditModeService::shared().paletteDropDestination().get());
    EXPECT_FALSE(shownIDs().contains(QStringLiteral("editor-preview:divider")));

    DockEditModeService::shared().paletteDragSessionEnded();
    runUntilIdle();
    const QStringList before = pinnedItemIDs();
    // The data still holds the text "spacer", so this shows that the text alone can't insert a
    // tile.
    EXPECT_FALSE(enter(at(kB, 0.25))) << "plain text without a palette drag is refused";
    EXPECT_FALSE(drop(at(kB, 0.25)));
    EXPECT_EQ(pinnedItemIDs(), before);
}

// The tile views' "Edit Dock..." and their reading of edit mode go through the one
// edit-mode service.
TEST_F(DockEditorWindowTest, TileViewsFollowTheEditModeService)
{
    TileDockEditing::shared().setEditModeActive(true);
    runUntilIdle();
    EXPECT_TRUE(DockEditModeService::shared().isActive().get());
    DockEditModeService::shared().setPaletteDrag(DockEditPaletteDrag { DockEditPaletteItem::spacer(), std::nullopt, {} });
    // There is no runUntilIdle before the check: turning the mode off clears the drag within the
    // call.
    TileDockEditing::shared().setEditModeActive(false);
    EXPECT_FALSE(DockEditModeService::shared().paletteDrag().get()) << "turning it off ends editing";
    DockEditModeService::shared().setActive(true);
    EXPECT_TRUE(TileDockEditing::shared().isEditModeActive().get());
    DockEditModeService::shared().endEditing();
    EXPECT_FALSE(TileDockEditing::shared().isEditModeActive().get());
}

// ---- The overlay ----

TEST_F(DockEditorWindowTest, TheOverlayCoversTheScreenBesideTheDockWhileEditing)
{
    openOverlay();
    EXPECT_FALSE(overlay->window()->isVisible());
    const Rect dock = window->dockFrame();
    EXPECT_EQ(overlay->frame(), integralRect(Rect(0, dock.maxY(), 1440, 900 - dock.maxY())));

    DockEditModeService::shared().setActive(true);
    runUntilIdle();
    EXPECT_TRUE(overlay->window()->isVisible());
    // Qt counts y from the top, so the area above the dock starts at 0 here, while frame() above
    // counts from the bottom. A dock reaching up to 100 would give a height of 900 - 100 = 800.
    EXPECT_EQ(overlay->window()->geometry(), QRect(0, 0, 1440, int(900 - std::ceil(dock.maxY()))));
    QQuickItem* panel = overlayItem(QStringLiteral("galleryPanel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(QRectF(panel->x(), panel->y(), panel->width(), panel->height()), overlay->viewModel()->panelRect());
    EXPECT_EQ(overlay->viewModel()->panelRect().width(), 1120);

    DockEditModeService::shared().endEditing();
    runUntilIdle();
    EXPECT_FALSE(overlay->window()->isVisible());
}

// Edit mode stays off here, so the overlay's window is hidden. The checks still work, because
// isVisible() of a Qt Quick item tells about the item and its parents, not the window.
TEST_F(DockEditorWindowTest, SearchNarrowsTheSectionsAndShowsTheEmptyState)
{
    openOverlay();
    DockEditorOverlayViewModel& model = *overlay->viewModel();
    const int all = static_cast<int>(model.sections().size());
    EXPECT_EQ(all, static_cast<int>(DockEditorGalleryItem::allItems().size()));
    model.setSearchText(QStringLiteral(" utility "));
    EXPECT_EQ(model.sections().size(), 5);
    // Separators follow the narrowed list, not the full one. The first section found has 1
    // variant, so it is not the calendar with 3 that heads the full list, and yet it has no
    // separator.
    EXPECT_EQ(model.sections().front().toMap().value(QStringLiteral("showsSeparator")).toBool(), false);
    EXPECT_EQ(model.sections().at(1).toMap().value(QStringLiteral("showsSeparator")).toBool(), true);
    EXPECT_EQ(model.sections().front().toMap().value(QStringLiteral("variantCountText")).toString(), QStringLiteral("1 variant"));
    model.setSearchText(QStringLiteral("zebra"));
    EXPECT_TRUE(model.isEmpty());
    EXPECT_TRUE(overlayItem(QStringLiteral("emptyState"))->isVisible());
    EXPECT_FALSE(overlayItem(QStringLiteral("gallerySections"))->isVisible());
    model.setSearchText(QString());
    EXPECT_EQ(model.sections().size(), all);
    EXPECT_EQ(overlay->overlayState().searchText.get(), QString());
    const QVariantMap calendar = model.sections().front().toMap();
    EXPECT_EQ(calendar.value(QStringLiteral("variantCountText")).toString(), QStringLiteral("3 variants"));
    const QVariantMap twoTiles = calendar.value(QStringLiteral("variants")).toList().at(1).toMap();
    EXPECT_EQ(twoTiles.value(QStringLiteral("previewWidth")).toDouble(), 180);
    EXPECT_NEAR(twoTiles.value(QStringLiteral("cornerRadius")).toDouble(), 19.8, 1e-9);
}

// beginPaletteDrag() looks a card up by its gallery ID, turns edit mode on and puts the matching
// drag into the service. It returns the ID, or an empty string for one it doesn't know.
TEST_F(DockEditorWindowTest, DraggingACardStartsAPaletteDragInEditMode)
{
    openOverlay();
    DockEditorOverlayViewModel& model = *overlay->viewModel();
    EXPECT_EQ(model.beginPaletteDrag(QStringLiteral("widget:com.apple.iCal:calendar:2x")), QStringLiteral("widget:com.apple.iCal:calendar:2x"));
    EXPECT_TRUE(DockEditModeService::shared().isActive().get());
    EXPECT_EQ(DockEditModeService::shared().paletteDrag().get(),
        (DockEditPaletteDrag { DockEditPaletteItem::widget(QStringLiteral("com.apple.iCal"), WidgetKind::calendar()), TileSpan::two, Point {} }));
    // A second begin replaces the first drag without an end in between. The calendar's span of two
    // must not be left over on the spacer.
    EXPECT_EQ(model.beginPaletteDrag(QStringLiteral("spacer")), QStringLiteral("spacer"));
    EXPECT_EQ(DockEditModeService::shared().paletteDrag().get()->widgetSpan, std::nullopt);
    model.paletteDragEnded();
    EXPECT_FALSE(DockEditModeService::shared().paletteDrag().get());
    EXPECT_EQ(model.beginPaletteDrag(QStringLiteral("nothing")), QString());
    EXPECT_FALSE(DockEditModeService::shared().paletteDrag().get());
}

TEST_F(DockEditorWindowTest, AClickBesideThePanelEndsEditingAClickOnItDoesNot)
{
    openOverlay();
    DockEditModeService::shared().setActive(true);
    runUntilIdle();
    const QRectF panel = overlay->viewModel()->panelRect();
    // The mode is checked after this click and before the next one; otherwise a panel that let
    // clicks through to the area behind it would go unnoticed.
    QTest::mouseClick(overlay->window(), Qt::LeftButton, Qt::NoModifier, (panel.center()).toPoint());
    runUntilIdle();
    EXPECT_TRUE(DockEditModeService::shared().isActive().get());
    QTest::mouseClick(overlay->window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    runUntilIdle();
    EXPECT_FALSE(DockEditModeService::shared().isActive().get());
    EXPECT_FALSE(overlay->window()->isVisible());
}

// Showing the overlay checks the selection against the gallery: an ID that isn't there gives way
// to the first item, and one that is there stays. With no items at all the selection becomes
// empty.
TEST_F(DockEditorWindowTest, ShowingTheOverlayKeepsAValidSelection)
{
    openOverlay();
    DockEditorOverlayState& state = overlay->overlayState();
    state.selectedItemID.set(QStringLiteral("widget:org.removed:external:org.removed"));
    DockEditModeService::shared().setActive(true);
    runUntilIdle();
    EXPECT_EQ(state.selectedItemID.get(), DockEditorGalleryItem::allItems().front().id());
    DockEditModeService::shared().endEditing();
    state.selectedItemID.set(QStringLiteral("divider"));
    DockEditModeService::shared().setActive(true);
    runUntilIdle();
    EXPECT_EQ(state.selectedItemID.get(), QStringLiteral("divider"));
    state.ensureSelection({});
    EXPECT_EQ(state.selectedItemID.get(), std::nullopt);
}

TEST_F(DockEditorWindowTest, TheControllerMakesTheEditorOverlaysFirst)
{
    // The controller takes the window over and the fixture's pointer is null from here on, so
    // helpers that read the window can't be used. TearDown then has no window to destroy.
    MainWindowController controller(std::move(window));
    ASSERT_TRUE(controller.dockEditorOverlayWindowController());
    ASSERT_TRUE(controller.dockEditorHintWindowController());
    controller.showWindow();
    EXPECT_TRUE(controller.dockEditorHintWindowController()->isPresentationPending());
    runUntilIdle();
}

// ---- The hint chip ----

TEST_F(DockEditorWindowTest, TheHintComesUpOnceAfterItsDelayAndHoldsTheDock)
{
    window->show();
    hint = std::make_unique<DockEditorHintWindowController>(window.get());
    hint->schedulePresentation();
    // The two steps enclose the delay: the chip is not up after 1.1 s and is up after 1.3 s in
    // all.
    advance(1.1);
    EXPECT_FALSE(PalvoPreferences::shared().hasSeenDockEditorHint.peek());
    advance(0.2);
    EXPECT_TRUE(PalvoPreferences::shared().hasSeenDockEditorHint.peek()) << "seen when shown";
    EXPECT_TRUE(hint->window()->isVisible());
    EXPECT_EQ(hint->viewModel()->alpha(), 1);
    EXPECT_TRUE(hint->isInterruptingMainWindow());
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 1);
    // Beside the dock: centred, 10 above the dock window.
    const Rect dock = window->dockFrame();
    EXPECT_NEAR(hint->frame().midX(), dock.midX(), 1);
    EXPECT_NEAR(hint->frame().minY(), dock.maxY() + 10, 1);
    EXPECT_GE(hint->frame().width(), 300);

    hint->viewModel()->dismiss();
    // The alpha has its final value at once, while the window and the hold on the dock last until
    // the fade is over.
    EXPECT_EQ(hint->viewModel()->alpha(), 0);
    EXPECT_TRUE(hint->isInterruptingMainWindow()) << "released when the fade ends";
    advance(0.2);
    EXPECT_FALSE(hint->isInterruptingMainWindow());
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
    EXPECT_FALSE(hint->window()->isVisible());

    hint->schedulePresentation();
    EXPECT_FALSE(hint->isPresentationPending()) << "never again once seen";
}

// A second click while the chip fades out lets that fade end as it was going to: the chip
// neither vanishes at once nor fades for longer.
TEST_F(DockEditorWindowTest, ASecondDismissalWhileTheChipFadesFinishesTheFade)
{
    window->show();
    hint = std::make_unique<DockEditorHintWindowController>(window.get());
    hint->schedulePresentation();
    advance(DockEditorHintWindowController::initialDelay + 0.1);
    ASSERT_TRUE(hint->window()->isVisible());

    hint->viewModel()->dismiss();
    advance(0.1);
    hint->viewModel()->dismiss();
    EXPECT_TRUE(hint->window()->isVisible()) << "still fading";
    EXPECT_TRUE(hint->isInterruptingMainWindow());
    // For a fade of length D, 0.1 s have passed; this step leads to D - 0.01 and the next one to D
    // + 0.01. A second dismissal that restarted the fade would end it at D + 0.1 and fail the last
    // checks.
    advance(DockEditorHintWindowController::animationDuration - 0.1 - 0.01);
    EXPECT_TRUE(hint->window()->isVisible());
    advance(0.02);
    EXPECT_FALSE(hint->window()->isVisible()) << "gone when the first fade ends";
    EXPECT_FALSE(hint->isInterruptingMainWindow());
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
}

// Edit mode acts on the hint in two ways: one still waiting is cancelled and stays unseen, and one
// already up is faded out.
TEST_F(DockEditorWindowTest, EditModeCancelsOrWithdrawsTheHint)
{
    window->show();
    hint = std::make_unique<DockEditorHintWindowController>(window.get());
    hint->schedulePresentation();
    advance(0.5);
    DockEditModeService::shared().setActive(true);
    runUntilIdle();
    EXPECT_FALSE(hint->isPresentationPending());
    // Long past the delay: a timer left running would have shown the chip by now.
    advance(2);
    EXPECT_FALSE(PalvoPreferences::shared().hasSeenDockEditorHint.peek()) << "still unseen";
    hint->schedulePresentation();
    EXPECT_FALSE(hint->isPresentationPending()) << "not while editing";

    DockEditModeService::shared().endEditing();
    runUntilIdle();
    hint->schedulePresentation();
    advance(1.3);
    ASSERT_TRUE(hint->isInterruptingMainWindow());
    DockEditModeService::shared().setActive(true);
    runUntilIdle();
    advance(0.2);
    EXPECT_FALSE(hint->isInterruptingMainWindow());
    EXPECT_FALSE(hint->window()->isVisible());
}

// The chip comes up once ever: a dock that has shown it never loads its view again.
TEST_F(DockEditorWindowTest, TheHintsViewIsMadeOnlyWhenTheHintComesUp)
{
    // Goes through all windows of the application, hidden ones included, so a view made too early
    // is counted even before it is visible.
    const auto hintWindows = [] {
        return std::ranges::count_if(QGuiApplication::allWindows(), [](QWindow* w) { return w->title() == QStringLiteral("Palvo Edit Hint"); });
    };
    window->show();
    for (const bool seen : { true, false }) {
        SCOPED_TRACE(seen ? "seen before" : "not seen yet");
        PalvoPreferences::shared().hasSeenDockEditorHint.set(seen);
        hint = std::make_unique<DockEditorHintWindowController>(window.get());
        hint->schedulePresentation();
        EXPECT_EQ(hintWindows(), 0) << "nothing made before it comes up";
        advance(1.3);
        EXPECT_EQ(hintWindows(), seen ? 0 : 1);
        EXPECT_EQ(hint->isInterruptingMainWindow(), !seen);
        // The count covers the whole application, so this controller's window has to be gone
        // before the next pass.
        hint.reset();
    }
}

TEST_F(DockEditorWindowTest, AHiddenDockWindowGetsNoHint)
{
    window->hide();
    hint = std::make_unique<DockEditorHintWindowController>(window.get());
    hint->schedulePresentation();
    advance(1.3);
    // A hidden dock doesn't use the hint up: the flag stays off, so the hint still counts as
    // unseen.
    EXPECT_FALSE(PalvoPreferences::shared().hasSeenDockEditorHint.peek());
    EXPECT_FALSE(hint->isInterruptingMainWindow());
    EXPECT_FALSE(hint->window()->isVisible());
}

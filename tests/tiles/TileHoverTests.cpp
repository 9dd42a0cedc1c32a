/*
 * Drives tile view models through hovering and checks which surfaces (tooltip, window previews,
 * widget expansions, folder popovers) open or close, and when. A test makes a TileWorld, asks it
 * for a tile's view model, hovers that at a screen point and moves time on with advance();
 * runUntilIdle() lets changes of shared state arrive. The world's previews and expansions record
 * their calls as text, and the tests compare those lists. Edit mode, drags, presses and holds live
 * in shared singletons, so tests that loop over cases reset these before each new world.
 */
#include "tests/tiles/TileViewModelTestSupport.h"

#include "settings_store/PalvoPreferences.h"
#include "tiles/TileNeighbours.h"
#include "tiles/TilePressService.h"
#include "tiles/menus/TileContextMenus.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// On a screen 900 points high, 836 is the top of a 64-point tile that stands on the bottom edge.
// The anchors below count from the bottom instead, hence their y = 900 - 836 - 64 = 0.
const QPointF tileOnScreen(600, 836); // the top-left corner in Qt's global coordinates

Tile weatherWidget(TileSpan span)
{
    return Tile { "pinned:weather", WidgetTile { "com.apple.weather:weather", "Weather", WidgetKind::weather(), "com.apple.weather", span } };
}

// Chooses the entry with the title in the tile's menu (the catalog's when `catalog`).
void chooseFromMenu(const Tile& tile, const QString& title, bool catalog)
{
    // The calls differ just in the third argument: left out, it gives the catalog's menu, while an
    // explicit nullopt asks for the built-in one.
    const QList<ContextAction> menu = catalog ? TileMenus::contextActions(tile, 0) : TileMenus::contextActions(tile, 0, std::nullopt);
    const auto entry = std::find_if(menu.begin(), menu.end(), [&](const ContextAction& action) { return action.title == title; });
    // A failure here leaves this helper, not the calling test. The check has to come before the
    // handler is called, since end() must not be dereferenced.
    ASSERT_NE(entry, menu.end()) << title.toStdString();
    entry->handler();
}

} // namespace

// "Show All Windows" where the window manager has no exposé of one application's windows
// shows the dock's own previews of them beside the tile the menu belongs to, from the
// built-in menu and from the catalog's; where it has one, the exposé shows instead.
TEST(TileHover, ShowAllWindowsShowsTheTilesPreviewsWhereThereIsNoExpose)
{
    TileWorld world;
    // Taking this library away is what makes the window manager count as one without an exposé;
    // the last part of the test puts it back.
    world.desktop->setNativeLibraryAvailable(SimDesktop::kHIServicesPath, false);
    const Tile editor = appTile("com.example.editor", "Editor");
    const Tile viewer = appTile("com.example.viewer", "Viewer");
    auto editorView = world.view(editor);
    auto viewerView = world.view(viewer);
    editorView->globalFrameChanged(tileOnScreen);
    // The viewer stands 60 points to the right of the editor, so an anchor at x = 660 proves that
    // the previews open at the menu's own tile.
    viewerView->globalFrameChanged(tileOnScreen + QPointF(60, 0));

    for (const bool catalog : { false, true }) {
        SCOPED_TRACE(catalog ? "the catalog's menu" : "the built-in menu");
        // Both menus share one recorder; without clearing it the second pass would find the first
        // pass's call as well.
        world.previews->calls.clear();
        chooseFromMenu(viewer, QStringLiteral("Show All Windows"), catalog);
        advance(0.05);
        runUntilIdle();
        EXPECT_EQ(world.previews->calls, QStringList { "show pinned:com.example.viewer" }) << "beside the viewer's tile only";
        EXPECT_EQ(world.previews->lastBundleIdentifiers, QStringList { "com.example.viewer" });
        EXPECT_EQ(world.previews->lastAnchor, Rect(660, 0, 48, 64));
        EXPECT_EQ(world.desktop->frontmostPid(), world.desktop->pidOf("com.example.viewer")) << "and the application comes forward";
    }
    EXPECT_TRUE(world.desktop->dockNotificationsSent().isEmpty());

    // A window manager with an exposé shows that; the previews stay as they are.
    world.desktop->setNativeLibraryAvailable(SimDesktop::kHIServicesPath, true);
    world.previews->calls.clear();
    chooseFromMenu(editor, QStringLiteral("Show All Windows"), false);
    advance(0.05);
    runUntilIdle();
    EXPECT_TRUE(world.previews->calls.isEmpty());
    ASSERT_EQ(world.desktop->dockNotificationsSent().size(), 1);
    EXPECT_EQ(world.desktop->dockNotificationsSent().first().name, "com.apple.expose.front.awake");
}

TEST(TileHover, TheTooltipShowsAtOnceAndYieldsToOtherSurfaces)
{
    TileWorld world;
    auto view = world.view(appTile("com.example.viewer", "Viewer"));
    view->handleHover(true, tileOnScreen);
    EXPECT_TRUE(view->isTooltipPresented());
    EXPECT_TRUE(view->tooltip()->isPresented());
    EXPECT_EQ(view->tooltip()->title(), "Viewer");

    view->contextMenuPresentationChanged(true);
    EXPECT_FALSE(view->isTooltipPresented()) << "an open context menu hides it";
    view->contextMenuPresentationChanged(false);
    EXPECT_TRUE(view->isTooltipPresented());

    // While the tile's own preview is the active one the tooltip hides; it returns when
    // the preview moves on.
    world.previews->setActive(view->tileId());
    // The tile learns of the active preview through the event loop, so the check has to wait for
    // it; the context menu above takes effect at once.
    runUntilIdle();
    EXPECT_FALSE(view->isTooltipPresented());
    world.previews->setActive(QStringLiteral("pinned:other"));
    runUntilIdle();
    EXPECT_TRUE(view->isTooltipPresented());

    view->handleHover(false);
    EXPECT_FALSE(view->isTooltipPresented());

    auto spacer = world.view(Tile { "pinned:spacer", TileContent::spacer() });
    spacer->handleHover(true, tileOnScreen);
    EXPECT_FALSE(spacer->isTooltipPresented()) << "nothing to say";
}

TEST(TileHover, TheTooltipStandsAboveABottomDocksTile)
{
    TileWorld world; // one 1440 × 900 screen
    auto view = world.view(appTile("com.example.viewer", "Viewer"));
    // The middle of the tile is 600 + 48 / 2 = 624, so a tooltip 60 wide starts at 624 - 30 = 594.
    // The size is set before the hover so that the position rests on known numbers.
    view->tooltip()->setTextSize({ 39.5, 14 }); // with the padding: 60 × 22
    view->handleHover(true, tileOnScreen);
    // Centred over the tile, 6 points above its top edge (836 − 6 − 22 = 808).
    EXPECT_EQ(view->tooltip()->windowPosition(), QPointF(594, 808));
    EXPECT_EQ(view->globalTileFrame(), Rect(600, 0, 48, 64)) << "kept in the screen space";
}

TEST(TileHover, TheWindowPreviewWaitsForItsDelay)
{
    TileWorld world;
    PalvoPreferences::shared().windowPreviewHoverDelay.set(0.5);
    runUntilIdle();
    auto view = world.view(appTile("com.example.editor", "Editor"));

    view->handleHover(true, tileOnScreen);
    EXPECT_TRUE(view->hasPendingWindowPreview());
    // Stops just short of the 0.5 seconds; the next step takes the clock to 0.51. Together they
    // show that the preview comes neither early nor late.
    advance(0.49);
    EXPECT_TRUE(world.previews->calls.isEmpty());
    advance(0.02);
    EXPECT_EQ(world.previews->calls, QStringList { "show pinned:com.example.editor" });
    EXPECT_EQ(world.previews->lastBundleIdentifiers, QStringList { "com.example.editor" });
    EXPECT_EQ(world.previews->lastAnchor, Rect(600, 0, 48, 64));
    EXPECT_FALSE(view->isTooltipPresented()) << "the preview of this tile hides the tooltip";
}

TEST(TileHover, LeavingBeforeTheDelayShowsNoPreview)
{
    TileWorld world;
    auto view = world.view(appTile("com.example.editor", "Editor"));
    view->handleHover(true, tileOnScreen);
    // Half a second is still within the default delay. Leaving then cancels the pending preview,
    // and a dismissal is scheduled even though nothing was shown.
    advance(0.5);
    view->handleHover(false);
    EXPECT_FALSE(view->hasPendingWindowPreview());
    advance(2);
    EXPECT_EQ(world.previews->calls, QStringList { "scheduleDismiss pinned:com.example.editor" });
}

TEST(TileHover, NoPreviewIsScheduled)
{
    struct Case {
        const char* what;
        Tile tile;
        std::function<void(TileViewModel&)> before;
        QStringList calls;
    };
    // Two kinds of dismissal are told apart: a hover that may not open a preview schedules one for
    // later, while opening the context menu dismisses at once. In the menu row the recorded call
    // comes from the preparation, and the hover adds none.
    const QList<Case> cases {
        { "an application without windows asks for the pending dismissal", appTile("com.example.mail", "Mail"), {},
            { "scheduleDismiss pinned:com.example.mail" } },
        { "with the context menu open nothing changes", appTile("com.example.editor", "Editor"),
            [](TileViewModel& v) { v.contextMenuPresentationChanged(true); }, { "dismiss pinned:com.example.editor" } },
        { "in edit mode", appTile("com.example.editor", "Editor"), [](TileViewModel&) { TileDockEditing::shared().setEditModeActive(true); },
            { "scheduleDismiss pinned:com.example.editor" } },
        { "with the application folder's popover open",
            Tile { "pinned:work", AppFolderTile { "work", "Work", { AppTile { "com.example.editor", "Editor", std::nullopt } } } },
            [](TileViewModel& v) { v.setAppFolderPopoverPresented(true); }, { "scheduleDismiss pinned:work" } },
    };
    for (const Case& c : cases) {
        // Edit mode set in one row would otherwise carry over into the next. The resets have to
        // come before the new world and its tile are made; the previous row's world is gone by
        // then, since it is local to the loop body.
        SharedInstances::resetForTesting();
        Platform::resetForTesting();
        TileWorld world;
        auto view = world.view(c.tile);
        // The first row has no preparation, and calling an empty std::function throws.
        if (c.before)
            c.before(*view);
        runUntilIdle();
        view->handleHover(true, tileOnScreen);
        advance(5);
        EXPECT_FALSE(view->hasPendingWindowPreview()) << c.what;
        EXPECT_EQ(world.previews->calls, c.calls) << c.what;
    }
}

TEST(TileHover, AnApplicationFolderPreviewsAllItsMembers)
{
    TileWorld world;
    const AppFolderTile folder { "work", "Work",
        { AppTile { "com.example.mail", "Mail", std::nullopt }, AppTile { "com.example.viewer", "Viewer", std::nullopt } } };
    auto view = world.view(Tile { "pinned:work", folder });
    view->handleHover(true, tileOnScreen);
    advance(1);
    EXPECT_EQ(world.previews->calls, QStringList { "show pinned:work" });
    // The members are passed on in the folder's order. Mail is among them, though on a tile of its
    // own it gets no preview for lack of windows.
    EXPECT_EQ(world.previews->lastBundleIdentifiers, QStringList({ "com.example.mail", "com.example.viewer" }));
}

TEST(TileHover, WidgetExpansionBySpanAndEdge)
{
    struct Case {
        const char* what;
        TileSpan span;
        DockWindowPosition position;
        std::set<TileSpan> enabled;
        QStringList calls;
    };
    // The enabled spans are compared with the span that counts on that edge, which is two at the
    // bottom and one at the side. So the same setting refuses the widget in the first row and lets
    // it expand in the second.
    const QList<Case> cases {
        { "span two with only span one enabled never expands", TileSpan::two, DockWindowPosition::bottom, { TileSpan::one },
            { "scheduleDismiss pinned:weather" } },
        { "on a side dock the same widget counts as span one", TileSpan::two, DockWindowPosition::left, { TileSpan::one },
            { "present pinned:weather" } },
        { "span two enabled", TileSpan::two, DockWindowPosition::bottom, { TileSpan::two }, { "present pinned:weather" } },
    };
    for (const Case& c : cases) {
        SharedInstances::resetForTesting();
        Platform::resetForTesting();
        TileWorld world;
        PalvoPreferences& prefs = PalvoPreferences::shared();
        prefs.windowPosition.set(c.position);
        prefs.widgetHoverPreviewSpans.set(c.enabled);
        prefs.widgetHoverPreviewDelay.set(0.3);
        runUntilIdle();
        auto view = world.view(weatherWidget(c.span), { 96, 64 });
        view->handleHover(true, tileOnScreen);
        advance(0.29);
        // After 0.29 of the 0.3 seconds a refused widget may already have asked for a dismissal,
        // but nothing may have been presented. The test for emptiness comes first because front()
        // needs an element.
        EXPECT_TRUE(world.expansions->calls.isEmpty() || world.expansions->calls.front().startsWith("scheduleDismiss")) << c.what;
        advance(0.02);
        EXPECT_EQ(world.expansions->calls, c.calls) << c.what;
    }
}

TEST(TileHover, EditModeDismissesTheExpansionAndStopsAPendingOne)
{
    TileWorld world;
    auto view = world.view(weatherWidget(TileSpan::one));
    view->handleHover(true, tileOnScreen);
    advance(1.1);
    ASSERT_EQ(world.expansions->calls, QStringList { "present pinned:weather" });

    TileDockEditing::shared().setEditModeActive(true);
    runUntilIdle();
    EXPECT_EQ(world.expansions->calls.last(), "dismiss pinned:weather");

    // Leaving and coming back in edit mode expands nothing.
    world.expansions->calls.clear();
    view->handleHover(false);
    view->handleHover(true, tileOnScreen);
    advance(2);
    // Leaving and entering may record calls of their own, so this looks for the one unwanted call
    // instead of comparing the whole list.
    EXPECT_FALSE(world.expansions->calls.contains("present pinned:weather"));
}

TEST(TileHover, AnExpansionWaitingWhenTheContextMenuOpensIsDropped)
{
    TileWorld world;
    auto view = world.view(weatherWidget(TileSpan::one));
    view->handleHover(true, tileOnScreen);
    advance(0.5);
    view->contextMenuPresentationChanged(true);
    EXPECT_FALSE(view->hasPendingWidgetExpansion());
    advance(2);
    // Opening the menu sends a dismissal although the expansion was still waiting. Had the delay
    // survived, a present call would follow within the two seconds.
    EXPECT_EQ(world.expansions->calls, QStringList { "dismiss pinned:weather" });
}

TEST(TileHover, ADelayThatEndsUnderATileDragOpensNoSurface)
{
    // The pointer that carries a dragged tile crosses the other tiles on its way.
    TileWorld world;
    auto editor = world.view(appTile("com.example.editor", "Editor"));
    auto weather = world.view(weatherWidget(TileSpan::one));
    editor->handleHover(true, tileOnScreen);
    weather->handleHover(true, tileOnScreen);
    // The drag begins after both hovers, when both delays are already running. Refusing to start
    // new delays during a drag would therefore not be enough.
    TileDragActivity::shared().setDragging(true);
    advance(2);
    EXPECT_FALSE(world.previews->calls.contains("show pinned:com.example.editor"));
    EXPECT_FALSE(world.expansions->calls.contains("present pinned:weather"));

    // Once the drag is over, resting on a tile opens its surfaces again.
    TileDragActivity::shared().setDragging(false);
    // The pointer has to leave first: the delay starts on entering, and both tiles still count as
    // hovered.
    editor->handleHover(false);
    editor->handleHover(true, tileOnScreen);
    weather->handleHover(false);
    weather->handleHover(true, tileOnScreen);
    advance(2);
    EXPECT_TRUE(world.previews->calls.contains("show pinned:com.example.editor"));
    EXPECT_TRUE(world.expansions->calls.contains("present pinned:weather"));
}

TEST(TileHover, HoveringReportsToThePressService)
{
    TileWorld world;
    auto view = world.view(appTile("com.example.viewer", "Viewer"));
    TilePressService& press = TilePressService::shared();
    view->handleHover(true, tileOnScreen);
    EXPECT_EQ(press.hoveredTileID(), view->tileId());

    // The event carries no tile ID; the press goes to the hovered tile, so the hover has to come
    // before it.
    press.handleMouseEvent(TilePressService::MouseEventKind::leftMouseDown, 1, 0);
    runUntilIdle();
    EXPECT_TRUE(view->isPressHighlighted()) << "the pressed tile darkens";
    press.handleMouseEvent(TilePressService::MouseEventKind::leftMouseUp, 1, 0);
    runUntilIdle();
    EXPECT_FALSE(view->isPressHighlighted());

    view->handleHover(false);
    EXPECT_EQ(press.hoveredTileID(), std::nullopt);
}

TEST(TileHover, ADragDwellingOnAFolderOpensIt)
{
    TileWorld world;
    auto folder = world.view(Tile { "trailing:docs", FolderTile { QUrl::fromLocalFile(test::temporaryFolder()), "Docs" } });
    auto appFolder = world.view(Tile { "pinned:work", AppFolderTile { "work", "Work", {} } });
    // The tiles compare one shared ID with their own, so the ID of some other tile must leave the
    // folder closed.
    TileDockEditing::shared().setSpringLoadedTileID(QStringLiteral("pinned:other"));
    runUntilIdle();
    EXPECT_FALSE(folder->isFolderPopoverPresented());
    TileDockEditing::shared().setSpringLoadedTileID(QStringLiteral("trailing:docs"));
    runUntilIdle();
    EXPECT_TRUE(folder->isFolderPopoverPresented());
    TileDockEditing::shared().setSpringLoadedTileID(QStringLiteral("pinned:work"));
    runUntilIdle();
    EXPECT_TRUE(appFolder->isAppFolderPopoverPresented());
}

TEST(TileHover, ATileThatGoesAwayEndsItsSurfacesAndReleasesItsHolds)
{
    TileWorld world;
    int begun = 0;
    int ended = 0;
    DockInteractionHolds& holds = DockInteractionHolds::shared();
    // Connected before the first hover, so that the counts take in the hold that the preview
    // begins.
    holds.connect([&](quint64) { ++begun; }, [&](quint64) { ++ended; });

    auto view = world.view(appTile("com.example.editor", "Editor"));
    view->handleHover(true, tileOnScreen);
    advance(1.1);
    ASSERT_EQ(holds.activeCount(), 1) << "the preview holds the dock shown";
    // A popover of the tile also holds the dock; its presenter goes with the tile.
    Cancellable popoverHold = holds.beginInteraction(view->tileId());
    view->setFolderPopoverPresented(true);
    TilePressService::shared().handleMouseEvent(TilePressService::MouseEventKind::leftMouseDown, 1, 0);
    ASSERT_EQ(holds.activeCount(), 2);

    // No hover exit or mouse-up follows, so the destruction has to clean up by itself: it ends
    // both holds, clears the active preview and lets go of the pressed and hovered tile. A hold
    // left behind would keep the dock shown after its tile is gone.
    view.reset(); // the tile leaves the dock while its surfaces are open
    EXPECT_EQ(holds.activeCount(), 0);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(world.previews->activeSourceTileID().get(), std::nullopt);
    EXPECT_EQ(TilePressService::shared().pressedTileID().get(), std::nullopt);
    EXPECT_EQ(TilePressService::shared().hoveredTileID(), std::nullopt);

    // The surfaces' own releases later change nothing: each hold ends once.
    world.previews->hold.cancel();
    popoverHold.cancel();
    // Cancelling a hold that the tile has already ended must not count it a second time.
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(begun, 2);
}

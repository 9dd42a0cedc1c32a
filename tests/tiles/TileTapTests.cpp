/*
 * Exercises what a click on a tile does for the different kinds of tile content. A TileWorld
 * supplies a simulated desktop and makes a view for a tile; the test calls handleTap, usually lets
 * pending work finish with runUntilIdle, and then reads the requests the desktop recorded, the
 * view's popover and menu flags, or the shared start menu, launchpad and tile store. Preferences
 * are shared as well and are followed by runUntilIdle before the next tap, so that the tile acts
 * on the new values. Checks made before runUntilIdle are deliberate: they separate what happens
 * within the tap from what happens later.
 */
#include "tests/tiles/TileViewModelTestSupport.h"

#include "dock_model/TileStore.h"
#include "foundation/Log.h"
#include "platform/sim/SimScripting.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/AppFolderSurfaces.h"
#include "tiles/TileNeighbours.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Returns the first minimized window with exactly this title. If there is none the test is marked
// as failed but goes on with an empty window, so later expectations may fail as a consequence.
AppWindow minimizedWindow(const QString& title)
{
    for (const AppWindow& window : WorkspaceService::shared().minimizedWindows().get())
        if (window.windowTitle == title)
            return window;
    ADD_FAILURE() << "no minimized window " << title.toStdString();
    return {};
}

// The window lookup is dereferenced unchecked, so the title must belong to a window the simulated
// desktop has, minimized or not.
bool isMinimized(SimDesktop& desktop, const QString& title) { return desktop.window(*desktop.windowTitled(title))->setup.minimized; }

} // namespace

TEST(TileTap, AClickActivatesLaunchesOrRestores)
{
    struct Case {
        const char* what;
        std::function<Tile()> tile;
        // The complete list of expected requests in order. An empty list means that the tap must
        // not reach the desktop at all.
        QStringList requests;
    };
    const QList<Case> cases {
        { "a running application comes to the front", [] { return appTile("com.example.viewer", "Viewer"); },
            { "unhide com.example.viewer", "activate com.example.viewer options=1" } },
        { "an installed application launches", [] { return appTile("com.example.mail", "Mail"); }, { "open /Applications/Mail.app activates=1" } },
        { "an unknown application: nothing", [] { return appTile("com.example.none", "None"); }, {} },
    };
    for (const Case& c : cases) {
        // Both resets come before the new TileWorld, so each case starts with fresh shared
        // services and an empty request list. Without them, requests or state from the previous
        // case could leak into the comparison.
        SharedInstances::resetForTesting();
        Platform::resetForTesting();
        TileWorld world;
        auto view = world.view(c.tile());
        view->handleTap();
        // The requests are compared after the pending work has run, since a tap may hand its work
        // to a later turn.
        runUntilIdle();
        EXPECT_EQ(world.desktop->requests(), c.requests) << c.what;
    }
}

TEST(TileTap, AnApplicationWhoseWindowsAreAllMinimizedGetsOneBack)
{
    TileWorld world;
    auto view = world.view(appTile("com.example.quiet", "Quiet"));
    // Guards the starting point: if the window were not minimized to begin with, the check after
    // the tap would pass without the tap doing anything.
    ASSERT_TRUE(isMinimized(*world.desktop, "Minimized Report"));
    view->handleTap();
    runUntilIdle();
    EXPECT_FALSE(isMinimized(*world.desktop, "Minimized Report"));
}

TEST(TileTap, AMinimizedWindowTileRestoresItsWindow)
{
    TileWorld world;
    const AppWindow window = minimizedWindow("Minimized Report");
    // The tile carries the window itself, and its id is built from the window's preview
    // identifier, so the window has to be looked up before the tile can be made.
    auto view = world.view(Tile { "minimized:" + window.previewIdentifier(), window });
    view->handleTap();
    runUntilIdle();
    EXPECT_FALSE(isMinimized(*world.desktop, "Minimized Report"));
    // Restoring is not enough: the application that owns the window must also come to the front.
    EXPECT_EQ(*world.desktop->frontmostPid(), *world.desktop->pidOf("com.example.quiet"));
}

TEST(TileTap, LogsFirstThenClearsThePreviewAndTheStartMenu)
{
    TileWorld world;
    // Must exist before the tap, as it can only collect messages logged during its lifetime.
    LogCapture log;
    TileStartMenu& startMenu = TileStartMenu::shared();
    // Both flags are raised first, so that finding them false after the tap proves that the tap
    // cleared them.
    startMenu.setPresented(true);
    startMenu.setShowsAllApps(true);
    auto view = world.view(Tile { "pinned:spacer", TileContent::spacer() });
    view->handleTap();
    // This and the next three checks come before runUntilIdle: the log line, the dismissed preview
    // and the closed start menu are all part of the tap itself. A spacer is used because it has no
    // action that could add to them.
    EXPECT_EQ(log.messages("TileTap"), QStringList { "handleTap tileID=pinned:spacer contentKind=spacer" });
    EXPECT_EQ(world.previews->calls, QStringList { "dismiss pinned:spacer" });
    EXPECT_FALSE(startMenu.isPresented().get());
    EXPECT_FALSE(startMenu.showsAllApps().get());
    runUntilIdle();
    EXPECT_TRUE(world.desktop->requests().isEmpty()) << "a spacer does nothing else";
}

TEST(TileTap, TheFinderTileAndTheStartMenu)
{
    TileWorld world;
    PalvoPreferences& prefs = PalvoPreferences::shared();
    TileStartMenu& startMenu = TileStartMenu::shared();
    auto finder = world.view(TileStore::finderTile());
    auto startTile = world.view(Tile { "pinned:start", StartMenuTile { "pinned:start", "Start" } });

    // Both settings on: the Finder tile toggles the start menu.
    prefs.opensStartMenuFromFinderTile.set(true);
    prefs.enablesStartMenuOverlay.set(true);
    // Lets the changed preferences take effect before the tap.
    runUntilIdle();
    finder->handleTap();
    EXPECT_TRUE(startMenu.isPresented().get());
    finder->handleTap();
    EXPECT_FALSE(startMenu.isPresented().get());
    runUntilIdle();
    // While the tile toggles the start menu it must leave the Finder alone, so neither tap may
    // have caused a request.
    EXPECT_TRUE(world.desktop->requests().isEmpty());

    // One setting off: the Finder comes to the front and an open start menu closes.
    prefs.opensStartMenuFromFinderTile.set(false);
    runUntilIdle();
    // The start menu's own tile depends on the overlay setting, which is still on, and not on the
    // Finder tile's setting, which has just been turned off.
    startTile->handleTap();
    EXPECT_TRUE(startMenu.isPresented().get());
    startMenu.setShowsAllApps(true);
    finder->handleTap();
    runUntilIdle();
    EXPECT_FALSE(startMenu.isPresented().get());
    EXPECT_FALSE(startMenu.showsAllApps().get());
    // Looks for the one request instead of comparing the list, because activation can come with
    // others, such as the unhide that precedes it for a running application.
    EXPECT_TRUE(world.desktop->requests().contains("activate com.apple.finder options=1"));

    // The start menu tile does nothing while the overlay is off.
    prefs.enablesStartMenuOverlay.set(false);
    runUntilIdle();
    startTile->handleTap();
    // The Finder tap above had already closed the menu, so a false value here means that this tap
    // did not open it again.
    EXPECT_FALSE(startMenu.isPresented().get());
}

TEST(TileTap, TheLaunchpadTile)
{
    TileWorld world;
    PalvoPreferences& prefs = PalvoPreferences::shared();
    TileLaunchpad& launchpad = TileLaunchpad::shared();
    auto view = world.view(Tile { "pinned:launchpad", LaunchpadTile { "pinned:launchpad", "Launchpad" } });
    // Three taps in a row: ignored with the setting off, then opening, then closing. The launchpad
    // is shared, so each expectation builds on the state left by the tap before.
    prefs.enablesLaunchpadOverlay.set(false);
    runUntilIdle();
    view->handleTap();
    EXPECT_FALSE(launchpad.isPresented().get()) << "the overlay setting is off";
    prefs.enablesLaunchpadOverlay.set(true);
    runUntilIdle();
    view->handleTap();
    EXPECT_TRUE(launchpad.isPresented().get());
    view->handleTap();
    EXPECT_FALSE(launchpad.isPresented().get());
}

TEST(TileTap, TheTrashOpensInTheFileManagerLater)
{
    TileWorld world;
    auto view = world.view(Tile { "trailing:trash", TileContent::trash() });
    view->handleTap();
    EXPECT_TRUE(world.desktop->scripting().acts().isEmpty()) << "the handler does not wait";
    runUntilIdle();
    EXPECT_EQ(world.desktop->scripting().acts(), QStringList { "finder open trash" }) << "the Trash as the file manager shows it";
    EXPECT_TRUE(world.desktop->openedURLs().isEmpty()) << "not its bare folder";
}

TEST(TileTap, FolderTilesByTheirViewMode)
{
    TileWorld world;
    // Three folder items, one per view mode, as the tile store keeps them.
    std::vector<TrailingTileItem> items;
    // The id serves as the item's id, the folder's name on disk and, with "trailing:" in front,
    // the tile's id.
    for (const auto& [id, mode] : QList<std::pair<QString, FolderTileContentViewMode>> {
             { "list", FolderTileContentViewMode::list }, { "grid", FolderTileContentViewMode::grid }, { "fan", FolderTileContentViewMode::fan } }) {
        QDir().mkpath(test::temporaryFolder() + "/" + id);
        TrailingTileItem item;
        item.id = id;
        item.kind = TrailingTileItemKind::folder;
        item.folderURL = QUrl::fromLocalFile(test::temporaryFolder() + "/" + id);
        item.folderContentViewMode = mode;
        items.push_back(item);
    }
    // The tiles made below carry no view mode. It has to be found through the stored item with the
    // matching id, so the items must be in the preferences before the first tap.
    PalvoPreferences::shared().trailingItems.set(items);
    runUntilIdle();
    auto folder = [](const QString& id) {
        return Tile { "trailing:" + id, FolderTile { QUrl::fromLocalFile(test::temporaryFolder() + "/" + id), id } };
    };

    auto list = world.view(folder("list"));
    list->handleTap();
    // The second tap does not toggle: the menu stays requested, unlike the grid popover below.
    list->handleTap();
    EXPECT_TRUE(list->isFolderListMenuPresented()) << "two clicks leave the list menu requested";
    EXPECT_FALSE(list->isFolderPopoverPresented());

    auto grid = world.view(folder("grid"));
    grid->handleTap();
    EXPECT_TRUE(grid->isFolderPopoverPresented());
    grid->handleTap();
    EXPECT_FALSE(grid->isFolderPopoverPresented());
    // The clock is moved by hand. The popover was dismissed at 0, so this tap comes at 0.2 s and
    // is ignored, and the next one at 0.3 s is past the 0.25 s limit and opens it. The ignored tap
    // does not restart the wait, or the one 0.1 s after it would be ignored too.
    advance(0.2);
    grid->handleTap();
    EXPECT_FALSE(grid->isFolderPopoverPresented()) << "within 0.25 s of the dismissal nothing happens";
    advance(0.1);
    grid->handleTap();
    EXPECT_TRUE(grid->isFolderPopoverPresented());

    auto fan = world.view(folder("fan"));
    fan->handleTap();
    fan->handleTap();
    EXPECT_TRUE(fan->isFolderPopoverPresented()) << "an open fan stays open";
}

TEST(TileTap, ApplicationFoldersByTheirViewMode)
{
    TileWorld world;
    std::vector<PinnedTileItem> items;
    // The view mode is kept with the stored item, as for plain folders, and the tile's id is the
    // item's id with "pinned:" in front.
    for (const auto& [id, mode] : QList<std::pair<QString, FolderTileContentViewMode>> {
             { "inline", FolderTileContentViewMode::inline_ }, { "list", FolderTileContentViewMode::list }, { "grid", FolderTileContentViewMode::grid } }) {
        PinnedTileItem item;
        item.id = id;
        item.kind = PinnedTileItemKind::appFolder;
        item.folderDisplayName = id;
        item.folderBundleIdentifiers = QStringList { "com.example.editor", "com.example.mail" };
        item.folderContentViewMode = mode;
        items.push_back(item);
    }
    PalvoPreferences::shared().pinnedItems.set(items);
    runUntilIdle();
    auto appFolder = [](const QString& id) {
        AppFolderTile folder { id, id, { AppTile { "com.example.editor", "Editor", std::nullopt } } };
        return Tile { "pinned:" + id, folder };
    };

    auto inlineFolder = world.view(appFolder("inline"));
    inlineFolder->handleTap();
    // An inline folder opens within the dock, so its state lives in the shared tile store and not
    // in a flag of the view. The set holds the item's id, "inline", without the "pinned:" prefix
    // of the tile.
    EXPECT_EQ(TileStore::shared().expandedInlineAppFolderIDs(), std::set<QString> { "inline" });
    EXPECT_FALSE(inlineFolder->isAppFolderPopoverPresented());
    inlineFolder->handleTap();
    EXPECT_TRUE(TileStore::shared().expandedInlineAppFolderIDs().empty());

    auto list = world.view(appFolder("list"));
    list->handleTap();
    // As with plain folders, a second tap leaves the list menu requested, while the grid further
    // down toggles.
    list->handleTap();
    EXPECT_TRUE(list->isAppFolderListMenuPresented());
    EXPECT_FALSE(list->isAppFolderPopoverPresented());

    auto grid = world.view(appFolder("grid"));
    grid->handleTap();
    EXPECT_TRUE(grid->isAppFolderPopoverPresented());
    grid->handleTap();
    EXPECT_FALSE(grid->isAppFolderPopoverPresented());
}

TEST(TileTap, WidgetPrimaryActions)
{
    // Every widget gets the same owner, so the differing requests below can only come from the
    // widget's kind and span.
    auto widget = [](WidgetKind kind, TileSpan span) {
        WidgetTile tile { "owner:" + widgetKindRawValue(kind), "Widget", kind, "com.example.owner", span };
        return Tile { "pinned:widget", tile };
    };
    struct Case {
        const char* what;
        Tile tile;
        QStringList requests;
    };
    const QList<Case> cases {
        { "calendar date opens Calendar", widget(WidgetKind::calendarDate(), TileSpan::one), { "open /Applications/Calendar.app activates=1" } },
        { "system status opens Activity Monitor", widget(WidgetKind::systemStatus(), TileSpan::two), { "open /Applications/Activity Monitor.app activates=1" } },
        { "a one-tile search opens the search page", widget(WidgetKind::search(), TileSpan::one), { "openURL https://duckduckgo.com/" } },
        { "a wider search does nothing", widget(WidgetKind::search(), TileSpan::two), {} },
        { "batteries open their settings", widget(WidgetKind::batteries(), TileSpan::one), { "openURL x-apple.systempreferences:com.apple.preference.battery" } },
        { "a plug-in does nothing", widget(WidgetKind::external("com.example.plugin"), TileSpan::one), {} },
    };
    for (const Case& c : cases) {
        SharedInstances::resetForTesting();
        Platform::resetForTesting();
        TileWorld world;
        // The frame is passed explicitly and is the same for one and two tiles, so the differing
        // results for search come from the span and not from the frame.
        auto view = world.view(c.tile, { 96, 64 });
        view->handleTap();
        runUntilIdle();
        EXPECT_EQ(world.desktop->requests(), c.requests) << c.what;
    }
}

namespace {

// The folder surfaces as the tile asks for them.
class RecordingAppFolderSurfaces final : public TileAppFolderSurfaces {
public:
    QStringList calls;
    // Kept from the latest request, so the test can act as a surface that closes without the tile
    // asking for it.
    std::function<void()> lastOnClosed;
    // Starts with a value other than the one expected later, so the check on the edge cannot pass
    // unless a request has set it.
    RectEdge lastEdge = RectEdge::minY;

    // Returning true reports the surface as shown. The recorded number is that of the applications
    // in the request.
    bool presentPopover(Request request) override
    {
        calls << "popover " + request.tileID + " " + QString::number(request.folder.apps.size());
        lastOnClosed = request.onClosed;
        lastEdge = request.preferredEdge;
        return true;
    }
    void dismissPopover(const QString& tileID) override { calls << "dismiss popover " + tileID; }
    // Records no edge, so lastEdge keeps the value of the latest popover request.
    bool presentListMenu(Request request) override
    {
        calls << "list " + request.tileID;
        lastOnClosed = request.onClosed;
        return true;
    }
    void dismissListMenu(const QString& tileID) override { calls << "dismiss list " + tileID; }
};

} // namespace

TEST(TileTap, ApplicationFolderSurfacesFollowTheTilesFlags)
{
    TileWorld world;
    // The instance is owned by SharedInstances from here on. The cast back to the recording type
    // is valid because exactly that type has just been installed, and the reference holds as long
    // as it is not replaced or reset.
    auto& surfaces = static_cast<RecordingAppFolderSurfaces&>(SharedInstances::install<TileAppFolderSurfaces>(std::make_unique<RecordingAppFolderSurfaces>()));
    PinnedTileItem item;
    item.id = "grid";
    item.kind = PinnedTileItemKind::appFolder;
    item.folderBundleIdentifiers = QStringList { "com.example.editor", "com.example.mail" };
    item.folderContentViewMode = FolderTileContentViewMode::grid;
    PalvoPreferences::shared().pinnedItems.set({ item });
    runUntilIdle();
    // The tile holds one application while the stored item lists two. The 1 in the recorded calls
    // therefore shows that the surface gets the tile's folder, not the item's.
    AppFolderTile folder { "grid", "grid", { AppTile { "com.example.editor", "Editor", std::nullopt } } };
    auto grid = world.view(Tile { "pinned:grid", folder });

    grid->handleTap();
    grid->handleTap();
    EXPECT_EQ(surfaces.calls, (QStringList { "popover pinned:grid 1", "dismiss popover pinned:grid" }));
    EXPECT_EQ(surfaces.lastEdge, RectEdge::maxY) << "away from a bottom dock";

    // The surface closes by itself: the tile's flag follows on a later turn.
    grid->handleTap();
    // No time has passed since the dismissal, and the popover still opens. The 0.25 s pause of
    // plain folders does not apply to application folders.
    ASSERT_TRUE(grid->isAppFolderPopoverPresented());
    surfaces.lastOnClosed();
    // The flag is still set straight after the callback and drops only once the pending work has
    // run. Code that reacts to the callback must not count on the flag having changed yet.
    EXPECT_TRUE(grid->isAppFolderPopoverPresented());
    runUntilIdle();
    EXPECT_FALSE(grid->isAppFolderPopoverPresented());

    // A tile that goes away takes its surface with it.
    surfaces.calls.clear();
    grid->handleTap();
    // The popover is open at this point, so going away has to dismiss it. The recorded calls were
    // cleared first to leave just this pair.
    grid->tileDisappeared();
    EXPECT_EQ(surfaces.calls, (QStringList { "popover pinned:grid 1", "dismiss popover pinned:grid" }));
}

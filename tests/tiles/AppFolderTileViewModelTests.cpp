/*
 * Checks what the face of an app-folder tile reports as settings, the folder's view mode and its
 * expansion change. Each test builds a FaceWorld, which pins one folder through the shared
 * preferences and hands the tile that the store makes of it to the view model. The tests then
 * change the same shared services and read the face again. After a change to a service they call
 * runUntilIdle() first, so that the change can reach the face.
 */
#include "dock_model/DockLayoutService.h"
#include "dock_model/TileStore.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/TestWorld.h"
#include "tiles/AppFolderTileViewModel.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// A folder of Alpha (running), Beta (running) and Gamma (installed only).
struct FaceWorld {
    std::shared_ptr<SimDesktop> desktop = SimDesktopBuilder()
                                              .app("com.example.a", "Alpha")
                                              .app("com.example.b", "Beta")
                                              .installedApp("com.example.c", "Gamma")
                                              .install();
    // Declared after the desktop, so the face is built once the simulated desktop is installed and
    // is destroyed before it.
    AppFolderTileViewModel face;

    explicit FaceWorld(FolderTileContentViewMode mode = FolderTileContentViewMode::grid)
    {
        PalvoPreferences::shared().showsGroupedOpenedAppsInDock.set(true);
        PalvoPreferences::shared().showsGroupedOpenedAppsBackdrop.set(true);
        DockSettingsService::shared().magnification.set(false);
        runUntilIdle();
        PinnedTileItem item;
        item.id = "custom:F";
        item.kind = PinnedTileItemKind::appFolder;
        item.folderBundleIdentifiers = { "com.example.a", "com.example.b", "com.example.c" };
        item.folderContentViewMode = mode;
        PalvoPreferences::shared().pinnedItems.set({ item });
        runUntilIdle();
        // If the pin produced no folder tile, this loop would set nothing and the counts below
        // would fail.
        for (const Tile& tile : TileStore::shared().tiles().get())
            if (const AppFolderTile* folder = tile.content.appFolder())
                face.setFolder(*folder);
        face.setFaceSize(QSizeF(64, 64));
        face.setCornerRadius(14);
    }
};

} // namespace

TEST(AppFolderTileViewModel, BackdropCountsTheRunningApplicationsAndHidesWhenItShould)
{
    FaceWorld world;
    EXPECT_EQ(world.face.groupedOpenedAppCount(), 2);
    EXPECT_DOUBLE_EQ(world.face.backdropOpacity(), 0.2);
    // The expected width follows the live tile size and scale: a tile of 64 at scale 1 would give
    // 64 * 3 - 4 = 188.
    const double t = DockSettingsService::shared().effectiveTileSize() * DockLayoutService::shared().contentScale().get();
    EXPECT_DOUBLE_EQ(world.face.backdropRect().width(), t * 3 - 4) << "the folder and its two opened applications";

    DockSettingsService::shared().magnification.set(true);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(world.face.backdropOpacity(), 0) << "magnification on";
    DockSettingsService::shared().magnification.set(false);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(world.face.backdropOpacity(), 0.2);

    world.face.setSuppressesGroupedOpenedBackdrop(true);
    EXPECT_EQ(world.face.groupedOpenedAppCount(), 0) << "while the tile is dragged";
    EXPECT_DOUBLE_EQ(world.face.backdropOpacity(), 0);
    world.face.setSuppressesGroupedOpenedBackdrop(false);

    PalvoPreferences::shared().showsGroupedOpenedAppsInDock.set(false);
    runUntilIdle();
    EXPECT_EQ(world.face.groupedOpenedAppCount(), 0);
}

TEST(AppFolderTileViewModel, GridCellsTakeTheFirstFourAndTheShapeSetting)
{
    FaceWorld world;
    const QVariantList cells = world.face.cells();
    // Three applications still give four cells; the last one, index 3, is the unfilled place.
    ASSERT_EQ(cells.size(), 4);
    EXPECT_TRUE(cells[0].toMap().value("filled").toBool());
    EXPECT_TRUE(cells[2].toMap().value("filled").toBool());
    EXPECT_FALSE(cells[3].toMap().value("filled").toBool());
    EXPECT_TRUE(cells[0].toMap().value("iconSource").toUrl().toString().contains("com.example.a"));
    EXPECT_FALSE(world.face.isCircle());
}

TEST(AppFolderTileViewModel, AnExpandedInlineFolderShowsItsChevronByTheDockEdge)
{
    FaceWorld world(FolderTileContentViewMode::inline_);
    EXPECT_FALSE(world.face.showsCollapseOverlay());
    // Alpha and Beta are running here too, but a collapsed inline folder counts neither, unlike
    // the grid folder above.
    EXPECT_EQ(world.face.groupedOpenedAppCount(), 0) << "collapsed";
    TileStore::shared().toggleInlineAppFolder(world.face.folder().identifier);
    runUntilIdle();
    EXPECT_TRUE(world.face.showsCollapseOverlay());
    // Gamma is counted although it is not running: expansion shows the folder's whole content, not
    // its opened part.
    EXPECT_EQ(world.face.groupedOpenedAppCount(), 3) << "expanded: every application";
    EXPECT_EQ(world.face.chevronSymbol(), "chevron.left");
    EXPECT_DOUBLE_EQ(world.face.faceOpacity(), 0.14);
    // The chevron turns with the dock's edge: a dock on the left runs vertically, so the symbol
    // changes from left to up.
    PalvoPreferences::shared().windowPosition.set(DockWindowPosition::left);
    runUntilIdle();
    EXPECT_EQ(world.face.chevronSymbol(), "chevron.up");
}

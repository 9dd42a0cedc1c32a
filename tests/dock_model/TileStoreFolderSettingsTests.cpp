/*
 * Checks how the store answers and changes the display, view and sort mode of a folder that is
 * named by a tile id and a URL. A simulated system Dock supplies two folders, stored trailing
 * items lie over them, and defaults fill what neither says. The getters must return that layered
 * result. After a setter runs, the stored items, the write count and the store's tiles show
 * whether an item was edited, created or left alone.
 */
#include "tests/dock_model/TileStoreTestSupport.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

const QUrl kDownloads(QStringLiteral("file:///Users/me/Downloads/"));
const QUrl kApplications(QStringLiteral("file:///Applications/"));
const QUrl kProjects = QUrl::fromLocalFile(QStringLiteral("/home/me/Projects"));

// The system Dock's Downloads (GUID 12, shown as a folder, in a list) and Applications
// (GUID 13, its contents in a grid).
std::shared_ptr<SimDesktop> foldersDesktop()
{
    // Neither entry carries a sort order, so a lookup that finds only the system folder ends at
    // dateAdded. The pair 1 and 3 reads back as folder and list, the pair 0 and 2 as contents and
    // grid.
    const PlistValue others(PlistValue::Array {
        dockEntry("directory-tile", 12, { { "file-data", PlistValue(fileData(kDownloads.toString())) }, { "displayas", PlistValue(1) }, { "showas", PlistValue(3) } }),
        dockEntry("directory-tile", 13, { { "file-data", PlistValue(fileData(kApplications.toString())) }, { "displayas", PlistValue(0) }, { "showas", PlistValue(2) } }),
    });
    return SimDesktopBuilder().systemDockPreference("persistent-others", others).install();
}

TrailingTileItem projects()
{
    // Only the sort mode is set here. The tests expect contents and grid for the other two modes,
    // the same answer that an unknown folder gets.
    TrailingTileItem item = folderTrailingItem("custom-folder:1", "/home/me/Projects");
    item.folderSortMode = FolderTileSortMode::name;
    return item;
}

TrailingTileItem systemItem(const QString& sourceTileID)
{
    // Neither a URL nor a mode is set here, so the GUID alone ties the item to its folder: "12"
    // gives the id "folder:12", and the Dock's entry supplies the rest.
    TrailingTileItem item = trailingOfKind(TrailingTileItemKind::folder, "folder:" + sourceTileID);
    item.sourceTileID = sourceTileID;
    return item;
}

struct Modes {
    FolderTileDisplayMode display;
    FolderTileContentViewMode view;
    FolderTileSortMode sort;
    bool operator==(const Modes&) const = default;
};

// Takes both keys because an item can be found by either one; all three getters get the same pair.
Modes modesOf(const QString& tileID, const QUrl& url)
{
    TileStore& store = TileStore::shared();
    return { store.folderDisplayMode(tileID, url), store.folderContentViewMode(tileID, url), store.folderSortMode(tileID, url) };
}

} // namespace

TEST(TileStoreFolderSettings, ModesComeFromTheItemThenItsSystemFolderThenTheDefaults)
{
    auto desktop = foldersDesktop();
    // Sets one mode of three, so a lookup for Downloads has to mix its sources: size from this
    // item, folder and list from the Dock's entry.
    TrailingTileItem partial = systemItem("12");
    partial.folderSortMode = FolderTileSortMode::size;
    // Has GUID 13 but a URL of its own, so it must not be taken for the Applications folder.
    TrailingTileItem elsewhere = systemItem("13");
    elsewhere.folderURL = QUrl::fromLocalFile(QStringLiteral("/elsewhere"));
    setTrailing({ projects(), partial, elsewhere, TrailingTileItem::makeTrash() });
    (void)TileStore::shared();

    using D = FolderTileDisplayMode;
    using V = FolderTileContentViewMode;
    using S = FolderTileSortMode;
    struct Case {
        const char* name;
        QString tileID;
        QUrl url;
        Modes expected;
    };
    // The id "trailing:other" belongs to no item, which forces the match through the URL. In the
    // second case it is the reverse: the URL fits nothing and the id decides.
    const Case cases[] = {
        { "known to nobody", "trailing:nothing", QUrl::fromLocalFile("/nowhere"), { D::contents, V::grid, S::dateAdded } },
        { "an item by its tile id, whatever the URL", "trailing:custom-folder:1", QUrl::fromLocalFile("/elsewhere/else"), { D::contents, V::grid, S::name } },
        { "an item by its URL", "trailing:other", kProjects, { D::contents, V::grid, S::name } },
        { "an item by its system folder, which fills its absent modes", "trailing:other", kDownloads, { D::folder, V::list, S::size } },
        { "the URL standardized", "trailing:other", QUrl("file:///Users/me/x/../Downloads/./"), { D::folder, V::list, S::size } },
        // The item for GUID 13 names another folder by URL: the system folder answers.
        { "an item's own URL wins over its system folder", "trailing:other", kApplications, { D::contents, V::grid, S::dateAdded } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(modesOf(c.tileID, c.url), c.expected) << c.name;
}

TEST(TileStoreFolderSettings, ASystemFolderGetsItsOwnItemBeforeTheTrashOnTheFirstChange)
{
    auto desktop = foldersDesktop();
    TileStore& store = TileStore::shared();
    setTrailing({ projects(), TrailingTileItem::makeTrash() });
    runUntilIdle();
    auto& prefs = PalvoPreferences::shared();

    // No stored item stands for Downloads yet, so the change has to create one, placed after the
    // existing folder and before the Trash.
    store.setFolderContentViewMode("trailing:other", kDownloads, FolderTileContentViewMode::grid);
    EXPECT_EQ(trailingItemIDs(), (QStringList { "custom-folder:1", "folder:12", "trash" }));
    // The new item stores all three modes, not just the changed one: grid is the change, folder
    // comes from the Dock's entry, and dateAdded is the default.
    TrailingTileItem expected = systemItem("12");
    expected.folderDisplayMode = FolderTileDisplayMode::folder;
    expected.folderContentViewMode = FolderTileContentViewMode::grid;
    expected.folderSortMode = FolderTileSortMode::dateAdded;
    EXPECT_EQ(prefs.trailingItems()[1], expected);
    EXPECT_TRUE(shownIDs().contains("trailing:folder:12"));

    store.setFolderSortMode("trailing:folder:12", kDownloads, FolderTileSortMode::kind);
    EXPECT_EQ(trailingItemIDs().size(), 3) << "the second change edits that item";
    EXPECT_EQ(prefs.trailingItems()[1].folderSortMode, FolderTileSortMode::kind);
    // Read with no idle run in between, so the tile has to carry the new mode as soon as the
    // setter returns.
    EXPECT_EQ(store.trailingTiles()[1].content.folder()->sortMode, FolderTileSortMode::kind);

    // Made even for the mode the system folder has already.
    store.setFolderDisplayMode("trailing:other", kApplications, FolderTileDisplayMode::contents);
    EXPECT_EQ(trailingItemIDs(), (QStringList { "custom-folder:1", "folder:12", "folder:13", "trash" }));
    EXPECT_EQ(prefs.trailingItems()[2].folderContentViewMode, FolderTileContentViewMode::grid) << "the system folder's";

    // Counting writes also catches a list that is stored again with equal contents, which
    // comparing the items would miss.
    const int writes = writeCount();
    store.setFolderDisplayMode("trailing:x", QUrl::fromLocalFile("/nowhere"), FolderTileDisplayMode::folder);
    EXPECT_EQ(writeCount(), writes) << "a folder known to nobody";
}

TEST(TileStoreFolderSettings, TheShownModeChangesNothingAndOnlyTheFirstMatchIsEdited)
{
    auto desktop = foldersDesktop();
    TileStore& store = TileStore::shared();
    // A copy with another id but the same URL, so a lookup by kProjects fits two items.
    TrailingTileItem second = projects();
    second.id = QStringLiteral("custom-folder:2");
    setTrailing({ systemItem("12"), projects(), second });
    // Lets pending work finish first, so that the write and rebuild counts taken below change only
    // through the setters.
    runUntilIdle();
    auto& prefs = PalvoPreferences::shared();

    const int writes = writeCount();
    const int rebuilds = store.rebuildCount();
    store.setFolderContentViewMode("trailing:folder:12", kDownloads, FolderTileContentViewMode::list); // its system folder's
    store.setFolderSortMode("trailing:other", kProjects, FolderTileSortMode::name);                      // its own
    store.setFolderDisplayMode("trailing:other", kProjects, FolderTileDisplayMode::contents);           // the default
    EXPECT_EQ(writeCount(), writes);
    EXPECT_EQ(store.rebuildCount(), rebuilds);
    EXPECT_FALSE(prefs.trailingItems()[0].folderContentViewMode) << "an absent value stays absent";

    // The sort mode was name, so this is a real change. The URL fits the items at index 1 and 2,
    // and the earlier one takes it.
    store.setFolderSortMode("trailing:other", kProjects, FolderTileSortMode::size);
    EXPECT_EQ(prefs.trailingItems()[1].folderSortMode, FolderTileSortMode::size);
    EXPECT_EQ(prefs.trailingItems()[2].folderSortMode, FolderTileSortMode::name) << "only the first match";
    EXPECT_EQ(trailingItemIDs(), (QStringList { "folder:12", "custom-folder:1", "custom-folder:2" }));

    store.setFolderDisplayMode("trailing:other", kApplications, FolderTileDisplayMode::folder);
    EXPECT_EQ(trailingItemIDs().last(), QStringLiteral("folder:13")) << "without a Trash item, at the end";
}

/*
 * Checks the one-time import that fills the pinned and trailing lists from the system Dock or,
 * where there is none, from the desktop's favourites. A test prepares a simulated desktop and any
 * stored defaults, asks the store to import, then compares the stored items, the shown tile ids
 * and a stored marker. The marker says that the decision has been taken, and once it is set a
 * further call imports nothing. It stays unset when nothing could be read and nothing was stored,
 * which leaves the import open for a later call.
 */
#include "tests/dock_model/TileStoreTestSupport.h"

#include "foundation/Log.h"
#include "platform/FavoriteApplications.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The same key is written beforehand to imitate an earlier import and read afterwards to see
// whether this one was recorded.
const QString kImportedKey = QString::fromLatin1(TileStore::kHasImportedSystemDockPreferencesKey);

// Sets the id and kind only. Compared as a whole item, it also requires that an imported spacer
// has nothing else filled in.
PinnedTileItem spacerItem(const QString& id)
{
    PinnedTileItem item;
    item.id = id;
    item.kind = PinnedTileItemKind::spacer;
    return item;
}

// Leaves folderURL unset, because an item imported from the system Dock refers to its folder
// through sourceTileID. The sort mode is dateAdded since the entries in this test give none.
TrailingTileItem systemFolderItem(const QString& sourceTileID, FolderTileDisplayMode display, FolderTileContentViewMode view)
{
    TrailingTileItem item;
    item.id = QStringLiteral("folder:") + sourceTileID;
    item.kind = TrailingTileItemKind::folder;
    item.sourceTileID = sourceTileID;
    item.folderDisplayMode = display;
    item.folderContentViewMode = view;
    item.folderSortMode = FolderTileSortMode::dateAdded;
    return item;
}

// A missing marker, or one that is not a boolean, counts as not marked.
bool importMarked() { return storedValue(kImportedKey).asBool().value_or(false); }

} // namespace

TEST(TileStoreImport, ApplicationsAndSpacersBecomePinnedItemsFoldersAndTheTrashTrailingItems)
{
    const PlistValue::Dictionary alpha { { "bundle-identifier", PlistValue("com.example.a") }, { "file-label", PlistValue("Alpha") } };
    // Four of these six entries survive: both Alpha tiles and both spacers. The file without a
    // bundle identifier and the folder have no place among pinned applications.
    const PlistValue apps(PlistValue::Array {
        dockEntry("file-tile", 1, alpha),
        dockEntry("spacer-tile", std::nullopt, {}, false),
        dockEntry("small-spacer-tile", 5),
        dockEntry("file-tile", 6, { { "file-data", PlistValue(fileData("file:///tmp/notes.txt")) } }), // no bundle identifier
        dockEntry("directory-tile", 7, { { "file-data", PlistValue(fileData("file:///tmp/")) } }),  // a folder among the applications
        dockEntry("file-tile", 8, alpha),                                                            // the same application again
    });
    // Two of these four survive. The application tile is dropped here, and so is the folder with
    // neither GUID nor file data, since nothing says where it points.
    const PlistValue others(PlistValue::Array {
        dockEntry("directory-tile", 42, { { "file-data", PlistValue(fileData("file:///Users/me/Downloads/")) }, { "displayas", PlistValue(1) }, { "showas", PlistValue(3) } }),
        dockEntry("file-tile", 43, alpha),
        dockEntry("directory-tile", std::nullopt),
        dockEntry("directory-tile", std::nullopt, { { "file-data", PlistValue(fileData("file:///Applications/Utilities/")) }, { "file-label", PlistValue("Utilities") } }),
    });
    auto desktop = SimDesktopBuilder().installedApp("com.example.a", "Alpha").systemDockPreference("persistent-apps", apps).systemDockPreference("persistent-others", others).install();
    TileStore& store = TileStore::shared();
    runUntilIdle();
    auto& prefs = PalvoPreferences::shared();
    EXPECT_TRUE(prefs.pinnedItems().empty()) << "reading the system Dock at creation imports nothing";
    EXPECT_TRUE(prefs.trailingItems().empty());

    // Starts after the store exists and is idle, so the exact comparison below sees only what the
    // import itself logs.
    LogCapture capture;
    store.importSystemDockPreferencesIfNeeded();
    // Order and duplicates are kept: Alpha appears twice. The spacer with GUID 5 takes "5" as its
    // id, while the one without a GUID gets an id built from its list, its index 1 and its tile
    // type.
    EXPECT_EQ(prefs.pinnedItems(),
        (std::vector<PinnedTileItem> { appItem("com.example.a"), spacerItem("persistent-apps:1:spacer-tile"), spacerItem("5"), appItem("com.example.a") }));
    // Stands in for a missing GUID: list name, index 3, tile type, URL and label, joined by
    // colons. The colon inside the URL becomes an underscore. Skipped entries still count towards
    // the index.
    const QString utilities = QStringLiteral("persistent-others:3:directory-tile:file_///Applications/Utilities/:Utilities");
    // Utilities names no modes and so gets contents and grid, while 42 keeps the folder and list
    // of its entry. The Trash is added last although the Dock's list has no entry for it.
    EXPECT_EQ(prefs.trailingItems(),
        (std::vector<TrailingTileItem> { systemFolderItem("42", FolderTileDisplayMode::folder, FolderTileContentViewMode::list),
            systemFolderItem(utilities, FolderTileDisplayMode::contents, FolderTileContentViewMode::grid), TrailingTileItem::makeTrash() }));
    EXPECT_EQ(capture.diagnostics(),
        QStringList { "[Palvo] After refreshTrailingPreferencesIfNeeded seeded: [\"folder(system:42)\", \"folder(system:" + utilities + ")\", \"trash\"]" });
    EXPECT_TRUE(importMarked());
    EXPECT_TRUE(shownIDs().contains(QStringLiteral("pinned:app:com.example.a")));
    EXPECT_TRUE(shownIDs().contains(QStringLiteral("trailing:folder:42")));
    // The imported item holds no URL, so the tile must have looked it up in the system Dock's
    // entry 42.
    EXPECT_EQ(store.trailingTiles().first().content.folder()->url, QUrl(QStringLiteral("file:///Users/me/Downloads/")));

    // Once only: emptied lists are not filled again.
    setPinned({});
    // Not even the Trash may come back, so both lists have to stay empty after the second call.
    setTrailing({});
    store.importSystemDockPreferencesIfNeeded();
    EXPECT_TRUE(prefs.pinnedItems().empty());
    EXPECT_TRUE(prefs.trailingItems().empty());
}

TEST(TileStoreImport, WithoutFoldersTheTrailingItemsAreTheTrash)
{
    auto desktop = SimDesktopBuilder().installedApp("com.example.a", "Alpha").systemDockItems({ "com.example.a" }).install();
    TileStore::shared().importSystemDockPreferencesIfNeeded();
    EXPECT_EQ(pinnedItemIDs(), QStringList { "app:com.example.a" });
    EXPECT_EQ(PalvoPreferences::shared().trailingItems(), std::vector<TrailingTileItem> { TrailingTileItem::makeTrash() });
}

// One row of the decision table: four starting conditions, then whether items are imported and
// whether the marker is set at the end.
struct ImportDecision {
    const char* name;
    bool readable;
    bool pinnedStored;
    bool trailingStored;
    bool markedBefore;
    bool imports;
    bool marked;
};

class TileStoreImportDecision : public ::testing::TestWithParam<ImportDecision> {};

TEST_P(TileStoreImportDecision, ImportsOnlyIntoEmptyListsAndMarksOnlyWhatItCouldDecide)
{
    const ImportDecision& c = GetParam();
    // Stored ahead of the desktop and the store's first use in this test, as a marker left by an
    // earlier launch would be.
    if (c.markedBefore)
        storeDefaults({ { kImportedKey, PlistValue(true) } });
    SimDesktopBuilder builder;
    // Alpha stands only in the system Dock and Beta only in the stored list, so the ids seen
    // afterwards tell which source an item came from.
    builder.installedApp("com.example.a", "Alpha").installedApp("com.example.b", "Beta");
    if (c.readable)
        builder.systemDockItems({ "com.example.a" }, { SimDockFolder { "/tmp", "Temporary" } });
    else
        builder.withoutSystemDock();
    auto desktop = builder.install();
    // Has to come before the import, which looks at the stored lists to decide whether it may fill
    // them.
    if (c.pinnedStored)
        setPinned({ appItem("com.example.b") });
    if (c.trailingStored)
        setTrailing({ TrailingTileItem::makeTrash() });

    TileStore::shared().importSystemDockPreferencesIfNeeded();
    EXPECT_EQ(pinnedItemIDs().contains(QStringLiteral("app:com.example.a")), c.imports);
    // An import yields two items, the Dock's folder and the Trash. Without one the count is what
    // was stored: 1 for the Trash, otherwise 0. Stored pinned items alone therefore keep the
    // trailing list from being seeded as well.
    EXPECT_EQ(trailingItemIDs().size(), c.imports ? 2 : (c.trailingStored ? 1 : 0));
    EXPECT_EQ(pinnedItemIDs().contains(QStringLiteral("app:com.example.b")), c.pinnedStored) << "stored items are never replaced";
    EXPECT_EQ(importMarked(), c.marked);
}

// An item in either list blocks the import of both and still sets the marker, even with an
// unreadable Dock, because the stored items settle the question. The names become part of the test
// names, so they must be unique and use only characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, TileStoreImportDecision,
    ::testing::Values(ImportDecision { "NothingStored", true, false, false, false, true, true },
        ImportDecision { "PinnedItemsStored", true, true, false, false, false, true },
        ImportDecision { "TrailingItemsStored", true, false, true, false, false, true },
        ImportDecision { "MarkedEarlier", true, false, false, true, false, true },
        // Marked only once the system Dock could be read, so that a later launch imports.
        ImportDecision { "SystemDockUnreadable", false, false, false, false, false, false },
        ImportDecision { "UnreadableButItemsStored", false, true, false, false, false, true }),
    [](const ::testing::TestParamInfo<ImportDecision>& info) { return std::string(info.param.name); });

// A list stored by a newer Palvo, holding a kind this one does not know, reads as empty
// but is not: the first launch's import leaves it as it is.
class TileStoreImportOverUnreadable : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(TileStoreImportOverUnreadable, AStoredListItCannotReadIsNotImportedOver)
{
    // Each parameter pairs a defaults key with the raw JSON stored under it. The bytes go in
    // directly because the typed item lists cannot express an unknown kind.
    const QString key = QString::fromLatin1(GetParam().first);
    const QByteArray data(GetParam().second);
    storeDefaults({ { key, PlistValue(data) } });
    auto desktop = SimDesktopBuilder().installedApp("com.example.a", "Alpha").systemDockItems({ "com.example.a" }, { SimDockFolder { "/tmp", "Temporary" } }).install();

    TileStore::shared().importSystemDockPreferencesIfNeeded();

    // Compares the raw bytes, since the typed list reads as empty whether the data was kept or
    // replaced by an empty list.
    EXPECT_EQ(storedValue(key), PlistValue(data)) << "written over by nothing";
    // Both lists are checked although only one was stored: the unreadable one also blocks the
    // import into the other.
    EXPECT_TRUE(pinnedItemIDs().isEmpty());
    EXPECT_TRUE(trailingItemIDs().isEmpty());
    EXPECT_TRUE(importMarked()) << "the decision is taken";
}

// The trailing data starts with a folder of a known kind, yet the list is expected to read as
// empty, so one unknown kind hides the whole list. The suffix comes from the index because the
// keys contain a dot, which a GoogleTest name may not.
INSTANTIATE_TEST_SUITE_P(Lists, TileStoreImportOverUnreadable,
    ::testing::Values(std::pair { "palvo.trailingItems",
                          R"([{"id":"custom-folder:1","kind":"folder","folderURL":"file:///tmp","hiddenWidgetOwnerBundleIdentifiers":[]},{"kind":"futureKind"}])" },
        std::pair { "palvo.pinnedItems", R"([{"id":"future:1","kind":"futureKind","folderBundleIdentifiers":[],"hiddenWidgetOwnerBundleIdentifiers":[]}])" }),
    [](const auto& info) { return std::string(info.index == 0 ? "TrailingItems" : "PinnedItems"); });

TEST(TileStoreImport, ASystemDockUnreadableAtTheFirstLaunchIsImportedWhenItCanBeRead)
{
    auto desktop = SimDesktopBuilder().withoutSystemDock().installedApp("com.example.a", "Alpha").install();
    TileStore& store = TileStore::shared();
    store.importSystemDockPreferencesIfNeeded();
    // With no Dock and no stored items there is nothing to decide on. A marker set here would turn
    // the second call below into a no-op.
    EXPECT_FALSE(importMarked());
    EXPECT_TRUE(PalvoPreferences::shared().pinnedItems().empty());

    const PlistValue::Dictionary alpha { { "bundle-identifier", PlistValue("com.example.a") }, { "file-label", PlistValue("Alpha") } };
    // Makes the Dock readable while the same store lives on, so the second call has to read the
    // domain again and not rely on what it found before.
    defaultsStorage().setDomain(QString::fromLatin1(kSystemDockDomain),
        { { QStringLiteral("persistent-apps"), PlistValue(PlistValue::Array { dockEntry("file-tile", 1, alpha) }) } });
    store.importSystemDockPreferencesIfNeeded();
    EXPECT_EQ(pinnedItemIDs(), QStringList { "app:com.example.a" });
    EXPECT_EQ(trailingItemIDs(), QStringList { "trash" });
    EXPECT_TRUE(importMarked());
}

TEST(TileStoreImport, SeedingNeverReplacesStoredTrailingItems)
{
    auto desktop = SimDesktopBuilder().systemDockItems({}, { SimDockFolder { "/tmp", "Temporary" } }).install();
    TileStore& store = TileStore::shared();
    const TrailingTileItem own = folderTrailingItem("custom-folder:1", "/home/me/Projects");
    setTrailing({ own });
    // Called directly, without going through the import and its marker. The Dock's folder would
    // show up as an extra item if the stored list were filled or replaced.
    store.loadSystemDockTiles(true);
    EXPECT_EQ(PalvoPreferences::shared().trailingItems(), std::vector<TrailingTileItem> { own });
}

TEST(TileStoreImport, TheDemoDesktopsSystemDockImportsItsApplicationsAndFolders)
{
    auto desktop = SimDesktopBuilder::demo().install();
    TileStore& store = TileStore::shared();
    store.importSystemDockPreferencesIfNeeded();
    const QStringList pinned = pinnedItemIDs();
    // Counts the Finder too: it is imported as a pinned item like the others, even though its tile
    // is placed separately.
    EXPECT_EQ(pinned.size(), 10);
    EXPECT_EQ(pinned.mid(0, 2), (QStringList { "app:com.apple.finder", "app:com.apple.Safari" }));
    EXPECT_EQ(trailingItemIDs(), (QStringList { "folder:1011", "folder:1012", "trash" }));
    runUntilIdle();
    const QStringList shown = shownIDs();
    // This id lacks the "app:" part that tiles of pinned items have, as in
    // "pinned:app:com.example.a", so it names the Finder's own tile and not one made from the
    // imported item.
    EXPECT_EQ(shown.count("pinned:com.apple.finder"), 1) << "the Finder keeps its own place only";
    // Takes the two tiles right after the trailing divider, which checks their order and that
    // nothing stands between.
    EXPECT_EQ(shown.mid(shown.indexOf("divider:trailing") + 1, 2), (QStringList { "trailing:folder:1011", "trailing:folder:1012" }));
}

namespace {

// Answers with a preset list. No value means that the desktop keeps no favourites, which the
// import treats differently from an empty list.
class FixedFavorites final : public FavoriteApplications {
public:
    explicit FixedFavorites(std::optional<QList<DesktopFavorite>> favorites) : favorites_(std::move(favorites)) {}
    explicit FixedFavorites(const QList<QUrl>& applications)
    {
        // Creates the list before the loop, so that no URLs give an empty list and not an absent
        // one.
        favorites_.emplace();
        for (const QUrl& url : applications)
            favorites_->append(DesktopFavorite::application(url));
    }
    std::optional<QList<DesktopFavorite>> favorites() const override { return favorites_; }

private:
    std::optional<QList<DesktopFavorite>> favorites_;
};

} // namespace

// Without a system Dock, the first launch brings in the desktop's own favourites in
// their order, as it would the system Dock's applications, and then seeds the Trash.
// Favourites the desktop no longer has, and the file manager (whose tile stands first
// anyway), are left out.
TEST(TileStoreImport, WithoutASystemDockTheDesktopsFavouritesArePinnedInTheirOrder)
{
    auto desktop = SimDesktopBuilder()
                       .withoutSystemDock()
                       .app("com.apple.finder", "Finder")
                       .installedApp("com.example.a", "Alpha")
                       .installedApp("com.example.b", "Beta")
                       .install();
    Workspace& workspace = Platform::get<Workspace>();
    // Gives an empty URL for an unknown application instead of failing, which is why the assertion
    // below checks one before the import runs.
    const auto url = [&](const char* identifier) { return workspace.urlForApplication(QString::fromLatin1(identifier)).value_or(QUrl()); };
    // Four favourites go in, and only Beta and Alpha may come out. Beta is put first so that the
    // order of the favourites differs from the order in which the applications were added.
    Platform::install<FavoriteApplications>(std::make_shared<FixedFavorites>(QList<QUrl> {
        url("com.example.b"), QUrl::fromLocalFile(QStringLiteral("/nowhere/gone.desktop")), url("com.apple.finder"), url("com.example.a") }));
    ASSERT_FALSE(url("com.example.a").isEmpty());

    TileStore::shared().importSystemDockPreferencesIfNeeded();
    EXPECT_EQ(pinnedItemIDs(), (QStringList { "app:com.example.b", "app:com.example.a" }));
    EXPECT_EQ(trailingItemIDs(), QStringList { "trash" });
    EXPECT_TRUE(importMarked());
    const QStringList shown = shownIDs();
    EXPECT_LT(shown.indexOf("pinned:app:com.example.b"), shown.indexOf("pinned:app:com.example.a"));
    // indexOf gives -1 for a missing tile, which would satisfy the comparison above. With Beta at
    // 0 or later, that comparison also proves that Alpha is shown.
    EXPECT_GE(shown.indexOf("pinned:app:com.example.b"), 0);
}

// Folders among the favourites become folder tiles of the trailing section, in the
// order the favourites give them and before the Trash; the applications around them stay
// pinned in theirs.
TEST(TileStoreImport, TheFavouritesFoldersStandBeforeTheTrashInTheirOrder)
{
    auto desktop = SimDesktopBuilder().withoutSystemDock().installedApp("com.example.a", "Alpha").installedApp("com.example.b", "Beta").install();
    Workspace& workspace = Platform::get<Workspace>();
    const auto app = [&](const char* identifier) { return DesktopFavorite::application(workspace.urlForApplication(QString::fromLatin1(identifier)).value_or(QUrl())); };
    const QUrl projects = QUrl::fromLocalFile(QStringLiteral("/home/me/Projects"));
    const QUrl downloads = QUrl::fromLocalFile(QStringLiteral("/home/me/Downloads"));
    // Folders and applications alternate, so the import has to split one list into two and keep
    // the relative order within each.
    Platform::install<FavoriteApplications>(std::make_shared<FixedFavorites>(
        QList<DesktopFavorite> { DesktopFavorite::folder(projects), app("com.example.b"), DesktopFavorite::folder(downloads), app("com.example.a") }));

    TileStore::shared().importSystemDockPreferencesIfNeeded();
    EXPECT_EQ(pinnedItemIDs(), (QStringList { "app:com.example.b", "app:com.example.a" }));
    const std::vector<TrailingTileItem> trailing = PalvoPreferences::shared().trailingItems.peek();
    // Stops the test here if the size is wrong, because the lines below index up to 2.
    ASSERT_EQ(trailing.size(), 3u);
    EXPECT_EQ(trailing[0].kind, TrailingTileItemKind::folder);
    // Unlike a folder from the system Dock, a favourite has no entry there to look up, so the item
    // has to store the URL itself.
    EXPECT_EQ(trailing[0].folderURL, projects);
    EXPECT_EQ(trailing[1].folderURL, downloads);
    // The ids are not fixed by the test, only required to differ, since the tile ids checked below
    // are built from them.
    EXPECT_NE(trailing[0].id, trailing[1].id);
    EXPECT_EQ(trailing[2].kind, TrailingTileItemKind::trash);
    EXPECT_TRUE(importMarked());

    // Shown as folder tiles, named by their folders, between the trailing divider and the Trash.
    QStringList shownFolders;
    // Walks all tiles and keeps those with folder content, so a folder shown twice or in another
    // section would change the list.
    for (const Tile& tile : TileStore::shared().tiles().get())
        if (const FolderTile* folder = tile.content.folder())
            shownFolders << folder->displayName;
    EXPECT_EQ(shownFolders, (QStringList { "Projects", "Downloads" }));
    const QStringList shown = shownIDs();
    EXPECT_LT(shown.indexOf("divider:trailing"), shown.indexOf("trailing:" + trailing[0].id));
    EXPECT_LT(shown.indexOf("trailing:" + trailing[1].id), shown.indexOf("trailing:trash"));
}

// A desktop that keeps no favourites imports nothing and tries again at the next launch;
// one whose list is empty has decided: nothing is pinned, and the import is done.
struct FavoritesDecision {
    const char* name;
    bool installed;
    // Counts only when a source is installed. Having no source and having a source without a list
    // must lead to the same result.
    std::optional<QList<DesktopFavorite>> favorites;
    bool marked;
};

class TileStoreFavoritesDecision : public ::testing::TestWithParam<FavoritesDecision> {};

TEST_P(TileStoreFavoritesDecision, FavouritesDecideOnlyWhereTheDesktopKeepsThem)
{
    const FavoritesDecision& c = GetParam();
    auto desktop = SimDesktopBuilder().withoutSystemDock().installedApp("com.example.a", "Alpha").install();
    if (c.installed)
        Platform::install<FavoriteApplications>(std::make_shared<FixedFavorites>(c.favorites));
    TileStore::shared().importSystemDockPreferencesIfNeeded();
    // Alpha is installed but is no favourite in any case, so being installed must not be enough to
    // get pinned.
    EXPECT_TRUE(pinnedItemIDs().isEmpty());
    EXPECT_EQ(importMarked(), c.marked);
    // The Trash is seeded only together with the marker. An undecided import leaves the trailing
    // list empty, so a later one still finds it open.
    EXPECT_EQ(trailingItemIDs(), c.marked ? QStringList { "trash" } : QStringList {});
}

INSTANTIATE_TEST_SUITE_P(Cases, TileStoreFavoritesDecision,
    ::testing::Values(FavoritesDecision { "NoSource", false, std::nullopt, false }, FavoritesDecision { "NoList", true, std::nullopt, false },
        FavoritesDecision { "AnEmptyList", true, QList<DesktopFavorite> {}, true }),
    [](const ::testing::TestParamInfo<FavoritesDecision>& info) { return std::string(info.param.name); });

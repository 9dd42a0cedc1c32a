/*
 * Checks how stored dock items and the system Dock's own entries become tiles. A simulated desktop
 * is installed first, then the shared TileStore converts items one at a time, reading the
 * installed applications, the hidden-application preference and a mirror of the system Dock. An
 * item that cannot be shown gives no tile instead of a placeholder. The later tests feed raw
 * property-list entries to the static conversion functions and look at the mirror built from them.
 */
#include "tests/dock_model/TileStoreTestSupport.h"

#include "widget_data/MediaPlaybackService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace palvo;
using namespace palvo::test;

namespace {

// A desktop with two installed applications and a system Dock that lists an application
// that is no longer installed and a Downloads folder shown as a folder in a list.
std::shared_ptr<SimDesktop> conversionDesktop()
{
    // This entry carries both an identifier and a label, which is what lets an application that is
    // not installed still get a tile with a readable name.
    PlistValue::Dictionary goneData { { "bundle-identifier", PlistValue("com.example.gone") }, { "file-label", PlistValue("Gone Away") } };
    // The values 1 and 3 differ from what an absent mode falls back to, so a test can tell that
    // the modes really came from this entry.
    PlistValue::Dictionary folderData { { "file-label", PlistValue("Downloads") }, { "file-data", PlistValue(fileData("file:///Users/me/Downloads/")) },
        { "displayas", PlistValue(1) }, { "showas", PlistValue(3) } };
    // The entry numbers 11 and 12 become the tile identifiers; a trailing item refers to the
    // folder by the string "12".
    return SimDesktopBuilder()
        .installedApp("com.example.a", "Alpha")
        .installedApp("com.example.b", "Beta")
        .systemDockPreference("persistent-apps", PlistValue(PlistValue::Array { dockEntry("file-tile", 11, goneData) }))
        .systemDockPreference("persistent-others", PlistValue(PlistValue::Array { dockEntry("directory-tile", 12, folderData) }))
        .install();
}

} // namespace

TEST(TilesFromItems, ApplicationItems)
{
    // The returned pointer is kept in a local so that the simulated desktop lives until the test
    // ends, even where the variable is not used again.
    auto desktop = conversionDesktop();
    TileStore& store = TileStore::shared();
    // Beta is installed but hidden, so its missing tile below can only be due to this preference.
    PalvoPreferences::shared().hiddenAppBundleIdentifiers.set({ "com.example.b" });

    const auto installed = store.tileForPinnedItem(appItem("com.example.a"));
    ASSERT_TRUE(installed);
    EXPECT_EQ(*installed, (Tile { "pinned:app:com.example.a", AppTile { "com.example.a", "Alpha", std::nullopt } }));
    const auto gone = store.tileForPinnedItem(appItem("com.example.gone"));
    ASSERT_TRUE(gone) << "the system Dock's tile names it even though it is not installed";
    EXPECT_EQ(gone->content.app()->displayName, QStringLiteral("Gone Away"));

    // Built from a valid item and then stripped, so the missing identifier is the one difference
    // from the item that gave a tile above.
    PinnedTileItem withoutIdentifier = appItem("com.example.a");
    withoutIdentifier.bundleIdentifier.reset();
    // Four separate reasons for no tile: hidden by the user, the dock's own identifier, neither
    // installed nor listed by the system Dock, and no identifier at all.
    for (const PinnedTileItem& item : { appItem("com.example.b"), appItem("verinalt.Palvo"), appItem("com.example.unknown"), withoutIdentifier })
        EXPECT_FALSE(store.tileForPinnedItem(item)) << item.id.toStdString();
}

TEST(TilesFromItems, ApplicationFoldersByTheirVisibleInstalledMembers)
{
    auto desktop = conversionDesktop();
    TileStore& store = TileStore::shared();
    PalvoPreferences::shared().hiddenAppBundleIdentifiers.set({ "com.example.b" });

    // Each of the three members fails in its own way: hidden, not installed, and empty.
    EXPECT_FALSE(store.tileForPinnedItem(folderItem("custom:none", { "com.example.b", "com.example.unknown", "" }))) << "nothing visible and installed";

    // Beta is hidden and the dock's own identifier does not count, so of three members one is left
    // and no folder tile is made. The tile keeps the id built from the folder, so it is not
    // mistaken for a separately pinned Alpha.
    const auto one = store.tileForPinnedItem(folderItem("custom:one", { "com.example.a", "com.example.b", "verinalt.Palvo" }));
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, (Tile { "pinned:custom:one", AppTile { "com.example.a", "Alpha", std::nullopt } })) << "one member left: its application, under the folder's id";

    // Beta has to be visible again, otherwise the next folder would shrink to Alpha alone and
    // become an application tile.
    PalvoPreferences::shared().hiddenAppBundleIdentifiers.set({});
    const auto two = store.tileForPinnedItem(folderItem("custom:two", { "com.example.b", "com.example.a", "com.example.b" }));
    ASSERT_TRUE(two);
    const AppFolderTile* folder = two->content.appFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->identifier, QStringLiteral("custom:two"));
    // The stored item has no name or display mode of its own, so "Folder" and grid are the
    // fallbacks.
    EXPECT_EQ(folder->displayName, QStringLiteral("Folder"));
    EXPECT_EQ(folder->appBundleIdentifiers(), (QStringList { "com.example.b", "com.example.a", "com.example.b" })) << "repeats are not merged";
    EXPECT_EQ(folder->displayMode, AppFolderTileDisplayMode::grid);

    PinnedTileItem named = folderItem("custom:named", { "com.example.a", "com.example.b" }, FolderTileContentViewMode::fan);
    named.folderDisplayName = QStringLiteral("Work");
    named.appFolderDisplayMode = AppFolderTileDisplayMode::stack;
    // The payload is copied out because appFolder() returns a pointer into the tile, and the copy
    // does not depend on how long that tile lives.
    const AppFolderTile namedFolder = *store.tileForPinnedItem(named)->content.appFolder();
    EXPECT_EQ(namedFolder.displayName, QStringLiteral("Work"));
    EXPECT_EQ(namedFolder.displayMode, AppFolderTileDisplayMode::stack);
    EXPECT_EQ(namedFolder.contentViewMode, FolderTileContentViewMode::fan);
}

TEST(TilesFromItems, WidgetsStacksAndFixedTiles)
{
    auto desktop = conversionDesktop();
    TileStore& store = TileStore::shared();

    // The factory is given span two and the span is then removed, so the three expected below
    // cannot come from the stored item.
    PinnedTileItem widget = PinnedTileItem::makeWidget(WidgetKind::weather(), QStringLiteral("verinalt.Palvo.weather"), TileSpan::two);
    widget.widgetSpan.reset();
    const auto widgetTile = store.tileForPinnedItem(widget);
    ASSERT_TRUE(widgetTile);
    // The tile's identifier is the owner and the kind joined by a colon.
    EXPECT_EQ(*widgetTile->content.widget(),
        (WidgetTile { "verinalt.Palvo.weather:weather", "Weather", WidgetKind::weather(), "verinalt.Palvo.weather", TileSpan::three }))
        << "without a span: three";
    // The owner and the kind are removed from separate copies to show that either one missing is
    // enough to give no tile.
    PinnedTileItem withoutOwner = widget;
    withoutOwner.widgetOwnerBundleIdentifier.reset();
    PinnedTileItem withoutKind = widget;
    withoutKind.widgetKind.reset();
    EXPECT_FALSE(store.tileForPinnedItem(withoutOwner));
    EXPECT_FALSE(store.tileForPinnedItem(withoutKind));

    PinnedTileItem stack = pinnedOfKind(PinnedTileItemKind::smartStack);
    stack.widgetSpan = TileSpan::four;
    // The second identifier matches no owner in the catalogue and must have no effect; hiding is a
    // filter, not a lookup that can fail.
    stack.hiddenWidgetOwnerBundleIdentifiers = { "com.apple.reminders", "com.example.not-a-widget" };
    const SmartStackTile stackTile = *store.tileForPinnedItem(stack)->content.smartStack();
    EXPECT_EQ(stackTile.identifier, QStringLiteral("custom:X"));
    EXPECT_EQ(stackTile.title, QStringLiteral("Smart Stack"));
    EXPECT_EQ(stackTile.span, TileSpan::three) << "a stored span is not used";
    QStringList widgetIDs;
    for (const WidgetTile& w : stackTile.widgets)
        widgetIDs.append(w.identifier);
    // The catalogue offers five smart stack widgets; hiding the reminders owner leaves four, still
    // in catalogue order.
    EXPECT_EQ(widgetIDs,
        (QStringList { "com.apple.iCal:calendar", "verinalt.Palvo.batteries:batteries", "verinalt.Palvo.system-status:systemStatus",
            "verinalt.Palvo.weather:weather" }));

    MediaPlaybackState player { "com.example.player", "Player", "Song", "", std::nullopt, QDateTime::currentDateTimeUtc() };
    // Players have to be published before the conversion, since the stack's widgets are gathered
    // when the item is converted.
    MediaPlaybackService::shared().publishStates({ { player.bundleIdentifier, player } });
    // Nothing is hidden in this stack, so it holds the five catalogue widgets plus one for the
    // player: six.
    TrailingTileItem trailingStack = TrailingTileItem::makeSmartStack({});
    const SmartStackTile withPlayer = *store.tileForTrailingItem(trailingStack)->content.smartStack();
    ASSERT_EQ(withPlayer.widgets.size(), 6);
    EXPECT_EQ(withPlayer.widgets.last().identifier, QStringLiteral("com.example.player:nowPlaying")) << "players with content follow the catalogue";

    struct Fixed {
        PinnedTileItemKind kind;
        TileContent content;
    };
    // Launchpad and the start menu carry the item's id and a fixed title in their payload; spacers
    // and dividers have no payload, so only the tile's id tells two of them apart.
    const Fixed fixed[] = {
        { PinnedTileItemKind::launchpad, LaunchpadTile { "custom:X", "Launchpad" } },
        { PinnedTileItemKind::startMenu, StartMenuTile { "custom:X", "Start" } },
        { PinnedTileItemKind::spacer, TileContent::spacer() },
        { PinnedTileItemKind::flexibleSpacer, TileContent::flexibleSpacer() },
        { PinnedTileItemKind::divider, TileContent::divider() },
    };
    for (const Fixed& f : fixed)
        EXPECT_EQ(store.tileForPinnedItem(pinnedOfKind(f.kind)), (Tile { "pinned:custom:X", f.content }));
    // Pinned and trailing tiles get different id prefixes, which keeps the two sections from
    // clashing.
    EXPECT_EQ(store.tileForTrailingItem(TrailingTileItem::makeTrash()), (Tile { "trailing:trash", TileContent::trash() }));
}

TEST(TilesFromItems, TrailingFoldersPreferTheSystemDocksFolder)
{
    auto desktop = conversionDesktop();
    TileStore& store = TileStore::shared();

    // The item has its own place and name, both different from the system folder's, so the result
    // shows which side wins. Only the sort mode is set on the item; the display and view modes are
    // left to the system entry.
    TrailingTileItem mirrored = folderTrailingItem("folder:12", "/elsewhere", QStringLiteral("Own Name"));
    mirrored.sourceTileID = QStringLiteral("12");
    mirrored.folderSortMode = FolderTileSortMode::name;
    const FolderTile fromDock = *store.tileForTrailingItem(mirrored)->content.folder();
    EXPECT_EQ(fromDock,
        (FolderTile { QUrl("file:///Users/me/Downloads/"), "Downloads", FolderTileDisplayMode::folder, FolderTileContentViewMode::list, FolderTileSortMode::name }))
        << "the system folder's place and name, the item's own modes where it has them";

    // No system entry has the number 99, so the item falls back to its own place, name and default
    // modes.
    mirrored.sourceTileID = QStringLiteral("99");
    const FolderTile ownPlace = *store.tileForTrailingItem(mirrored)->content.folder();
    EXPECT_EQ(ownPlace.url, QUrl::fromLocalFile("/elsewhere"));
    EXPECT_EQ(ownPlace.displayName, QStringLiteral("Own Name"));
    EXPECT_EQ(ownPlace.displayMode, FolderTileDisplayMode::contents);

    // The name comes from the last part of the path, and the closing slash must not make it empty.
    TrailingTileItem unnamed = folderTrailingItem("folder:x", "/Users/me/Projects/");
    EXPECT_EQ(store.tileForTrailingItem(unnamed)->content.folder()->displayName, QStringLiteral("Projects"));
    // With neither a system folder nor a place of its own, there is nothing to open and so no
    // tile.
    unnamed.folderURL.reset();
    EXPECT_FALSE(store.tileForTrailingItem(unnamed));
}

// ---- The system Dock's entries ----

TEST(SystemDockEntries, IdentifiersAndTiles)
{
    auto desktop = SimDesktopBuilder().installedApp("com.example.a", "Alpha").install();
    const QString apps = QStringLiteral("persistent-apps");
    const QString others = QStringLiteral("persistent-others");

    // An entry with its own number uses that alone. Otherwise the id is put together from the
    // preference key, the index, the type and, when present, the URL and the label.
    EXPECT_EQ(TileStore::systemDockEntryID(dockEntry("directory-tile", 42), others, 0), QStringLiteral("42"));
    EXPECT_EQ(TileStore::systemDockEntryID(dockEntry("spacer-tile", std::nullopt, {}, false), apps, 0), QStringLiteral("persistent-apps:0:spacer-tile"));
    const PlistValue utilities = dockEntry("directory-tile", std::nullopt,
        { { "file-data", PlistValue(fileData("file:///Applications/Utilities/")) }, { "file-label", PlistValue("Utilities") } });
    // The colon of the URL is replaced by an underscore, because colons separate the parts of the
    // id.
    EXPECT_EQ(TileStore::systemDockEntryID(utilities, others, 2), QStringLiteral("persistent-others:2:directory-tile:file_///Applications/Utilities/:Utilities"));
    EXPECT_EQ(TileStore::systemDockEntryID(dockEntry(nullptr, std::nullopt, { { "file-label", PlistValue(3) } }), apps, 1),
        QStringLiteral("persistent-apps:1:unknown")) << "a label of another type is absent";

    // The entry has a URL but neither identifier nor label. The identifier is found through the
    // bundle, yet the name stays "Unknown" and is not taken from the installed application.
    const auto byURL = TileStore::systemDockTile(dockEntry("file-tile", 1, { { "file-data", PlistValue(fileData("file:///Applications/Alpha.app/")) } }), apps, 0);
    ASSERT_TRUE(byURL);
    EXPECT_EQ(*byURL->content.app(), (AppTile { "com.example.a", "Unknown", std::nullopt })) << "the bundle at the URL names the application";
    // A file that is no application still gives a tile, only with an empty identifier, so callers
    // must not assume one is there.
    const auto notABundle = TileStore::systemDockTile(dockEntry("file-tile", 2, { { "file-data", PlistValue(fileData("file:///tmp/notes.txt")) } }), apps, 0);
    EXPECT_EQ(notABundle->content.app()->bundleIdentifier, QString());

    // The small spacer is not kept apart from the ordinary one.
    EXPECT_EQ(TileStore::systemDockTile(dockEntry("small-spacer-tile", 3), apps, 0)->content, TileContent::spacer());
    EXPECT_FALSE(TileStore::systemDockTile(dockEntry("recents-tile", 4), others, 0));
    EXPECT_FALSE(TileStore::systemDockTile(dockEntry("directory-tile", 5), others, 0)) << "a folder without a URL";
    EXPECT_FALSE(TileStore::systemDockTile(PlistValue(QStringLiteral("not an entry")), others, 0));

    struct Modes {
        PlistValue displayas, showas;
        FolderTileDisplayMode display;
        FolderTileContentViewMode view;
    };
    // Only 1 selects the folder look and only 3 the list; the other numbers here give contents and
    // grid. A real such as 1.0 counts as its integer, while the strings "1" and "3" do not count.
    // 9223372036854775808.0 is 2 to the power 63, one more than the largest signed 64-bit value.
    const Modes modes[] = {
        { PlistValue(0), PlistValue(0), FolderTileDisplayMode::contents, FolderTileContentViewMode::grid },
        { PlistValue(1), PlistValue(1), FolderTileDisplayMode::folder, FolderTileContentViewMode::grid },
        { PlistValue(1.0), PlistValue(2), FolderTileDisplayMode::folder, FolderTileContentViewMode::grid },
        { PlistValue(2), PlistValue(3), FolderTileDisplayMode::contents, FolderTileContentViewMode::list },
        { PlistValue("1"), PlistValue("3"), FolderTileDisplayMode::contents, FolderTileContentViewMode::grid },
        // Reals without a 64-bit integer value count as absent (converting them is undefined).
        { PlistValue(std::nan("")), PlistValue(1e300), FolderTileDisplayMode::contents, FolderTileContentViewMode::grid },
        { PlistValue(std::numeric_limits<double>::infinity()), PlistValue(9223372036854775808.0), FolderTileDisplayMode::contents, FolderTileContentViewMode::grid },
    };
    for (const Modes& m : modes) {
        const auto tile = TileStore::systemDockTile(
            dockEntry("directory-tile", 6, { { "file-data", PlistValue(fileData("file:///tmp/f/")) }, { "displayas", m.displayas }, { "showas", m.showas } }),
            others, 0);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->content.folder()->displayMode, m.display);
        EXPECT_EQ(tile->content.folder()->contentViewMode, m.view);
        // The entry has no label and no sort setting, so these two are the defaults whatever the
        // modes are.
        EXPECT_EQ(tile->content.folder()->displayName, QStringLiteral("Folder"));
        EXPECT_EQ(tile->content.folder()->sortMode, FolderTileSortMode::dateAdded);
    }
}

TEST(SystemDockEntries, TheMirrorKeepsTheFirstOfRepeatedKeys)
{
    // Same identifier, different labels and entry numbers, so the surviving tile shows which entry
    // was kept.
    const PlistValue::Dictionary first { { "bundle-identifier", PlistValue("com.example.a") }, { "file-label", PlistValue("First") } };
    const PlistValue::Dictionary second { { "bundle-identifier", PlistValue("com.example.a") }, { "file-label", PlistValue("Second") } };
    // The same entry is listed twice below, number included, so the two copies collide by id.
    const PlistValue folder = dockEntry("directory-tile", 9, { { "file-data", PlistValue(fileData("file:///tmp/a/")) } });
    auto desktop = SimDesktopBuilder()
                       .systemDockPreference("persistent-apps", PlistValue(PlistValue::Array { dockEntry("file-tile", 1, first), dockEntry("file-tile", 2, second) }))
                       .systemDockPreference("persistent-others", PlistValue(PlistValue::Array { folder, folder }))
                       .install();
    TileStore& store = TileStore::shared();
    EXPECT_EQ(store.dockPinnedTilesByBundleIdentifier().size(), 1);
    EXPECT_EQ(lookup(store.dockPinnedTilesByBundleIdentifier(), "com.example.a")->id, QStringLiteral("1"));
    // The ordered list keeps both copies; only the lookup by id merges them. Code that goes
    // through the list can therefore meet the same id twice.
    EXPECT_EQ(store.systemOtherTiles().size(), 2);
    EXPECT_EQ(store.systemOtherTilesByID().size(), 1);
}

TEST(SystemDockEntries, UnreadableSystemDockGivesAnEmptyMirror)
{
    // Alpha is installed and pinned, so its tile does not depend on the system Dock being
    // readable.
    auto desktop = SimDesktopBuilder().withoutSystemDock().installedApp("com.example.a", "Alpha").install();
    setPinned({ appItem("com.example.a") });
    TileStore& store = TileStore::shared();
    EXPECT_TRUE(store.dockPinnedTilesByBundleIdentifier().isEmpty());
    EXPECT_TRUE(store.systemOtherTiles().isEmpty());
    // The Finder, the divider and the trash appear although they were not pinned here.
    EXPECT_EQ(shownIDs(), (QStringList { "pinned:com.apple.finder", "pinned:app:com.example.a", "divider:trailing", "trailing:trash" }));
}

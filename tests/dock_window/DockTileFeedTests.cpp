/*
 * Checks how the tile store's tiles become the list the dock shows and the layout measures. The
 * feed takes the full list together with its pinned and trailing parts, puts the tiles in display
 * order, adds the active theme's insertions and publishes the result when it differs from the last
 * one. Feed, store, preferences and theme manager are shared objects, so each test that uses them
 * installs a simulated desktop first. Handing tiles over takes effect at once, while theme and
 * preference changes need a runUntilIdle.
 */
#include "dock_model/TileStore.h"
#include "dock_window/DockTileFeed.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/TestThemes.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace palvo;
using palvo::test::runUntilIdle;

namespace {

Tile feedApp(const QString& id, const QString& bundle) { return Tile { id, AppTile { bundle, bundle, std::nullopt } }; }

QStringList ids(const QList<Tile>& tiles)
{
    QStringList result;
    for (const Tile& tile : tiles)
        result << tile.id;
    return result;
}

// The anchor can be a tile ID such as "pinned:A" or an application's bundle ID such as
// "com.example.B"; the tests below use both.
ThemeLayoutInsertion after(const char* kind, const QString& anchor) { return palvo::test::insertion(kind, anchor); }

// The Finder, a pinned application, the running divider and a running application, the
// trailing divider and the Trash; the store lists the Trash before the running part.
struct FeedStoreTiles {
    QList<Tile> tiles { feedApp("pinned:com.apple.finder", "com.apple.finder"), feedApp("pinned:A", "com.example.A"),
        Tile { "trailing:trash", TileContent::trash() }, Tile { "divider:running", TileContent::divider() },
        feedApp("running:B", "com.example.B"), Tile { "divider:trailing", TileContent::divider() } };
    // Initialized from tiles, so tiles has to stay declared first. The Finder is left out here,
    // although its ID starts with "pinned:".
    QList<Tile> pinned { tiles[1] };
    QList<Tile> trailing { tiles[2] };
};

} // namespace

// ---- The tile store's tiles as the layout reads them ----

TEST(DockTileFeed, TurnsStoreTilesIntoLayoutTiles)
{
    // The calendar date supports span one only.
    const WidgetTile widget { "w", "Date", WidgetKind::calendarDate(), "com.apple.iCal", TileSpan::three };
    const WidgetTile shown { "s", "Weather", WidgetKind::weather(), "com.example.A", TileSpan::two };
    AppFolderTile folder;
    folder.identifier = "F1";
    SmartStackTile stack;
    stack.span = TileSpan::four;
    const QList<Tile> tiles { Tile { "pinned:app", AppTile { "com.example.A", "A", shown } }, Tile { "pinned:folder", folder },
        Tile { "pinned:widget", widget }, Tile { "trailing:stack", stack }, Tile { kTrailingDividerID, TileContent::divider() },
        Tile { "trailing:trash", TileContent::trash() } };
    const DockTileSnapshot snapshot = DockTileFeed::snapshot(tiles, { tiles[0], tiles[1], tiles[2] }, { tiles[3], tiles[5] });
    ASSERT_EQ(snapshot.tiles.size(), 6u);
    EXPECT_EQ(snapshot.tiles[0].kind, DockTileKind::app);
    // An application tile that shows a widget takes the widget's span, here two.
    EXPECT_EQ(snapshot.tiles[0].span, TileSpan::two);
    EXPECT_EQ(snapshot.tiles[1].appFolderIdentifier, "F1");
    // The widget asks for three tiles, but its kind allows one, so the layout gets one.
    EXPECT_EQ(snapshot.tiles[2].span, TileSpan::one);
    EXPECT_EQ(snapshot.tiles[3].span, TileSpan::four);
    EXPECT_EQ(snapshot.tiles[4].kind, DockTileKind::divider);
    EXPECT_EQ(snapshot.tiles[5].kind, DockTileKind::trash);
    EXPECT_EQ(snapshot.tiles[5].sourceIndex, 5);
    EXPECT_EQ(snapshot.pinnedIDs, (QSet<QString> { "pinned:app", "pinned:folder", "pinned:widget" }));
    EXPECT_EQ(snapshot.trailingIDs, (QSet<QString> { "trailing:stack", "trailing:trash" }));
}

TEST(DockTileFeed, ShowsTheVisibleListWithTheThemesInsertions)
{
    auto desktop = SimDesktopBuilder().install();
    // An inserted tile's ID holds its position in this list, not its place in the dock: the spacer
    // is number 0 and the divider number 1, though the divider is shown first. The third insertion
    // finds no anchor and is dropped, so 6 tiles become 8.
    palvo::test::activateThemeWithLayout(ThemeLayout { std::vector { after("spacer", "com.example.B"), after("divider", "pinned:A"), after("spacer", "pinned:missing") } });
    DockTileFeed& feed = DockTileFeed::shared();
    const FeedStoreTiles store;
    feed.setStoreTiles(store.tiles, store.pinned, store.trailing);

    const DockShownTiles& shown = feed.shown().get();
    EXPECT_EQ(ids(shown.tiles), (QStringList { "pinned:com.apple.finder", "pinned:A", "theme:insert:1:divider", "divider:running",
                                    "running:B", "theme:insert:0:spacer", "divider:trailing", "trailing:trash" }));
    // The layout list is the same list, each layout tile naming its tile.
    ASSERT_EQ(shown.layout.size(), size_t(shown.tiles.size()));
    for (int i = 0; i < int(shown.layout.size()); ++i) {
        EXPECT_EQ(shown.layout[i].sourceIndex, i);
        ASSERT_EQ(shown.tile(shown.layout[i]), &shown.tiles[i]);
    }
    EXPECT_EQ(shown.layout[5].kind, DockTileKind::spacer);
    EXPECT_EQ(shown.layout[2].kind, DockTileKind::divider);
    // The copy keeps a valid sourceIndex of 1 but has another ID. The lookup has to compare the ID
    // too, or it would return the pinned application for it.
    DockLayoutTile stranger = shown.layout[1];
    stranger.id = "pinned:other";
    EXPECT_EQ(shown.tile(stranger), nullptr) << "a layout tile of another list";
}

TEST(DockTileFeed, ShowsAgainWhenTheActiveThemeChangesAndOnlyThen)
{
    auto desktop = SimDesktopBuilder().install();
    DockTileFeed& feed = DockTileFeed::shared();
    int publications = 0;
    // The publisher starts with the current value, which dropFirst skips, so the count begins with
    // the first real change. The Cancellable has to stay alive, as it holds the subscription.
    Cancellable counting = feed.shown().publisher().dropFirst().sink([&publications](const DockShownTiles&) { ++publications; });
    const FeedStoreTiles store;
    feed.setStoreTiles(store.tiles, store.pinned, store.trailing);
    EXPECT_EQ(publications, 1);
    EXPECT_EQ(feed.shown().get().tiles.size(), 6);
    feed.setStoreTiles(store.tiles, store.pinned, store.trailing);
    EXPECT_EQ(publications, 1) << "the same list shows nothing new";

    palvo::test::activateThemeWithLayout(ThemeLayout { std::vector { after("flexibleSpacer", "pinned:A") } });
    runUntilIdle();
    EXPECT_EQ(publications, 2);
    // The Finder has index 0 and A index 1, so the insertion after A has index 2.
    EXPECT_EQ(feed.shown().get().tiles[2].id, "theme:insert:0:flexibleSpacer");

    ThemeManager::shared().activeThemeID.set(std::nullopt);
    runUntilIdle();
    EXPECT_EQ(publications, 3);
    EXPECT_EQ(feed.shown().get().tiles.size(), 6);
}

TEST(DockTileFeed, FollowsTheTileStore)
{
    auto desktop = SimDesktopBuilder().installedApp("com.example.A", "A").installedApp("com.example.B", "B").install();
    PalvoPreferences& prefs = PalvoPreferences::shared();
    prefs.pinnedItems.set({ PinnedTileItem::makeApp("com.example.A") });
    runUntilIdle();
    DockTileFeed& feed = DockTileFeed::shared();
    // The store has settled before this call, and the check below comes without a runUntilIdle:
    // following includes reading the current list, not just waiting for the next change.
    feed.followTileStore();
    EXPECT_EQ(feed.shown().get().tiles, TileStore::shared().tiles().get()) << "without a theme the store's list, read at once";
    EXPECT_TRUE(ids(feed.shown().get().tiles).contains("pinned:app:com.example.A"));

    prefs.pinnedItems.set({ PinnedTileItem::makeApp("com.example.A"), PinnedTileItem::makeApp("com.example.B") });
    runUntilIdle();
    EXPECT_TRUE(ids(feed.shown().get().tiles).contains("pinned:app:com.example.B"));
    EXPECT_EQ(feed.shown().get().tiles, TileStore::shared().tiles().get());
}

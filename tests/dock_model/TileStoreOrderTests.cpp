/*
 * Exercises the operations that change the order of stored items: reordering either section,
 * pinning at an index and inserting. Callers speak in tile IDs, but the store must write items,
 * and the two lists can differ: hidden applications have an item and no tile, the default Trash
 * has a tile and no item, and IDs may repeat. The tests therefore compare the stored items, the
 * tiles made from them and often the log. Expected tiles depend on the event loop having run after
 * preferences are written directly, whereas the store's own operations are checked as soon as they
 * return.
 */
#include "tests/dock_model/TileStoreTestSupport.h"

#include "foundation/Log.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Restricts captured messages to those logged under this category when the exact texts are
// compared.
const QString kCategory = QStringLiteral("TileStore");

// "a" is "com.example.a"; "F" is the folder "custom:F".
QString full(const QString& shortName)
{
    if (shortName == QLatin1StringView("F"))
        return QStringLiteral("custom:F");
    return QStringLiteral("app:com.example.") + shortName;
}
QStringList fullIDs(const QStringList& shortNames)
{
    QStringList result;
    for (const QString& name : shortNames)
        result.append(full(name));
    return result;
}
// The short name "x" becomes "pinned:nothing", an ID that no stored item has, for orders that must
// be refused.
QStringList pinnedTileIDs(const QStringList& shortNames)
{
    QStringList result;
    for (const QString& name : shortNames)
        result.append(name == QLatin1StringView("x") ? QStringLiteral("pinned:nothing") : QStringLiteral("pinned:") + full(name));
    return result;
}
// "F" becomes a folder of m and n, exactly two members, so taking one out leaves a single
// application.
std::vector<PinnedTileItem> pinnedApps(const QStringList& shortNames)
{
    std::vector<PinnedTileItem> items;
    for (const QString& name : shortNames)
        items.push_back(name == QLatin1StringView("F") ? folderItem("custom:F", { "com.example.m", "com.example.n" }) : appItem("com.example." + name));
    return items;
}

// Only these eight applications are installed. Any other identifier, such as
// "com.example.missing", can be pinned but gets no tile.
std::shared_ptr<SimDesktop> appsDesktop()
{
    SimDesktopBuilder builder;
    for (const char* name : { "a", "b", "c", "d", "e", "h", "m", "n" })
        builder.installedApp(QStringLiteral("com.example.") + QLatin1StringView(name), QString::fromLatin1(name).toUpper());
    return builder.install();
}

// Sets both lists each time, so a table row starts clean: without a second argument the hidden
// list is emptied of what the previous row left. The idle run lets the store rebuild its tiles
// before the caller reads them.
void storePinnedAndRefresh(const QStringList& shortNames, const QStringList& hidden = {})
{
    PalvoPreferences::shared().hiddenAppBundleIdentifiers.set(hidden);
    setPinned(pinnedApps(shortNames));
    runUntilIdle();
}

QStringList idsOf(const QList<Tile>& tiles) { return ids(tiles); }

} // namespace

// ---- The pinned section ----

TEST(TileStoreOrder, PinnedReorderKeepsItemsWithoutTilesAfterTheItemTheyFollowed)
{
    auto desktop = appsDesktop();
    TileStore& store = TileStore::shared();
    struct Case {
        const char* name;
        QStringList stored; // "h" is hidden, so it has no tile
        QStringList order;
        bool applied;
        QStringList expected;
        QStringList log;
    };
    // The count of pinned tiles is fixed at 3 because every row stores four items of which "h" is
    // hidden. Only the number of IDs passed in varies.
    const QString called = QStringLiteral("setPinnedTileOrder called with ids.count=%1 pinnedTiles.count=3");
    // An item without a tile travels with the item before it. In "last to first", h follows a, so
    // the order c, a, b is stored as c, a, h, b; in "first to last" it ends up behind a at the
    // very end. With nothing before it, h stays in front. An order that does not name each pinned
    // tile once is refused and leaves the stored items alone.
    const Case cases[] = {
        { "the same order", { "a", "h", "b", "c" }, { "a", "b", "c" }, true, { "a", "h", "b", "c" },
            { called.arg(3), "setPinnedTileOrder: applying reorder, reorderedItems count=3" } },
        { "last to first", { "a", "h", "b", "c" }, { "c", "a", "b" }, true, { "c", "a", "h", "b" },
            { called.arg(3), "setPinnedTileOrder: applying reorder, reorderedItems count=3" } },
        { "first to last", { "a", "h", "b", "c" }, { "b", "c", "a" }, true, { "b", "c", "a", "h" }, {} },
        { "tile-less item in front stays in front", { "h", "a", "b", "c" }, { "c", "b", "a" }, true, { "h", "c", "b", "a" }, {} },
        { "one id fewer", { "a", "h", "b", "c" }, { "a", "b" }, false, { "a", "h", "b", "c" },
            { called.arg(2), "setPinnedTileOrder early return: count mismatch ids=2 pinnedTiles=3" } },
        { "an id of no pinned tile", { "a", "h", "b", "c" }, { "a", "b", "x" }, false, { "a", "h", "b", "c" },
            { called.arg(3), "setPinnedTileOrder: reorderedTiles count mismatch: 2 vs 3" } },
        // Taking one tile twice would store one item twice and lose another.
        { "one id twice", { "a", "h", "b", "c" }, { "a", "a", "b" }, false, { "a", "h", "b", "c" },
            { called.arg(3), "setPinnedTileOrder: reorderedTiles count mismatch: 2 vs 3" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storePinnedAndRefresh(c.stored, { "com.example.h" });
        // The orders and log texts below assume three tiles, so a different count ends the test
        // here.
        ASSERT_EQ(store.pinnedTiles().size(), 3);
        const QList<Tile> before = store.pinnedTiles();
        LogCapture capture;
        EXPECT_EQ(store.setPinnedTileOrder(pinnedTileIDs(c.order)), c.applied);
        EXPECT_EQ(pinnedItemIDs(), fullIDs(c.expected));
        // No idle run comes between the call and this check: an accepted order must be visible in
        // the tiles when the call returns, and a refused one must leave them as they were.
        EXPECT_EQ(idsOf(store.pinnedTiles()), c.applied ? pinnedTileIDs(c.order) : idsOf(before));
        if (!c.log.isEmpty()) {
            EXPECT_EQ(capture.messages(kCategory), c.log);
        }
        // Looks at every captured record, also in rows that list no texts: refusals are logged as
        // errors and all else as information.
        for (const LogRecord& record : capture.records())
            EXPECT_EQ(record.level, record.message.contains(QLatin1StringView("mismatch")) ? LogLevel::Error : LogLevel::Info);
    }
}

// Two different items can carry the same ID. Each occurrence in the requested order has to use up
// one stored item, in stored order.
TEST(TileStoreOrder, RepeatedIdsTakeOneStoredItemEachAndNeverACopyOfAnother)
{
    auto desktop = appsDesktop();
    TileStore& store = TileStore::shared();
    PinnedTileItem calendar = PinnedTileItem::makeWidget(WidgetKind::calendar(), QStringLiteral("com.apple.iCal"), TileSpan::three);
    PinnedTileItem weather = PinnedTileItem::makeWidget(WidgetKind::weather(), QStringLiteral("verinalt.Palvo.weather"), TileSpan::one);
    // Calendar and weather share an ID but differ in kind, owner and span, so the comparison tells
    // them apart.
    calendar.id = weather.id = QStringLiteral("custom:W");
    setPinned({ calendar, appItem("com.example.a"), weather });
    runUntilIdle();
    ASSERT_EQ(idsOf(store.pinnedTiles()), (QStringList { "pinned:custom:W", "pinned:app:com.example.a", "pinned:custom:W" }));

    EXPECT_TRUE(store.setPinnedTileOrder({ "pinned:app:com.example.a", "pinned:custom:W", "pinned:custom:W" }));
    // The first "custom:W" takes the calendar and the second the weather widget. Looking up each
    // ID from scratch would store the calendar twice and lose the weather.
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems(), (std::vector<PinnedTileItem> { appItem("com.example.a"), calendar, weather }));

    TrailingTileItem spacer = TrailingTileItem::makeSpacer();
    TrailingTileItem divider = TrailingTileItem::makeDivider();
    // The same situation for the trailing section, with a spacer and a divider under one ID and
    // the Trash between them.
    spacer.id = divider.id = QStringLiteral("custom:S");
    setTrailing({ spacer, TrailingTileItem::makeTrash(), divider });
    runUntilIdle();
    EXPECT_TRUE(store.setTrailingTileOrder({ "trailing:custom:S", "trailing:custom:S", "trailing:trash" }));
    // Moving the Trash to the end brings the two equal IDs together; spacer and divider keep their
    // stored order.
    EXPECT_EQ(PalvoPreferences::shared().trailingItems(), (std::vector<TrailingTileItem> { spacer, divider, TrailingTileItem::makeTrash() }));
}

// ---- The trailing section ----

TEST(TileStoreOrder, TrailingReorderStoresTheItemsOrChangesNothing)
{
    auto desktop = appsDesktop();
    TileStore& store = TileStore::shared();
    const TrailingTileItem one = folderTrailingItem("custom-folder:1", "/tmp/one");
    const TrailingTileItem two = folderTrailingItem("custom-folder:2", "/tmp/two");
    // No Trash is stored, yet a third tile appears for it, so a complete order must name three
    // IDs.
    setTrailing({ one, two });
    runUntilIdle();
    ASSERT_EQ(idsOf(store.trailingTiles()), (QStringList { "trailing:custom-folder:1", "trailing:custom-folder:2", "trailing:trash" }));

    EXPECT_FALSE(store.setTrailingTileOrder({ "trailing:custom-folder:2", "trailing:custom-folder:1" })) << "one id fewer than tiles";
    EXPECT_EQ(trailingItemIDs(), (QStringList { "custom-folder:1", "custom-folder:2" }));

    // The Trash shown by default has no item: the others are stored, and the Trash is
    // made again at its place.
    EXPECT_TRUE(store.setTrailingTileOrder({ "trailing:trash", "trailing:custom-folder:2", "trailing:custom-folder:1" }));
    // Two items are stored after an order of three IDs. The Trash was asked for in front, but with
    // no item to hold that place it is shown last again.
    EXPECT_EQ(trailingItemIDs(), (QStringList { "custom-folder:2", "custom-folder:1" }));
    EXPECT_EQ(shownIDs().mid(shownIDs().indexOf("divider:trailing") + 1),
        (QStringList { "trailing:custom-folder:2", "trailing:custom-folder:1", "trailing:trash" }));

    // An order that would drop a stored item (here one without a tile) changes nothing.
    TrailingTileItem unknown = trailingOfKind(TrailingTileItemKind::folder, QStringLiteral("custom-folder:gone"));
    // This folder has neither a URL nor a source tile ID and so makes no tile. The three IDs
    // passed below still match the three tiles, counting the default Trash, so comparing counts
    // alone would accept the order and lose this item.
    setTrailing({ two, one, unknown });
    runUntilIdle();
    EXPECT_FALSE(store.setTrailingTileOrder({ "trailing:custom-folder:1", "trailing:custom-folder:2", "trailing:trash" }));
    // The refused order had the first two folders swapped, so their unchanged sequence shows that
    // not even a part of it was applied.
    EXPECT_EQ(trailingItemIDs(), (QStringList { "custom-folder:2", "custom-folder:1", "custom-folder:gone" }));
}

// ---- Pinning at a place ----

TEST(TileStoreOrder, PinAppAtIndexReportsWhetherTheTileWasMoved)
{
    // The result tells whether a tile was moved, not whether anything was stored: an application
    // that is not installed is pinned and still gives false.
    auto desktop = appsDesktop();
    TileStore& store = TileStore::shared();
    struct Case {
        const char* name;
        QStringList stored;
        QStringList hidden;
        QString bundleIdentifier;
        // Counts positions among the pinned tiles, without the Finder; values outside the range
        // are clamped.
        qsizetype index;
        bool result;
        QStringList expected;
    };
    const QStringList start { "a", "b", "c", "F" };
    // The index is the position after the move. For "already pinned", a is taken out of a, b, c, F
    // and put at 2, giving b, c, a, F. For "stored twice", both a's leave a, b, a and go in at 1
    // behind b, giving b, a, a.
    const Case cases[] = {
        { "empty identifier", start, {}, "", 0, false, start },
        { "the Finder cannot be pinned", start, {}, "com.apple.finder", 0, false, start },
        { "clamped to the front", start, {}, "com.example.d", -3, true, { "d", "a", "b", "c", "F" } },
        { "clamped to the end", start, {}, "com.example.d", 100, true, { "a", "b", "c", "F", "d" } },
        { "already pinned: only moved", start, {}, "com.example.a", 2, true, { "b", "c", "a", "F" } },
        // The folder of two dissolves into its other member's item, in its place.
        { "out of a folder", start, {}, "com.example.m", 0, true, { "m", "a", "b", "c", "n" } },
        // Its item was stored all along; shown again, its tile moves at once.
        { "hidden and pinned", { "a", "b", "e" }, { "com.example.e" }, "com.example.e", 0, true, { "e", "a", "b" } },
        { "not installed: pinned, no tile", start, {}, "com.example.missing", 0, false, { "a", "b", "c", "F", "missing" } },
        // Stored twice: both items move together, and the order stays complete.
        { "stored twice", { "a", "b", "a" }, {}, "com.example.a", 1, true, { "b", "a", "a" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storePinnedAndRefresh(c.stored, c.hidden);
        EXPECT_EQ(store.pinAppAtIndex(c.bundleIdentifier, c.index), c.result);
        EXPECT_EQ(pinnedItemIDs(), fullIDs(c.expected));
        // Pinning a hidden application also takes it off the hidden list. In the other rows the
        // list was empty from the start and must stay so.
        EXPECT_TRUE(PalvoPreferences::shared().hiddenAppBundleIdentifiers().isEmpty());
        if (c.result) {
            const QString tileID = QStringLiteral("pinned:app:") + c.bundleIdentifier;
            // The highest valid place is one less than the number of tiles after pinning. With
            // five tiles, -3 becomes 0 and 100 becomes 4. For an application stored twice, indexOf
            // finds the first of its tiles, which is the one at the requested place.
            EXPECT_EQ(idsOf(store.pinnedTiles()).indexOf(tileID), TileStore::clampedPosition(c.index, store.pinnedTiles().size() - 1));
        }
    }
}

// ---- Inserting ----

TEST(TileStoreOrder, InsertionsAreClampedAndTakeTheItemUnchanged)
{
    auto desktop = appsDesktop();
    TileStore& store = TileStore::shared();
    storePinnedAndRefresh({ "a", "b", "c" });
    const PinnedTileItem spacer = PinnedTileItem::makeCustom(PinnedTileItemKind::spacer);
    // With three items stored, 100 is clamped to 3, which is the end. An insertion may use the
    // count itself as its index, unlike a move.
    store.insertPinnedItem(spacer, 100);
    EXPECT_EQ(pinnedItemIDs(), (QStringList { full("a"), full("b"), full("c"), spacer.id }));
    EXPECT_EQ(store.pinnedTiles().last().id, "pinned:" + spacer.id) << "the section's tiles are made again";
    // Clamped to 0. No check for duplicates is made: the same application then stands in the first
    // two places.
    store.insertPinnedItem(appItem("com.example.a"), -5);
    EXPECT_EQ(pinnedItemIDs(), (QStringList { full("a"), full("a"), full("b"), full("c"), spacer.id })) << "an id in use is inserted all the same";

    setTrailing({ TrailingTileItem::makeTrash() });
    runUntilIdle();
    LogCapture capture;
    // A widget with a kind but no owner can be stored and is logged as "widget(unknown)", but no
    // tile can be made from it.
    TrailingTileItem ownerless = trailingOfKind(TrailingTileItemKind::widget, QStringLiteral("custom:W"));
    ownerless.widgetKind = WidgetKind::weather();
    store.insertTrailingItem(ownerless, 1);
    const TrailingTileItem divider = TrailingTileItem::makeDivider();
    store.insertTrailingItem(divider, -1);
    // Each insertion logs the list before and after, so the second "Before" equals the first
    // "After".
    EXPECT_EQ(capture.diagnostics(),
        (QStringList { "[Palvo] Before insertTrailingItem: [\"trash\"]", "[Palvo] After insertTrailingItem: [\"trash\", \"widget(unknown)\"]",
            "[Palvo] Before insertTrailingItem: [\"trash\", \"widget(unknown)\"]",
            "[Palvo] After insertTrailingItem: [\"divider\", \"trash\", \"widget(unknown)\"]" }));
    EXPECT_EQ(trailingItemIDs(), (QStringList { divider.id, "trash", "custom:W" }));
    EXPECT_EQ(idsOf(store.trailingTiles()), (QStringList { "trailing:" + divider.id, "trailing:trash" })) << "an ownerless widget makes no tile";
}

TEST(TileStoreOrder, TrailingItemsAreDescribedByKind)
{
    struct Case {
        TrailingTileItem item;
        QString text;
    };
    // A source tile ID takes precedence over the folder URL, so the text shows 42 and not the
    // path.
    TrailingTileItem system = trailingOfKind(TrailingTileItemKind::folder);
    system.sourceTileID = QStringLiteral("42");
    system.folderURL = QUrl(QStringLiteral("file:///ignored/"));
    TrailingTileItem widget = trailingOfKind(TrailingTileItemKind::widget);
    widget.widgetOwnerBundleIdentifier = QStringLiteral("com.apple.iCal");
    // A folder is described by its source tile ID, else by its local path with spaces left as they
    // are, else as unknown. Widgets show their owner, and the other kinds just their name.
    const Case cases[] = {
        { system, "folder(system:42)" },
        { folderTrailingItem("custom-folder:1", "/Users/me/My Projects"), "folder(custom:/Users/me/My Projects)" },
        { trailingOfKind(TrailingTileItemKind::folder), "folder(unknown)" },
        { TrailingTileItem::makeTrash(), "trash" },
        { widget, "widget(com.apple.iCal)" },
        { trailingOfKind(TrailingTileItemKind::widget), "widget(unknown)" },
        { trailingOfKind(TrailingTileItemKind::smartStack), "smartStack" },
        { trailingOfKind(TrailingTileItemKind::spacer), "spacer" },
        { trailingOfKind(TrailingTileItemKind::flexibleSpacer), "flexibleSpacer" },
        { trailingOfKind(TrailingTileItemKind::divider), "divider" },
    };
    // The description is a static function of the item alone, so this table needs neither a
    // desktop nor a store.
    for (const Case& c : cases)
        EXPECT_EQ(TileStore::trailingItemDescription(c.item), c.text);

    // Texts are written as quoted strings: quotes and backslashes inside are escaped.
    auto desktop = appsDesktop();
    setTrailing({ folderTrailingItem("custom-folder:q", "/tmp/say \"hi\"\\") });
    LogCapture capture;
    TileStore::shared().logTrailingItems(QStringLiteral("Now"));
    EXPECT_EQ(capture.diagnostics(), QStringList { "[Palvo] Now: [\"folder(custom:/tmp/say \\\"hi\\\"\\\\)\"]" });
}

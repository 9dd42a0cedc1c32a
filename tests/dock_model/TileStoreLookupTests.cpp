/*
 * Exercises the way back from a tile or tile ID to the stored item behind it, and the removal of
 * such items. Each test installs a simulated desktop, writes items into the preferences and then
 * asks the one shared store. Lookups see the stored items at once, so the lookup tests never run
 * the event loop; the removal test does, because it also checks shown tiles. The prefix of a tile
 * ID, "pinned:" or "trailing:", names the section, and the rest must equal the item's ID. A lookup
 * by tile may convert an item to the other section's type, while a lookup by ID stays in its
 * section.
 */
#include "tests/dock_model/TileStoreTestSupport.h"

#include "foundation/Log.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The content is a spacer whatever the ID names, so a lookup that succeeds with this tile went by
// the ID and not by the content.
Tile tileFor(const QString& tileID) { return Tile { tileID, TileContent::spacer() }; }

// Kind, owner and span are optional so that incomplete widgets can be built too; a widget lacking
// its kind or owner has no form in the other section.
PinnedTileItem pinnedWidget(const QString& id, std::optional<WidgetKind> kind, std::optional<QString> owner, std::optional<TileSpan> span)
{
    PinnedTileItem item = pinnedOfKind(PinnedTileItemKind::widget, id);
    item.widgetKind = std::move(kind);
    item.widgetOwnerBundleIdentifier = std::move(owner);
    item.widgetSpan = span;
    return item;
}

TrailingTileItem trailingWidget(const QString& id, std::optional<WidgetKind> kind, std::optional<QString> owner, std::optional<TileSpan> span)
{
    TrailingTileItem item = trailingOfKind(TrailingTileItemKind::widget, id);
    item.widgetKind = std::move(kind);
    item.widgetOwnerBundleIdentifier = std::move(owner);
    item.widgetSpan = span;
    return item;
}

} // namespace

// Widgets with kind and owner, smart stacks, both spacers and dividers have a trailing form.
// Applications, application folders, the launchpad and the start menu have none and must give an
// empty result.
TEST(TileStoreLookup, PinnedItemsInTrailingForm)
{
    auto desktop = SimDesktopBuilder().install();
    TileStore& store = TileStore::shared();
    PinnedTileItem stack = pinnedOfKind(PinnedTileItemKind::smartStack, "custom:S");
    stack.hiddenWidgetOwnerBundleIdentifiers = { "com.apple.reminders" };
    stack.widgetSpan = TileSpan::two; // not part of a stack's trailing form
    PinnedTileItem folder = folderItem("custom:F", { "com.example.a", "com.example.b" });
    folder.folderDisplayName = QStringLiteral("Work");
    // The missing span does not make the widget incomplete: it converts, and the span stays empty
    // in the trailing form.
    const PinnedTileItem complete = pinnedWidget("custom:W", WidgetKind::weather(), "verinalt.Palvo.weather", std::nullopt);
    setPinned({ appItem("com.example.a"), folder, pinnedOfKind(PinnedTileItemKind::launchpad, "custom:L"),
        pinnedOfKind(PinnedTileItemKind::startMenu, "custom:M"), complete, pinnedWidget("custom:NoOwner", WidgetKind::weather(), std::nullopt, TileSpan::one),
        pinnedWidget("custom:NoKind", std::nullopt, "verinalt.Palvo.weather", TileSpan::one), stack, pinnedOfKind(PinnedTileItemKind::spacer, "custom:P"),
        pinnedOfKind(PinnedTileItemKind::flexibleSpacer, "custom:Q"), pinnedOfKind(PinnedTileItemKind::divider, "custom:D") });

    // The expected stack is built separately and has no span. The stored one has TileSpan::two, so
    // copying the span during the conversion would break the equality.
    TrailingTileItem trailingStack = trailingOfKind(TrailingTileItemKind::smartStack, "custom:S");
    trailingStack.hiddenWidgetOwnerBundleIdentifiers = { "com.apple.reminders" };
    struct Case {
        QString tileID;
        std::optional<TrailingTileItem> expected;
    };
    const Case cases[] = {
        { "pinned:app:com.example.a", std::nullopt },
        { "pinned:custom:F", std::nullopt },
        { "pinned:custom:L", std::nullopt },
        { "pinned:custom:M", std::nullopt },
        { "pinned:custom:W", trailingWidget("custom:W", WidgetKind::weather(), "verinalt.Palvo.weather", std::nullopt) },
        { "pinned:custom:NoOwner", std::nullopt },
        { "pinned:custom:NoKind", std::nullopt },
        { "pinned:custom:S", trailingStack },
        { "pinned:custom:P", trailingOfKind(TrailingTileItemKind::spacer, "custom:P") },
        { "pinned:custom:Q", trailingOfKind(TrailingTileItemKind::flexibleSpacer, "custom:Q") },
        { "pinned:custom:D", trailingOfKind(TrailingTileItemKind::divider, "custom:D") },
        { "pinned:nothing", std::nullopt },
        { "running:com.example.a", std::nullopt },
    };
    // The last two rows cover an ID that no item has and a running tile, which has no stored item
    // even though its application could be pinned.
    for (const Case& c : cases)
        EXPECT_EQ(store.trailingItemForTile(tileFor(c.tileID)), c.expected) << c.tileID.toStdString();

    // A tile of its own section gives its stored item, every field kept.
    EXPECT_EQ(store.pinnedItemForTile(tileFor("pinned:custom:F")), folder);
    // Read through its own section the stack still has its span of two, which the trailing form
    // above leaves out.
    EXPECT_EQ(store.pinnedItemForTile(tileFor("pinned:custom:S")), stack);
}

// The reverse direction follows the same rule: folders and the Trash have no pinned form, nor does
// a widget without an owner.
TEST(TileStoreLookup, TrailingItemsInPinnedForm)
{
    auto desktop = SimDesktopBuilder().install();
    TileStore& store = TileStore::shared();
    TrailingTileItem stack = trailingOfKind(TrailingTileItemKind::smartStack, "custom:S");
    stack.hiddenWidgetOwnerBundleIdentifiers = { "com.apple.reminders", "com.apple.iCal" };
    TrailingTileItem folder = folderTrailingItem("custom-folder:1", "/tmp/one", QStringLiteral("One"));
    folder.folderSortMode = FolderTileSortMode::name;
    // Unlike in the pinned table, the complete widget has a span here, which must arrive in the
    // pinned form.
    setTrailing({ folder, TrailingTileItem::makeTrash(), trailingWidget("custom:W", WidgetKind::calendarDate(), "com.apple.iCal", TileSpan::one),
        trailingWidget("custom:NoOwner", WidgetKind::calendarDate(), std::nullopt, std::nullopt), stack,
        trailingOfKind(TrailingTileItemKind::spacer, "custom:P"), trailingOfKind(TrailingTileItemKind::flexibleSpacer, "custom:Q"),
        trailingOfKind(TrailingTileItemKind::divider, "custom:D") });

    PinnedTileItem pinnedStack = pinnedOfKind(PinnedTileItemKind::smartStack, "custom:S");
    pinnedStack.hiddenWidgetOwnerBundleIdentifiers = stack.hiddenWidgetOwnerBundleIdentifiers;
    struct Case {
        QString tileID;
        std::optional<PinnedTileItem> expected;
    };
    // The last row is the tile of the section divider. It has no stored item, unlike
    // "trailing:custom:D", which is a divider the user's items contain.
    const Case cases[] = {
        { "trailing:custom-folder:1", std::nullopt },
        { "trailing:trash", std::nullopt },
        { "trailing:custom:W", pinnedWidget("custom:W", WidgetKind::calendarDate(), "com.apple.iCal", TileSpan::one) },
        { "trailing:custom:NoOwner", std::nullopt },
        { "trailing:custom:S", pinnedStack },
        { "trailing:custom:P", pinnedOfKind(PinnedTileItemKind::spacer, "custom:P") },
        { "trailing:custom:Q", pinnedOfKind(PinnedTileItemKind::flexibleSpacer, "custom:Q") },
        { "trailing:custom:D", pinnedOfKind(PinnedTileItemKind::divider, "custom:D") },
        { "divider:trailing", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.pinnedItemForTile(tileFor(c.tileID)), c.expected) << c.tileID.toStdString();
    // The folder has no pinned form, but its own section returns it with its sort mode, URL and
    // display name.
    EXPECT_EQ(store.trailingItemForTile(tileFor("trailing:custom-folder:1")), folder);
}

// Three items share the ID "custom:X": two pinned and one trailing. Their kinds differ, so
// equality shows which of them a lookup picked.
TEST(TileStoreLookup, EachSectionFindsItsOwnItemAndTheFirstOfAnID)
{
    auto desktop = SimDesktopBuilder().install();
    TileStore& store = TileStore::shared();
    PinnedTileItem first = pinnedOfKind(PinnedTileItemKind::spacer, "custom:X");
    PinnedTileItem second = pinnedOfKind(PinnedTileItemKind::divider, "custom:X");
    const TrailingTileItem trailing = trailingOfKind(TrailingTileItemKind::divider, "custom:X");
    setPinned({ first, second });
    setTrailing({ trailing });

    EXPECT_EQ(store.pinnedItemForTileID("pinned:custom:X"), first);
    EXPECT_EQ(store.trailingItemForTileID("trailing:custom:X"), trailing);
    EXPECT_EQ(store.itemScopeForTileID("pinned:custom:X"), TileStore::ItemScope(first));
    EXPECT_EQ(store.itemScopeForTileID("trailing:custom:X"), TileStore::ItemScope(trailing));
    // Near misses: a stored ID without its section prefix, prefixes with no matching rest, the
    // Finder's tile, which has no stored item here, and running and divider tiles.
    for (const char* none : { "custom:X", "pinned:custom:", "trailing:", "pinned:com.apple.finder", "running:custom:X", "divider:running" })
        EXPECT_FALSE(store.itemScopeForTileID(QString::fromLatin1(none))) << none;
    // The pinned spacer could be converted to a trailing one, but the lookup by ID does not cross
    // over to the other section.
    EXPECT_FALSE(store.trailingItemForTileID("pinned:custom:X"));
}

TEST(TileStoreLookup, RemovalTakesEveryItemOfTheTileID)
{
    auto desktop = SimDesktopBuilder().installedApp("com.example.a", "A").install();
    TileStore& store = TileStore::shared();
    // The application stands on both sides of the spacer, so a removal that stops at the first
    // match would leave one behind.
    setPinned({ appItem("com.example.a"), pinnedOfKind(PinnedTileItemKind::spacer, "custom:P"), appItem("com.example.a") });
    setTrailing({ trailingOfKind(TrailingTileItemKind::spacer, "custom:P"), TrailingTileItem::makeTrash() });
    runUntilIdle();

    store.removePinnedItem("pinned:app:com.example.a");
    EXPECT_EQ(pinnedItemIDs(), QStringList { "custom:P" });
    EXPECT_FALSE(shownIDs().contains("pinned:app:com.example.a"));
    // Taken after the real removal. Removing an absent item, or passing a trailing ID to the
    // pinned removal, must not write the preferences again.
    const int writes = writeCount();
    store.removePinnedItem("pinned:app:com.example.a");
    store.removePinnedItem("trailing:custom:P");
    EXPECT_EQ(writeCount(), writes);

    LogCapture capture;
    store.removeTrailingItem("trailing:nothing");
    // The "Before" text is logged even when no item matches; "After" follows only when something
    // was removed, as the next call shows.
    EXPECT_EQ(capture.diagnostics(), QStringList { "[Palvo] Before removeTrailingItem: [\"spacer\", \"trash\"]" });
    capture.clear();
    store.removeTrailingItem("trailing:custom:P");
    EXPECT_EQ(capture.diagnostics(),
        (QStringList { "[Palvo] Before removeTrailingItem: [\"spacer\", \"trash\"]", "[Palvo] After removeTrailingItem: [\"trash\"]" }));
    EXPECT_EQ(ids(store.trailingTiles()), QStringList { "trailing:trash" });
    EXPECT_EQ(pinnedItemIDs(), QStringList { "custom:P" }) << "the pinned item of the same id stays";
}

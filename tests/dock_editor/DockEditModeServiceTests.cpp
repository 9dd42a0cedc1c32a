/*
 * Covers what happens to a palette item while the dock is being edited. DockEditModeService holds
 * the shared state: whether editing is on, which item is dragged and where it would land. The
 * palette functions turn that item into a preview tile during the drag and into a pinned or
 * trailing item on the drop. Widgets pass through a common choice of width on the way, which
 * depends on the request and on the registered plug-ins. The service tests subscribe to its
 * publishers, because the order of the messages is part of what they check.
 */
#include "dock_editor/DockEditModeService.h"
#include "dock_editor/DockEditorPalette.h"
#include "dock_model/WidgetRegistration.h"

#include "tests/support/TestWorld.h"
#include "widget_plugins/ExternalWidgetRegistry.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The widget most tests drag. Owner and kind together make up its identity, and the equality test
// changes one of them at a time.
const DockEditPaletteItem kCalendar = DockEditPaletteItem::widget(QStringLiteral("com.apple.iCal"), WidgetKind::calendar());

} // namespace

TEST(DockEditModeService, EndEditingPublishesOffAndBothNonesInOrderEvenWhenOff)
{
    DockEditModeService& editing = DockEditModeService::shared();
    QStringList told;
    CancellableSet tokens;
    // dropFirst leaves out the value handed over at subscription, so the list holds only what is
    // published afterwards. The three subscribers share one list, which records the order between
    // publishers and not just within each.
    editing.isActive().publisher().dropFirst().sink([&](const bool& on) { told.append(on ? "on" : "off"); }).storeIn(tokens);
    editing.paletteDrag().publisher().dropFirst().sink([&](const auto& drag) { told.append(drag ? "drag" : "no drag"); }).storeIn(tokens);
    editing.paletteDropDestination().publisher().dropFirst().sink([&](const auto& d) { told.append(d ? "destination" : "no destination"); }).storeIn(tokens);

    // Nothing is on at this point, yet all three values are published again. A check that skipped
    // unchanged values would leave the list empty.
    editing.endEditing();
    EXPECT_EQ(told, (QStringList { "off", "no drag", "no destination" }));

    told.clear();
    editing.setActive(true);
    editing.setPaletteDrag(DockEditPaletteDrag { DockEditPaletteItem::spacer(), std::nullopt, {} });
    editing.setPaletteDropDestination(DockEditDropDestination { DockEditDropSection::pinned, 2 });
    // Subscribers hear that editing is off before the drag and the destination are withdrawn, in
    // the same order as in the idle case above.
    editing.endEditing();
    EXPECT_EQ(told, (QStringList { "on", "drag", "destination", "off", "no drag", "no destination" }));
    EXPECT_FALSE(editing.isActive().get());
    EXPECT_FALSE(editing.paletteDrag().get());
}

// A palette drag let go outside the dock must not stay behind: a later drag of anything
// else over the dock would otherwise be taken for it.
TEST(DockEditModeService, TheEndOfADragSessionForgetsThePaletteDragButNotEditMode)
{
    DockEditModeService& editing = DockEditModeService::shared();
    editing.setActive(true);
    editing.setPaletteDrag(DockEditPaletteDrag { kCalendar, TileSpan::two, {} });
    // Ends only the drag session. Editing stays on, so the user can take the next item from the
    // palette without entering the mode again.
    editing.paletteDragSessionEnded();
    EXPECT_FALSE(editing.paletteDrag().get());
    EXPECT_FALSE(editing.paletteDropDestination().get());
    EXPECT_TRUE(editing.isActive().get());
}

TEST(DockEditPaletteItem, IdentifiersAndEquality)
{
    // A widget's identifier joins its owner and its kind, and an external kind adds the plug-in's
    // own identifier as a further part. The other items exist once per type, so a fixed word is
    // enough for them.
    const struct {
        DockEditPaletteItem item;
        const char* id;
    } cases[] = {
        { kCalendar, "widget:com.apple.iCal:calendar" },
        { DockEditPaletteItem::widget(QStringLiteral("org.example"), WidgetKind::external(QStringLiteral("X"))), "widget:org.example:external:X" },
        { DockEditPaletteItem::launchpad(), "launchpad" },
        { DockEditPaletteItem::startMenu(), "start-menu" },
        { DockEditPaletteItem::spacer(), "spacer" },
        { DockEditPaletteItem::flexibleSpacer(), "flexible-spacer" },
        { DockEditPaletteItem::divider(), "divider" },
        { DockEditPaletteItem::smartStack(), "smart-stack" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.item.id(), QString::fromLatin1(c.id));

    EXPECT_NE(kCalendar, DockEditPaletteItem::widget(QStringLiteral("com.apple.iCal"), WidgetKind::calendarDate()));
    EXPECT_NE(kCalendar, DockEditPaletteItem::widget(QStringLiteral("org.other"), WidgetKind::calendar()));
    // Both widgets are external and have the same owner, so the plug-in identifier inside the kind
    // has to take part in the comparison.
    EXPECT_NE(DockEditPaletteItem::widget(QStringLiteral("o"), WidgetKind::external(QStringLiteral("a"))),
        DockEditPaletteItem::widget(QStringLiteral("o"), WidgetKind::external(QStringLiteral("b"))));
    // A drag equals another only if item, width and point all match. Half a point of offset is
    // enough to tell two drags apart, and so is a missing width. The last comparison builds an
    // equal drag from scratch to show that values count, not objects.
    const DockEditPaletteDrag atOrigin { kCalendar, TileSpan::two, {} };
    EXPECT_NE(atOrigin, (DockEditPaletteDrag { kCalendar, TileSpan::two, Point { 0, 0.5 } }));
    EXPECT_NE(atOrigin, (DockEditPaletteDrag { kCalendar, std::nullopt, {} }));
    EXPECT_EQ(atOrigin, (DockEditPaletteDrag { kCalendar, TileSpan::two, {} }));
}

TEST(DockEditorPalette, PreviewTilesOfPaletteDrags)
{
    const struct {
        const char* name;
        DockEditPaletteDrag drag;
        // The widget rows share the identifier editor-preview:widget although their kinds differ,
        // so it cannot be used to tell which widget is being previewed.
        const char* id;
        TileContent::Case content;
        // The width the preview ends up with, which need not be the one asked for: a smart stack
        // dragged at one shows at three, and a date widget dragged at three shows at one. Tiles
        // without a width have none here.
        std::optional<TileSpan> span;
    } cases[] = {
        { "launchpad", { DockEditPaletteItem::launchpad(), std::nullopt, {} }, "editor-preview:launchpad", TileContent::Case::launchpad, std::nullopt },
        { "start menu", { DockEditPaletteItem::startMenu(), std::nullopt, {} }, "editor-preview:start-menu", TileContent::Case::startMenu, std::nullopt },
        { "spacer", { DockEditPaletteItem::spacer(), std::nullopt, {} }, "editor-preview:spacer", TileContent::Case::spacer, std::nullopt },
        { "a flexible spacer previews as a plain spacer", { DockEditPaletteItem::flexibleSpacer(), std::nullopt, {} }, "editor-preview:flexible-spacer",
            TileContent::Case::spacer, std::nullopt },
        { "divider", { DockEditPaletteItem::divider(), std::nullopt, {} }, "editor-preview:divider", TileContent::Case::divider, std::nullopt },
        { "smart stack at three", { DockEditPaletteItem::smartStack(), TileSpan::one, {} }, "editor-preview:smart-stack", TileContent::Case::smartStack, TileSpan::three },
        { "calendar at two", { kCalendar, TileSpan::two, {} }, "editor-preview:widget", TileContent::Case::widget, TileSpan::two },
        { "a date widget asked for three shows at one",
            { DockEditPaletteItem::widget(QStringLiteral("com.apple.iCal"), WidgetKind::calendarDate()), TileSpan::three, {} }, "editor-preview:widget",
            TileContent::Case::widget, TileSpan::one },
    };
    for (const auto& c : cases) {
        const Tile tile = paletteDragPreviewTile(c.drag);
        EXPECT_EQ(tile.id, QString::fromLatin1(c.id)) << c.name;
        EXPECT_EQ(tile.content.kindCase(), c.content) << c.name;
        // widget() and smartStack() give null for other content, so the width is compared where
        // there is one. Content of the wrong type has already failed the comparison above.
        if (const WidgetTile* widget = tile.content.widget()) {
            EXPECT_EQ(widget->span, c.span) << c.name;
        }
        if (const SmartStackTile* stack = tile.content.smartStack()) {
            EXPECT_EQ(stack->span, c.span) << c.name;
        }
    }
    const Tile launchpad = paletteDragPreviewTile({ DockEditPaletteItem::launchpad(), std::nullopt, {} });
    EXPECT_EQ(launchpad.content.launchpad()->title, QStringLiteral("Launchpad"));
}

TEST(DockEditorPalette, WidgetWidthsFallBackToTheCatalogueThenTheLast)
{
    // Supports one and two but names three as its default, which makes the default unusable.
    ExternalWidgetRegistration only;
    only.metadata.identifier = QStringLiteral("org.example.two");
    only.metadata.supportedSpans = { TileSpan::one, TileSpan::two };
    only.metadata.defaultSpan = TileSpan::three;
    // Supports one to three with a usable default of two, so a fallback to the default can be told
    // from a fallback to the last width.
    ExternalWidgetRegistration three;
    three.metadata.identifier = QStringLiteral("org.example.three");
    three.metadata.supportedSpans = { TileSpan::one, TileSpan::two, TileSpan::three };
    three.metadata.defaultSpan = TileSpan::two;
    // Replaces the registered list, so these two plug-ins are the ones the rows below can find;
    // org.gone is deliberately missing.
    ExternalWidgetRegistry::shared().setRegistrations({ only, three });
    const WidgetKind threeKind = WidgetKind::external(QStringLiteral("org.example.three"));
    // A supported request wins. Otherwise the catalogue's default is used: four asked of the
    // three-width plug-in gives two. With an owner that does not match the catalogue, that default
    // is not applied and the last supported width, three, is taken. The same happens when the
    // default is itself unsupported: three is not among one and two, so the result is two. A
    // plug-in that is not loaded accepts every width, so a request for two stands and no request
    // gives the last one, four.
    const struct {
        const char* name;
        QString owner;
        WidgetKind kind;
        std::optional<TileSpan> requested;
        TileSpan expected;
    } cases[] = {
        { "supported request", QStringLiteral("com.apple.iCal"), WidgetKind::calendar(), TileSpan::one, TileSpan::one },
        { "four is a dock width", QStringLiteral("com.apple.iCal"), WidgetKind::calendar(), TileSpan::four, TileSpan::four },
        { "unsupported request: catalogue default", QStringLiteral("org.example.three"), threeKind, TileSpan::four, TileSpan::two },
        { "date widget: one", QStringLiteral("com.apple.iCal"), WidgetKind::calendarDate(), TileSpan::three, TileSpan::one },
        { "another owner: the last supported", QStringLiteral("org.nobody"), threeKind, std::nullopt, TileSpan::three },
        { "plug-in default unsupported: its last", QStringLiteral("org.example.two"), WidgetKind::external(QStringLiteral("org.example.two")), std::nullopt, TileSpan::two },
        { "plug-in not loaded: every width", QStringLiteral("org.gone"), WidgetKind::external(QStringLiteral("org.gone")), TileSpan::two, TileSpan::two },
        { "plug-in not loaded, no request: four", QStringLiteral("org.gone"), WidgetKind::external(QStringLiteral("org.gone")), std::nullopt, TileSpan::four },
    };
    for (const auto& c : cases)
        EXPECT_EQ(paletteWidgetSpan(c.owner, c.kind, c.requested), c.expected) << c.name;
}

TEST(DockEditorPalette, DroppedItemsGetFreshIdsAndTheirSections)
{
    // Two drops of the same item need different identifiers, or the dock could not tell the tiles
    // apart.
    const PinnedTileItem first = palettePinnedItem(DockEditPaletteItem::launchpad(), std::nullopt);
    const PinnedTileItem second = palettePinnedItem(DockEditPaletteItem::launchpad(), std::nullopt);
    EXPECT_TRUE(first.id.startsWith(QStringLiteral("custom:")));
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.kind, PinnedTileItemKind::launchpad);

    // The launchpad and the start menu have no trailing form, so the result is empty and the
    // caller has to check it before inserting anything.
    EXPECT_FALSE(paletteTrailingItem(DockEditPaletteItem::launchpad(), std::nullopt));
    EXPECT_FALSE(paletteTrailingItem(DockEditPaletteItem::startMenu(), std::nullopt));
    const std::optional<TrailingTileItem> flexible = paletteTrailingItem(DockEditPaletteItem::flexibleSpacer(), std::nullopt);
    // Stops the test here if there is no item, because the next line dereferences the optional.
    ASSERT_TRUE(flexible);
    EXPECT_EQ(flexible->kind, TrailingTileItemKind::flexibleSpacer);

    // The requested width is supported and is kept. The trailing widget below asks for none and
    // gets the calendar's default of three.
    const PinnedTileItem widget = palettePinnedItem(kCalendar, TileSpan::two);
    EXPECT_EQ(widget.kind, PinnedTileItemKind::widget);
    EXPECT_EQ(widget.widgetSpan, TileSpan::two);
    EXPECT_EQ(widget.widgetOwnerBundleIdentifier, QStringLiteral("com.apple.iCal"));
    const std::optional<TrailingTileItem> trailingWidget = paletteTrailingItem(kCalendar, std::nullopt);
    ASSERT_TRUE(trailingWidget);
    EXPECT_TRUE(trailingWidget->id.startsWith(QStringLiteral("custom:")));
    EXPECT_EQ(trailingWidget->widgetSpan, TileSpan::three) << "the catalogue's default";

    // A new smart stack does not start with an empty list of hidden owners but with the list
    // WidgetRegistration supplies.
    const PinnedTileItem stack = palettePinnedItem(DockEditPaletteItem::smartStack(), std::nullopt);
    EXPECT_EQ(stack.hiddenWidgetOwnerBundleIdentifiers, WidgetRegistration::defaultSmartStackOwnerIdentifiers());
}

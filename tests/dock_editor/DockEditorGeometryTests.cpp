/*
 * Checks the pure geometry behind the dock editor: where the overlay, its panel and the hint chip
 * go for a dock on a given edge, and how large the gallery previews are. Most tests walk a table
 * of named cases, feed each row to one function and print the row's name on a mismatch. Dock,
 * screen and chip rectangles have y growing upwards from the screen's bottom, while rectangles
 * inside the overlay count y downwards from its top. The last test builds preview tiles from
 * gallery items and looks at their content instead of their size.
 */
#include "dock_editor/DockEditorGeometry.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

using Edge = ResolvedDockWindowPosition;
const Rect kScreen { 0, 0, 1440, 900 };

// Fails without stopping, since the fatal gtest macros need a function returning void. An unknown
// id is recorded as a failure and the first item stands in for it, so the caller still gets a
// valid reference; this needs a gallery that is not empty.
const DockEditorGalleryItem& galleryItemWithID(const QString& id)
{
    for (const DockEditorGalleryItem& item : DockEditorGalleryItem::allItems())
        if (item.id() == id)
            return item;
    ADD_FAILURE() << id.toStdString();
    return DockEditorGalleryItem::allItems().front();
}

} // namespace

TEST(DockEditorOverlayFrame, CoversTheScreenBesideTheDockBand)
{
    // The overlay starts one dock thickness from the screen edge even when the dock floats. Raised
    // by 12, the dock covers y 12 to 102 and the overlay starts at 90, so 12 points overlap;
    // dockFrame is that overlap in the overlay's own top-down coordinates, y = 810 - 12 = 798. A
    // flush dock has no overlap and gives zero. Without a dock the overlay is the whole screen,
    // and without a screen both results are zero.
    const struct {
        const char* name;
        std::optional<Rect> screen;
        Edge edge;
        std::optional<Rect> dock;
        Rect overlay;
        Rect dockFrame;
    } cases[] = {
        { "bottom, flush", kScreen, Edge::bottom, Rect(300, 0, 840, 90), Rect(0, 90, 1440, 810), Rect::zero() },
        { "bottom, raised 12", kScreen, Edge::bottom, Rect(300, 12, 840, 90), Rect(0, 90, 1440, 810), Rect(300, 798, 840, 12) },
        { "left, 80 wide", kScreen, Edge::left, Rect(0, 200, 80, 500), Rect(80, 0, 1360, 900), Rect::zero() },
        { "right, 80 wide", kScreen, Edge::right, Rect(1360, 200, 80, 500), Rect(0, 0, 1360, 900), Rect::zero() },
        { "right, 8 away from the edge", kScreen, Edge::right, Rect(1352, 200, 80, 500), Rect(0, 0, 1360, 900), Rect(1352, 200, 8, 500) },
        { "no dock window", kScreen, Edge::bottom, std::nullopt, kScreen, Rect::zero() },
        { "no screen", std::nullopt, Edge::bottom, Rect(0, 0, 100, 90), Rect::zero(), Rect::zero() },
        { "second screen", Rect(1440, 0, 1920, 1080), Edge::bottom, Rect(1800, 0, 600, 70), Rect(1440, 70, 1920, 1010), Rect::zero() },
    };
    for (const auto& c : cases) {
        const DockEditorOverlayFrame frame = dockEditorOverlayFrame(c.screen, c.edge, c.dock);
        EXPECT_EQ(frame.overlay, c.overlay) << c.name;
        EXPECT_EQ(frame.dockFrame, c.dockFrame) << c.name;
    }
}

TEST(DockEditorPanel, SizeAndPlacementFollowTheDockEdge)
{
    // The small cases show the minimum of 680x432 winning over the available room: centring 680 in
    // 600 gives x = (600 - 680) / 2 = -40, so the panel may stick out of the overlay. Beside a
    // side dock the panel touches the dock and is centred vertically, (900 - 720) / 2 = 90.
    const struct {
        const char* name;
        Size overlay;
        Edge edge;
        double thickness;
        Rect frame;
    } cases[] = {
        // w = 1384 capped at 1120; h = 900 - 56 - 80 - 48 = 716; bottom 80 + 28 above the overlay's bottom.
        { "bottom 1440x900, t 80", { 1440, 900 }, Edge::bottom, 80, Rect(160, 900 - 108 - 716, 1120, 716) },
        { "left 1440x900, t 80", { 1440, 900 }, Edge::left, 80, Rect(80, 90, 960, 720) },
        { "right 1440x900, t 80", { 1440, 900 }, Edge::right, 80, Rect(1440 - 80 - 960, 90, 960, 720) },
        { "small overlay, bottom", { 600, 400 }, Edge::bottom, 0, Rect(-40, 400 - 28 - 432, 680, 432) },
        { "small overlay, left", { 600, 400 }, Edge::left, 30, Rect(30, -16, 680, 432) },
    };
    for (const auto& c : cases) {
        // Frame and size are computed by separate functions, so both are held to the same expected
        // size.
        EXPECT_EQ(dockEditorPanelFrame(c.overlay, c.edge, c.thickness), c.frame) << c.name;
        EXPECT_EQ(dockEditorPanelSize(c.overlay, c.edge, c.thickness), c.frame.size) << c.name;
    }
    // Thickness is the width for a side dock and the height for a bottom one; a negative width
    // counts as 0.
    EXPECT_EQ(dockEditorDockThickness(Rect(0, 0, 80, 12), Edge::left), 80);
    EXPECT_EQ(dockEditorDockThickness(Rect(0, 0, 80, 12), Edge::bottom), 12);
    EXPECT_EQ(dockEditorDockThickness(Rect(0, 0, -5, 12), Edge::right), 0);
    // Two corners are rounded by 30 and two stay square; the edge decides which.
    EXPECT_EQ(dockEditorPanelCorners(Edge::right), (DockEditorPanelCorners { 30, 0, 30, 0 }));
    EXPECT_EQ(dockEditorPanelCorners(Edge::bottom), (DockEditorPanelCorners { 30, 30, 0, 0 }));
}

TEST(DockEditorHintChip, StandsBesideTheDockInsideTheVisibleFrame)
{
    // The height of 875 is less than the screen's 900, as with a menu bar at the top. In the
    // fractions case the chip spans x 519.75 to 920.25 and y 100.4 to 144.4; rounding each side
    // outwards gives 519 to 921 and 100 to 145, hence 402x45.
    const Rect visible { 0, 0, 1440, 875 };
    const struct {
        const char* name;
        Size fitting;
        Edge edge;
        Rect dock;
        Rect chip;
    } cases[] = {
        { "bottom: centred, 10 above", { 420, 40 }, Edge::bottom, Rect(300, 0, 840, 90), Rect(510, 100, 420, 44) },
        { "small fitting size grows to 300x44", { 100, 20 }, Edge::bottom, Rect(300, 0, 840, 90), Rect(570, 100, 300, 44) },
        { "left: 10 right of it, centred", { 400, 50 }, Edge::left, Rect(0, 200, 80, 400), Rect(90, 375, 400, 50) },
        { "right: 10 left of it", { 400, 50 }, Edge::right, Rect(1360, 200, 80, 400), Rect(950, 375, 400, 50) },
        { "pulled back 8 inside", { 400, 50 }, Edge::bottom, Rect(-300, 0, 400, 90), Rect(8, 100, 400, 50) },
        { "fractions round outwards", { 400.5, 44 }, Edge::bottom, Rect(300, 0, 840, 90.4), Rect(519, 100, 402, 45) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(dockEditorHintChipFrame(c.fitting, visible, c.edge, c.dock), c.chip) << c.name;
    // An empty visible frame leaves nowhere to stand, so the answer is no frame at all instead of
    // a zero one.
    EXPECT_EQ(dockEditorHintChipFrame({ 300, 44 }, Rect::zero(), Edge::bottom, Rect(0, 0, 10, 10)), std::nullopt);
}

TEST(DockEditorPreview, SizesAndRadiiByItemAndWidth)
{
    const DockEditorGalleryItem& calendar = galleryItemWithID(QStringLiteral("widget:com.apple.iCal:calendar"));
    // Cards are 90 high and details 122, and a widget is as many squares wide as its span. The
    // calendar asked at four comes out at 270 = 3 * 90, so a span that is too large is reduced and
    // not refused.
    const struct {
        const char* name;
        QString item;
        std::optional<TileSpan> span;
        DockEditorPreviewScale scale;
        Size size;
    } cases[] = {
        { "calendar 2x", calendar.id(), TileSpan::two, DockEditorPreviewScale::card, { 180, 90 } },
        { "calendar asked at four", calendar.id(), TileSpan::four, DockEditorPreviewScale::card, { 270, 90 } },
        { "calendar detail 1x", calendar.id(), TileSpan::one, DockEditorPreviewScale::detail, { 122, 122 } },
        { "launchpad", QStringLiteral("launchpad"), std::nullopt, DockEditorPreviewScale::card, { 90, 90 } },
        { "start menu", QStringLiteral("start-menu"), std::nullopt, DockEditorPreviewScale::detail, { 122, 122 } },
        { "spacer", QStringLiteral("spacer"), std::nullopt, DockEditorPreviewScale::card, { 174, 90 } },
        { "divider detail", QStringLiteral("divider"), std::nullopt, DockEditorPreviewScale::detail, { 240, 122 } },
        { "smart stack", QStringLiteral("smart-stack"), TileSpan::three, DockEditorPreviewScale::card, { 270, 90 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(dockEditorPreviewSize(galleryItemWithID(c.item), c.span, c.scale), c.size) << c.name;
    // The rounded shape uses 0.22 of the side, 90 * 0.22 = 19.8; the circle uses half of it.
    EXPECT_DOUBLE_EQ(dockEditorPreviewCornerRadius(90, DockClipShape::rounded), 19.8);
    EXPECT_DOUBLE_EQ(dockEditorPreviewCornerRadius(90, DockClipShape::circle), 45);
}

TEST(DockEditorPreview, CardsDrawTheDocksOwnTiles)
{
    const DockEditorGalleryItem& calendar = galleryItemWithID(QStringLiteral("widget:com.apple.iCal:calendar"));
    const std::optional<Tile> widget = dockEditorPreviewTile(calendar, TileSpan::two);
    // Stops the test here, because the lines below dereference both the tile and its widget.
    ASSERT_TRUE(widget && widget->content.widget());
    // The prefix keeps a preview's id apart from the bare gallery id.
    EXPECT_EQ(widget->id, QStringLiteral("editor-preview:widget:com.apple.iCal:calendar"));
    EXPECT_EQ(widget->content.widget()->span, TileSpan::two);
    EXPECT_EQ(widget->content.widget()->title, calendar.title);

    const std::optional<Tile> stack = dockEditorPreviewTile(galleryItemWithID(QStringLiteral("smart-stack")), TileSpan::three);
    ASSERT_TRUE(stack && stack->content.smartStack());
    EXPECT_EQ(stack->id, QStringLiteral("editor-preview:smart-stack"));
    // The stack preview holds one widget for each registration that can go into a smart stack,
    // whatever the span asked for.
    EXPECT_EQ(static_cast<size_t>(stack->content.smartStack()->widgets.size()), WidgetRegistration::smartStackRegistrations().size());

    EXPECT_TRUE(dockEditorPreviewTile(galleryItemWithID(QStringLiteral("launchpad")), std::nullopt)->content.is(TileContent::Case::launchpad));
    // A flexible spacer has no tile to draw, so callers must be ready for an empty result.
    EXPECT_EQ(dockEditorPreviewTile(galleryItemWithID(QStringLiteral("flexible-spacer")), std::nullopt), std::nullopt);
}

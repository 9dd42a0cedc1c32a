/*
 * Checks the drawing plan of a folder's dock tile, which layout computes from one Inputs value
 * without drawing anything. The same inputs lead to either a grid of four cells or a stack of
 * cards. The backdrop behind the opened applications and the collapse chevron are further parts of
 * that plan. Two separate functions, also checked here, work out how many opened applications
 * count and whether the backdrop shows; the layout tests set those two inputs by hand.
 */
#include "folders/AppFolderTileFace.h"

#include <gtest/gtest.h>

using namespace palvo;
namespace F = palvo::AppFolderTileFace;

namespace {

// The number of applications is passed only as the length of iconPaddingFractions, one empty entry
// for each icon without an override.
F::Inputs face(int apps, bool circle = false, bool stack = false)
{
    F::Inputs in;
    in.width = 64;
    in.height = 64;
    in.cornerRadius = 14;
    in.circle = circle;
    in.stack = stack;
    for (int i = 0; i < apps; ++i)
        in.iconPaddingFractions.append(std::nullopt);
    in.tileSize = 64;
    return in;
}

} // namespace

TEST(AppFolderTileFace, GridShowsFourCellsFilledInFolderOrder)
{
    const F::Layout one = F::layout(face(1));
    ASSERT_EQ(one.cells.size(), 4);
    EXPECT_FALSE(one.showsStack);
    EXPECT_EQ(one.cells[0].entry, 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(one.cells[i].entry) << i;
    // Side 0.36 × 64, spacing 0.06 × 64, the 2 × 2 block centred in the face.
    const double side = 0.36 * 64, spacing = 0.06 * 64;
    // Half the face less one cell and half the gap: 32 - 23.04 - 1.92 = 7.04. The second column
    // and row then start at 7.04 + 23.04 + 3.84 = 33.92.
    const double left = 32 - side - spacing / 2;
    EXPECT_DOUBLE_EQ(one.cells[0].frame.x(), left);
    EXPECT_DOUBLE_EQ(one.cells[3].frame.x(), left + side + spacing);
    EXPECT_DOUBLE_EQ(one.cells[3].frame.y(), left + side + spacing);
    EXPECT_DOUBLE_EQ(one.cells[1].slotRadius, 8) << "empty slots: min(8, corner radius)";
    EXPECT_EQ(one.plateRect, Rect(0, 1, 64, 61));

    const F::Layout six = F::layout(face(6));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(six.cells[i].entry, i);

    // An icon override's padding insets the icon inside its cell.
    F::Inputs padded = face(1);
    padded.iconPaddingFractions[0] = 0.1;
    const F::GridCell cell = F::layout(padded).cells[0];
    // The fraction is taken off on both sides, so 0.1 leaves 1 - 2 × 0.1 = 0.8 of the cell's side.
    EXPECT_DOUBLE_EQ(cell.iconRect.width(), side * 0.8);
    EXPECT_DOUBLE_EQ(cell.iconRect.midX(), cell.frame.midX());
}

TEST(AppFolderTileFace, CircleShapeTouchesCutsAndInsetsEmptySlots)
{
    const F::Layout l = F::layout(face(1, true));
    const double side = 0.36 * 64;
    EXPECT_DOUBLE_EQ(l.cells[1].frame.minX(), l.cells[0].frame.maxX()) << "no spacing";
    // Rounded down to whole points: 3 × 23.04 / 32 = 2.16 gives 2. Empty slots and the clip circle
    // are then 19.04 wide, and the icon 27.04.
    const double inset = std::floor(3 * side / 32);
    EXPECT_DOUBLE_EQ(l.cells[1].slotRect.width(), side - 2 * inset);
    EXPECT_DOUBLE_EQ(l.cells[1].slotRadius, l.cells[1].slotRect.width() / 2);
    // The icon is drawn 2 × inset larger than its cell and cut to a circle 2 × inset smaller.
    EXPECT_DOUBLE_EQ(l.cells[0].iconRect.width(), side + 2 * inset);
    EXPECT_DOUBLE_EQ(l.cells[0].clipRect.width(), side - 2 * inset);
}

TEST(AppFolderTileFace, StackCardsTurnAndMoveByDepth)
{
    struct Card {
        int entry;
        double rotation, dx, dy;
    };
    struct Case {
        int apps;
        std::vector<Card> expected; // bottom to top
    };
    // The first application lies on top, unturned, and at most three cards are shown, so seven
    // applications look like three. Turn and offset follow the depth below the top card, not the
    // entry: entry 1 has -2.5 degrees when there are two cards and 5 when there are three.
    const Case cases[] = {
        { 1, { { 0, 0, 0, 0 } } },
        { 2, { { 1, -2.5, 0, 2.5 }, { 0, 0, 0, 0 } } },
        { 3, { { 1, 5, 2.5, -2.5 }, { 2, -2.5, 0, 2.5 }, { 0, 0, 0, 0 } } },
        { 7, { { 1, 5, 2.5, -2.5 }, { 2, -2.5, 0, 2.5 }, { 0, 0, 0, 0 } } },
    };
    for (const Case& c : cases) {
        const F::Layout l = F::layout(face(c.apps, false, true));
        ASSERT_TRUE(l.showsStack);
        EXPECT_TRUE(l.cells.isEmpty());
        ASSERT_EQ(l.cards.size(), static_cast<qsizetype>(c.expected.size())) << c.apps;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(l.cards[i].entry, c.expected[i].entry);
            EXPECT_DOUBLE_EQ(l.cards[i].rotation, c.expected[i].rotation) << c.apps << " card " << i;
            // Adding 0.0 turns a negative zero into a plain zero and leaves other values as they
            // are.
            EXPECT_DOUBLE_EQ(l.cards[i].dx + 0.0, c.expected[i].dx) << c.apps << " card " << i;
            EXPECT_DOUBLE_EQ(l.cards[i].dy, c.expected[i].dy) << c.apps << " card " << i;
        }
        EXPECT_DOUBLE_EQ(l.cardInset, 6);
    }
    const F::Layout empty = F::layout(face(0, false, true));
    EXPECT_FALSE(empty.showsStack) << "an empty stack falls back to the grid";
    EXPECT_EQ(empty.cells.size(), 4);
}

TEST(AppFolderTileFace, BackdropCoversTheOpenedAppsAfterTheFolder)
{
    // Two running applications of a folder in a bottom dock with 64-point tiles.
    F::Inputs in = face(3);
    in.groupedOpenedAppCount = 2;
    in.showsGroupedOpenedBackdrop = true;
    F::Layout l = F::layout(in);
    EXPECT_DOUBLE_EQ(l.backdropOpacity, 0.2);
    // The folder's tile and two opened ones, less 4 points: 192 - 4 = 188.
    EXPECT_DOUBLE_EQ(l.backdropRect.width(), 64 * 3 - 4);
    // Worked out: -62 + 94 - 32 - 2 + 3 = 1, the same start the side dock has along its vertical
    // axis below.
    EXPECT_DOUBLE_EQ(l.backdropRect.minX(), (64 - 188) / 2.0 + 188 * 0.5 - 32 - 2 + 3) << "starts at the folder's own tile";
    EXPECT_DOUBLE_EQ(l.backdropRect.minY(), -4);
    EXPECT_DOUBLE_EQ(l.backdropRect.maxY(), 64 + 3);

    in.edge = ResolvedDockWindowPosition::left;
    l = F::layout(in);
    EXPECT_DOUBLE_EQ(l.backdropRect.width(), 72);
    EXPECT_DOUBLE_EQ(l.backdropRect.height(), 188);
    EXPECT_DOUBLE_EQ(l.backdropRect.minY(), 1) << "runs down the side dock";

    // The count is still 2 here, so the flag alone hides the backdrop.
    in.showsGroupedOpenedBackdrop = false;
    EXPECT_DOUBLE_EQ(F::layout(in).backdropOpacity, 0);

    struct Count {
        const char* name;
        bool suppressed, isInline, expanded;
        int apps;
        bool setting;
        int running, expected;
    };
    // The rows show which input wins. A suppressed tile counts 0 whatever else is set. An inline
    // folder ignores both the setting and the running count: expanded it counts all its
    // applications, 3 with only 1 running, and collapsed it counts 0. Otherwise the running count
    // is used if the setting is on.
    const Count counts[] = {
        { "running apps", false, false, false, 3, true, 2, 2 },
        { "setting off", false, false, false, 3, false, 2, 0 },
        { "dragged", true, false, false, 3, true, 2, 0 },
        { "inline expanded: every app", false, true, true, 3, false, 1, 3 },
        { "inline collapsed", false, true, false, 3, true, 2, 0 },
    };
    for (const Count& c : counts)
        EXPECT_EQ(F::groupedOpenedAppCount(c.suppressed, c.isInline, c.expanded, c.apps, c.setting, c.running), c.expected) << c.name;
    // All three conditions must hold; each of the false cases below changes just one argument of
    // this call.
    EXPECT_TRUE(F::showsGroupedOpenedBackdrop(false, 2, true));
    EXPECT_FALSE(F::showsGroupedOpenedBackdrop(true, 2, true)) << "magnification on";
    EXPECT_FALSE(F::showsGroupedOpenedBackdrop(false, 0, true));
    EXPECT_FALSE(F::showsGroupedOpenedBackdrop(false, 2, false));
}

TEST(AppFolderTileFace, AnExpandedInlineFolderShowsTheChevronByEdge)
{
    F::Inputs in = face(2);
    EXPECT_FALSE(F::layout(in).showsCollapseOverlay);
    EXPECT_DOUBLE_EQ(F::layout(in).faceOpacity, 1);
    in.isExpandedInline = true;
    // The chevron follows the axis of the dock, so both side edges share the upward one.
    const std::pair<ResolvedDockWindowPosition, const char*> edges[] = {
        { ResolvedDockWindowPosition::bottom, "chevron.left" }, { ResolvedDockWindowPosition::left, "chevron.up" }, { ResolvedDockWindowPosition::right, "chevron.up" } };
    for (const auto& [edge, symbol] : edges) {
        in.edge = edge;
        const F::Layout l = F::layout(in);
        EXPECT_TRUE(l.showsCollapseOverlay);
        EXPECT_DOUBLE_EQ(l.faceOpacity, 0.14);
        EXPECT_EQ(l.chevronSymbol, symbol);
        EXPECT_DOUBLE_EQ(l.chevronPointSize, 20) << "0.32 × 64 limited to 20";
    }
    // On a smaller tile the limit no longer applies: 0.32 × 40 = 12.8, below 20.
    in.width = in.height = 40;
    EXPECT_DOUBLE_EQ(F::layout(in).chevronPointSize, 0.32 * 40);
}

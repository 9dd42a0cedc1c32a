/*
 * Checks the geometry of the folder popover and the reordering inside it, all as pure functions of
 * counts, tiles, frames and points. A drag passes through them in sequence: cellFrames gives each
 * identifier its frame, reorderTargetIndex turns a pointer position into an index, and
 * displayedApps shows the list with the dragged tile moved to such an index. Both of the last two
 * must read the index the same way, as a position in the finished order.
 */
#include "folders/AppFolderPopoverLayout.h"

#include <gtest/gtest.h>

using namespace palvo;
namespace L = palvo::AppFolderPopoverLayout;

namespace {

// The title differs from the identifier in case, so a lookup by the wrong field would not match.
QList<AppTile> folder(const QStringList& ids)
{
    QList<AppTile> apps;
    for (const QString& id : ids)
        apps.append(AppTile { id, id.toUpper(), std::nullopt });
    return apps;
}

QStringList order(const QList<AppTile>& apps)
{
    QStringList ids;
    for (const AppTile& app : apps)
        ids << app.bundleIdentifier;
    return ids;
}

} // namespace

TEST(AppFolderPopoverLayout, PreferredSizeGrowsByRowsUpTo620)
{
    // The height is 194 for the first row, kept even for zero or negative counts, plus 108 for
    // each further row of three. Thirteen apps need five rows, 194 + 4 × 108 = 626, which is
    // limited to 620.
    const std::pair<qint64, double> cases[] = { { -1, 194 }, { 0, 194 }, { 1, 194 }, { 3, 194 }, { 4, 302 }, { 6, 302 }, { 7, 410 }, { 9, 410 },
        { 10, 518 }, { 12, 518 }, { 13, 620 }, { 40, 620 } };
    for (const auto& [count, height] : cases) {
        EXPECT_EQ(L::preferredSize(count).width, 352) << count;
        EXPECT_EQ(L::preferredSize(count).height, height) << count;
    }
    // Five rows fit below the header without scrolling; six do not.
    EXPECT_EQ(L::gridHeight(15), 568);
    EXPECT_LE(L::gridHeight(15), 620 - 42);
    EXPECT_GT(L::gridHeight(16), 620 - 42);
}

TEST(AppFolderPopoverLayout, CellsFillThreeColumnsInsideTheInset)
{
    // Columns and rows repeat every 108 points. Cell 4 is the second column of the second row, so
    // both its coordinates are 20 + 108 = 128.
    EXPECT_EQ(L::cellFrame(0), Rect(20, 20, 96, 96));
    EXPECT_EQ(L::cellFrame(2), Rect(236, 20, 96, 96));
    EXPECT_EQ(L::cellFrame(4), Rect(128, 128, 96, 96));
    EXPECT_EQ(L::cellFrame(2).maxX() + 20, 352);
    // A repeated identifier keeps the later cell's frame.
    const auto frames = L::cellFrames(folder({ "a", "b", "a" }));
    EXPECT_EQ(frames.value("a"), L::cellFrame(2));
}

TEST(AppFolderPopoverLayout, ReorderTargetIndexTable)
{
    const QList<AppTile> abc = folder({ "a", "b", "c" });
    const auto frames = L::cellFrames(abc); // side by side: a, b, c
    const Rect a = frames.value("a"), b = frames.value("b"), c = frames.value("c");
    struct Case {
        const char* name;
        QString dragged;
        Point point;
        qint64 expected;
    };
    // The result is the index of the nearest cell other than the dragged one, plus one when the
    // point is on or right of its centre line. A over the right half of B gives 1 + 1 = 2.
    const Case cases[] = {
        { "A over the left half of B", "a", { b.minX() + 10, b.midY() }, 1 },
        { "A over the right half of B", "a", { b.maxX() - 10, b.midY() }, 2 },
        { "A exactly on B's centre line", "a", { b.midX(), b.midY() }, 2 },
        { "A over C, limited to n - 1", "a", { c.minX() + 1, c.midY() }, 2 },
        { "A over its own cell: nearest other, B", "a", { a.midX(), a.midY() }, 1 },
        { "C over the left half of A", "c", { a.minX() + 5, a.midY() }, 0 },
        { "C over the right half of A", "c", { a.maxX() - 5, a.midY() }, 1 },
        { "C left of every cell, nearest is A", "c", { 0, a.midY() }, 0 },
        { "A far below, nearest centre is B", "a", { b.midX() - 1, 900 }, 1 },
        // Exactly between the centres of A and B (outside both): the earlier, A, counts.
        { "C between A and B below them: tie goes to A", "c", { (a.midX() + b.midX()) / 2, 500 }, 1 },
        { "an unknown application in the gap of A and B", "z", { a.maxX() + 6, a.midY() }, 1 },
    };
    for (const Case& t : cases)
        EXPECT_EQ(L::reorderTargetIndex(abc, frames, t.dragged, t.point), t.expected) << t.name;

    EXPECT_EQ(L::reorderTargetIndex({}, frames, "a", {}), 0) << "an empty folder";
    EXPECT_EQ(L::reorderTargetIndex(abc, {}, "a", { 50, 50 }), 2) << "no frames known yet: the end";
}

TEST(AppFolderPopoverLayout, DisplayedAppsShowTheOrderADropWouldLeave)
{
    const QList<AppTile> abc = folder({ "a", "b", "c" });
    struct Case {
        std::optional<AppFolderReorderDragState> drag;
        QStringList expected;
    };
    // The index applies after the dragged tile is taken out: "a" to 1 leaves b, c and goes between
    // them. Indexes outside the list are limited to its ends, so 9 puts it last and -3 first. An
    // identifier not in the folder changes nothing.
    const Case cases[] = {
        { std::nullopt, { "a", "b", "c" } },
        { AppFolderReorderDragState { "a", 0, 1, {} }, { "b", "a", "c" } },
        { AppFolderReorderDragState { "c", 2, 0, {} }, { "c", "a", "b" } },
        { AppFolderReorderDragState { "a", 0, 9, {} }, { "b", "c", "a" } },
        { AppFolderReorderDragState { "a", 0, -3, {} }, { "a", "b", "c" } },
        { AppFolderReorderDragState { "z", 0, 1, {} }, { "a", "b", "c" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(order(L::displayedApps(abc, c.drag)), c.expected);
}

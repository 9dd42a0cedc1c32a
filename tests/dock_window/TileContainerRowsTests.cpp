/*
 * Feeds tile lists to the container's model and checks which row signals come out. A list goes
 * into the shared feed, `update()` makes the model take it over, and the tests then compare rows,
 * signal counts and persistent indices. The feed is one object for the whole process, so the list
 * one case leaves there is what the next case starts from.
 */
#include "dock_window/DockTileFeed.h"
#include "dock_window/TileContainerViewModel.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QStringList>

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::runUntilIdle;

namespace {

// Pinned applications named by single letters, shown in this order.
void show(const QString& letters)
{
    QList<Tile> tiles;
    for (QChar letter : letters)
        tiles.append(Tile { QStringLiteral("pinned:") + letter, AppTile { QStringLiteral("com.example.") + letter, letter, std::nullopt } });
    DockTileFeed::shared().setStoreTiles(tiles, tiles, {});
}

QString rows(const TileContainerViewModel& model)
{
    // `mid(7)` cuts the seven characters of "pinned:", so "pinned:A" reads as "A" and the rows
    // compare directly with the letters given to `show`.
    QString result;
    for (int row = 0; row < model.rowCount(); ++row)
        result += model.data(model.index(row), TileContainerViewModel::TileIdRole).toString().mid(7);
    return result;
}

// Insertions and removals are counted in rows, moves in signals: a run of three rows leaving
// counts as 3 whether it goes in one signal or in three.
struct Signals {
    int inserted = 0;
    int removed = 0;
    int moved = 0;
    int resets = 0;
};

} // namespace

// The rows follow the shown list by tile id: persistent indices (what a view holds for
// its delegates) still name the same tile after every change, and only the rows that
// have to change do.
TEST(TileContainerRows, FollowTheListByTileID)
{
    struct Case {
        const char* name;
        QString before;
        QString after;
        int inserted;
        int removed;
        int moved;
    };
    // Moves are counted against the longest run of surviving tiles that keeps its order. From
    // ABCDE to XEBYDA, C leaves and X and Y join; of the survivors E, B, D, A the pair B, D is
    // still in order, so two moves are enough.
    const Case cases[] = {
        { "a tile joins in the middle", "ABC", "AXBC", 1, 0, 0 },
        { "tiles join at both ends", "ABC", "XABCY", 2, 0, 0 },
        { "a tile leaves", "ABCD", "ABD", 0, 1, 0 },
        { "a run leaves", "ABCDE", "AE", 0, 3, 0 },
        { "one tile moves to the end", "ABCDEF", "ACDEFB", 0, 0, 1 },
        { "one tile moves to the front", "ABCDEF", "EABCDF", 0, 0, 1 },
        { "two tiles swap", "ABCD", "ADCB", 0, 0, 2 },
        { "the order reverses", "ABCD", "DCBA", 0, 0, 3 },
        { "everything at once", "ABCDE", "XEBYDA", 2, 1, 2 },
        { "from nothing", "", "AB", 2, 0, 0 },
        { "to nothing", "AB", "", 0, 2, 0 },
        { "the same tiles", "ABC", "ABC", 0, 0, 0 },
    };
    auto desktop = SimDesktopBuilder().install();
    TileContainerViewModel model;
    // The tester follows the model's signals and aborts the run when they contradict its rows,
    // which the counts below would not notice.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Signals counts;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) { counts.inserted += last - first + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) { counts.removed += last - first + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++counts.moved; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++counts.resets; });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.before);
        model.update();
        ASSERT_EQ(rows(model), c.before);
        // Qt adjusts persistent indices through the model's own change notices, so they show
        // whether a row was really moved or was removed and inserted again.
        std::vector<std::pair<QString, QPersistentModelIndex>> held;
        for (int row = 0; row < model.rowCount(); ++row)
            held.emplace_back(c.before.mid(row, 1), QPersistentModelIndex(model.index(row)));

        // Bringing the model to `before` sent signals too; they must not count towards the change
        // under test.
        counts = {};
        show(c.after);
        model.update();
        EXPECT_EQ(rows(model), c.after);
        EXPECT_EQ(counts.inserted, c.inserted);
        EXPECT_EQ(counts.removed, c.removed);
        EXPECT_EQ(counts.moved, c.moved);
        EXPECT_EQ(counts.resets, 0);
        for (const auto& [letter, index] : held) {
            if (!c.after.contains(letter)) {
                EXPECT_FALSE(index.isValid()) << letter.toStdString();
                continue;
            }
            ASSERT_TRUE(index.isValid()) << letter.toStdString();
            EXPECT_EQ(index.data(TileContainerViewModel::TileIdRole).toString(), "pinned:" + letter);
            // Each row's frame is the one the pass gave its tile.
            const int at = static_cast<int>(c.after.indexOf(letter));
            EXPECT_EQ(index.data(TileContainerViewModel::FrameRole).toRectF(), model.layout().frames[at].frame.toQt());
        }
    }
}

TEST(TileContainerRows, ATileChangedInPlaceReportsItsRowOnly)
{
    auto desktop = SimDesktopBuilder().install();
    TileContainerViewModel model;
    show("ABC");
    model.update();
    QList<std::pair<int, QList<int>>> changes;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
        // A signal that spans several rows is spread into one entry per row, so reporting rows 0
        // to 2 for a change of B would give three entries and fail.
        for (int row = from.row(); row <= to.row(); ++row)
            changes.append({ row, roles });
    });
    // Works on a copy of the shown list and keeps the id of row 1, so the new name is a change of
    // content and not a tile leaving and another joining.
    QList<Tile> tiles = DockTileFeed::shared().shown().get().tiles;
    tiles[1].content = AppTile { "com.example.B", "Renamed", std::nullopt };
    DockTileFeed::shared().setStoreTiles(tiles, tiles, {});
    model.update();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].first, 1);
    EXPECT_TRUE(changes[0].second.contains(TileContainerViewModel::TileRole));
    const QVariant tile = model.data(model.index(1), TileContainerViewModel::TileRole);
    // The cast below is unchecked, so the type has to be confirmed first.
    ASSERT_EQ(tile.metaType(), QMetaType::fromType<Tile>());
    EXPECT_EQ(static_cast<const Tile*>(tile.constData())->content.app()->displayName, "Renamed");
}

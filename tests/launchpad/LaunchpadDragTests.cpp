/*
 * Checks dragging, folders and menus in the launchpad, from pure geometry up to the stored
 * arrangement. The plain tests call functions with hand-made frames and compare target indexes,
 * orders and sizes. The fixture tests build a view model over a simulated desktop, feed it pointer
 * moves through the frames it reports, and read the result back from the layout service as a short
 * text such as "a F1:Games=c,g b". That text lists entries in order, a folder being its
 * identifier, its name and its applications. Pending work has to run before a result is read, and
 * frames must be fetched again once the arrangement changes.
 */
#include "launchpad/LaunchpadDrag.h"
#include "launchpad/LaunchpadPanelService.h"
#include "launchpad/LaunchpadOverlayViewModel.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/launchpad/LaunchpadOverlayTestSupport.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The identifier also serves as the title, so expectations can be written with a single letter.
LaunchpadEntry app(const QString& id) { return LaunchpadEntry(AppTile { id, id, std::nullopt }); }

QStringList idsOf(const QList<LaunchpadEntry>& entries)
{
    QStringList ids;
    // Everything after the first colon is kept: "app:a" becomes "a", and a folder's "folder:F1"
    // becomes "F1".
    for (const LaunchpadEntry& entry : entries)
        ids.append(launchpad_drag::layoutItemID(entry).section(QLatin1Char(':'), 1));
    return ids;
}

// A target index is a slot between entries, counted with the dragged one still in the row, so four
// entries give the slots 0 to 4. Slot 2 lies before C and slot 3 after it. The second part names
// an entry that could take a merge, and is set only while the pointer is inside that entry's
// frame.
TEST(LaunchpadDropTarget, OnlyTheHorizontalPositionInTheHitOrClosestStartingFrameDecides)
{
    // A B C D in a row, 80 wide with 20 between; A is dragged unless said otherwise.
    const QList<LaunchpadEntry> row { app("A"), app("B"), app("C"), app("D") };
    QHash<QString, Rect> frames;
    for (int i = 0; i < 4; ++i)
        frames.insert(launchpad_drag::layoutItemID(row[i]), Rect(100.0 * i, 0, 80, 80));
    struct Case {
        const char* what;
        Point pointer;
        qsizetype current;
        launchpad_drag::DropTarget expected;
    };
    // C spans 200 to 280, so its quarters end at 220 and start at 260, with the centre at 240. 270
    // is in the right quarter and gives slot 3. Between the quarters a slot already beside C is
    // kept, which stops the row from flickering: at 240 a current 3 stays 3. Coming from slot 0,
    // the centre decides: 235 gives 2 and 245 gives 3. At 185 no frame is hit; B, ending at 180,
    // is closest and the pointer is right of it, so the slot is 2.
    const Case cases[] = {
        { "right quarter of C: after it, C could take a merge", { 270, 40 }, 0, { 3, QStringLiteral("app:C") } },
        { "left quarter of B: before it", { 105, 40 }, 0, { 1, QStringLiteral("app:B") } },
        { "middle of C keeps a target beside it", { 240, 40 }, 3, { 3, QStringLiteral("app:C") } },
        { "middle of C, left of centre, from elsewhere", { 235, 40 }, 0, { 2, QStringLiteral("app:C") } },
        { "middle of C, right of centre, from elsewhere", { 245, 40 }, 0, { 3, QStringLiteral("app:C") } },
        { "past D: after the last, no merge", { 390, 40 }, 0, { 4, std::nullopt } },
        { "in the gap between B and C: closest frame, no merge", { 185, 40 }, 0, { 2, std::nullopt } },
        { "over the dragged entry's own frame: the closest other", { 40, 40 }, 0, { 1, std::nullopt } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(launchpad_drag::dropTarget(row, QStringLiteral("app:A"), c.current, frames, c.pointer), c.expected) << c.what;

    EXPECT_EQ(launchpad_drag::dropTarget(row, QStringLiteral("app:A"), 0, {}, { 10, 10 }), (launchpad_drag::DropTarget { 4, std::nullopt }))
        << "no frame known: after the last";
    // With an empty list the end is slot 0, even though frames are known and the dragged
    // identifier is not in the list.
    EXPECT_EQ(launchpad_drag::dropTarget({}, QStringLiteral("app:A"), 0, frames, { 10, 10 }), (launchpad_drag::DropTarget { 0, std::nullopt }));
}

// Taking the entry out shifts everything behind it, so a slot beyond the origin lands one place
// earlier. From 0 to slot 3 the entry ends at index 2, giving B C A D. From 0 to slot 1 it ends
// where it began. Moving towards the front needs no correction: 3 to 0 ends at 0.
TEST(LaunchpadDropTarget, TheDraggedEntryShowsAtItsFinalPosition)
{
    const QList<LaunchpadEntry> row { app("A"), app("B"), app("C"), app("D") };
    struct Case {
        qsizetype origin;
        qsizetype target;
        QStringList shown;
    };
    const Case cases[] = {
        { 0, 3, { "B", "C", "A", "D" } },
        { 0, 4, { "B", "C", "D", "A" } },
        { 0, 1, { "A", "B", "C", "D" } },
        { 3, 0, { "D", "A", "B", "C" } },
        { 2, 2, { "A", "B", "C", "D" } },
    };
    for (const Case& c : cases) {
        LaunchpadDragState state;
        state.originIndex = c.origin;
        state.targetIndex = c.target;
        EXPECT_EQ(idsOf(launchpad_drag::displayedOrder(row, state)), c.shown) << c.origin << " → " << c.target;
    }
    // Slot 9 does not exist in a list of 4, so the entry ends at the last index, 3.
    EXPECT_EQ(launchpad_drag::finalPosition(9, 0, 4), 3) << "clamped to the list";
}

class LaunchpadDrag : public ::testing::Test {
protected:
    // The desktop is held in a member so that it stays referenced until the test has finished.
    void SetUp() override { desktop = SimDesktopBuilder().install(); }

    // Five applications, a, b, c, d and g, are present whatever the layout says. Those the layout
    // does not mention follow at the end, which is why "a b c d" reads back as "a b c d g" after a
    // drop. The identifiers sort like the titles, so an order by name is simply alphabetical by
    // letter.
    std::unique_ptr<LaunchpadOverlayViewModel> model(const char* layout, const QList<std::pair<QString, QString>>& more = {})
    {
        giveLaunchpadEntries(layout, QList<std::pair<QString, QString>> { { "a", "Atlas" }, { "b", "Books" }, { "c", "Chess" }, { "d", "Dice" }, { "g", "Go" } } + more);
        auto vm = std::make_unique<LaunchpadOverlayViewModel>();
        vm->setViewSize(1728, 1117);
        LaunchpadOverlayService::shared().setPresented(true);
        vm->presentationBegan();
        // Taken last, since the frames depend on the view size and on the entries presented. in()
        // and drag() work from this copy.
        frames = vm->cellFrames();
        return vm;
    }

    // A point inside the starting frame of `id`: its left quarter, middle or right quarter.
    enum class Part { left, middle, right };
    // The middle point is one unit left of the centre, so a drag arriving from elsewhere gets the
    // slot before the cell, never an undecided one. An identifier without a frame yields a default
    // Rect rather than an error, so the names passed in must be on the page in view.
    Point in(const QString& id, Part part) const
    {
        const Rect frame = frames.value(id);
        const double x = part == Part::left ? frame.minX() + 4 : part == Part::right ? frame.maxX() - 4 : frame.midX() - 1;
        return { x, frame.midY() };
    }

    // Presses on `id`, moves past the threshold, then to each point.
    void drag(LaunchpadOverlayViewModel& vm, const QString& id, const QList<Point>& points)
    {
        const Rect start = frames.value(id);
        // The first move goes 7 units sideways from the centre of the cell, as the drag has to
        // pass its threshold before it counts. No release is sent: the test ends the drag itself,
        // so it can look at the state in between or end it from another cell.
        vm.handleDragChanged(id, start.midX() + 7, start.midY());
        for (const Point& p : points)
            vm.handleDragChanged(id, p.x, p.y);
    }

    // After a drop: the new arrangement is laid out, its frames are the next drag's.
    void settle(const LaunchpadOverlayViewModel& vm)
    {
        runUntilIdle();
        frames = vm.cellFrames();
    }

    // A folder made by a merge gets a new random identifier, which is masked as <uuid> so that the
    // text can be compared.
    QString stored() const { return withUuidsMasked(textOf(LaunchpadLayoutService::shared().layout())); }

    std::shared_ptr<SimDesktop> desktop;
    QHash<QString, Rect> frames;
};

TEST_F(LaunchpadDrag, ReleasingStoresTheShownOrderAndAShortMoveStoresNothing)
{
    auto vm = model("a b c d");
    // The right quarter of c is slot 3. Taken out of index 0, a ends at index 2: b c a d g.
    drag(*vm, "app:a", { in("app:c", Part::right) });
    EXPECT_EQ(idsOf(vm->displayedOrder()), (QStringList { "b", "c", "a", "d", "g" }));
    EXPECT_NE(vm->dragOffset("app:b").x(), 0) << "the others make room";
    vm->handleDragEnded("app:a");
    settle(*vm);
    EXPECT_EQ(stored(), "b c a d g");
    EXPECT_FALSE(vm->dragState());

    // Now b is first and the left quarter of c is slot 1, which brings b back to index 0, so there
    // is nothing to store.
    drag(*vm, "app:b", { in("app:c", Part::left) });
    vm->handleDragEnded("app:b");
    settle(*vm);
    EXPECT_EQ(stored(), "b c a d g") << "final position equals the origin";

    drag(*vm, "app:d", { in("app:a", Part::left) });
    // The drag belongs to d, so an end reported by c may not store it. Released properly, d would
    // have moved in front of a.
    vm->handleDragEnded("app:c");
    settle(*vm);
    EXPECT_EQ(stored(), "b c a d g") << "an end from another cell drops the drag";
    EXPECT_FALSE(vm->dragState());
}

TEST_F(LaunchpadDrag, EveryCellMovesToWhereTheShownOrderPutsIt)
{
    auto vm = model("a b c d");
    const QStringList ids { "app:a", "app:b", "app:c", "app:d", "app:g" };
    for (const auto& [dragged, over] : { std::pair { "app:a", "app:d" }, std::pair { "app:d", "app:a" }, std::pair { "app:g", "app:b" } }) {
        drag(*vm, dragged, { in(over, Part::left) });
        QStringList shown;
        for (const LaunchpadEntry& entry : vm->displayedOrder())
            shown << launchpad_drag::layoutItemID(entry);
        for (const QString& id : ids) {
            // `ids` is in starting order, so ids.at(n) is the entry whose frame marks slot n.
            // Dragging a to the left quarter of d shows b c a d g: a is third and must be offset
            // to where c started, and b to where a started. The dragged entry is checked by the
            // same rule, so its offset leads to its slot.
            const Rect slot = frames.value(ids.at(shown.indexOf(id)));
            const QPointF offset = vm->dragOffset(id);
            EXPECT_EQ(frames.value(id).x() + offset.x(), slot.x()) << dragged << " over " << over << ": " << id.toStdString();
            EXPECT_EQ(frames.value(id).y() + offset.y(), slot.y()) << dragged << " over " << over << ": " << id.toStdString();
        }
        // An end from an unknown cell drops the drag without storing it. The arrangement and the
        // frames stay as they were for the next pair.
        vm->handleDragEnded("none");
    }
}

TEST_F(LaunchpadDrag, HoldingOverAnApplicationMakesAFolderOfTheTwo)
{
    auto vm = model("a b c d");
    drag(*vm, "app:a", { in("app:b", Part::middle) });
    // The merge target appears after a dwell that lies between 0.4 and 0.46 seconds, as the two
    // steps here show.
    advance(0.4);
    runUntilIdle();
    EXPECT_EQ(vm->mergeTargetItemIDText(), QString()) << "not yet";
    advance(0.06);
    runUntilIdle();
    EXPECT_EQ(vm->mergeTargetItemIDText(), "app:b");
    // Once marked, the merge holds for the whole frame of the target. The right quarter would
    // otherwise mean a reorder to the slot after b.
    vm->handleDragChanged("app:a", in("app:b", Part::right).x, in("app:b", Part::right).y);
    EXPECT_EQ(vm->mergeTargetItemIDText(), "app:b") << "moving inside the target keeps it";
    vm->handleDragEnded("app:a");
    settle(*vm);
    EXPECT_EQ(stored(), "<uuid>:Books + Atlas=b,a c d g") << "the target first, in its place";
}

// The time over b must not count for c: 0.3 and 0.3 seconds add up to 0.6, past the dwell, yet
// nothing is marked. Only the further 0.2 over c itself, 0.5 in all, marks it.
TEST_F(LaunchpadDrag, TheDwellRestartsForEachCellAndEndsInTheGaps)
{
    auto vm = model("a b c d");
    drag(*vm, "app:a", { in("app:b", Part::middle) });
    advance(0.3);
    vm->handleDragChanged("app:a", in("app:c", Part::middle).x, in("app:c", Part::middle).y);
    advance(0.3);
    runUntilIdle();
    EXPECT_EQ(vm->mergeTargetItemIDText(), QString()) << "0.3 s over C so far";
    advance(0.2);
    runUntilIdle();
    EXPECT_EQ(vm->mergeTargetItemIDText(), "app:c");

    const Rect c = frames.value("app:c");
    // Ten units below the cell is outside its frame. Both the marked target and the waiting one
    // must go, otherwise the second that passes below could bring the merge back.
    vm->handleDragChanged("app:a", c.midX(), c.maxY() + 10);
    EXPECT_EQ(vm->mergeTargetItemIDText(), QString()) << "leaving every frame clears the target";
    EXPECT_FALSE(vm->pendingMergeHoverID());
    advance(1);
    runUntilIdle();
    EXPECT_EQ(vm->mergeTargetItemIDText(), QString());
    vm->handleDragEnded("app:a");
    settle(*vm);
    // The slot is 2, before c, so a moves from index 0 to 1 and no folder is made.
    EXPECT_EQ(stored(), "b a c d g") << "released below the middle of C, which it was left of: a reorder only";
}

// In a layout item's identifier the folder is "folder:F1", and the drag calls use that form. The
// menu and opening calls in later tests name the same folder "folder:virtual:F1".
TEST_F(LaunchpadDrag, FoldersTakeApplicationsButNeverMerge)
{
    auto vm = model("a F1:Games=c,g b");
    drag(*vm, "app:a", { in("folder:F1", Part::middle) });
    advance(0.5);
    runUntilIdle();
    vm->handleDragEnded("app:a");
    settle(*vm);
    EXPECT_EQ(stored(), "F1:Games=c,g,a b d") << "added at the folder's end";

    drag(*vm, "folder:F1", { in("app:b", Part::middle) });
    advance(0.5);
    runUntilIdle();
    EXPECT_EQ(vm->mergeTargetItemIDText(), "app:b") << "the application is marked";
    vm->handleDragEnded("folder:F1");
    settle(*vm);
    EXPECT_EQ(stored(), "F1:Games=c,g,a b d") << "and nothing changes";
}

TEST_F(LaunchpadDrag, AQueryOrANameOrderKeepsTheArrangement)
{
    auto vm = model("d c b a");
    vm->setSearchText("o");
    // The frames are still those from before the query, so the points are valid and only the typed
    // query can keep the drag from starting.
    drag(*vm, "app:c", { in("app:g", Part::right) });
    EXPECT_FALSE(vm->dragState()) << "no drag while searching";
    vm->clearSearch();

    PalvoPreferences::shared().launchpadSortMode.set(LaunchpadSortMode::name);
    runUntilIdle();
    // Sorting by name moves the cells, so the frames are read again before the next drag.
    frames = vm->cellFrames();
    drag(*vm, "app:a", { in("app:d", Part::right) });
    vm->handleDragEnded("app:a");
    settle(*vm);
    EXPECT_EQ(stored(), "d c b a g") << "the shown order is not the stored one: no move";

    drag(*vm, "app:a", { in("app:b", Part::middle) });
    advance(0.5);
    runUntilIdle();
    vm->handleDragEnded("app:a");
    settle(*vm);
    // The folder takes the place b has in the stored order d c b a g, not in the order by name on
    // screen, and a leaves its own place.
    EXPECT_EQ(stored(), "d c <uuid>:Books + Atlas=b,a g") << "merging still works";
}

TEST_F(LaunchpadDrag, OnlyCellsOnThePageInViewCanBeHit)
{
    // model() is not used here because it would add its five lettered applications, and the count
    // of exactly 40 matters: 35 fill the first page and 5 remain for the second.
    giveLaunchpadEntries(layoutOf(numberedApps(40)).toUtf8().constData(), numberedApps(40));
    LaunchpadOverlayViewModel vm;
    vm.setViewSize(1728, 1117);
    LaunchpadOverlayService::shared().setPresented(true);
    vm.presentationBegan();
    const auto firstPage = vm.cellFrames();
    EXPECT_EQ(firstPage.size(), 35);
    EXPECT_FALSE(firstPage.contains("app:app.036"));
    vm.goToNextPage();
    const auto secondPage = vm.cellFrames();
    EXPECT_EQ(secondPage.size(), 5);
    // The first cell of page two has the same frame as the first of page one. Frames of both pages
    // together would therefore overlap, and a pointer could hit a cell that is not in view.
    EXPECT_EQ(secondPage.value("app:app.036"), firstPage.value("app:app.001")) << "each page lays out from its top left";
}

} // namespace

namespace {

// Menu items arrive as maps. The destructive flag is folded into the text, so one string list
// checks titles, order and flag together.
QStringList titlesOf(const QVariantList& items)
{
    QStringList titles;
    for (const QVariant& item : items)
        titles << item.toMap().value("title").toString() + (item.toMap().value("destructive").toBool() ? " (destructive)" : "");
    return titles;
}

// Derives from the drag fixture only to reuse its model() and stored() under a suite name of its
// own.
class LaunchpadMenus : public LaunchpadDrag {};

TEST_F(LaunchpadMenus, ApplicationsOfferWhatTheirEntryDoes)
{
    auto vm = model("a b F1:Games=c,g com.apple.finder d", { { "com.apple.finder", "Files" } });
    PinnedTileItem folder = PinnedTileItem::makeCustom(PinnedTileItemKind::appFolder);
    folder.folderDisplayName = "Board";
    folder.folderBundleIdentifiers = { "d" };
    // Two kinds of pin are set up: b on its own, and d only inside a pinned folder. The second
    // does not count as pinned for the menu, because unpinning works on single applications.
    PalvoPreferences::shared().pinnedItems.set({ PinnedTileItem::makeApp("b"), folder });
    runUntilIdle();

    EXPECT_EQ(titlesOf(vm->contextMenuItems("app:a")), QStringList { "Add to Palvo" });
    EXPECT_EQ(titlesOf(vm->contextMenuItems("app:b")), QStringList { "Remove from Palvo" });
    EXPECT_EQ(titlesOf(vm->contextMenuItems("app:d")), QStringList { "Add to Palvo" }) << "only in a pinned folder: removing could not take it away";
    EXPECT_TRUE(vm->contextMenuItems("app:com.apple.finder").isEmpty()) << "the dock keeps the file manager";
    EXPECT_EQ(titlesOf(vm->contextMenuItems("folder:virtual:F1")), (QStringList { "Rename…", "Ungroup (destructive)" }));

    vm->performContextCommand("app:a", "pin");
    vm->performContextCommand("app:b", "unpin");
    runUntilIdle();
    QStringList pinned;
    // An item without a bundle identifier is a folder and is written with its contents, so the
    // check also shows that unpinning b left the folder alone. The new pin for a goes to the end.
    for (const PinnedTileItem& item : PalvoPreferences::shared().pinnedItems())
        pinned << (item.bundleIdentifier ? *item.bundleIdentifier : "folder:" + item.folderBundleIdentifiers.join(','));
    EXPECT_EQ(pinned, (QStringList { "folder:d", "a" }));

    vm->setSearchText("a");
    EXPECT_TRUE(vm->contextMenuItems("app:a").isEmpty()) << "no menu while a query is typed";
}

// The draft starts as the current name. Blanks alone cannot be saved, and outer blanks are trimmed
// on saving, so "  Board games " is stored as "Board games". Finishing with false leaves the
// layout untouched.
TEST_F(LaunchpadMenus, FoldersRenameThroughTheDialogAndUngroupInPlace)
{
    auto vm = model("a F1:Games=c,g,d b");
    vm->performContextCommand("folder:virtual:F1", "rename");
    EXPECT_TRUE(vm->showsRenameDialog());
    EXPECT_EQ(vm->renameDraft(), "Games");
    vm->setRenameDraft(" \t ");
    EXPECT_FALSE(vm->canSaveRename());
    vm->setRenameDraft("  Board games ");
    EXPECT_TRUE(vm->canSaveRename());
    vm->finishRenameDialog(true);
    runUntilIdle();
    EXPECT_FALSE(vm->showsRenameDialog());
    EXPECT_EQ(stored(), "a F1:Board games=c,g,d b");

    vm->performContextCommand("folder:virtual:F1", "rename");
    vm->setRenameDraft("Other");
    vm->finishRenameDialog(false);
    runUntilIdle();
    EXPECT_EQ(stored(), "a F1:Board games=c,g,d b") << "cancelled";

    // Ungrouping puts the applications where the folder stood and in their order inside it, so c g
    // d come between a and b.
    vm->performContextCommand("folder:virtual:F1", "ungroup");
    runUntilIdle();
    EXPECT_EQ(stored(), "a c g d b");
}

TEST_F(LaunchpadMenus, OptionsWriteTheSortOrderNavigationAndInspector)
{
    auto vm = model("d c b a");
    vm->setSortModeIndex(1);
    runUntilIdle();
    EXPECT_EQ(PalvoPreferences::shared().launchpadSortMode(), LaunchpadSortMode::name);
    EXPECT_EQ(idsOf(vm->visibleEntries()), (QStringList { "a", "b", "c", "d", "g" }));
    // An index outside the known orders is ignored and the earlier choice stays, instead of being
    // clamped or reset.
    vm->setSortModeIndex(7);
    EXPECT_EQ(vm->sortModeIndex(), 1) << "no such order";

    vm->setContinuousNavigation(true);
    runUntilIdle();
    EXPECT_FALSE(vm->paged());
    vm->setContinuousNavigation(false);
    runUntilIdle();
    EXPECT_TRUE(vm->paged());

    // The inspector's state is shared, so the test compares with what it finds rather than
    // assuming it starts hidden.
    const bool shown = LaunchpadInspectorService::shared().isPresented().get();
    vm->toggleInspector();
    EXPECT_NE(LaunchpadInspectorService::shared().isPresented().get(), shown);
}

} // namespace

namespace {

TEST(LaunchpadOpenedFolder, TheCardFitsThePagesAndNeverTheArea)
{
    using launchpad_folder::Geometry;
    struct Case {
        const char* what;
        qsizetype apps;
        Size cell;
        Size area;
        int pages, rows;
        double width, height, strip, radius;
    };
    // With 7 columns of 150, gaps of 8 and 16 more for the sides, the width is 1050 + 48 + 16 =
    // 1114, whatever the number of applications. Twelve need 2 rows: a strip of 2 * 150 + 8 = 308
    // and a card 64 higher, 372. Forty exceed the 35 of a page, so the indicator adds 32: 782 + 64
    // + 32 = 878. In an area of height 700 the card stops there and the strip gets 700 - 96 = 604.
    // An empty folder still has one page and one row.
    const Case cases[] = {
        { "12 apps on one page", 12, { 150, 150 }, { 1920, 1080 }, 1, 2, 1114, 372, 308, 23.625 },
        { "40 apps on two pages", 40, { 150, 150 }, { 1920, 1080 }, 2, 5, 1114, 878, 782, 23.625 },
        { "a short area cuts the card", 40, { 150, 150 }, { 1920, 700 }, 2, 5, 1114, 700, 604, 23.625 },
        { "big cells cap the radius", 1, { 240, 240 }, { 1920, 1080 }, 1, 1, 7 * 240 + 6 * 8 + 16, 240 + 64, 240, 36 },
        { "an empty folder", 0, { 150, 150 }, { 1920, 1080 }, 1, 1, 1114, 214, 150, 23.625 },
    };
    for (const Case& c : cases) {
        const Geometry g = Geometry::compute(c.apps, 7, 5, c.cell, c.area);
        EXPECT_EQ(g.pageCount, c.pages) << c.what;
        EXPECT_EQ(g.rows, c.rows) << c.what;
        EXPECT_DOUBLE_EQ(g.cardWidth, c.width) << c.what;
        EXPECT_DOUBLE_EQ(g.cardHeight, c.height) << c.what;
        EXPECT_DOUBLE_EQ(g.stripHeight, c.strip) << c.what;
        EXPECT_DOUBLE_EQ(g.cornerRadius, c.radius) << c.what;
        EXPECT_EQ(g.indicatorHeight, c.pages >= 2 ? 32 : 0) << c.what;
    }
}

// A suffix that is not a number and an absent identifier both fall back to the first page, 0.
TEST(LaunchpadOpenedFolder, PagesAreReadFromTheirIdentifiers)
{
    EXPECT_EQ(launchpad_folder::currentPageIndex(QStringLiteral("folder-page-3")), 3);
    EXPECT_EQ(launchpad_folder::currentPageIndex(QStringLiteral("folder-page-0")), 0);
    EXPECT_EQ(launchpad_folder::currentPageIndex(QStringLiteral("folder-page-x")), 0);
    EXPECT_EQ(launchpad_folder::currentPageIndex(std::nullopt), 0);
}

// Unlike the grid's slots, this target is the index the application ends at, counted after it has
// been taken out. A on C's left quarter gives 2 and shows B C A D, with no further step back by
// one. The highest value is thus 3 for four applications, which is why both C's right quarter and
// a pointer far past D give 3.
TEST(LaunchpadOpenedFolder, ReorderTargetsFollowTheStartingFrames)
{
    const QList<AppTile> apps { { "A", "A", std::nullopt }, { "B", "B", std::nullopt }, { "C", "C", std::nullopt }, { "D", "D", std::nullopt } };
    QHash<QString, Rect> frames;
    for (int i = 0; i < 4; ++i)
        frames.insert(apps[i].bundleIdentifier, Rect(100.0 * i, 0, 80, 80));
    struct Case {
        const char* what;
        QString dragged;
        Point pointer;
        qsizetype current;
        qsizetype target;
        QStringList shown;
    };
    const Case cases[] = {
        { "A onto C's left quarter", "A", { 205, 40 }, 0, 2, { "B", "C", "A", "D" } },
        { "A onto C's right quarter", "A", { 275, 40 }, 0, 3, { "B", "C", "D", "A" } },
        { "D onto B's left quarter", "D", { 105, 40 }, 3, 1, { "A", "D", "B", "C" } },
        { "past the last cell: at most the end", "A", { 900, 40 }, 0, 3, { "B", "C", "D", "A" } },
        { "the middle half keeps a target beside the cell", "A", { 240, 40 }, 3, 3, { "B", "C", "D", "A" } },
    };
    for (const Case& c : cases) {
        const qsizetype target = launchpad_folder::reorderTargetIndex(apps, c.dragged, c.current, frames, c.pointer);
        EXPECT_EQ(target, c.target) << c.what;
        // The second value stays 0 even for D, which starts at index 3. The shown order is still
        // right, since it follows from the dragged identifier and the target.
        FolderReorderDragState drag { c.dragged, 0, target, c.pointer, frames };
        QStringList shown;
        for (const AppTile& app : launchpad_folder::displayedApps(apps, drag))
            shown << app.bundleIdentifier;
        EXPECT_EQ(shown, c.shown) << c.what;
    }
    // The end of a one-item list is index 0, and an empty list gives 0 as well, so the result
    // never goes negative.
    EXPECT_EQ(launchpad_folder::reorderTargetIndex({ apps[0] }, "A", 0, frames, { 300, 40 }), 0) << "a folder of one";
    EXPECT_EQ(launchpad_folder::reorderTargetIndex({}, "A", 0, frames, { 300, 40 }), 0);
}

class LaunchpadFolderView : public LaunchpadDrag {};

TEST_F(LaunchpadFolderView, AnOpenedFolderReordersRemovesAndRenames)
{
    auto vm = model("a F1:Games=c,g,d b");
    vm->openEntry("folder:virtual:F1");
    EXPECT_EQ(vm->openedFolder().value("name").toString(), "Games");
    // Inside a folder the frames are keyed by the bare identifier, "c" and not "app:c". This local
    // map hides the fixture's member, which holds the cells of the main grid.
    const auto frames = vm->openedFolderCellFrames();
    ASSERT_EQ(frames.size(), 3);
    const Rect c = frames.value("c");
    const Rect d = frames.value("d");
    vm->folderDragChanged("c", c.midX() + 7, c.midY());
    // The right end of d, the last cell, is past its middle half, so the target is the last index,
    // 2, and c g d becomes g d c.
    vm->folderDragChanged("c", d.maxX() - 4, d.midY());
    QStringList shown;
    for (const AppTile& app : vm->openedFolderDisplayedApps())
        shown << app.bundleIdentifier;
    EXPECT_EQ(shown, (QStringList { "g", "d", "c" }));
    EXPECT_NE(vm->folderCellOffset("d").x(), 0) << "the others slide aside";
    vm->folderDragEnded("c");
    runUntilIdle();
    EXPECT_EQ(stored(), "a F1:Games=g,d,c b");

    vm->startOpenedFolderRename();
    EXPECT_EQ(vm->openedFolderRenameDraft(), "Games");
    vm->setExpandedFolderRenameDraft("  ");
    // Committing a blank draft must keep the old name, whereas the next commit trims " Board " to
    // "Board".
    vm->commitOpenedFolderRename();
    runUntilIdle();
    EXPECT_EQ(stored(), "a F1:Games=g,d,c b") << "an empty name changes nothing";
    vm->startOpenedFolderRename();
    vm->setExpandedFolderRenameDraft(" Board ");
    vm->commitOpenedFolderRename();
    runUntilIdle();
    EXPECT_EQ(stored(), "a F1:Board=g,d,c b");

    vm->removeFromFolder("d");
    runUntilIdle();
    // d leaves the folder but not the launchpad: it lands between the folder and b, and the
    // remaining g and c keep their order.
    EXPECT_EQ(stored(), "a F1:Board=g,c d b") << "placed right after the folder";
    vm->collapseOpenedFolder();
    EXPECT_TRUE(vm->openedFolder().isEmpty());
}

} // namespace

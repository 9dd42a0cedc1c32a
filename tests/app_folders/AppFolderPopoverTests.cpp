/*
 * Checks the model behind an application folder's popover against a simulated desktop: renaming,
 * reorder mode, the reported size, the item menu, and drags and drops. A small harness opens the
 * popover on a stored folder and records its close requests and sizes; the tests then call the
 * model as a view would. Many results, such as a stored name reaching the title or a dropped file
 * being opened, arrive on a later turn of the main queue, so the tests run it before they look.
 * The tile store and the dock's drag service are shared objects, which is why some tests end a
 * drag by hand.
 */
#include "tests/folders/AppFolderTestSupport.h"

#include "dock_editor/DockDragService.h"
#include "app_folders/AppFolderPopoverViewModel.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"


#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// A popover opened on the stored folder. Members are built in the order they are declared, so the
// desktop has to stay first: the world must stand before the model is made. The signal handlers
// hold `this`, so the object must stay where it was built.
struct Popover {
    std::shared_ptr<SimDesktop> desktop;
    AppFolderPopoverViewModel model;
    int closeRequests = 0;
    QList<QSizeF> sizes;

    explicit Popover(const QStringList& members = { "a", "b", "c" })
        : desktop(folderWorld(members))
    {
        // Connected before the popover is presented, because presenting already reports a size
        // that the tests count.
        QObject::connect(&model, &AppFolderPopoverViewModel::closeRequested, [this] { ++closeRequests; });
        QObject::connect(&model, &AppFolderPopoverViewModel::preferredSizeChanged, [this](QSizeF size) { sizes << size; });
        model.setFolder(kFolderTileID, storedFolder());
        model.setPresented(true);
    }

    AppTile app(const QString& shortName) const
    {
        for (const AppTile& app : model.tile().apps)
            if (app.bundleIdentifier == "com.example." + shortName)
                return app;
        // A name the folder does not hold gives a made-up tile, so that tests can pass the model
        // an application it does not know.
        return AppTile { "com.example." + shortName, shortName, std::nullopt };
    }
    Point centreOf(const QString& shortName) const
    {
        // Ask just for applications in the folder: an unknown name yields the centre of a default
        // rectangle, not an error.
        const Rect frame = model.cellFrames().value("com.example." + shortName);
        return { frame.midX(), frame.midY() };
    }
};

QString storedName()
{
    const auto& items = PalvoPreferences::shared().pinnedItems();
    return items.empty() ? QString() : items.front().folderDisplayName.value_or("<none>");
}

} // namespace

// ---- Title ----

TEST(AppFolderPopover, RenameCommitsCancelsAndCommitsOnFocusLoss)
{
    enum class End { commit, cancel, focusLoss };
    struct Case {
        const char* name;
        QString typed;
        End end;
        QString stored;
    };
    const Case cases[] = {
        { "spaces around the name are trimmed", "  Work  \n", End::commit, "Work" },
        { "only spaces store nothing", "   ", End::commit, "Tools" },
        { "the current name stores nothing", "Tools", End::commit, "Tools" },
        { "escape stores nothing", "Other", End::cancel, "Tools" },
        { "clicking elsewhere keeps the typed name", "Typed", End::focusLoss, "Typed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for every case, so the folder is called "Tools" again whatever the case
        // before stored.
        Popover popover;
        int focus = 0;
        QObject::connect(&popover.model, &AppFolderPopoverViewModel::focusTitleFieldRequested, [&focus] { ++focus; });
        popover.model.beginRename();
        EXPECT_TRUE(popover.model.isEditingTitle());
        EXPECT_EQ(popover.model.editingTitle(), "Tools");
        // Checked before the queue runs, to prove that the request is not sent from inside
        // `beginRename`.
        EXPECT_EQ(focus, 0) << "the focus moves on a later turn";
        runUntilIdle();
        EXPECT_EQ(focus, 1);
        popover.model.setEditingTitle(c.typed);
        switch (c.end) {
        case End::commit: popover.model.commitRename(); break;
        case End::cancel: popover.model.cancelRename(); break;
        case End::focusLoss: popover.model.titleFocusChanged(false); break;
        }
        EXPECT_FALSE(popover.model.isEditingTitle());
        // The field's focus goes after the edit ended: nothing is committed again.
        popover.model.titleFocusChanged(false);
        runUntilIdle();
        // After a cancel this also shows that the late loss of focus did not commit the typed
        // text: "Other" is gone and "Tools" is still stored.
        EXPECT_EQ(storedName(), c.stored);
        EXPECT_EQ(popover.model.title(), c.stored) << "the stored name reaches the popover";
        popover.model.beginRename();
        EXPECT_EQ(popover.model.editingTitle(), c.stored) << "the next edit starts from the stored name";
    }
}

// ---- Opening and reorder mode ----

TEST(AppFolderPopover, ReorderModeBlocksOpeningAndEndsWhenThePopoverCloses)
{
    Popover popover;
    // Drops what setting up the world has recorded, so that an empty list below means this test
    // opened nothing.
    popover.desktop->clearRequests();
    popover.model.toggleReorderMode();
    EXPECT_EQ(popover.model.reorderButtonTitle(), "Done");
    EXPECT_EQ(popover.model.reorderButtonTooltip(), "Stop rearranging icons");
    EXPECT_DOUBLE_EQ(popover.model.cells().first().toMap().value("opacity").toDouble(), 0.85);
    popover.model.openApp(popover.app("a"));
    // Opening may be put off to a later turn, so the queue has to run before the absence of a
    // request proves anything.
    runUntilIdle();
    EXPECT_TRUE(popover.desktop->requests().isEmpty()) << popover.desktop->requests().join("; ").toStdString();
    EXPECT_EQ(popover.closeRequests, 0);

    // Closing ends reorder mode without a second toggle. The same `openApp` call that was ignored
    // above works once the popover is shown again.
    popover.model.setPresented(false);
    EXPECT_FALSE(popover.model.isReorderMode());
    EXPECT_EQ(popover.model.reorderButtonTitle(), "Reorder");
    popover.model.setPresented(true);

    popover.model.openApp(popover.app("a"));
    runUntilIdle();
    EXPECT_TRUE(popover.desktop->requests().join("; ").contains("Alpha.app")) << popover.desktop->requests().join("; ").toStdString();
    EXPECT_EQ(popover.closeRequests, 1);
}

TEST(AppFolderPopover, ReportsItsSizeWhenShownAndWhenTheCountChanges)
{
    Popover popover({ "a", "b", "c", "x" });
    // One report, sent by presenting in the harness.
    ASSERT_EQ(popover.sizes.size(), 1);
    EXPECT_EQ(popover.sizes.last(), QSizeF(352, 302));
    TileStore::shared().removeAppFromFolder(kFolderTileID, "com.example.x");
    runUntilIdle();
    ASSERT_EQ(popover.sizes.size(), 2);
    // The fourth application took up a second row. Without it the height falls by 302 - 194 = 108
    // and the width stays.
    EXPECT_EQ(popover.sizes.last(), QSizeF(352, 194));
    // The folder dissolves into one application: the popover asks to close.
    TileStore::shared().removeAppFromFolder(kFolderTileID, "com.example.a");
    // With a and b gone just c is left, and a folder does not stay for one application.
    TileStore::shared().removeAppFromFolder(kFolderTileID, "com.example.b");
    runUntilIdle();
    // How many times the popover asks is left open; that it asks at all is what counts.
    EXPECT_GE(popover.closeRequests, 1);
}

// ---- Reordering ----

TEST(AppFolderPopover, AReorderDragCommitsOnlyAMove)
{
    struct Case {
        const char* name;
        QString dragged;
        QString over;   // the cell the pointer ends on
        double dx;      // from that cell's centre
        QStringList stored;
    };
    // The dragged application takes the place of the cell it ends on. A over B goes to place 1
    // even on B's left half, giving b, a, c. C over A goes to place 0, giving c, a, b.
    const Case cases[] = {
        { "A onto the left half of B", "a", "b", -20, { "b", "a", "c" } },
        { "C onto the left half of A", "c", "a", -20, { "c", "a", "b" } },
        { "released where it began", "b", "b", 0, { "a", "b", "c" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Popover popover;
        popover.model.toggleReorderMode();
        const AppTile app = popover.app(c.dragged);
        // The first update starts the drag. At the application's own centre the target equals the
        // origin, so nothing has moved yet.
        popover.model.updateReorderDrag(app, popover.centreOf(c.dragged));
        ASSERT_TRUE(popover.model.dragState());
        EXPECT_EQ(popover.model.dragState()->originIndex, popover.model.dragState()->targetIndex);
        // Read while the order is still unchanged, so this is the cell's resting place.
        Point target = popover.centreOf(c.over);
        target.x += c.dx;
        popover.model.updateReorderDrag(app, target);
        EXPECT_TRUE(popover.model.showsFloatingIcon());
        // The icon is centred on the pointer itself, not on the cell below it.
        EXPECT_EQ(popover.model.floatingIconRect().center(), target.toQt());
        // This is where the order is stored. In the last case the target is still the origin, so
        // the stored order stays as it was.
        popover.model.endReorderDrag(app);
        runUntilIdle();
        EXPECT_FALSE(popover.model.dragState());
        EXPECT_EQ(storedMembers(), c.stored);
    }
}

TEST(AppFolderPopover, DragsThatDoNotMatchMoveNothing)
{
    Popover popover;
    popover.model.toggleReorderMode();
    // The harness makes up a tile for "z", and the model must not start a drag for it.
    popover.model.updateReorderDrag(popover.app("z"), { 10, 10 });
    EXPECT_FALSE(popover.model.dragState()) << "an application not in the folder";

    popover.model.updateReorderDrag(popover.app("a"), popover.centreOf("a"));
    popover.model.updateReorderDrag(popover.app("a"), popover.centreOf("c"));
    // A is being dragged but the end names b. The drag is dropped without storing the move that A
    // had reached, so no drag is left hanging.
    popover.model.endReorderDrag(popover.app("b"));
    runUntilIdle();
    EXPECT_FALSE(popover.model.dragState());
    EXPECT_EQ(storedMembers(), (QStringList { "a", "b", "c" })) << "the end of another application's drag";
}

TEST(AppFolderPopover, ADragAbandonedWithoutAnEndIsClearedWhenThePopoverCloses)
{
    Popover popover;
    popover.model.toggleReorderMode();
    popover.model.updateReorderDrag(popover.app("a"), popover.centreOf("a"));
    popover.model.updateReorderDrag(popover.app("a"), popover.centreOf("c"));
    ASSERT_TRUE(popover.model.showsFloatingIcon());
    // No `endReorderDrag` comes first, as when the popover goes away under the pointer. Closing
    // has to clear the drag itself, or its icon would still float when the popover is next shown.
    popover.model.setPresented(false);
    popover.model.setPresented(true);
    EXPECT_FALSE(popover.model.showsFloatingIcon());
    // Full opacity in all cells shows that reorder mode, which dims them to 0.85, has ended as
    // well.
    for (const QVariant& cell : popover.model.cells())
        EXPECT_DOUBLE_EQ(cell.toMap().value("opacity").toDouble(), 1) << cell.toMap().value("bundleIdentifier").toString().toStdString();
    EXPECT_EQ(storedMembers(), (QStringList { "a", "b", "c" }));
}

// ---- Item menu ----

TEST(AppFolderPopover, ItemMenuEndsWithRemoveFromFolder)
{
    Popover popover({ "a", "b" });
    const QStringList plain = ContextAction::outline(popover.model.itemMenuActions(popover.app("a"), 0));
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(plain.last(), "Remove from Folder");
    // A divider is expected just when something stands above it; a menu with one entry has none.
    if (plain.size() > 1) {
        EXPECT_EQ(plain[plain.size() - 2], "---") << "one divider before it";
    }

    // Removing one application of two turns the folder into the other's tile.
    const QList<ContextAction> actions = popover.model.itemMenuActions(popover.app("a"), 0);
    // Runs the handler as choosing the entry would. It is the last action, as the outline above
    // has shown.
    actions.last().handler();
    runUntilIdle();
    // The `item:` form in the result stands for a plain pinned tile, so this also proves that the
    // folder itself is gone.
    EXPECT_EQ(storedMembers(), QStringList { "item:app:com.example.b" });
}

TEST(AppFolderPopover, ItemMenuOfARunningApplicationListsItsWindowsFirst)
{
    Popover popover;
    // The window titles in the menu come from the registry, so it is refreshed and the queue run
    // before the menu is built.
    WindowRegistry::shared().refreshAllWindows();
    runUntilIdle();
    const QStringList outline = ContextAction::outline(popover.model.itemMenuActions(popover.app("c"), 0));
    // The least the checks below need: a window, a divider and the removal entry. Stopping here
    // keeps the index below within the list.
    ASSERT_GE(outline.size(), 3);
    EXPECT_EQ(outline.first(), "Inbox");
    EXPECT_EQ(outline[1], "---");
    EXPECT_EQ(outline.last(), "Remove from Folder");
}

// ---- Dragging out and dropping in ----

TEST(AppFolderPopover, DraggingOutRecordsTheDragForTheDock)
{
    Popover popover;
    DockDragService& drags = DockDragService::shared();
    // The index counts cells in folder order, so 0 is application a.
    const QString url = popover.model.beginDragOut(0);
    EXPECT_TRUE(url.endsWith("Alpha.app")) << url.toStdString();
    EXPECT_EQ(drags.sourceFolderTileID().get(), kFolderTileID);
    EXPECT_EQ(drags.sourceFolderBundleIdentifier().get(), "com.example.a");
    ASSERT_TRUE(drags.kind().get());
    // The kind may be absent and may hold other sorts of drag. The ASSERT above covers the first;
    // `get_if` gives null for the second.
    const auto* app = std::get_if<DockDragService::AppDrag>(&*drags.kind().get());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->tile.bundleIdentifier, "com.example.a");
    EXPECT_EQ(app->url.toString(), url);
    // The service is shared, so a drag left in it would be mistaken for the result of the next
    // part.
    drags.endDrag();

    // An application the workspace does not know: no kind, but the source is recorded.
    EXPECT_FALSE(popover.model.dragOutItemProvider(popover.app("z")));
    EXPECT_FALSE(drags.kind().get());
    EXPECT_EQ(drags.sourceFolderBundleIdentifier().get(), "com.example.z");
    drags.endDrag();

    // In reorder mode a drag rearranges the folder. The empty URL tells the view to start no drag,
    // and no source may be recorded, or the dock would believe that one is under way.
    popover.model.toggleReorderMode();
    EXPECT_EQ(popover.model.beginDragOut(0), "") << "reorder mode: no drag out";
    EXPECT_FALSE(drags.sourceFolderTileID().get());
}

TEST(AppFolderPopover, DroppedFilesOpenWithTheApplication)
{
    const QList<QUrl> files { QUrl::fromLocalFile("/tmp/one.txt"), QUrl::fromLocalFile("/tmp/two.txt") };
    // Web and data URLs name no file on this computer, so a drop made up of them is refused.
    const QList<QUrl> noFiles { QUrl("https://example.com/"), QUrl("data:text/plain,hi") };
    {
        Popover popover;
        EXPECT_TRUE(popover.model.acceptsDrop(files));
        EXPECT_FALSE(popover.model.acceptsDrop(noFiles));
        // Cell 1 is application b. The popover asks to close once the files are opened, not at the
        // drop.
        popover.model.dropFiles(1, files);
        EXPECT_EQ(popover.closeRequests, 0) << "opened on a later turn";
        runUntilIdle();
        EXPECT_EQ(popover.desktop->openedDocuments("com.example.b"), files);
        EXPECT_EQ(popover.closeRequests, 1);
    }
    {
        Popover popover;
        // Stands for an application being dragged out of another folder. The drop holds the very
        // files that opened above, so what stops them here is the drag.
        DockDragService::shared().setSourceFolderTileID(QStringLiteral("pinned:other"));
        popover.model.dropFiles(1, files);
        runUntilIdle();
        EXPECT_TRUE(popover.desktop->openedDocuments("com.example.b").isEmpty()) << "an application dragged out of a folder opens nothing";
        EXPECT_FALSE(DockDragService::shared().sourceFolderTileID().get()) << "and its drag is ended";
        // The drag has ended by now, so this drop is refused for its URLs alone.
        popover.model.dropFiles(1, noFiles);
        runUntilIdle();
        EXPECT_TRUE(popover.desktop->openedDocuments("com.example.b").isEmpty());
        EXPECT_EQ(popover.closeRequests, 0) << "nothing usable: the popover stays";
    }
    {
        Popover popover;
        popover.model.toggleReorderMode();
        EXPECT_FALSE(popover.model.acceptsDrop(files));
        // Called although `acceptsDrop` said no, to show that the drop checks reorder mode for
        // itself and does not rely on the view having asked.
        popover.model.dropFiles(1, files);
        runUntilIdle();
        EXPECT_TRUE(popover.desktop->openedDocuments("com.example.b").isEmpty());
    }
}

TEST(AppFolderPopover, CellsKeepFolderOrderAndStandAtTheirShownPlaces)
{
    // The view keeps one cell per application while a drag reorders them; each cell's
    // frame must be its application's place in the shown order.
    for (const char* dragged : { "a", "c", "x" }) {
        // Three dragged applications, four cells and both halves of a cell make 24 drags,
        // including those that end on the application's own cell.
        for (const char* over : { "a", "b", "c", "x" }) {
            for (double dx : { -20.0, 20.0 }) {
                Popover fresh({ "a", "b", "c", "x" });
                fresh.model.toggleReorderMode();
                const AppTile app = fresh.app(dragged);
                fresh.model.updateReorderDrag(app, fresh.centreOf(dragged));
                Point at = fresh.centreOf(over);
                at.x += dx;
                // The drag is not ended, since the layout in the middle of it is what this test is
                // about.
                fresh.model.updateReorderDrag(app, at);
                const QList<AppTile> shown = fresh.model.displayedApps();
                const QVariantList cells = fresh.model.cells();
                ASSERT_EQ(cells.size(), 4);
                for (qsizetype i = 0; i < cells.size(); ++i) {
                    const QVariantMap cell = cells[i].toMap();
                    EXPECT_EQ(cell.value("bundleIdentifier").toString(), fresh.model.tile().apps[i].bundleIdentifier) << "folder order";
                    // Looks up where the cell's application stands in the shown order. If that
                    // order is b, a, c, x, cell 0 is still a, but its frame must be the one for
                    // place 1.
                    const qsizetype place = std::find_if(shown.begin(), shown.end(), [&cell](const AppTile& a) { return a.bundleIdentifier == cell.value("bundleIdentifier").toString(); }) - shown.begin();
                    EXPECT_EQ(cell.value("frame").toRectF(), AppFolderPopoverLayout::cellFrame(place).toQt())
                        << dragged << " over " << over << " " << dx;
                }
            }
        }
    }
}

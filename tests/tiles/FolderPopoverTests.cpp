/*
 * These tests drive a folder popover and a folder fan against a simulated desktop, with real files
 * in a temporary folder. The fixture builds a small folder tree, and a view model is started on
 * its listing, then browsed, hovered, dropped on and sent keys. Time moves through advance() and
 * pending work is drained by runUntilIdle(), so delays are checked just before and just after they
 * run out. Folder watches, the dock drag, dock holds and the preview live in shared services, so
 * several tests also check what an action leaves there. The presenter tests cover opening,
 * placement and closing, and the fan's geometry is checked as plain arithmetic.
 */
#include "dock_editor/DockDragService.h"
#include "folders/FolderAccessService.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimScripting.h"
#include "tests/support/LinuxDesktopWords.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WithoutPrivileges.h"
#include "tiles/FolderFanPresenter.h"
#include "tiles/FolderPopoverPresenter.h"
#include "tiles/FolderPopoverViewModel.h"
#include "tiles/FolderQuickLookController.h"
#include "tiles/TileNeighbours.h"
#include "tiles/menus/FileMenus.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace palvo;
using namespace palvo::test;

namespace {

QUrl url(const QString& path) { return QUrl::fromLocalFile(path); }

// Sorts by name, so the order of the cells follows from the file names and not from when the files
// were written.
FolderTile popoverTileFor(const QString& path)
{
    FolderTile tile;
    tile.url = url(path);
    tile.displayName = QFileInfo(path).fileName();
    tile.sortMode = FolderTileSortMode::name;
    return tile;
}

// Gives each test a root with one text file, two subfolders and an application bundle: four items,
// or five cells once the action cell is added.
class FolderPopover : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = SimDesktopBuilder().install();
        root = temporaryFolder() + "/Root";
        // Tests add files such as b.txt and new.txt to this folder, so it is emptied first;
        // leftovers would change the item counts and grid sizes.
        QDir(root).removeRecursively();
        writeFile(root + "/a.txt", "a");
        writeFile(root + "/Sub/inner.txt", "inner");
        writeFile(root + "/Other/x.txt", "x");
        // A folder on disk, but its .app name makes it a bundle: the popover lists it as "Tool"
        // and opens it rather than entering it.
        writeFile(root + "/Tool.app/Contents/Info.plist", "app");
    }

    // Runs the two steps in the order the model expects here: start() hands over the tile and its
    // listing, then appear() puts it on screen. Call it after any extra set-up that the first
    // listing should reflect.
    FolderPopoverViewModel& startedModel()
    {
        model.start(popoverTileFor(root), FolderAccessService::shared().contents(url(root)));
        model.appear();
        return model;
    }
    // Item IDs are the fully encoded file URLs. The name may be a relative path, so
    // idOf("Sub/inner.txt") gives the ID of an item inside a subfolder.
    QString idOf(const QString& name) const { return url(root + "/" + name).toString(QUrl::FullyEncoded); }

    // Kept so that tests can ask which URLs were handed to the desktop to open.
    std::shared_ptr<SimDesktop> desktop;
    QString root;
    FolderPopoverViewModel model;
};

} // namespace

// The sizes fit 148 points per column plus 36, with at most 8 columns: 2 cells give 2 × 148 + 36 =
// 332, and 8 give 1220. Each further row adds 162 to 252, so 9 cells need 414. A fifth row would
// come to 900, but the height stops at 840, which is why 32 and 500 files share a size.
TEST(FolderPopoverSize, FollowsTheNumberOfCellsUpToTheLargestGrid)
{
    struct Case {
        // Counts files only; the check adds one for the action cell. That is why 7 files still fit
        // in one row of 8 and the eighth file starts a second.
        int files;
        QSizeF size;
    } cases[] = {
        { 1, { 332, 252 } }, { 2, { 480, 252 } }, { 7, { 1220, 252 } }, { 8, { 1220, 414 } },
        { 15, { 1220, 414 } }, { 16, { 1220, 576 } }, { 24, { 1220, 738 } }, { 31, { 1220, 738 } }, { 32, { 1220, 840 } },
        { 500, { 1220, 840 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderPopoverViewModel::gridSize(c.files + 1), c.size) << c.files << " files";
}

TEST_F(FolderPopover, ShowsMessagesAtTheirOwnSizesForEmptyAndUnreadableFolders)
{
    const QString empty = temporaryFolder() + "/Empty";
    // The folder holds a dot file and nothing else, so the "empty" state must come from what is
    // visible, not from what is on disk.
    writeFile(empty + "/.hidden");
    struct Case {
        QString path;
        QString state;
        QString message;
        QSizeF size;
    } cases[] = {
        { empty, "empty", "No visible items", { 320, 218 } },
        { temporaryFolder() + "/Gone", "unreadable", "Can't read folder contents", { 360, 258 } },
    };
    for (const Case& c : cases) {
        // A fresh model for each case keeps the state and selection of one folder from leaking
        // into the next.
        FolderPopoverViewModel content;
        content.start(popoverTileFor(c.path), FolderAccessService::shared().contents(url(c.path)));
        EXPECT_EQ(content.contentState(), c.state);
        EXPECT_EQ(content.message(), c.message);
        EXPECT_EQ(content.preferredSize(), c.size);
        EXPECT_TRUE(content.itemsValue().isEmpty());
        // Only the action cell is there to select, and Space previews nothing.
        EXPECT_EQ(content.selectedItemID(), FolderPopoverViewModel::openInFinderID);
        EXPECT_FALSE(content.handleKey(Qt::Key_Space, Qt::NoModifier, 0, " "));
    }
}

// The same fixture under a suite name of its own, for the test that depends on file permissions
// being enforced.
class FolderPopoverWithoutPrivileges : public FolderPopover {};

TEST_F(FolderPopoverWithoutPrivileges, AFolderTheUserMayNotReadSaysSoWhenOpenedAndWhenBrowsedInto)
{
    // Mode 0 does not stop a privileged user from reading, so the expectations below hold just for
    // a user whom permission bits bind.
    PALVO_REQUIRE_PERMISSIONS_BIND();
    const QString locked = root + "/Sub";
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // Shared by both ways of reaching the locked folder, so opening on it and browsing into it are
    // held to the same state, message, size and title. The second argument names the way in
    // failure output.
    const auto expectUnreadable = [](const FolderPopoverViewModel& content, const char* how) {
        EXPECT_EQ(content.contentState(), "unreadable") << how;
        EXPECT_EQ(content.message(), "Can't read folder contents") << how;
        EXPECT_EQ(content.preferredSize(), QSizeF(360, 258)) << how;
        EXPECT_TRUE(content.itemsValue().isEmpty()) << how;
        EXPECT_EQ(content.title(), "Sub") << how;
    };
    {
        FolderPopoverViewModel opened;
        opened.start(popoverTileFor(locked), FolderAccessService::shared().contents(url(locked)));
        expectUnreadable(opened, "opened on it");
    }
    FolderPopoverViewModel& content = startedModel();
    // The listing of the root was already taken, so "Sub" has a cell to activate although its own
    // contents can't be read.
    content.activate(idOf("Sub"));
    expectUnreadable(content, "browsed into");
    // The header stays usable: back to the folder it came from, with its items.
    ASSERT_TRUE(content.canGoBack());
    content.goBack();
    EXPECT_EQ(content.title(), "Root");
    EXPECT_EQ(content.contentState(), "grid");
    // Five cells: a.txt, Other, Sub, Tool and the action. The mode is set back afterwards so that
    // the folder can be read and removed again.
    EXPECT_EQ(content.itemsValue().size(), 5);
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST_F(FolderPopover, BrowsesIntoSubfoldersAndBackMovingItsOneWatch)
{
    FolderPopoverViewModel& content = startedModel();
    // Name order, the action last, the first item selected.
    QStringList titles;
    for (const QVariant& item : content.itemsValue())
        titles << item.toMap().value("title").toString();
    EXPECT_EQ(titles, (QStringList { "a.txt", "Other", "Sub", "Tool", "Open in Finder" }));
    EXPECT_EQ(content.selectedItemID(), idOf("a.txt"));
    EXPECT_FALSE(content.canGoBack());
    // The watch is registered under the model's own owner ID, and that ID is the sole owner of the
    // root's watch.
    EXPECT_EQ(FolderAccessService::shared().watchOwners(url(root)), QSet<QString> { content.watcherOwnerID() });

    content.activate(idOf("Sub"));
    EXPECT_EQ(content.title(), "Sub");
    EXPECT_TRUE(content.canGoBack());
    EXPECT_EQ(content.selectedItemID(), idOf("Sub/inner.txt"));
    // Entering a subfolder must release the parent's watch as well as take a new one; otherwise
    // each level browsed would leave a watch behind.
    EXPECT_TRUE(FolderAccessService::shared().watchOwners(url(root)).isEmpty());
    EXPECT_EQ(FolderAccessService::shared().watchOwners(url(root + "/Sub")).size(), 1);

    content.goBack();
    EXPECT_EQ(content.title(), "Root");
    EXPECT_FALSE(content.canGoBack());
    EXPECT_EQ(FolderAccessService::shared().watchOwners(url(root)).size(), 1);
    content.disappear();
    // The count covers all folders, so this would also catch a watch left on Sub after going back.
    EXPECT_EQ(FolderAccessService::shared().watchedFolderCount(), 0);

    // An application bundle opens (and the popover closes) instead of being entered.
    QSignalSpy closes(&content, &FolderPopoverViewModel::closeRequested);
    content.activate(idOf("Tool.app"));
    EXPECT_EQ(content.title(), "Root");
    // The spy was created after the browsing above, so this one signal belongs to activating the
    // bundle.
    EXPECT_EQ(closes.size(), 1);
    EXPECT_TRUE(desktop->openedURLs().contains(url(root + "/Tool.app")));
}

TEST_F(FolderPopover, ANewFileInTheShownFolderShowsUpAndTheGridGrows)
{
    FolderPopoverViewModel& content = startedModel();
    const QSizeF before = content.preferredSize();
    writeFile(root + "/b.txt");
    // The change is reported by hand, so the test does not wait for a file-system event; the
    // reload is complete once the queue is idle.
    FolderAccessService::shared().folderDidChange(url(root));
    runUntilIdle();
    EXPECT_EQ(content.itemsValue().size(), 6);
    // A sixth cell adds a column, so the width goes from 5 × 148 + 36 = 776 to 924 while the grid
    // stays one row high.
    EXPECT_GT(content.preferredSize().width(), before.width());
}

TEST_F(FolderPopover, SpringLoadsASubfolderAfterTheDragRestsOnItForTheDwell)
{
    FolderPopoverViewModel& content = startedModel();
    content.beginSpringLoad(idOf("a.txt")); // a file never springs
    EXPECT_EQ(content.springLoadingItemID(), "");

    content.beginSpringLoad(idOf("Sub"));
    // Leaves 0.2 s of the 0.7 s dwell on Sub. If that timer went on running after the drag moved,
    // Sub would open during the next wait.
    advance(0.5);
    // Moving to another folder restarts the dwell there.
    content.beginSpringLoad(idOf("Other"));
    advance(0.69);
    EXPECT_EQ(content.title(), "Root");
    // Completes 0.69 + 0.01 = 0.70 s on Other, counted from the moment the drag reached it.
    advance(0.01);
    EXPECT_EQ(content.title(), "Other");

    content.goBack();
    content.beginSpringLoad(idOf("Sub"));
    advance(0.3);
    content.cancelSpringLoad(idOf("Sub")); // the drag left the cell
    // With the 0.3 s before it this makes 1.3 s, well past the dwell, so a timer that had survived
    // the cancel would have changed the title.
    advance(1.0);
    EXPECT_EQ(content.title(), "Root");
}

TEST_F(FolderPopover, SpaceWithoutModifiersPreviewsTheSelectionAndEverythingElsePassesOn)
{
    FolderPopoverViewModel& content = startedModel();
    // Hovering a cell selects it, and the selection is what Space previews.
    content.hoverChanged(true, idOf("Sub"));
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Qt's modifier flags have no Caps Lock, so that case passes NoModifier and differs from
        // plain Space in this native mask alone.
        quint32 native;
        QString text;
        bool handled;
    } cases[] = {
        { "Space", Qt::Key_Space, Qt::NoModifier, 0, " ", true },
        { "Shift-Space", Qt::Key_Space, Qt::ShiftModifier, 0x1, " ", false },
        { "Command-Space", Qt::Key_Space, Qt::ControlModifier, 0x4, " ", false },
        { "Meta-Space", Qt::Key_Space, Qt::MetaModifier, 0x40, " ", false },
        { "Space with Caps Lock", Qt::Key_Space, Qt::NoModifier, 0x2, " ", false },
        { "Return", Qt::Key_Return, Qt::NoModifier, 0, "\r", false },
        { "an arrow", Qt::Key_Down, Qt::NoModifier, 0, "", false },
        { "a letter", Qt::Key_A, Qt::NoModifier, 0, "a", false },
    };
    for (const Case& c : cases) {
        // Closes the preview left by the case before; without this, isPresented() would stay true
        // after the first case and hide a key that was wrongly passed on.
        FolderQuickLookController::shared().close();
        EXPECT_EQ(content.handleKey(c.key, c.modifiers, c.native, c.text), c.handled) << c.what;
        EXPECT_EQ(FolderQuickLookController::shared().isPresented(), c.handled) << c.what;
    }
    // The first case set this URL. It outlasts the later close() calls, so the address alone
    // doesn't tell whether a preview is up; isPresented() does.
    EXPECT_EQ(FolderQuickLookController::shared().previewURL(), url(root + "/Sub"));

    // The preview shows a text file's first lines.
    content.hoverChanged(true, idOf("a.txt"));
    ASSERT_TRUE(content.handleKey(Qt::Key_Space, Qt::NoModifier, 0, " "));
    EXPECT_EQ(FolderQuickLookController::shared().kind(), "text");
    EXPECT_EQ(FolderQuickLookController::shared().text(), "a");
    // An item under a picture's or a text's name that is a pipe is never opened.
    for (const char* name : { "pipe.png", "pipe.txt" }) {
        // Opening a pipe for reading can block until a writer turns up, which would freeze the
        // preview. The kind must therefore come from the file's type and not just its extension.
        FolderQuickLookController::shared().preview(url(test::makeNamedPipe(root + "/" + name)));
        EXPECT_EQ(FolderQuickLookController::shared().kind(), "icon") << name;
        EXPECT_EQ(FolderQuickLookController::shared().text(), "") << name;
        QFile::remove(root + "/" + name);
    }
    // The action cell selected: nothing to preview.
    content.hoverChanged(true, FolderPopoverViewModel::openInFinderID);
    EXPECT_FALSE(content.handleKey(Qt::Key_Space, Qt::NoModifier, 0, " "));
}

TEST_F(FolderPopover, DropsMoveIntoTheShownFolderOrASubfolderThenCloseAndEndTheDockDrag)
{
    FolderPopoverViewModel& content = startedModel();
    writeFile(temporaryFolder() + "/outside/new.txt", "new");
    writeFile(temporaryFolder() + "/outside/deep.txt", "deep");
    // Puts a document drag in the shared service, so that the check after the drops can show it
    // was ended.
    DockDragService::shared().setKind(DockDragService::DocumentDrag { { url(temporaryFolder() + "/outside/new.txt") } });
    QSignalSpy closes(&content, &FolderPopoverViewModel::closeRequested);

    // Without a target ID the files go to the shown folder; with one, as in the next call, they go
    // to that cell's folder.
    content.drop({ url(temporaryFolder() + "/outside/new.txt") });
    content.drop({ url(temporaryFolder() + "/outside/deep.txt") }, idOf("Sub"));
    // The files move on the drop queue, off the main thread.
    runUntilIdle();
    EXPECT_EQ(readFile(root + "/new.txt"), "new");
    EXPECT_EQ(readFile(root + "/Sub/deep.txt"), "deep");
    // One close request for each drop, whichever folder it went to.
    EXPECT_EQ(closes.size(), 2);
    EXPECT_FALSE(DockDragService::shared().kind().get().has_value());

    // A folder dropped on its own subfolder stays where it is.
    content.drop({ url(root + "/Sub") }, idOf("Sub"));
    runUntilIdle();
    EXPECT_TRUE(QFileInfo::exists(root + "/Sub/inner.txt"));
}

TEST_F(FolderPopover, OnALinuxDesktopTheActionCellAndTheMenusNameItsFileManager)
{
    // Installed before the model starts, so the action cell's title is made with these names.
    installLinuxDesktopNames();
    FolderPopoverViewModel& content = startedModel();
    EXPECT_EQ(content.itemsValue().last().toMap().value("title").toString(), "Open in Files");
    EXPECT_EQ(ContextAction::outline(content.contextActions(url(root + "/Sub")), false), (QStringList { "Reveal in Files", "Open in Files" }));
    // The filter keeps the entries containing "Reveal in", so equality with a single-entry list
    // also rules out a second reveal entry under another file manager's name.
    EXPECT_EQ(ContextAction::outline(content.contextActions(url(root + "/a.txt")), false).filter("Reveal in"), QStringList { "Reveal in Files" });
}

TEST_F(FolderPopover, OffersFinderEntriesForFoldersAndTheFileActionsForFiles)
{
    FolderPopoverViewModel& content = startedModel();
    EXPECT_EQ(ContextAction::outline(content.contextActions(url(root + "/Sub")), false),
        (QStringList { "Reveal in Finder", "Open in Finder" }));
    // A file's menu is the file's actions, with the one "Reveal in Finder" they hold.
    const QStringList file = ContextAction::outline(content.contextActions(url(root + "/a.txt")), false);
    // Compares with the menu built directly by FileMenus, so an entry added there is expected here
    // too without changing this test.
    EXPECT_EQ(file, ContextAction::outline(FileMenus::fileActionsMenu(url(root + "/a.txt")), false));
    EXPECT_EQ(file.filter("Reveal in Finder").size(), 1);
    EXPECT_EQ(file.filter("Move to Trash").size(), 1);

    // "Open in Finder" asks the file manager and closes once it answered.
    QSignalSpy closes(&content, &FolderPopoverViewModel::closeRequested);
    content.activate(FolderPopoverViewModel::openInFinderID);
    auto* scripting = dynamic_cast<SimScripting*>(Platform::find<Scripting>().get());
    // The cast yields null if another scripting backend is installed. Stopping here avoids using
    // the null pointer further down.
    ASSERT_NE(scripting, nullptr);
    // The answer may arrive after the queue has gone idle once, so the condition drains it again
    // on each poll, for up to 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        runUntilIdle();
        return closes.size() == 1;
    }, 5000));
    EXPECT_TRUE(scripting->acts().contains("finder open " + root));

    // The file's one "Reveal in Finder" is the popover's: it closes once the file manager answered.
    for (const ContextAction& action : content.contextActions(url(root + "/a.txt")))
        if (action.title == "Reveal in Finder")
            action.handler();
    // The spy counts from its creation: one close from opening the folder above and one from this
    // reveal.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        runUntilIdle();
        return closes.size() == 2;
    }, 5000));
    EXPECT_TRUE(scripting->acts().contains("finder reveal " + root + "/a.txt")) << scripting->acts().join(", ").toStdString();
}

TEST_F(FolderPopover, PresenterHoldsTheDockRemembersItsSizeAndClosesOnceForEveryPath)
{
    FolderPopoverPresenter presenter;
    int closed = 0;
    presenter.onClosed = [&] { ++closed; };
    // The last field is the key under which the dock hold is counted, and the rectangle starting
    // at 500, 800 is the tile the popover is placed against.
    FolderPopoverPresenter::Request request { popoverTileFor(root), FolderAccessService::shared().contents(url(root)),
        QRect(500, 800, 48, 48), RectEdge::maxY, QRect(0, 0, 1440, 875), "pinned:root" };
    presenter.present(request);
    EXPECT_TRUE(presenter.isPresented());
    EXPECT_EQ(DockInteractionHolds::shared().activeCount("pinned:root"), 1);
    // 5 cells: 776 × 252, above the tile and centred on it.
    EXPECT_EQ(presenter.contentSize(), QSizeF(776, 252));
    // QRect's integer centre is (500 + 547) / 2 = 523. Subtracting half the width, 776 / 2 = 388,
    // gives x = 135; the height above the tile's top gives y = 800 - 252 = 548.
    EXPECT_EQ(presenter.windowPosition(), QPoint(523 - 388, 800 - 252));
    // A size with a zero or negative side is ignored, so the popover keeps its last usable size.
    presenter.applyContentSize({ 0, 0 });
    presenter.applyContentSize({ -5, 100 });
    EXPECT_EQ(presenter.contentSize(), QSizeF(776, 252));

    presenter.present(request); // already open: nothing
    presenter.outsideClick();
    EXPECT_FALSE(presenter.isPresented());
    // The hold is released during the close itself, while onClosed waits for a later turn. Code in
    // that callback can't assume that the dock is still held.
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
    EXPECT_EQ(closed, 0) << "the flag is cleared on a later turn";
    runUntilIdle();
    EXPECT_EQ(closed, 1);
    // Dismissing a popover that is already closed must not report a second close.
    presenter.dismiss();
    runUntilIdle();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(FolderAccessService::shared().watchedFolderCount(), 0);

    // Opened by a drag: it closes 0.1 s after that drag ends.
    DockDragService::shared().setKind(DockDragService::DocumentDrag { { url(root + "/a.txt") } });
    // The drag was set before this call, which is what ties the popover to it; the click case
    // below starts with no drag under way.
    presenter.present(request);
    DockDragService::shared().endDrag();
    runUntilIdle();
    advance(0.09);
    EXPECT_TRUE(presenter.isPresented());
    // 0.09 + 0.02 = 0.11 s since the drag ended, just past the 0.1 s delay.
    advance(0.02);
    EXPECT_FALSE(presenter.isPresented());
    runUntilIdle();
    EXPECT_EQ(closed, 2);

    // Opened by a click: later drags do not close it.
    presenter.present(request);
    DockDragService::shared().setKind(DockDragService::DocumentDrag { { url(root + "/a.txt") } });
    DockDragService::shared().endDrag();
    // Ten times the delay that closed the popover opened by a drag, so an unwanted timer would
    // have run out by now.
    advance(1);
    EXPECT_TRUE(presenter.isPresented());
}

TEST(FolderFanGeometry, StandsOverA48PointTileAndFoldsIntoIt)
{
    const Rect tile(100, 0, 48, 48); // bottom-left space
    struct Case {
        int items;
        // The values fit 0.28 s plus 0.02 s per item: 3 items take 0.34 s and 10 take 0.48 s.
        double closeDuration;
    } cases[] = { { 1, 0.30 }, { 3, 0.34 }, { 10, 0.48 } };
    for (const Case& c : cases) {
        // For the 48-point tile the icon is 0.82 × 48 = 39.36, so the panel's right edge lies at
        // 124 + 19.68 = 143.68 and its bottom at 24 - 19.68 = 4.32.
        const FolderFanGeometry g = FolderFanGeometry::make(tile, 48, c.items);
        EXPECT_DOUBLE_EQ(g.iconSize, 0.82 * 48);
        EXPECT_DOUBLE_EQ(g.pitch, g.iconSize) << "neighbouring icons touch";
        EXPECT_DOUBLE_EQ(g.rowWidth, g.iconSize + 148);
        EXPECT_DOUBLE_EQ(g.height, (c.items - 1) * g.pitch + g.iconSize + 4 + g.chromeReach);
        // The icon column stands centred over the tile; the panel ends half an icon below
        // the tile's centre.
        EXPECT_DOUBLE_EQ(g.panelFrame.maxX(), tile.midX() + g.iconSize / 2);
        EXPECT_DOUBLE_EQ(g.panelFrame.minY(), tile.midY() - g.iconSize / 2);
        // Row 0's bottom edge 8 points above the tile.
        const double row0Bottom = g.panelFrame.maxY() - g.rowCenter(0).y - g.iconSize / 2;
        EXPECT_NEAR(row0Bottom, tile.maxY() + 8, 1e-9);
        // Folded, item 0 four points below the tile's centre, item 1 on it, later ones four above.
        for (int i = 0; i < c.items; ++i) {
            // Row centres count downwards from the panel's top, whereas the tile is in bottom-left
            // space, so they are subtracted from maxY. A positive folded offset therefore moves a
            // row down, towards the tile.
            const double foldedCentre = g.panelFrame.maxY() - (g.rowCenter(i).y + g.foldedOffset(i));
            // With the tile's centre at 24, item 0 folds to 20, item 1 to 24 and later ones to 28.
            const double expected = tile.midY() + (i == 0 ? -4 : (i == 1 ? 0 : 4));
            EXPECT_NEAR(foldedCentre, expected, 1e-9) << c.items << " #" << i;
        }
        EXPECT_NEAR(FolderFanGeometry::closeDuration(c.items), c.closeDuration, 1e-9);
    }
    EXPECT_NEAR(FolderFanGeometry::rowDelay(9), 0.18, 1e-9);
    // The factor is the tile's size over its base size, as in 64 / 48 below; a base of 0 gives 1
    // instead of a division by zero.
    EXPECT_DOUBLE_EQ(FolderFanGeometry::make(tile, 0, 1).magnificationFactor, 1);
    EXPECT_DOUBLE_EQ(FolderFanGeometry::make(Rect(0, 0, 64, 64), 48, 1).magnificationFactor, 64.0 / 48);
}

TEST_F(FolderPopover, FanOpensFoldedExpandsClosesWithItsAnimationAndTearsDownAtOnce)
{
    FolderFanPresenter fan;
    int closed = 0;
    fan.onClosed = [&] { ++closed; };
    const QList<QUrl> items = { url(root + "/a.txt"), url(root + "/Sub"), url(root + "/Other") };
    const FolderFanPresenter::Request request { url(root), items, Rect(100, 0, 48, 48), 48, 900, "pinned:fan" };

    fan.present(request);
    // The folded state lasts until the queue runs, which gives the fan a starting position to
    // unfold from.
    EXPECT_EQ(fan.phase(), "folded");
    EXPECT_EQ(DockInteractionHolds::shared().activeCount("pinned:fan"), 1);
    runUntilIdle();
    EXPECT_EQ(fan.phase(), "expanded");

    fan.close();
    EXPECT_EQ(fan.phase(), "closing");
    fan.present(request); // while closing: ignored
    EXPECT_FALSE(fan.acceptsInput());
    advance(0.33);
    EXPECT_EQ(fan.phase(), "closing");
    EXPECT_TRUE(fan.isHoldingDock());
    // Reaches 0.33 + 0.01 = 0.34 s, the close duration for three items. The dock stays held until
    // then.
    advance(0.01);
    EXPECT_EQ(fan.phase(), "hidden");
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
    runUntilIdle();
    EXPECT_EQ(closed, 1);

    // Closing before it expanded, and tearing down while expanded, end it at once.
    fan.present(request);
    // The queue has not run since present(), so the fan is still folded and there is nothing to
    // animate: it skips "closing".
    fan.close();
    EXPECT_EQ(fan.phase(), "hidden");
    runUntilIdle();
    fan.present(request);
    runUntilIdle();
    fan.tearDown();
    EXPECT_EQ(fan.phase(), "hidden");
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
    runUntilIdle();
    // One close with its animation, one while folded and one teardown, each reported once.
    EXPECT_EQ(closed, 3);

    // Escape closes; other keys pass. A row opens its item, then the fan closes.
    fan.present(request);
    runUntilIdle();
    EXPECT_FALSE(fan.handleKey(Qt::Key_A));
    // Hands the item to the desktop and then closes with the animation, so the fan is in "closing"
    // and not yet hidden when the call returns.
    fan.openItem(0);
    EXPECT_TRUE(desktop->openedURLs().contains(items[0]));
    EXPECT_EQ(fan.phase(), "closing");
    EXPECT_FALSE(fan.handleKey(Qt::Key_Escape)) << "already closing";
}

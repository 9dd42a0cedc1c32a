/*
 * Checks what folder and file menus offer and what choosing an entry does, against a simulated
 * desktop. A test typically fills a folder under the temporary root, asks FileMenus for a list of
 * ContextAction entries, then compares its outline or calls an entry's handler or
 * childrenProvider. Effects are read back from the desktop's record of acts, opened URLs and
 * alerts, from the clipboard, or from the disk. Work that is put off needs runUntilIdle before its
 * check. The last two tests use real widgets: mouse events on the preview item, and the menu a
 * folder tile opens through the shared presenter.
 */
#include "tests/tiles/TileViewModelTestSupport.h"
#include "tests/workspace/QtPrinters.h"

#include "foundation/Paths.h"
#include "platform/sim/SimScripting.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "tiles/menus/FileMenus.h"
#include "folders/FolderAccessService.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

QStringList menuOutline(const QList<ContextAction>& actions, bool expand = false) { return ContextAction::outline(actions, expand); }

// A fresh folder under the test root holding the named files ("name/" makes a folder).
QString makeFolder(const QString& name, const QStringList& entries)
{
    const QString path = temporaryFolder() + "/" + name;
    // A second call with the same name starts from nothing: when the Trash test makes "actions"
    // again, it gets a new drop.txt and loses keep.txt.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    for (const QString& entry : entries) {
        // Entries are made in the order given, and a file's parent is not created for it, so
        // "Tools/" has to stand before "Tools/inner.txt" or opening the file fails the test.
        if (entry.endsWith('/')) {
            QDir().mkpath(path + "/" + entry);
        } else {
            QFile file(path + "/" + entry);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // One byte in each file, so files made here tie when sorted by size.
            file.write("x");
        }
    }
    return path;
}

// Counts from 1 without leading zeros, so from ten files on the names tell numeric order from text
// order. A count of 0 gives an empty list.
QStringList numbered(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("file %1.txt").arg(i);
    return names;
}

// Returns the first entry with exactly this title, looking at the given level and not inside
// submenus; nullptr when there is none. The pointer leads into the caller's list, so it is good
// for as long as that list is. A temporary list lasts to the end of its statement, which is enough
// to call a handler in the same expression.
const ContextAction* entryTitled(const QList<ContextAction>& actions, const QString& title)
{
    for (const ContextAction& entry : actions)
        if (entry.title == title)
            return &entry;
    return nullptr;
}

} // namespace

// Pure arithmetic on two optional measures, so no simulated desktop is set up. Compare the two
// docks at 900 high: the horizontal one takes its 80 points off and leaves 29 entries, the
// vertical one leaves 32. Results under 20 are raised to 20, which also covers a 50-point screen.
// Without a screen the answer is 28, whatever is known of the dock.
TEST(FileMenus, InlineItemLimitFollowsTheVisibleHeightAndAHorizontalDock)
{
    struct Case {
        const char* what;
        // Empty when there is no screen to measure.
        std::optional<double> visibleHeight;
        std::optional<QSizeF> dockSize;
        int expected;
    };
    const QList<Case> cases {
        { "900 high with an 80-point horizontal dock", 900.0, QSizeF(1200, 80), 29 },
        { "600 high: never under 20", 600.0, QSizeF(1200, 80), 20 },
        { "no screen, vertical dock", std::nullopt, QSizeF(80, 700), 28 },
        { "no screen, unknown dock", std::nullopt, std::nullopt, 28 },
        { "a vertical dock subtracts nothing", 900.0, QSizeF(80, 900), 32 },
        { "a tall screen", 1440.0, QSizeF(1200, 80), 53 },
        { "a screen too small for the furniture", 50.0, std::nullopt, 20 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileMenus::inlineItemLimit(c.visibleHeight, c.dockSize), c.expected) << c.what;
}

TEST(FileMenus, AFolderLevelListsUpToTheLimitAndMovesTheRestIntoShowMore)
{
    TileWorld world;
    const int limit = 20;
    // Exactly at the limit there is no "Show More": 20 files, the divider and the closing entry
    // make 22.
    const QUrl exact = QUrl::fromLocalFile(makeFolder("exact", numbered(limit)));
    const QList<ContextAction> full = FileMenus::folderListLevel(exact, FolderTileSortMode::name, limit);
    EXPECT_EQ(full.size(), limit + 2) << "all items, a divider, Open in Finder";
    EXPECT_EQ(menuOutline(full).mid(limit), (QStringList { "---", "Open in Finder" }));

    const QUrl over = QUrl::fromLocalFile(makeFolder("over", numbered(limit + 1)));
    const QList<ContextAction> level = FileMenus::folderListLevel(over, FolderTileSortMode::name, limit);
    // One file over the limit: mid(20) skips the twenty direct entries, and what is left starts
    // with the submenu. The number in its title is how many files it holds, here 21 - 20 = 1.
    // Expanding the outline shows file 21 although the entry's own children list is empty, as the
    // next checks confirm.
    EXPECT_EQ(menuOutline(level, true).mid(limit), (QStringList { "Show More (1) >>", "  file 21.txt", "---", "Open in Finder" }));
    // The rest becomes entries only when "Show More" opens.
    const ContextAction* more = entryTitled(level, "Show More (1)");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->kind, ContextAction::Kind::lazySubmenu);
    EXPECT_TRUE(more->children.isEmpty());
    // As plain text "file 10.txt" would come second, ahead of "file 2.txt".
    EXPECT_EQ(level.first().title, "file 1.txt") << "numbers sort as numbers";
    EXPECT_EQ(level.at(1).title, "file 2.txt");
}

TEST(FileMenus, FolderLevelsRouteFoldersFilesAndNotices)
{
    TileWorld world;
    const QString path = makeFolder("mixed", { "b.txt", "Tools/", "Editor.app/", ".hidden", "Tools/inner.txt", "Empty/" });
    const QList<ContextAction> level = FileMenus::folderListLevel(QUrl::fromLocalFile(path), FolderTileSortMode::name, 20);
    // In an expanded outline ">>" marks a submenu and two spaces indent what is in it. Files and
    // folders share one order by name, so "Empty" stands between "Editor.app" and "Tools". A
    // folder with nothing to show still gets a notice, a divider and the closing entry.
    EXPECT_EQ(menuOutline(level, true),
        (QStringList { "b.txt", "Editor.app", "Empty >>", "  No visible items", "  ---", "  Open in Finder", "Tools >>", "  inner.txt", "  ---",
            "  Open in Finder", "---", "Open in Finder" }))
        << "a bundle is a file; subfolders have their own levels; hidden files stay out";
    EXPECT_EQ(entryTitled(level, "Tools")->kind, ContextAction::Kind::lazySubmenu);
    EXPECT_EQ(entryTitled(level, "Editor.app")->kind, ContextAction::Kind::action);

    // Levels are built when they open, from the folder service's listing, so a file added
    // later shows on the next opening once that listing has it (here: once it went stale).
    const ContextAction tools = *entryTitled(level, "Tools");
    QFile(path + "/Tools/later.txt").open(QIODevice::WriteOnly);
    advance(FolderAccessService::staleAfter);
    EXPECT_TRUE(menuOutline(tools.childrenProvider()).contains("later.txt"));

    // An unreadable folder keeps its closing entry; the notice takes the place of the files.
    const QList<ContextAction> missing = FileMenus::folderListLevel(QUrl::fromLocalFile(path + "/gone"), FolderTileSortMode::name, 20);
    EXPECT_EQ(menuOutline(missing), (QStringList { "Can't read folder contents", "---", "Open in Finder" }));
    EXPECT_FALSE(missing.first().handler) << "a notice cannot be chosen";

    entryTitled(level, "Open in Finder")->handler();
    // Opening a folder goes through the desktop's scripting, whose record is read after the
    // pending work has run. The file below is opened as a URL and checked straight after its
    // handler.
    runUntilIdle();
    EXPECT_TRUE(world.desktop->scripting().acts().contains("finder open " + path));
    entryTitled(level, "b.txt")->handler();
    EXPECT_EQ(world.desktop->openedURLs().last(), QUrl::fromLocalFile(path + "/b.txt"));
}

TEST(FileMenus, FolderLevelsSortByTheTilesSortMode)
{
    TileWorld world;
    const QString path = makeFolder("sorted", { "b.txt", "a.md" });
    QFile big(path + "/c.log");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(100, 'x'));
    // Closing writes the buffered bytes out, so the listing finds 100 bytes on disk and not a
    // smaller size.
    big.close();
    // Keeps the file names and drops the rest: the divider is of another kind, and "Open in
    // Finder" has no dot in its title.
    const auto titles = [&](FolderTileSortMode mode) {
        QStringList result;
        for (const ContextAction& entry : FileMenus::folderListLevel(QUrl::fromLocalFile(path), mode, 20))
            if (entry.kind == ContextAction::Kind::action && entry.title.contains('.'))
                result << entry.title;
        return result;
    };
    EXPECT_EQ(titles(FolderTileSortMode::name), (QStringList { "a.md", "b.txt", "c.log" }));
    // The order follows the kinds, here the same as the extensions log, md, txt, so c.log comes
    // first although its name sorts last.
    EXPECT_EQ(titles(FolderTileSortMode::kind), (QStringList { "c.log", "a.md", "b.txt" }));
    // Largest first: c.log has 100 bytes. The other two have one byte each and fall back to name
    // order.
    EXPECT_EQ(titles(FolderTileSortMode::size), (QStringList { "c.log", "a.md", "b.txt" }));
}

TEST(FileMenus, FileEntriesOpenIntoContentsOrActions)
{
    TileWorld world;
    const QString path = makeFolder("entries", { "Tools/", "Tools/x.txt", "Editor.app/", "note.txt" });
    const QStringList actions { "[view]", "---", "Open", "Open With >>", "Reveal in Finder", "---", "Copy", "Share >>", "---",
        "Move to Trash (destructive)" };
    // Calls the provider as opening the submenu would; the entry passed in must have one.
    const auto childrenOf = [](const ContextAction& entry) { return menuOutline(entry.childrenProvider()); };

    // A single entry for a folder leads to its contents, whereas a bundle, though a folder on
    // disk, leads to the same actions as a plain file. The list form further down treats folders
    // differently.
    const ContextAction folder = FileMenus::fileContextAction(QUrl::fromLocalFile(path + "/Tools"));
    EXPECT_EQ(folder.kind, ContextAction::Kind::lazySubmenu);
    EXPECT_EQ(childrenOf(folder), (QStringList { "x.txt", "---", "Open in Finder" }));
    EXPECT_EQ(childrenOf(FileMenus::fileContextAction(QUrl::fromLocalFile(path + "/Editor.app"))), actions);
    EXPECT_EQ(childrenOf(FileMenus::fileContextAction(QUrl::fromLocalFile(path + "/note.txt"))), actions);

    const QList<ContextAction> recent = FileMenus::fileContextActions({ QUrl::fromLocalFile(path + "/Tools"), QUrl::fromLocalFile(path + "/note.txt") });
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent.first().title, "Tools");
    EXPECT_EQ(childrenOf(recent.first()), actions) << "a listed folder opens into its actions, not its contents";
    EXPECT_TRUE(FileMenus::fileContextActions({}).isEmpty());
}

TEST(FileMenus, FileActionsActAndReportTheirFailures)
{
    TileWorld world;
    const QString path = makeFolder("actions", { "keep.txt", "drop.txt" });
    const QUrl keep = QUrl::fromLocalFile(path + "/keep.txt");
    const QList<ContextAction> menu = FileMenus::fileActionsMenu(keep);

    entryTitled(menu, "Copy")->handler();
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl> { keep });

    entryTitled(menu, "Reveal in Finder")->handler();
    runUntilIdle();
    EXPECT_TRUE(world.desktop->scripting().acts().contains("finder reveal " + path + "/keep.txt"));

    // With nothing to share to, the submenu holds one line saying so and is not left empty.
    EXPECT_EQ(menuOutline(entryTitled(menu, "Share")->childrenProvider()), QStringList { "No Sharing Options" });

    // Moved into the desktop's Trash with its information, a second one under a new name.
    const QString trash = paths::trashFilesDirectory();
    // Removes the parent, which holds both the files and the info folder. A drop.txt left there
    // earlier would take the name, and the first move would not end up under its plain name.
    QDir(QFileInfo(trash).path()).removeRecursively();
    entryTitled(FileMenus::fileActionsMenu(QUrl::fromLocalFile(path + "/drop.txt")), "Move to Trash")->handler();
    EXPECT_FALSE(QFile::exists(path + "/drop.txt"));
    EXPECT_TRUE(QFile::exists(trash + "/drop.txt"));
    QFile info(QFileInfo(trash).path() + "/info/drop.txt.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // The original path is percent-encoded with its slashes kept, as the second argument of
    // toPercentEncoding exempts them.
    EXPECT_TRUE(info.readAll().contains("Path=" + QUrl::toPercentEncoding(path + "/drop.txt", "/")));
    // The first drop.txt has been moved away, so another is made at the same path. Its name is now
    // taken in the Trash, and it arrives as "drop.txt.2".
    makeFolder("actions", { "drop.txt" });
    entryTitled(FileMenus::fileActionsMenu(QUrl::fromLocalFile(path + "/drop.txt")), "Move to Trash")->handler();
    EXPECT_TRUE(QFile::exists(trash + "/drop.txt.2"));
    // Neither move may have raised an alert; the failures below count up from zero.
    EXPECT_TRUE(world.desktop->alertsShown().isEmpty());

    // An item that is gone: nothing moves, the failure is told.
    entryTitled(FileMenus::fileActionsMenu(QUrl::fromLocalFile(path + "/gone.txt")), "Move to Trash")->handler();
    runUntilIdle();
    ASSERT_EQ(world.desktop->alertsShown().size(), 1);
    EXPECT_EQ(world.desktop->alertsShown().last().messageText, "The item couldn't be moved to the Trash.");
    entryTitled(FileMenus::fileActionsMenu(QUrl::fromLocalFile(path + "/gone.txt")), "Open")->handler();
    runUntilIdle();
    ASSERT_EQ(world.desktop->alertsShown().size(), 2);
    EXPECT_EQ(world.desktop->alertsShown().last().messageText, "The item couldn't be opened.");
}

TEST(FileMenus, ThePreviewStartsADragAfterFourPointsAndClosesItsMenu)
{
    TileWorld world;
    const QString path = makeFolder("drag", { "photo.txt" });
    const QUrl url = QUrl::fromLocalFile(path + "/photo.txt");
    struct Case {
        QPoint to;
        bool drags;
    };
    // The press is at (10, 10). A move to (13, 10) is 3 points and too short; (14, 10) and (10, 6)
    // are exactly 4 and enough, in either direction. The move to (12, 12) has axis distances that
    // add up to 4 but is about 2.8 points in a straight line, so a threshold on the sum would fail
    // here.
    const QList<Case> cases { { { 13, 10 }, false }, { { 12, 12 }, false }, { { 14, 10 }, true }, { { 10, 6 }, true } };
    for (const Case& c : cases) {
        QMenu menu;
        auto* preview = new FilePreviewMenuItem(url, &menu);
        menu.show();
        QList<QUrl> dragged;
        // Stands in for the real drag, which would run its own event loop. The hook owns the data
        // it is given and has to delete it.
        preview->startDrag = [&dragged](QMimeData* data, const QPixmap&) {
            dragged = data->urls();
            delete data;
        };
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &press);
        // A move is caused by no button, hence NoButton, while the left one is reported as held.
        QMouseEvent move(QEvent::MouseMove, QPointF(c.to), QPointF(c.to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &move);
        EXPECT_TRUE(dragged.isEmpty()) << "the drag never starts inside the item's own handling of the move";
        runUntilIdle();
        EXPECT_EQ(!dragged.isEmpty(), c.drags) << c.to.x() << "," << c.to.y();
        // Delivers what is still posted, so a menu that closes by an event has closed before its
        // visibility is read.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(menu.isVisible(), !c.drags) << "the menu closes when the drag begins";
        if (c.drags) {
            EXPECT_EQ(dragged, QList<QUrl> { url });
            // Emptied so that a second drag would show. The same move is sent again without a new
            // press in between.
            dragged.clear();
            QApplication::sendEvent(preview, &move);
            runUntilIdle();
            EXPECT_TRUE(dragged.isEmpty()) << "one drag per press";
        }
    }
    // The left button is held and the point lies far from the origin, so the missing press is what
    // holds the drag back.
    QMouseEvent stray(QEvent::MouseMove, QPointF(40, 40), QPointF(40, 40), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    FilePreviewMenuItem lone(url);
    bool started = false;
    lone.startDrag = [&started](QMimeData* data, const QPixmap&) {
        started = true;
        delete data;
    };
    QApplication::sendEvent(&lone, &stray);
    runUntilIdle();
    EXPECT_FALSE(started) << "no press, no drag";
}

TEST(FileMenus, AListFolderTileOpensItsLevelAtTheTileAndClearsItsRequestWhenClosed)
{
    TileWorld world;
    const QString path = makeFolder("listed", { "a.txt", "Sub/" });
    FolderTile folder { QUrl::fromLocalFile(path), "Listed" };
    folder.contentViewMode = FolderTileContentViewMode::list;
    folder.sortMode = FolderTileSortMode::name;
    auto view = world.view(Tile { "trailing:listed", folder });
    // This is a request on the view; the menu is opened later, so the presenter is asked after the
    // idle run.
    view->setFolderListMenuPresented(true);
    runUntilIdle();
    ContextMenuPresenter& presenter = ContextMenuPresenter::shared();
    ASSERT_NE(presenter.openMenu(), nullptr);
    QStringList titles;
    // Reads the real QMenu and not the ContextAction list, so this also covers the step from
    // entries to widgets. Separators are written out by hand to keep their place in the
    // comparison.
    for (QAction* action : presenter.openMenu()->actions())
        titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
    EXPECT_EQ(titles, (QStringList { "a.txt", "Sub", "---", "Open in Finder" }));

    // Hiding stands for the user dismissing the menu. The presenter and the view learn of it
    // through events, so both loops run before either is asked.
    presenter.openMenu()->hide();
    QCoreApplication::processEvents();
    runUntilIdle();
    EXPECT_EQ(presenter.openMenu(), nullptr);
    EXPECT_FALSE(view->isFolderListMenuPresented()) << "the request is cleared once the menu closed";
}

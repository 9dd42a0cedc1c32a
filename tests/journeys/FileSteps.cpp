// Files, folders and the Trash: the Documents folder's fan, popover and menu, a file
// dragged in from the file manager, a file moved to the Trash, the Trash and the home
// folder opened in the file manager, and the start menu's folders.

#include "tests/journeys/FileManagerDrag.h"
#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <utility>
#include <vector>

namespace palvo::journey {

// Plays a user's work with files against the journey's own home folder: steps click tiles and menu
// entries, then look at Palvo's windows, at the file manager's windows and at the disk to see what
// came of it. The helpers wait for menus and windows, so that the steps read as plain sequences.
// The steps share the Documents folder, its tile's display modes and the Trash, so their order
// matters: the first expects budget.csv in the popover, and a later one moves that file away.
// Steps that change the modes put the fan back at their end.
void setFolderModes(Journey& journey, const QString& display, const QString& view)
{
    journey.openTileMenu(tiles::documents);
    // The slash leads from a submenu to an entry in it, so the argument has to be the entry's
    // title as the menu shows it.
    journey.chooseMenuEntry(QStringLiteral("Display as/") + display);
    // Choosing an entry ends the menu, so it is opened again for the second choice.
    journey.openTileMenu(tiles::documents);
    journey.chooseMenuEntry(QStringLiteral("View Content as/") + view);
}

namespace {

// The result points into the snapshot passed in, which must outlive it; it is null when no window
// carries the name as its object name or title.
const UiWindow* shownWindow(const UiSnapshot& ui, const QString& objectNameOrTitle)
{
    return ui.window([&](const UiWindow& w) { return w.objectName == objectNameOrTitle || w.title == objectNameOrTitle; });
}

QString documentsFolder(Journey& journey) { return journey.home() + QStringLiteral("/Documents"); }
// Holds a "files" folder with the trashed items and an "info" folder with a record of where each
// came from.
QString trashFolder(Journey& journey) { return journey.home() + QStringLiteral("/.local/share/Trash"); }

// The entry of the open menu whose title matches (entries are renamed per desktop).
QString menuEntry(Journey& journey, const QString& pattern)
{
    // Matches anywhere in a title unless the pattern is anchored: a plain "Open" would also find
    // "Open in ...", which is why callers anchor theirs.
    const QRegularExpression expression(pattern);
    QString found;
    // Asks again until the menu has a match, and takes the first one in menu order.
    journey.waitForUi([&](const UiSnapshot& ui) {
        for (const QString& title : ui.menuTitles())
            if (expression.match(title).hasMatch()) {
                found = title;
                return true;
            }
        return false;
    }, 10, QStringLiteral("a menu entry matching \"%1\"").arg(pattern));
    return found;
}

// Waits until the folder's surface (fan or popover) has gone and its tile shows its face
// again: until then the tile is still busy closing it.
void waitForFolderClosed(Journey& journey, const QString& surface)
{
    // Both signs are read from one snapshot: the surface may be gone while the tile still shows
    // its "openFace" item, and a click at that moment would come too early.
    journey.waitForUi([&](const UiSnapshot& ui) {
        return shownWindow(ui, surface) == nullptr && !ui.item([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("openFace"); });
    }, 10, QStringLiteral("the %1 to close").arg(surface));
}

// Chooses the entry of a tile's menu whose title matches.
void chooseTileMenuEntry(Journey& journey, const QString& tile, const QString& pattern)
{
    // The menu must be open before the pattern is looked up, since the real title is read from it
    // and then chosen.
    journey.openTileMenu(tile);
    journey.chooseMenuEntry(menuEntry(journey, pattern));
}

// Waits for the window and closes it again.
void expectWindowAndClose(Journey& journey, const QString& pattern, const QString& screenshot)
{
    const XWindow opened = journey.waitForClient(pattern, 15);
    journey.screenshot(screenshot);
    // Closed by its id, so that another window with the same title stays open.
    journey.x().closeWindow(opened.id);
    // A window that still exists but is no longer viewable counts as closed too.
    journey.waitUntil([&] { return !journey.x().window(opened.id) || !journey.x().window(opened.id)->viewable; }, 10,
        QStringLiteral("the window \"%1\" to close").arg(opened.title));
}

} // namespace

// Only collects the steps; nothing is touched until one of them is run with a journey.
QList<Step> fileSteps()
{
    QList<Step> steps;

    steps << Step { "The folder tile opens its fan and, as a grid, its popover", [](Journey& journey) {
        journey.clickTile(tiles::documents);
        journey.waitForDrawnWindow(QStringLiteral("folderFan"));
        journey.waitForText(QStringLiteral("notes.txt"));
        journey.screenshot(QStringLiteral("folder-fan"));
        journey.pressKeyIn(QStringLiteral("folderFan"), QStringLiteral("Escape"));
        // The tile's menu is opened next, and the tile must have finished closing the fan by then.
        waitForFolderClosed(journey, QStringLiteral("folderFan"));

        journey.openTileMenu(tiles::documents);
        journey.chooseMenuEntry(QStringLiteral("View Content as/Grid"));
        journey.clickTile(tiles::documents);
        journey.waitForDrawnWindow(QStringLiteral("folderPopover"));
        // The grid has to show the files and the subfolder alike, whereas the fan above is checked
        // for one file only.
        for (const QString& name : { QStringLiteral("notes.txt"), QStringLiteral("budget.csv"), QStringLiteral("holiday.png"), QStringLiteral("Projects") })
            journey.waitForText(name);
        journey.screenshot(QStringLiteral("folder-popover"));
        journey.pressKeyIn(QStringLiteral("folderPopover"), QStringLiteral("Escape"));
        waitForFolderClosed(journey, QStringLiteral("folderPopover"));
        journey.openTileMenu(tiles::documents);
        journey.chooseMenuEntry(QStringLiteral("View Content as/Fan"));
    } };

    steps << Step { "The folder tile's menu opens the folder and the folder that holds it", [](Journey& journey) {
        // Only the start of the title is fixed, because the rest names the desktop's file manager.
        chooseTileMenuEntry(journey, tiles::documents, QStringLiteral("^Open in "));
        expectWindowAndClose(journey, folderWindow(QStringLiteral("Documents")), QStringLiteral("documents-opened"));
        chooseTileMenuEntry(journey, tiles::documents, QStringLiteral("^Show in Enclosing Folder$"));
        // Documents lies directly in the home folder, so the window is titled after the last part
        // of the home path: for "/tmp/run/home" that is "home".
        expectWindowAndClose(journey, folderWindow(QFileInfo(journey.home()).fileName()), QStringLiteral("documents-revealed"));
    } };

    steps << Step { "A file dragged from the file manager springs the folder open and drops into it", [](Journey& journey) {
        // The folder springs open as a grid of its items.
        setFolderModes(journey, QStringLiteral("Folder"), QStringLiteral("Grid"));
        const QString downloads = journey.home() + QStringLiteral("/Downloads");
        QFile report(downloads + QStringLiteral("/report.txt"));
        // Opening and writing are both checked, so a drag never starts without a file that has
        // something in it.
        journey.expect(report.open(QIODevice::WriteOnly) && report.write("Quarterly report\n") > 0, QStringLiteral("a file to drag"));
        // Closing writes the buffered text to disk before the file manager is started on the
        // folder.
        report.close();
        journey.expect(QProcess::startDetached(QStringLiteral("thunar"), { downloads }), QStringLiteral("the file manager to start"));
        const XWindow manager = journey.waitForClient(folderWindow(QStringLiteral("Downloads")), 20);
        // The item is found by selecting everything and looking at what changed, so report.txt has
        // to be the only thing in Downloads.
        const QPoint item = fileManagerItem(journey, manager);

        // Taken before the button goes down, so that a line logged by an earlier drag cannot pass
        // for this one.
        const qsizetype mark = journey.logMark();
        const QPoint folder = journey.tile(tiles::documents).frame.center();
        journey.x().movePointer(item);
        journey.x().sync();
        // Presses the button where the pointer now stands, hence the move and the sync before it.
        // If a wait below throws, its destructor lets the button go, and the following steps do
        // not start with it held.
        HeldButton button(journey.x());
        // Twice the default number of steps: over 480 pixels the pointer moves 20 at a time, so
        // both applications see a drag and not a jump.
        moveHeld(journey, item, folder, 24);
        // Each look moves the pointer between the tile's centre and one pixel to its right, for
        // example 500, 501, 500, because a pointer that stands still sends no further motion.
        journey.waitUntil([&] {
            // The drag reaches the dock with the pointer's next moves.
            journey.x().movePointer(folder + QPoint(journey.x().pointer().x() == folder.x() ? 1 : 0, 0));
            journey.x().sync();
            return logShows(journey, mark, QStringLiteral("drag entered: kind=document"));
        }, 10, QStringLiteral("the drag to reach the dock"));
        journey.waitForDrawnWindow(QStringLiteral("folderPopover"));
        // The drag leaves the dock for the popover and rests on the subfolder's cell until
        // that folder springs open in the popover, as long as a hand would take.
        const UiItem projects = journey.settledItem([](const UiWindow& w, const UiItem& i) {
            return w.objectName == QLatin1String("folderPopover") && i.objectName == QLatin1String("cell:Projects");
        }, QStringLiteral("the cell of the Projects folder"));
        // Starts from where the pointer really is, which can be one pixel off the tile's centre
        // after the wait above.
        moveHeld(journey, journey.x().pointer(), projects.frame.center());
        // Gives an empty text while the popover or its title is missing, so the wait goes on
        // instead of failing.
        const auto popoverTitle = [](const UiSnapshot& ui) {
            return ui.item([](const UiWindow& w, const UiItem& i) { return w.objectName == QLatin1String("folderPopover") && i.objectName == QLatin1String("title"); })
                .value_or(UiItem {})
                .text;
        };
        journey.waitForUi([&](const UiSnapshot& ui) { return popoverTitle(ui) == QLatin1String("Projects"); }, 10,
            QStringLiteral("the Projects folder to spring open in the popover"));
        journey.screenshot(QStringLiteral("spring-loaded"));
        // Let go over the popover's header, away from every cell.
        const UiSnapshot shown = journey.ui();
        // Read from a fresh snapshot, since the popover may have changed its size when it turned
        // to the Projects folder.
        const UiWindow* popover = shownWindow(shown, QStringLiteral("folderPopover"));
        journey.expect(popover != nullptr, QStringLiteral("the popover open while the drag rests on it"));
        // Centred and 24 pixels below the popover's top edge, where the title stands and not a
        // cell.
        const QPoint into(popover->frame.center().x(), popover->frame.top() + 24);
        moveHeld(journey, journey.x().pointer(), into);
        // One more small motion at the final spot, followed by a sync and a look at the interface,
        // gives Palvo the drop position before the button is released.
        journey.x().movePointer(into + QPoint(1, 0));
        journey.x().sync();
        journey.ui();
        // Released by hand because the waits below need the drop to have happened; the destructor
        // then finds nothing left to release.
        button.release();
        // The popover was showing Projects when the file was dropped, so the file belongs in that
        // subfolder and not in Documents itself.
        const QString arrived = documentsFolder(journey) + QStringLiteral("/Projects/report.txt");
        journey.waitUntil([&] { return QFile::exists(arrived); }, 10, QStringLiteral("the file to arrive in Documents/Projects"));
        journey.expect(!QFile::exists(downloads + QStringLiteral("/report.txt")), QStringLiteral("the file moved, not copied"));
        waitForFolderClosed(journey, QStringLiteral("folderPopover"));
        journey.x().closeWindow(manager.id);
        journey.waitForNoClient(folderWindow(QStringLiteral("Downloads")));
        setFolderModes(journey, QStringLiteral("Contents"), QStringLiteral("Fan"));
    } };

    steps << Step { "A file moved to the Trash from the folder's popover fills the Trash", [](Journey& journey) {
        const QString budget = documentsFolder(journey) + QStringLiteral("/budget.csv");
        // The file is part of the home folder the journey starts with; without it the step would
        // fail much later, at a cell that never appears.
        journey.expect(QFile::exists(budget), QStringLiteral("budget.csv in Documents to begin with"));
        journey.restPointer();
        // Read with the pointer at rest. The same rectangle is photographed throughout the step,
        // so the pictures can be compared with each other.
        const QRect trashTile = journey.tile(tiles::trash).frame;
        // An empty Trash to begin with: what is in it goes, as another program empties it,
        // and a full face turns empty.
        const QImage before = settledScreen(journey, trashTile);
        // Remembers whether either folder held anything, because only then is there a change in
        // the tile's face to wait for.
        bool wasFull = false;
        for (const char* part : { "/files", "/info" }) {
            QDir folder(trashFolder(journey) + QString::fromLatin1(part));
            wasFull = wasFull || !folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot);
            // Removes the folder itself along with its contents, so it is created again right
            // after.
            folder.removeRecursively();
            QDir().mkpath(folder.path());
        }
        // With a Trash that was empty already the face stays as it is, and waiting for a
        // difference would run out of time.
        if (wasFull)
            journey.waitUntil([&] { return settledScreen(journey, trashTile) != before; }, 10, QStringLiteral("the Trash's face to turn empty"));
        // The reference for the full face further down; it must be taken before the file is
        // trashed.
        const QImage emptyTrash = settledScreen(journey, trashTile);

        journey.openTileMenu(tiles::documents);
        journey.chooseMenuEntry(QStringLiteral("View Content as/Grid"));
        journey.clickTile(tiles::documents);
        journey.waitForDrawnWindow(QStringLiteral("folderPopover"));
        const UiItem cell = journey.settledItem([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("cell:budget.csv"); },
            QStringLiteral("the cell of budget.csv"));
        // Button 3 opens the file's own menu in the popover, where button 1 would not ask for one.
        journey.x().click(cell.frame.center(), 3);
        journey.waitForUi([](const UiSnapshot& ui) { return ui.menuTitles().contains(QStringLiteral("Move to Trash")); }, 10,
            QStringLiteral("the file's menu"));
        journey.chooseMenuEntry(QStringLiteral("Move to Trash"));
        journey.waitUntil([&] { return !QFile::exists(budget); }, 10, QStringLiteral("budget.csv to leave Documents"));
        journey.expect(QFile::exists(trashFolder(journey) + QStringLiteral("/files/budget.csv")), QStringLiteral("budget.csv in the Trash"));
        QFile info(trashFolder(journey) + QStringLiteral("/info/budget.csv.trashinfo"));
        journey.expect(info.open(QIODevice::ReadOnly), QStringLiteral("the Trash's information on budget.csv"));
        const QByteArray text = info.readAll();
        // The path is stored percent-encoded with its slashes kept: a folder "My Files" appears as
        // "My%20Files", while "/" stays "/". Comparing with the plain path would fail for such
        // names.
        journey.expect(text.contains("Path=" + QUrl::toPercentEncoding(budget, "/")) && text.contains("DeletionDate="),
            QStringLiteral("where budget.csv came from and when, for the file manager's Restore (%1)").arg(QString::fromUtf8(text)));

        journey.pressKeyIn(QStringLiteral("folderPopover"), QStringLiteral("Escape"));
        waitForFolderClosed(journey, QStringLiteral("folderPopover"));
        // The tile has to look as it did in the reference picture apart from its face, so the
        // pointer is taken away first.
        journey.restPointer();
        // Any lasting difference from the empty face counts as full; the picture is not examined
        // further.
        journey.waitUntil([&] { return settledScreen(journey, trashTile) != emptyTrash; }, 10, QStringLiteral("the Trash's face to turn full"));
        journey.screenshot(QStringLiteral("trash-full"));
        journey.openTileMenu(tiles::documents);
        journey.chooseMenuEntry(QStringLiteral("View Content as/Fan"));
    } };

    steps << Step { "The Trash opens as the file manager shows it, from its tile and from its menu", [](Journey& journey) {
        journey.clickTile(tiles::trash);
        expectWindowAndClose(journey, folderWindow(QStringLiteral("Trash")), QStringLiteral("trash-clicked"));
        // Anchored at both ends, so that a longer entry beginning with "Open" is not chosen.
        chooseTileMenuEntry(journey, tiles::trash, QStringLiteral("^Open$"));
        expectWindowAndClose(journey, folderWindow(QStringLiteral("Trash")), QStringLiteral("trash-opened"));
    } };

    steps << Step { "The file manager's tile opens the home folder", [](Journey& journey) {
        journey.clickTile(tiles::fileManager);
        expectWindowAndClose(journey, folderWindow(QFileInfo(journey.home()).fileName()), QStringLiteral("file-manager-home"));
    } };

    steps << Step { "The start menu's folders open this desktop's folders", [](Journey& journey) {
        struct Shortcut {
            // As the start menu spells it, also used in lower case for the screenshot's name:
            // "Movies" gives "start-menu-movies".
            QString name;
            QString window; // the folder the file manager shows
        };
        // Label and folder can differ: "Movies" leads to Videos, and "Applications" to a folder
        // written in lower case, which counts because the title pattern heeds case.
        const QList<Shortcut> shortcuts {
            { QStringLiteral("Documents"), QStringLiteral("Documents") },
            { QStringLiteral("Movies"), QStringLiteral("Videos") },
            { QStringLiteral("Applications"), QStringLiteral("applications") },
        };
        for (const Shortcut& shortcut : shortcuts) {
            journey.clickTile(tiles::startMenu);
            journey.waitForDrawnWindow(QStringLiteral("Start Menu"));
            // Limited to the start menu's window, since a name such as "Documents" can also stand
            // elsewhere in the dock.
            journey.clickText(shortcut.name, QStringLiteral("Start Menu"));
            expectWindowAndClose(journey, folderWindow(shortcut.window), QStringLiteral("start-menu-") + shortcut.name.toLower());
            // The next round clicks the same tile, so the start menu has to be gone first.
            journey.waitForNoWindow(QStringLiteral("Start Menu"));
        }
        // A folder that is gone opens nothing and says nothing: by the time the next
        // shortcut's folder has opened, nothing else has.
        const QString music = journey.home() + QStringLiteral("/Music");
        journey.expect(QDir(music).removeRecursively(), QStringLiteral("the Music folder removed"));
        // Music goes first: the window of Downloads, opened after it, marks the moment by which a
        // window for Music would have been due.
        for (const QString& name : { QStringLiteral("Music"), QStringLiteral("Downloads") }) {
            journey.clickTile(tiles::startMenu);
            journey.waitForDrawnWindow(QStringLiteral("Start Menu"));
            journey.clickText(name, QStringLiteral("Start Menu"));
            journey.waitForNoWindow(QStringLiteral("Start Menu"));
        }
        const XWindow downloads = journey.waitForClient(folderWindow(QStringLiteral("Downloads")), 15);
        // Looks among the desktop's windows for a file manager on the missing folder, while the
        // check after it looks among Palvo's own for a message box.
        journey.expect(!journey.findClient([](const XWindow& w) { return w.viewable && w.title.contains(QLatin1String("Music")); }),
            QStringLiteral("no window for a folder that is gone"));
        journey.expect(!journey.ui().window([](const UiWindow& w) { return w.widgetClass == QLatin1String("QMessageBox"); }),
            QStringLiteral("no message for a folder that is gone"));
        journey.x().closeWindow(downloads.id);
        journey.waitForNoClient(folderWindow(QStringLiteral("Downloads")));
        // Puts the folder back, though empty, so that the home folder has its usual shortcuts
        // again.
        QDir().mkpath(music);
    } };

    return steps;
}

} // namespace palvo::journey

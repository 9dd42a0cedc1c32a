// Starting Palvo, every menu of the dock and what its entries open, the settings window
// pane by pane, the overlays and popovers, launching, and reordering by dragging.

#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QFile>

namespace palvo::journey {

namespace {

// The dock window as the inspector describes it.
bool isDock(const UiWindow& window) { return window.className.contains(QLatin1String("MainWindow")); }

// Compares whole strings, so a caller may pass either an object name or a title, and gets null
// when no window in the snapshot has it. openAndEscape relies on that null to tell that a surface
// has gone.
const UiWindow* windowNamed(const UiSnapshot& ui, const QString& objectNameOrTitle)
{
    return ui.window([&](const UiWindow& w) { return w.objectName == objectNameOrTitle || w.title == objectNameOrTitle; });
}

// Opens the surface `open` shows, checks it is there, and closes it with Escape.
void openAndEscape(Journey& journey, const std::function<void()>& open, const QString& surface)
{
    open();
    journey.waitForDrawnWindow(surface);
    // Turns the surface's name into the screenshot's: "Start Menu" becomes "start-menu".
    journey.screenshot(surface.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
    journey.pressKeyIn(surface, QStringLiteral("Escape"));
    // Waiting for the close keeps the next step's clicks from landing while the surface is still
    // up.
    journey.waitForUi([&](const UiSnapshot& ui) { return windowNamed(ui, surface) == nullptr; }, 10, surface + QStringLiteral(" to close"));
}

// A menu entry of a tile that opens a window, and the window it opens.
struct MenuCase {
    QString tile;
    QString entry; // "Submenu/Entry" for an entry in a submenu
    // Unanchored patterns such as "[Tt]hunar" match anywhere and in either case, while
    // "^Settings$" takes nothing but the exact name.
    QString window; // a regular expression for the window's title or class
    bool palvoWindow = false; // Palvo's own window (closed by its title), or another application's
};

// Follows one menu entry to the window it opens, then closes that window by the id found on the
// way. Cases that share a pattern can run one after another because this returns after the earlier
// window has gone, so it can't be mistaken for the next one.
void chooseAndClose(Journey& journey, const MenuCase& c)
{
    journey.openTileMenu(c.tile);
    journey.chooseMenuEntry(c.entry);
    const XWindow opened = journey.waitForClient(c.window, 15);
    // Cuts the title to 24 characters and puts hyphens for spaces, which keeps long titles from
    // making unwieldy screenshot names.
    journey.screenshot(QStringLiteral("opened-") + opened.title.left(24).replace(QLatin1Char(' '), QLatin1Char('-')));
    journey.x().closeWindow(opened.id);
    // A window counts as closed when its id is unknown or when it is merely no longer viewable,
    // since an application may hide a window instead of destroying it.
    journey.waitUntil([&] { return !journey.x().window(opened.id) || !journey.x().window(opened.id)->viewable; }, 10,
        QStringLiteral("the window \"%1\" to close").arg(opened.title));
}

} // namespace

// Finds the mark by object name within the hint's window and clicks the centre of its frame once
// it has settled. It returns after the hint has gone, so the clicks that follow can't hit it.
void closeFirstRunHint(Journey& journey)
{
    journey.x().click(journey.settledItem([](const UiWindow& w, const UiItem& i) { return w.title == QLatin1String("Palvo Edit Hint") && i.objectName == QLatin1String("closeHint"); },
        QStringLiteral("the hint's close mark")).frame.center());
    journey.waitForNoWindow(QStringLiteral("Palvo Edit Hint"));
}

// Builds the steps in the order they must run, because they share one running Palvo and build on
// what earlier steps leave. The first starts it, the terminal launched from its tile serves the
// previews and the switcher, and the launchpad step closes that terminal before starting its own.
// A step moved or inserted must keep these states intact.
QList<Step> dockSteps()
{
    QList<Step> steps;

    steps << Step { "Palvo starts and shows the user's dock", [](Journey& journey) {
        journey.startPalvo();
        // The returned items are dropped because looking the tiles up is itself the check. The
        // editor's tile isn't asked for here, and the menu step below likewise allows for its
        // absence.
        for (const QString& id : { tiles::fileManager, tiles::launchpad, tiles::startMenu, tiles::terminal, tiles::systemStatus, tiles::trailingDivider,
                 tiles::trash })
            journey.tile(id);
        const QRect chrome = journey.chrome();
        // QRect::bottom() is the last row inside the rectangle, so on a screen 1080 high a flush
        // dock gives 1079. The check passes from 1068 up, which allows a gap of 11 pixels.
        journey.expect(chrome.bottom() >= journey.x().screenSize().height() - 12, QStringLiteral("the dock on the bottom edge"));
        journey.screenshot(QStringLiteral("dock"));
    } };

    steps << Step { "The first-run hint closes with its button", [](Journey& journey) {
        journey.waitForWindow(QStringLiteral("Palvo Edit Hint"));
        closeFirstRunHint(journey);
    } };

    steps << Step { "About Palvo, then Settings, from the same menu, again and again", [](Journey& journey) {
        // Repeating the pair shows that the menu still opens, and its entries still work, after
        // windows opened from it have been closed.
        for (int round = 0; round < 3; ++round) {
            journey.openTileMenu(tiles::trailingDivider);
            journey.chooseMenuEntry(QStringLiteral("About Palvo"));
            // The id is kept so that the wait after OK follows this very window and not another
            // with the same title.
            const XWindow about = journey.waitForClient(QStringLiteral("^About Palvo$"));
            journey.clickText(QStringLiteral("OK"), QStringLiteral("About Palvo"));
            journey.waitUntil([&] { return !journey.x().window(about.id) || !journey.x().window(about.id)->viewable; }, 10, QStringLiteral("About Palvo to close"));
            journey.openTileMenu(tiles::trailingDivider);
            journey.chooseMenuEntry(QStringLiteral("Settings..."));
            journey.waitForClient(QStringLiteral("^Settings$"));
            // Settings has to be closed before the next round, or the wait for it there could be
            // met by the window left from this one.
            journey.closeClients(QStringLiteral("^Settings$"));
        }
    } };

    steps << Step { "Each dock menu opens, and each entry that opens a window opens it", [](Journey& journey) {
        // Every menu of the dock opens and closes again.
        for (const QString& id : { tiles::fileManager, tiles::launchpad, tiles::startMenu, tiles::editor, tiles::terminal, tiles::systemStatus,
                 tiles::trailingDivider, tiles::trash }) {
            // Looks in the current snapshot and passes over a tile the dock doesn't have, so an
            // absent application doesn't fail the step.
            if (!journey.ui().tile(id))
                continue;
            const QStringList entries = journey.openTileMenu(id);
            journey.expect(!entries.isEmpty(), QStringLiteral("entries in the menu of %1").arg(id));
            journey.dismissMenus();
        }
        // The first two entries both lead to the settings window and the last two both to the file
        // manager, so these cases depend on chooseAndClose waiting for the close.
        const QList<MenuCase> cases {
            { tiles::trailingDivider, QStringLiteral("Settings..."), QStringLiteral("^Settings$"), true },
            { tiles::trailingDivider, QStringLiteral("Send Feedback..."), QStringLiteral("^Settings$"), true },
            { tiles::fileManager, QStringLiteral("Open"), QStringLiteral("[Tt]hunar"), false },
            { tiles::terminal, QStringLiteral("Options/Show in ") + fileManagerName, QStringLiteral("[Tt]hunar"), false },
        };
        for (const MenuCase& c : cases)
            chooseAndClose(journey, c);
    } };

    steps << Step { "Empty Trash asks first, and a cancel keeps what is there", [](Journey& journey) {
        const QString trashed = journey.home() + QStringLiteral("/.local/share/Trash/files/old draft.txt");
        // Without a file here at the start, the final wait for it to vanish would succeed with
        // nothing emptied.
        journey.expect(QFile::exists(trashed), QStringLiteral("something in the Trash to begin with"));
        const auto confirmation = [](const UiSnapshot& ui) {
            return ui.window([](const UiWindow& w) { return w.widgetClass == QLatin1String("QMessageBox"); }) != nullptr;
        };
        // Cancel has to come first: the other answer removes the file that the cancel is checked
        // against.
        for (const QString& answer : { QStringLiteral("Cancel"), QStringLiteral("Empty Trash") }) {
            journey.openTileMenu(tiles::trash);
            journey.chooseMenuEntry(QStringLiteral("Empty Trash"));
            const UiItem button = journey.settledItem([&](const UiWindow& w, const UiItem& i) {
                return w.widgetClass == QLatin1String("QMessageBox") && i.type == QLatin1String("QPushButton") && i.text == answer;
            }, QStringLiteral("the button \"%1\" of the confirmation").arg(answer));
            journey.x().click(button.frame.center());
            // The file is looked at after the dialog has closed, when the answer has been taken.
            journey.waitForUi([&](const UiSnapshot& ui) { return !confirmation(ui); }, 10, QStringLiteral("the confirmation to close"));
            if (answer == QLatin1String("Cancel"))
                journey.expect(QFile::exists(trashed), QStringLiteral("the Trash kept after a cancel"));
        }
        // Emptying may go on after the confirmation closes, so this polls for the file's removal
        // instead of checking once.
        journey.waitUntil([&] { return !QFile::exists(trashed); }, 10, QStringLiteral("the Trash to be emptied"));
    } };

    steps << Step { "The settings window shows every pane", [](Journey& journey) {
        journey.openTileMenu(tiles::trailingDivider);
        journey.chooseMenuEntry(QStringLiteral("Settings..."));
        journey.waitForClient(QStringLiteral("^Settings$"));
        const auto isRow = [](const UiItem& i) { return i.objectName.startsWith(QLatin1String("sidebar:")); };
        // The sidebar's rows as they stand once they have stopped moving.
        const auto settledRows = [&] {
            QList<UiItem> before;
            QList<UiItem> rows;
            journey.waitUntil([&] {
                rows.clear();
                // One snapshot serves the whole walk, so the rows gathered belong to the same
                // moment.
                const UiSnapshot shown = journey.ui();
                for (const UiWindow& w : shown.windows)
                    for (const UiItem& i : w.items)
                        if (isRow(i))
                            rows << i;
                // The sizes are compared before std::equal, which takes no end for the second list
                // and would read past it if that were shorter.
                const bool still = !rows.isEmpty() && rows.size() == before.size()
                    && std::equal(rows.cbegin(), rows.cend(), before.cbegin(), [](const UiItem& a, const UiItem& b) { return a.objectName == b.objectName && a.frame == b.frame; });
                before = rows;
                return still;
            }, 10, QStringLiteral("the settings sidebar to settle"));
            return rows;
        };
        QStringList visited;
        // The tallest row seen so far, kept across scrolls. With rows of 28, 28 and 11 it is 28,
        // so the row of 11 is taken as cut off and left for a later pass.
        int fullRowHeight = 0;
        // The loop normally ends at the break below; the limit of 40 stops it should the sidebar
        // never come to rest at an end.
        for (int page = 0; page < 40; ++page) {
            const QList<UiItem> rows = settledRows();
            for (const UiItem& row : rows)
                fullRowHeight = std::max(fullRowHeight, row.frame.height());
            bool visitedOne = false;
            for (const UiItem& row : rows) {
                // A row cut by the sidebar's edge waits until a scroll brings it in whole.
                if (visited.contains(row.objectName) || row.frame.height() < fullRowHeight)
                    continue;
                // The row's text is taken from a label whose frame lies within the row's. If none
                // is found the text is empty, and the wait below then asks just for a pane title
                // to be present.
                const QString label = journey.ui()
                                          .item([&](const UiWindow&, const UiItem& i) { return i.type.startsWith(QLatin1String("Label")) && row.frame.contains(i.frame); })
                                          .value_or(UiItem {})
                                          .text;
                journey.x().click(row.frame.center());
                journey.waitForUi([&](const UiSnapshot& ui) {
                    const auto title = ui.item([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("paneTitle"); });
                    // Comparing the title with the row's label keeps the previous pane's title
                    // from passing for the new one.
                    return title && (label.isEmpty() || title->text == label);
                }, 10, QStringLiteral("the pane %1 (\"%2\")").arg(row.objectName, label));
                journey.waitForPaneContents(row.objectName);
                visited << row.objectName;
                visitedOne = true;
            }
            // Scroll the sidebar on; at its end nothing moves any more.
            journey.x().movePointer(rows.first().frame.center());
            // Button 5 is the wheel turned down in X11.
            journey.x().click(journey.x().pointer(), 5);
            const QList<UiItem> after = settledRows();
            // Both are compared because a scroll by exactly one row could put a different row in
            // the same place.
            const bool moved = after.first().frame != rows.first().frame || after.first().objectName != rows.first().objectName;
            // A pass that visited something is followed by another even if the scroll moved
            // nothing. At the end of the list the last rows are visited, the next pass finds
            // nothing new and nothing moves, and the loop stops.
            if (!moved && !visitedOne)
                break;
        }
        // Guards against a walk that ended early with few rows found; the message lists the rows
        // visited to show where it stopped.
        journey.expect(visited.size() >= 15, QStringLiteral("every pane of the sidebar visited (%1: %2)").arg(visited.size()).arg(visited.join(QStringLiteral(", "))));
        journey.screenshot(QStringLiteral("settings-last-pane"));
        journey.closeClients(QStringLiteral("^Settings$"));
    } };

    steps << Step { "The launchpad opens from its tile and closes with Escape", [](Journey& journey) {
        openAndEscape(journey, [&] { journey.clickTile(tiles::launchpad); }, QStringLiteral("Launchpad"));
    } };

    steps << Step { "The start menu opens from its tile and closes with Escape", [](Journey& journey) {
        openAndEscape(journey, [&] { journey.clickTile(tiles::startMenu); }, QStringLiteral("Start Menu"));
    } };

    steps << Step { "Edit mode opens from the dock's menu and ends with Done", [](Journey& journey) {
        journey.openTileMenu(tiles::trailingDivider);
        journey.chooseMenuEntry(QStringLiteral("Edit Dock..."));
        journey.waitForDrawnWindow(QStringLiteral("Palvo Edit Dock"));
        journey.screenshot(QStringLiteral("edit-dock"));
        // The search for "Done" is confined to the edit window, and the step waits for that window
        // to go, so later steps find the dock in its ordinary mode.
        journey.clickText(QStringLiteral("Done"), QStringLiteral("Palvo Edit Dock"));
        journey.waitForNoWindow(QStringLiteral("Palvo Edit Dock"));
    } };

    steps << Step { "An application starts from its tile", [](Journey& journey) {
        // The terminal is left running on purpose: the previews need a running application, and
        // the switcher follows with the same window open.
        journey.clickTile(tiles::terminal);
        journey.waitForClient(QStringLiteral("^XTerm$|^xterm$"), 20);
        // The window appearing and the dock marking the application as running are separate
        // events, so the indicator gets a wait of its own.
        journey.waitForUi([](const UiSnapshot& ui) {
            return ui.item([](const UiWindow& w, const UiItem& i) {
                return isDock(w) && i.objectName == QLatin1String("runningIndicator");
            }).has_value();
        }, 10, QStringLiteral("the terminal's running indicator"));
    } };

    steps << Step { "The window previews open over a running application's tile", [](Journey& journey) {
        // The step before clicked this same tile, so the pointer is taken away first to make the
        // move back a fresh hover.
        journey.restPointer();
        const UiItem terminal = journey.tile(tiles::terminal);
        journey.x().movePointer(terminal.frame.center());
        journey.waitForDrawnWindow(QStringLiteral("Window Previews"), 15);
        journey.screenshot(QStringLiteral("previews"));
        journey.restPointer();
        journey.waitForNoWindow(QStringLiteral("Window Previews"), 15);
    } };

    steps << Step { "The window switcher opens with Alt+Tab and closes as Alt is released", [](Journey& journey) {
        // Alt stays held from here until after the screenshot, because releasing it is what closes
        // the switcher.
        journey.x().keyDown(QStringLiteral("Alt_L"));
        journey.x().key(QStringLiteral("Tab"));
        journey.waitForDrawnWindow(QStringLiteral("Window Switcher"), 15);
        journey.screenshot(QStringLiteral("switcher"));
        journey.x().keyUp(QStringLiteral("Alt_L"));
        journey.waitForNoWindow(QStringLiteral("Window Switcher"), 15);
    } };

    steps << Step { "An application starts from the launchpad", [](Journey& journey) {
        // With earlier terminals closed, the wait for an XTerm window below can be met only by the
        // one the launchpad starts.
        journey.closeClients(QStringLiteral("^XTerm$|^xterm$"));
        journey.clickTile(tiles::launchpad);
        // The typed text goes to whatever has the keyboard, so the launchpad must be up before
        // typing begins.
        journey.waitForWindow(QStringLiteral("Launchpad"));
        journey.x().type(QStringLiteral("xterm"));
        journey.waitForText(QStringLiteral("XTerm"));
        journey.clickText(QStringLiteral("XTerm"), QStringLiteral("Launchpad"));
        journey.waitForClient(QStringLiteral("^XTerm$|^xterm$"), 20);
        // Launching has to close the launchpad by itself; no Escape is sent here.
        journey.waitForNoWindow(QStringLiteral("Launchpad"));
        journey.closeClients(QStringLiteral("^XTerm$|^xterm$"));
    } };

    steps << Step { "A tile dragged along the dock takes its new place", [](Journey& journey) {
        const UiItem terminal = journey.tile(tiles::terminal);
        const UiItem launchpad = journey.tile(tiles::launchpad);
        // If the terminal already stood before the launchpad, the final check would hold without
        // any drag.
        journey.expect(terminal.frame.x() > launchpad.frame.x(), QStringLiteral("the terminal after the launchpad to begin with"));
        // The drop lands 4 pixels inside the launchpad's left edge, at x 304 for a tile starting
        // at 300, so that the terminal goes before it and not after.
        journey.drag(terminal.frame.center(), QPoint(launchpad.frame.left() + 4, launchpad.frame.center().y()));
        journey.restPointer();
        journey.waitForUi([&](const UiSnapshot& ui) {
            const auto t = ui.tile(tiles::terminal);
            const auto l = ui.tile(tiles::launchpad);
            // Both positions come from one snapshot, and a tile missing from it just means waiting
            // on.
            return t && l && t->frame.x() < l->frame.x();
        }, 10, QStringLiteral("the terminal before the launchpad"));
        journey.screenshot(QStringLiteral("reordered"));
    } };

    return steps;
}

QList<Step> quittingSteps()
{
    return { Step { "Palvo quits when the session asks it to", [](Journey& journey) {
        journey.quitPalvo();
        // The exit code means something only after a normal exit, so the status is checked as
        // well; a crash fails here whatever the code says. Both are read after quitPalvo().
        journey.expect(journey.palvo().exitStatus() == QProcess::NormalExit && journey.palvo().exitCode() == 0,
            QStringLiteral("a clean exit (exit code %1)").arg(journey.palvo().exitCode()));
    }, true } };
}

} // namespace palvo::journey

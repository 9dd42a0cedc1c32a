// This desktop's words where Palvo names one of its facilities: the file manager in the
// menus of folders, files and applications and in an alert, the panes of what the
// desktop lacks (a system Dock, permissions to ask for), and keyboard shortcuts as the
// desktop writes them. The runner checks every step for the other system's words too.

#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QDir>
#include <QFileInfo>

namespace palvo::journey {

namespace {

const QString openInFileManager = QStringLiteral("Open in ") + fileManagerName;

std::optional<UiItem> named(const UiSnapshot& ui, const QString& objectName)
{
    return ui.item([&](const UiWindow&, const UiItem& i) { return i.objectName == objectName; });
}

void clickNamed(Journey& journey, const QString& objectName)
{
    std::optional<UiItem> item;
    journey.waitForUi([&](const UiSnapshot& ui) {
        item = named(ui, objectName);
        return item.has_value();
    }, 10, objectName);
    journey.x().click(item->frame.center());
}

// Rests the pointer on the entry `title` of an open menu (the deepest that has it) and
// waits for its submenu, which shows `expected`.
void openSubmenu(Journey& journey, const QString& title, const QString& expected)
{
    std::optional<UiItem> entry;
    journey.waitForUi([&](const UiSnapshot& ui) {
        entry.reset();
        for (const UiWindow& menu : ui.windows)
            if (menu.widgetClass.contains(QLatin1String("Menu")))
                for (const UiItem& item : menu.items)
                    if (item.text == title && item.submenu)
                        entry = item;
        return entry.has_value();
    }, 10, QStringLiteral("the submenu entry \"%1\"").arg(title));
    journey.x().movePointer(entry->frame.center());
    journey.waitForUi([&](const UiSnapshot& ui) { return ui.menuTitles().contains(expected); }, 10,
        QStringLiteral("\"%1\" in the submenu \"%2\"").arg(expected, title));
}

// The entry of the tile's "View Content as" submenu that is on.
QString contentMode(Journey& journey, const QString& tile)
{
    journey.openTileMenu(tile);
    openSubmenu(journey, QStringLiteral("View Content as"), QStringLiteral("List"));
    QString mode;
    const UiSnapshot shown = journey.ui();
    for (const UiItem& item : shown.menu()->items)
        if (item.checked)
            mode = item.text;
    journey.dismissMenus();
    journey.expect(!mode.isEmpty(), QStringLiteral("a content mode that is on"));
    return mode;
}

void closeSettings(Journey& journey) { journey.closeClients(QStringLiteral("^Settings$")); }

} // namespace

QList<Step> desktopWordsSteps()
{
    QList<Step> steps;

    steps << Step { "The folder tile's menu and its list name the desktop's file manager", [](Journey& journey) {
        const QStringList entries = journey.openTileMenu(tiles::documents);
        journey.expect(entries.contains(openInFileManager), QStringLiteral("\"%1\" in the folder's menu").arg(openInFileManager));
        journey.dismissMenus();
        // As a list, the folder opens as a menu whose last entry opens it in the file manager.
        const QString before = contentMode(journey, tiles::documents);
        journey.openTileMenu(tiles::documents);
        journey.chooseMenuEntry(QStringLiteral("View Content as/List"));
        journey.clickTile(tiles::documents);
        const UiSnapshot list = journey.waitForUi([](const UiSnapshot& ui) { return ui.menu() && ui.menuTitles().contains(QStringLiteral("notes.txt")); },
            10, QStringLiteral("the folder's list"));
        journey.expect(list.menuTitles().last() == openInFileManager, QStringLiteral("\"%1\" ending the folder's list").arg(openInFileManager));
        journey.screenshot(QStringLiteral("folder-list"));
        journey.dismissMenus();
        journey.openTileMenu(tiles::documents);
        journey.chooseMenuEntry(QStringLiteral("View Content as/") + before);
    } };

    steps << Step { "An application's Options name the desktop's file manager", [](Journey& journey) {
        for (const QString& tile : { tiles::terminal }) {
            const QStringList entries = journey.openTileMenu(tile);
            journey.expect(entries.contains(QStringLiteral("Options")), QStringLiteral("\"Options\" in the menu of %1: %2").arg(tile, entries.join(QStringLiteral(", "))));
            openSubmenu(journey, QStringLiteral("Options"), QStringLiteral("Show in ") + fileManagerName);
            journey.dismissMenus();
        }
    } };

    steps << Step { "A file manager command that fails says so in the file manager's name", [](Journey& journey) {
        // A folder that goes away while its menu is open: the file manager cannot show it.
        const QString folder = journey.home() + QStringLiteral("/Leftovers");
        QDir().mkpath(folder);
        journey.openTileMenu(tiles::fileManager);
        const QString home = QFileInfo(journey.home()).fileName();
        openSubmenu(journey, home, QStringLiteral("Documents"));
        openSubmenu(journey, QStringLiteral("Documents"), QStringLiteral("notes.txt"));
        openSubmenu(journey, QStringLiteral("notes.txt"), QStringLiteral("Reveal in ") + fileManagerName);
        // The empty folder's submenu holds its one entry.
        openSubmenu(journey, QStringLiteral("Leftovers"), openInFileManager);
        std::optional<UiItem> entry;
        journey.waitForUi([&](const UiSnapshot& ui) {
            for (const UiWindow& menu : ui.windows)
                if (menu.widgetClass.contains(QLatin1String("Menu")) && menu.items.size() == 1 && menu.items.first().text == openInFileManager)
                    entry = menu.items.first();
            return entry.has_value();
        }, 10, QStringLiteral("the empty folder's submenu"));
        QDir(folder).removeRecursively();
        journey.x().click(entry->frame.center());
        const QString title = fileManagerName + QStringLiteral(" action failed");
        journey.waitForUi([&](const UiSnapshot& ui) {
            const UiWindow* alert = ui.windowTitled(QStringLiteral("Palvo"));
            return alert && ui.texts().contains(title);
        }, 15, QStringLiteral("the alert \"%1\"").arg(title));
        journey.screenshot(QStringLiteral("file-manager-alert"));
        journey.clickText(QStringLiteral("OK"), QStringLiteral("Palvo"));
        journey.waitForUi([&](const UiSnapshot& ui) { return !ui.texts().contains(title); }, 10, QStringLiteral("the alert to close"));
    } };

    steps << Step { "The System Dock pane says this desktop has none, and offers nothing to press", [](Journey& journey) {
        journey.showSettingsPane(QStringLiteral("behaviorSystemDock"));
        const UiSnapshot pane = journey.waitForUi([](const UiSnapshot& ui) {
            return named(ui, QStringLiteral("help:hidesSystemDock")).has_value();
        }, 10, QStringLiteral("the System Dock row"));
        journey.expect(named(pane, QStringLiteral("help:hidesSystemDock"))->text.contains(QStringLiteral("no system Dock")),
            QStringLiteral("the row to say there is no system Dock"));
        journey.expect(!named(pane, QStringLiteral("switch:hidesSystemDock")) && !named(pane, QStringLiteral("restoreSystemDockButton")),
            QStringLiteral("no switch and no button in the System Dock pane"));
        journey.screenshot(QStringLiteral("system-dock-pane"));
        closeSettings(journey);
    } };

    steps << Step { "The Permissions pane says nothing is asked here, and offers nothing to press but a re-check", [](Journey& journey) {
        journey.showSettingsPane(QStringLiteral("permissions"));
        QStringList titles;
        QStringList buttons;
        QStringList explanations;
        const auto collect = [&](const UiSnapshot& ui) {
            for (const UiWindow& w : ui.windows)
                for (const UiItem& i : w.items) {
                    if (i.objectName.startsWith(QLatin1String("block-")) && !titles.contains(i.objectName))
                        titles << i.objectName;
                    if ((i.objectName == QLatin1String("openSettings") || i.objectName == QLatin1String("request") || i.objectName == QLatin1String("forget"))
                        && !buttons.contains(i.text))
                        buttons << i.text;
                    if (i.objectName == QLatin1String("explanation") && !explanations.contains(i.text))
                        explanations << i.text;
                }
        };
        journey.scrollUntil([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("explanation"); },
            [](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("recheck"); }, QStringLiteral("the re-check button"), collect);
        journey.expect(titles.size() == 6, QStringLiteral("the six permissions, not %1").arg(titles.size()));
        journey.expect(buttons.isEmpty(), QStringLiteral("no button but the re-check, not %1").arg(buttons.join(QStringLiteral(", "))));
        journey.expect(explanations == QStringList { QStringLiteral("This desktop asks no permission for this; Palvo can use it as it is.") },
            QStringLiteral("each block to say nobody asks, not %1").arg(explanations.join(QStringLiteral(" | "))));
        journey.screenshot(QStringLiteral("permissions-pane"));
        closeSettings(journey);
    } };

    steps << Step { "Shortcuts read as this desktop writes them", [](Journey& journey) {
        journey.showSettingsPane(QStringLiteral("windowManagement"));
        journey.waitForUi([](const UiSnapshot& ui) {
            const auto record = named(ui, QStringLiteral("recordButton"));
            return record && record->text == QLatin1String("Alt+Tab");
        }, 10, QStringLiteral("the window switcher's shortcut \"Alt+Tab\""));

        journey.showSettingsPane(QStringLiteral("startMenu"));
        journey.waitForUi([](const UiSnapshot& ui) {
            return ui.item([](const UiWindow&, const UiItem& i) { return i.text.contains(QLatin1String("the Ctrl+Alt+S hotkey")); }).has_value();
        }, 10, QStringLiteral("the start menu's hot key \"Ctrl+Alt+S\""));

        // A shortcut recorded with Super and Shift, then cleared again.
        journey.showSettingsPane(QStringLiteral("launchpad"));
        const auto recordButtonReads = [&](const QString& text, double seconds = 10) {
            journey.waitForUi([&](const UiSnapshot& ui) {
                const auto record = named(ui, QStringLiteral("recordButton"));
                return record && record->text == text;
            }, seconds, QStringLiteral("the launchpad's shortcut \"%1\"").arg(text));
        };
        recordButtonReads(QStringLiteral("Not Set"));
        // A window that is not in front may take the first click for itself.
        for (int attempt = 0; attempt < 3; ++attempt) {
            clickNamed(journey, QStringLiteral("recordButton"));
            try {
                recordButtonReads(QStringLiteral("Type Shortcut"), 3);
                break;
            } catch (const StepFailure&) {
                journey.expect(attempt < 2, QStringLiteral("the recorder to record"));
            }
        }
        journey.pressKey(QStringLiteral("l"), { QStringLiteral("Super_L"), QStringLiteral("Shift_L") });
        recordButtonReads(QStringLiteral("Super+Shift+L"));
        journey.screenshot(QStringLiteral("launchpad-shortcut"));
        clickNamed(journey, QStringLiteral("resetShortcutButton"));
        recordButtonReads(QStringLiteral("Not Set"));
        closeSettings(journey);
    } };

    return steps;
}

} // namespace palvo::journey

// This desktop's words where Palvo names one of its facilities: the file manager in the
// menus of folders, files and applications and in an alert, the panes of what the
// desktop lacks (a system Dock, permissions to ask for), and keyboard shortcuts as the
// desktop writes them. The runner checks every step for the other system's words too.

#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QFileInfo>

#include <utility>

namespace palvo::journey {

namespace {

const QString openInFileManager = QStringLiteral("Open in ") + fileManagerName;

std::optional<UiItem> named(const UiSnapshot& ui, const QString& objectName)
{
    return ui.item([&](const UiWindow&, const UiItem& i) { return i.objectName == objectName; });
}

// Opens a tile's menu once the tile holds still (the dock glides to a new width as its
// tiles change, and a click aimed at a gliding tile lands beside it); a click that
// opened nothing is given again. Returns the menu's titles.
QStringList openMenuOf(Journey& journey, const QString& tileId)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const UiItem tile = journey.settledItem([&](const UiWindow& w, const UiItem& i) {
            return w.className.contains(QLatin1String("MainWindow")) && i.tileId == tileId && i.type.startsWith(QLatin1String("TileView"));
        }, QStringLiteral("the tile %1 at rest").arg(tileId));
        journey.x().click(tile.frame.center(), 3);
        try {
            return journey.waitForUi([](const UiSnapshot& ui) { return ui.menu() && !ui.menu()->items.isEmpty(); }, 3,
                QStringLiteral("the menu of %1").arg(tileId)).menuTitles();
        } catch (const StepFailure&) {
        }
    }
    throw StepFailure(QStringLiteral("expected the menu of %1 to open").arg(tileId).toStdString());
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

// Turns the wheel over the first item `area` picks until an item `wanted` picks is shown
// (as a user scrolls a list or a pane down; up with the wheel's button 4); fails the step with `what` when it never is.
// Every snapshot taken on the way goes to `seen`, when given.
UiItem scrollUntil(Journey& journey, const std::function<bool(const UiWindow&, const UiItem&)>& area,
    const std::function<bool(const UiWindow&, const UiItem&)>& wanted, const QString& what, const std::function<void(const UiSnapshot&)>& seen,
    int wheelButton = 5)
{
    // Where the items of the scrolled window are: a turn of the wheel moves them, unless
    // the end is reached. (Other windows, such as the dock's live widgets, change on
    // their own.)
    QString scrolled;
    const auto layout = [&](const UiSnapshot& shown) {
        QList<QRect> places;
        for (const UiWindow& w : shown.windows)
            if (w.title + w.className == scrolled)
                for (const UiItem& i : w.items)
                    places << i.frame;
        return places;
    };
    UiSnapshot shown = journey.ui();
    for (int wheel = 0; wheel < 40; ++wheel) {
        if (seen)
            seen(shown);
        if (const std::optional<UiItem> found = shown.item(wanted))
            return *found;
        std::optional<UiItem> over;
        for (const UiWindow& w : shown.windows)
            for (const UiItem& i : w.items)
                if (!over && area(w, i)) {
                    over = i;
                    scrolled = w.title + w.className;
                }
        journey.expect(over.has_value(), QStringLiteral("something to scroll for %1").arg(what));
        const QList<QRect> before = layout(shown);
        journey.x().movePointer(over->frame.center());
        journey.x().click(journey.x().pointer(), wheelButton);
        try {
            shown = journey.waitForUi([&](const UiSnapshot& now) { return layout(now) != before; }, 3, what);
        } catch (const StepFailure&) {
            break; // nothing moves any more
        }
        // The view glides on for a moment: wait until it rests.
        QList<QRect> last = layout(shown);
        shown = journey.waitForUi([&](const UiSnapshot& now) {
            const QList<QRect> places = layout(now);
            return std::exchange(last, places) == places;
        }, 5, what + QStringLiteral(" at rest"));
    }
    throw StepFailure(QStringLiteral("expected %1 after scrolling").arg(what).toStdString());
}

// Opens the settings window unless it is open, and shows the pane of the sidebar row
// "sidebar:<pane>" with its own texts.
void showSettingsPane(Journey& journey, const QString& pane)
{
    if (!journey.findClient([](const XWindow& w) { return w.viewable && w.title == QLatin1String("Settings"); })) {
        journey.openTileMenu(tiles::trailingDivider);
        journey.chooseMenuEntry(QStringLiteral("Settings..."));
        journey.waitForClient(QStringLiteral("^Settings$"));
    }
    const QString row = QStringLiteral("sidebar:") + pane;
    const auto sidebar = [](const UiWindow&, const UiItem& i) { return i.objectName.startsWith(QLatin1String("sidebar:")); };
    journey.waitForUi([&](const UiSnapshot& ui) { return ui.item(sidebar).has_value(); }, 10, QStringLiteral("the settings sidebar"));
    // The sidebar may still glide when the row comes into view, and a click then lands
    // on its neighbour: the pane's title tells, and the row is clicked again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        UiSnapshot last;
        // Rows below the sidebar's fold come into view as a user scrolls.
        const UiItem found = scrollUntil(journey, sidebar, [&](const UiWindow&, const UiItem& i) { return i.objectName == row && i.frame.height() >= 20; },
            QStringLiteral("the sidebar row %1 in view").arg(row), [&](const UiSnapshot& shown) { last = shown; });
        const QString label = last.item([&](const UiWindow&, const UiItem& i) { return i.type.startsWith(QLatin1String("Label")) && found.frame.contains(i.frame); })
                                  .value_or(UiItem {})
                                  .text;
        journey.x().click(found.frame.center());
        try {
            journey.waitForUi([&](const UiSnapshot& ui) {
                const auto title = ui.item([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("paneTitle"); });
                return title && (label.isEmpty() || title->text == label);
            }, 3, QStringLiteral("the pane %1").arg(pane));
        } catch (const StepFailure&) {
            continue;
        }
        journey.waitForPaneContents(pane);
        return;
    }
    throw StepFailure(QStringLiteral("expected the pane %1 to show").arg(pane).toStdString());
}

// The entry of the tile's "View Content as" submenu that is on.
QString contentMode(Journey& journey, const QString& tile)
{
    openMenuOf(journey, tile);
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

// The separators of the open menu stand between groups of entries: never two in a row,
// never at its top or bottom.
void expectSeparatorsBetweenGroups(Journey& journey, const QString& what)
{
    const UiSnapshot shown = journey.ui();
    const UiWindow* menu = shown.menu();
    journey.expect(menu != nullptr, QStringLiteral("the menu of %1").arg(what));
    QStringList outline;
    bool previousSeparator = true;
    bool doubled = false;
    for (const UiItem& item : menu->items) {
        outline << (item.separator ? QStringLiteral("---") : item.text);
        doubled = doubled || (item.separator && previousSeparator);
        previousSeparator = item.separator;
    }
    journey.expect(!doubled && !previousSeparator, QStringLiteral("one separator between groups in the menu of %1: %2").arg(what, outline.join(QStringLiteral(" | "))));
}

// A widget in the dock, as the journey pins it.
QJsonObject pinnedWidget(const QString& kind, const QString& owner, int span)
{
    return { { "id", "custom:w-" + kind }, { "kind", "widget" }, { "widgetKind", kind }, { "widgetOwnerBundleIdentifier", owner }, { "widgetSpan", span },
        { "hiddenWidgetOwnerBundleIdentifiers", QJsonArray() }, { "folderBundleIdentifiers", QJsonArray() } };
}

// Turns the wheel over the settings pane until nothing moves any more, so that every
// row, value, help text and footnote has been on the screen once (each snapshot goes
// through the runner's word check).
void scrollPaneToEnd(Journey& journey)
{
    const auto area = [](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("paneLoader"); };
    try {
        scrollUntil(journey, area, [](const UiWindow&, const UiItem&) { return false; }, QStringLiteral("the end of the pane"), {});
    } catch (const StepFailure&) {
        // The pane's end: nothing moved any more.
    }
}

// The sidebar rows' names ("sidebar:<pane>"), from the top of the sidebar to its end.
QStringList sidebarPanes(Journey& journey)
{
    QStringList panes;
    const auto sidebar = [](const UiWindow&, const UiItem& i) { return i.objectName.startsWith(QLatin1String("sidebar:")); };
    try {
        scrollUntil(journey, sidebar, [](const UiWindow&, const UiItem&) { return false; }, QStringLiteral("the sidebar's end"), [&](const UiSnapshot& shown) {
            for (const UiWindow& w : shown.windows)
                for (const UiItem& i : w.items)
                    if (i.objectName.startsWith(QLatin1String("sidebar:")) && !panes.contains(i.objectName.mid(8)))
                        panes << i.objectName.mid(8);
        });
    } catch (const StepFailure&) {
    }
    // Back to the top, where the pane rows are looked for from.
    try {
        scrollUntil(journey, sidebar, [](const UiWindow&, const UiItem&) { return false; }, QStringLiteral("the sidebar's top"), {}, 4);
    } catch (const StepFailure&) {
    }
    return panes;
}

} // namespace

QList<Step> desktopWordsSteps()
{
    QList<Step> steps;

    steps << Step { "The folder tile's menu and its list name the desktop's file manager", [](Journey& journey) {
        const QStringList entries = openMenuOf(journey, tiles::documents);
        journey.expect(entries.contains(openInFileManager), QStringLiteral("\"%1\" in the folder's menu").arg(openInFileManager));
        journey.dismissMenus();
        // As a list, the folder opens as a menu whose last entry opens it in the file manager.
        const QString before = contentMode(journey, tiles::documents);
        openMenuOf(journey, tiles::documents);
        journey.chooseMenuEntry(QStringLiteral("View Content as/List"));
        journey.clickTile(tiles::documents);
        const UiSnapshot list = journey.waitForUi([](const UiSnapshot& ui) { return ui.menu() && ui.menuTitles().contains(QStringLiteral("notes.txt")); },
            10, QStringLiteral("the folder's list"));
        journey.expect(list.menuTitles().last() == openInFileManager, QStringLiteral("\"%1\" ending the folder's list").arg(openInFileManager));
        journey.screenshot(QStringLiteral("folder-list"));
        journey.dismissMenus();
        openMenuOf(journey, tiles::documents);
        journey.chooseMenuEntry(QStringLiteral("View Content as/") + before);
    } };

    steps << Step { "An application's Options name the desktop's file manager", [](Journey& journey) {
        for (const QString& tile : { tiles::terminal }) {
            const QStringList entries = openMenuOf(journey, tile);
            journey.expect(entries.contains(QStringLiteral("Options")), QStringLiteral("\"Options\" in the menu of %1: %2").arg(tile, entries.join(QStringLiteral(", "))));
            openSubmenu(journey, QStringLiteral("Options"), QStringLiteral("Show in ") + fileManagerName);
            journey.dismissMenus();
        }
    } };

    steps << Step { "The file manager tile's folders open in the file manager, and a command that fails says so in its name", [](Journey& journey) {
        // A folder that goes away while its menu is open: the file manager cannot show it.
        const QString folder = journey.home() + QStringLiteral("/Leftovers");
        QDir().mkpath(folder);
        openMenuOf(journey, tiles::fileManager);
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
        showSettingsPane(journey, QStringLiteral("behaviorSystemDock"));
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

    steps << Step { "The Permissions pane says what each row covers and that nothing is asked here, and offers nothing to press but a re-check", [](Journey& journey) {
        showSettingsPane(journey, QStringLiteral("permissions"));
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
        scrollUntil(journey, [](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("explanation"); },
            [](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("recheck"); }, QStringLiteral("the re-check button"), collect);
        journey.expect(titles.size() == 6, QStringLiteral("the six permissions, not %1").arg(titles.size()));
        journey.expect(buttons.isEmpty(), QStringLiteral("no button but the re-check, not %1").arg(buttons.join(QStringLiteral(", "))));
        // Each row says what it covers and that nobody asks; the location, with no
        // location service on this desktop, that there is none (as the weather says).
        const QString nobodyAsks = QStringLiteral("This desktop asks no permission for this; Palvo can use it as it is.");
        const QString noLocation = QStringLiteral("No location service runs on this desktop, so the Weather widget can't show local weather.");
        journey.expect(explanations.size() == 6 && explanations.filter(nobodyAsks).size() == 5 && explanations.contains(noLocation)
                && !explanations.contains(nobodyAsks),
            QStringLiteral("each block to say what it covers and that nobody asks, not %1").arg(explanations.join(QStringLiteral(" | "))));
        journey.screenshot(QStringLiteral("permissions-pane"));
        closeSettings(journey);
    } };

    steps << Step { "Shortcuts read as this desktop writes them", [](Journey& journey) {
        showSettingsPane(journey, QStringLiteral("windowManagement"));
        journey.waitForUi([](const UiSnapshot& ui) {
            const auto record = named(ui, QStringLiteral("recordButton"));
            return record && record->text == QLatin1String("Alt+Tab") && !named(ui, QStringLiteral("shortcutRefused"));
        }, 10, QStringLiteral("the window switcher's shortcut \"Alt+Tab\""));

        showSettingsPane(journey, QStringLiteral("startMenu"));
        journey.waitForUi([](const UiSnapshot& ui) {
            return ui.item([](const UiWindow&, const UiItem& i) { return i.text.contains(QLatin1String("the Ctrl+Alt+S hotkey")); }).has_value();
        }, 10, QStringLiteral("the start menu's hot key \"Ctrl+Alt+S\""));

        // A shortcut recorded with Super and Shift, then cleared again.
        showSettingsPane(journey, QStringLiteral("launchpad"));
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

    steps << Step { "A switcher shortcut the desktop keeps is shown as refused until another is recorded", [](Journey& journey) {
        showSettingsPane(journey, QStringLiteral("windowManagement"));
        const auto refusal = [&](bool shown) {
            journey.waitForUi([&](const UiSnapshot& ui) {
                const auto sentence = named(ui, QStringLiteral("shortcutRefused"));
                return shown ? sentence && sentence->text.startsWith(QLatin1String("The desktop keeps Alt+Tab for itself")) : !sentence;
            }, 10, shown ? QStringLiteral("the pane to say the desktop keeps Alt+Tab") : QStringLiteral("no refusal in the pane"));
        };
        const auto toggleSwitcher = [&] {
            clickNamed(journey, QStringLiteral("enableWindowSwitcher"));
            journey.ui();
        };
        refusal(false);
        // Another program takes Alt+Tab while the switcher is off; turned on, it finds the
        // keys taken.
        constexpr quint16 alt = 8;
        toggleSwitcher();
        // Palvo lets the keys go as it handles the switch.
        journey.waitUntil([&] { return journey.x().grabKey(QStringLiteral("Tab"), alt); }, 10, QStringLiteral("Alt+Tab free to take"));
        struct Release {
            Journey& journey;
            ~Release() { journey.x().ungrabKey(QStringLiteral("Tab"), alt); }
        } release { journey };
        toggleSwitcher();
        refusal(true);
        journey.waitForDrawnWindow(QStringLiteral("Settings"));
        journey.screenshot(QStringLiteral("switcher-shortcut-refused"));
        // The user records Ctrl+Tab instead: Palvo has it, the refusal goes.
        for (int attempt = 0; attempt < 3; ++attempt) {
            clickNamed(journey, QStringLiteral("recordButton"));
            try {
                journey.waitForUi([](const UiSnapshot& ui) {
                    const auto record = named(ui, QStringLiteral("recordButton"));
                    return record && record->text == QLatin1String("Type Shortcut");
                }, 3, QStringLiteral("the recorder to record"));
                break;
            } catch (const StepFailure&) {
                journey.expect(attempt < 2, QStringLiteral("the recorder to record"));
            }
        }
        journey.pressKey(QStringLiteral("Tab"), { QStringLiteral("Control_L") });
        journey.waitForUi([](const UiSnapshot& ui) {
            const auto record = named(ui, QStringLiteral("recordButton"));
            return record && record->text == QLatin1String("Ctrl+Tab");
        }, 10, QStringLiteral("the switcher's shortcut \"Ctrl+Tab\""));
        refusal(false);
        // Back to Alt+Tab once the other program lets it go.
        journey.x().ungrabKey(QStringLiteral("Tab"), alt);
        clickNamed(journey, QStringLiteral("resetShortcutButton"));
        journey.waitForUi([](const UiSnapshot& ui) {
            const auto record = named(ui, QStringLiteral("recordButton"));
            return record && record->text == QLatin1String("Alt+Tab");
        }, 10, QStringLiteral("the switcher's shortcut back at \"Alt+Tab\""));
        refusal(false);
        closeSettings(journey);
    } };

    steps << Step { "The dock's background menu shows one separator between its groups", [](Journey& journey) {
        journey.openTileMenu(tiles::trailingDivider);
        expectSeparatorsBetweenGroups(journey, QStringLiteral("the dock's background"));
        journey.dismissMenus();
    } };

    steps << Step { "Every widget face speaks this desktop's words, and its menu offers nothing that opens what the desktop lacks", [](Journey& journey) {
        const QString preferences = journey.home() + QStringLiteral("/.config/palvo/preferences/verinalt.Palvo.plist");
        const QString kept = preferences + QStringLiteral(".journey");
        journey.quitPalvo();
        QFile::remove(kept);
        journey.expect(QFile::copy(preferences, kept), QStringLiteral("the preferences kept aside"));
        const std::pair<const char*, const char*> widgets[] = { { "batteries", "verinalt.Palvo.batteries" }, { "calendar", "com.apple.iCal" },
            { "calendarDate", "com.apple.iCal" }, { "reminders", "com.apple.reminders" }, { "weather", "verinalt.Palvo.weather" },
            { "search", "verinalt.Palvo.search" }, { "nowPlaying", "verinalt.Palvo.now-playing" } };
        QJsonArray pinned = journeyPinnedItems();
        for (const auto& [kind, owner] : widgets)
            pinned.append(pinnedWidget(QString::fromLatin1(kind), QString::fromLatin1(owner), QLatin1String(kind) == QLatin1String("calendarDate") ? 1 : 2));
        writeDockPreferences(journey.home(), pinned, journeyTrailingItems(journey.home()));
        journey.startPalvo();
        QStringList ids { tiles::systemStatus };
        for (const auto& [kind, owner] : widgets)
            ids << QStringLiteral("pinned:custom:w-") + QString::fromLatin1(kind);
        for (const QString& id : ids)
            journey.tile(id);
        // The faces settle on what the desktop answered (no location, no batteries).
        journey.waitForUi([](const UiSnapshot& ui) { return ui.texts().contains(QStringLiteral("No location service on this desktop.")); },
            20, QStringLiteral("the weather face to say there is no location service"));
        journey.screenshot(QStringLiteral("widget-faces"));

        for (const QString& id : ids) {
            const QStringList entries = openMenuOf(journey, id);
            expectSeparatorsBetweenGroups(journey, id);
            for (const char* nothing : { "Open Battery Settings", "Open Activity Monitor" })
                journey.expect(!entries.contains(QString::fromLatin1(nothing)),
                    QStringLiteral("no \"%1\" in the menu of %2, with nothing to open: %3").arg(QString::fromLatin1(nothing), id, entries.join(QStringLiteral(", "))));
            journey.dismissMenus();
        }

        // Without a browser, the weather page says what is missing.
        openMenuOf(journey, QStringLiteral("pinned:custom:w-weather"));
        journey.chooseMenuEntry(QStringLiteral("Open Weather"));
        journey.waitForUi([](const UiSnapshot& ui) { return ui.texts().contains(QStringLiteral("No web browser is installed")); }, 10,
            QStringLiteral("the alert \"No web browser is installed\""));
        journey.screenshot(QStringLiteral("no-browser"));
        journey.clickText(QStringLiteral("OK"), QStringLiteral("Palvo"));
        journey.waitForUi([](const UiSnapshot& ui) { return !ui.texts().contains(QStringLiteral("No web browser is installed")); }, 10,
            QStringLiteral("the alert to close"));

        // The dock the other steps know.
        journey.quitPalvo();
        QFile::remove(preferences);
        journey.expect(QFile::rename(kept, preferences), QStringLiteral("the preferences put back"));
        journey.startPalvo();
        journey.tile(tiles::trash);
    } };

    steps << Step { "Every settings pane speaks this desktop's words, row by row", [](Journey& journey) {
        showSettingsPane(journey, QStringLiteral("profiles"));
        const QStringList panes = sidebarPanes(journey);
        journey.expect(panes.size() >= 20, QStringLiteral("the sidebar's panes, not only %1").arg(panes.join(QStringLiteral(", "))));
        for (const QString& pane : panes) {
            showSettingsPane(journey, pane);
            scrollPaneToEnd(journey);
        }
        closeSettings(journey);
    } };

    return steps;
}

} // namespace palvo::journey

// The user's applications on this desktop: started from the launchpad and the start
// menu as from a tile, a desktop entry dragged in from another application onto a place
// of the dock, taken out again through its menu, and a first start that brings in the
// favourites the desktop already keeps.

#include "tests/journeys/DragSource.h"
#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <algorithm>

namespace palvo::journey {

namespace {

// The applications the steps start, as the window manager lists their windows.
const QString kEditorWindow = QStringLiteral("^Mousepad$");
const QString kPlayerWindow = QStringLiteral("^mpv$");
const QString kPlayerTile = QStringLiteral("pinned:app:mpv");
const QString kDropPlaceholder = QStringLiteral("drop-preview");

// Whether `id` stands right between `left` and `right` in the dock's order.
bool standsBetween(const QStringList& order, const QString& id, const QString& left, const QString& right)
{
    const qsizetype at = order.indexOf(id);
    return at > 0 && at + 1 < order.size() && order.at(at - 1) == left && order.at(at + 1) == right;
}

bool logHolds(Journey& journey, qsizetype from, const QString& text)
{
    const QStringList& log = journey.palvo().log();
    return std::any_of(log.begin() + std::min(from, log.size()), log.end(), [&](const QString& line) { return line.contains(text); });
}

// Waits for the application's window, then closes it again.
void expectStartedAndClose(Journey& journey, const QString& window, const QString& screenshot)
{
    const XWindow opened = journey.waitForClient(window, 30);
    journey.screenshot(screenshot);
    journey.closeClients(window);
    journey.expect(!opened.title.isEmpty() || !opened.className.isEmpty(), QStringLiteral("the window has a name"));
}

// The pinned tiles from left to right, with the place a drag would drop on.
QList<UiItem> pinnedTiles(const UiSnapshot& ui)
{
    QList<UiItem> tiles;
    for (const UiWindow& w : ui.windows)
        if (w.className.contains(QLatin1String("MainWindow")))
            for (const UiItem& i : w.items)
                if (i.tileId.startsWith(QLatin1String("pinned:")) || i.tileId == kDropPlaceholder)
                    tiles << i;
    std::sort(tiles.begin(), tiles.end(), [](const UiItem& a, const UiItem& b) { return a.frame.x() < b.frame.x(); });
    // One item per tile: the tile's own, the widest of its items.
    QList<UiItem> unique;
    for (const UiItem& tile : tiles) {
        auto same = std::find_if(unique.begin(), unique.end(), [&](const UiItem& u) { return u.tileId == tile.tileId; });
        if (same == unique.end())
            unique << tile;
        else if (tile.frame.width() > same->frame.width())
            *same = tile;
    }
    std::sort(unique.begin(), unique.end(), [](const UiItem& a, const UiItem& b) { return a.frame.x() < b.frame.x(); });
    return unique;
}

QStringList tileIds(const QList<UiItem>& tiles)
{
    QStringList ids;
    for (const UiItem& tile : tiles)
        ids << tile.tileId;
    return ids;
}

// The launchpad's search for `query`, then a click on the application's name or Return.
void launchFromLaunchpad(Journey& journey, const QString& query, const QString& name, bool byReturn)
{
    journey.clickTile(tiles::launchpad);
    journey.waitForWindow(QStringLiteral("Launchpad"));
    // Keys reach the search once the launchpad has the keyboard.
    journey.waitForKeyboard(QStringLiteral("Launchpad"));
    journey.x().type(query);
    // The grid filters as the letters arrive: its cards stand where they end up once the
    // search reads the whole query.
    journey.waitForUi([&](const UiSnapshot& ui) {
        const auto field = ui.item([](const UiWindow& w, const UiItem& i) { return w.title == QLatin1String("Launchpad") && i.objectName == QLatin1String("searchField"); });
        return field && field->text == query;
    }, 10, QStringLiteral("the launchpad's search to read \"%1\"").arg(query));
    journey.waitForText(name);
    if (byReturn)
        journey.pressKey(QStringLiteral("Return"));
    else
        journey.clickText(name, QStringLiteral("Launchpad"));
    journey.waitForNoWindow(QStringLiteral("Launchpad"));
}

void launchFromStartMenu(Journey& journey, const QString& query, const QString& bundleIdentifier)
{
    journey.clickTile(tiles::startMenu);
    journey.waitForWindow(QStringLiteral("Start Menu"));
    // Keys reach the search field once the menu has the keyboard; the search keeps what
    // was typed the last time, so the query is typed over it.
    journey.waitForKeyboard(QStringLiteral("Start Menu"));
    const auto searchText = [&] {
        return journey.ui().item([](const UiWindow& w, const UiItem& i) { return w.title == QLatin1String("Start Menu") && i.objectName == QLatin1String("searchField"); })
            .value_or(UiItem {})
            .text;
    };
    for (int attempt = 0; attempt < 3 && searchText() != query; ++attempt) {
        journey.pressKey(QStringLiteral("a"), { QStringLiteral("Control_L") });
        journey.x().type(query);
        journey.x().sync();
        try {
            journey.waitUntil([&] { return searchText() == query; }, 3, QStringLiteral("the search to read \"%1\"").arg(query));
        } catch (const StepFailure&) {
        }
    }
    journey.expect(searchText() == query, QStringLiteral("the start menu's search to read \"%1\" (it reads \"%2\")").arg(query, searchText()));
    const UiItem app = journey.settledItem([&](const UiWindow& w, const UiItem& i) {
        return w.title == QLatin1String("Start Menu") && i.objectName == QStringLiteral("app:") + bundleIdentifier;
    }, QStringLiteral("the start menu's %1").arg(bundleIdentifier));
    journey.x().click(app.frame.center());
    journey.waitForNoWindow(QStringLiteral("Start Menu"));
}

// The first button held down while another application drags (let go also when the step
// fails on the way).
class HandHolding {
public:
    explicit HandHolding(X11Driver& x) : x_(x)
    {
        x_.press(1);
        x_.sync();
    }
    ~HandHolding()
    {
        x_.release(1);
        x_.sync();
    }

private:
    X11Driver& x_;
};

// GNOME Shell's favourites as the desktop keeps them: its schema compiled into a folder of
// the home, and the list in GSettings' key file (the session has no dconf).
void writeShellFavorites(Journey& journey, const QStringList& ids)
{
    const QString schemas = journey.home() + QStringLiteral("/.local/share/journey-schemas");
    QDir().mkpath(schemas);
    QFile schema(schemas + QStringLiteral("/org.gnome.shell.gschema.xml"));
    journey.expect(schema.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && schema.write("<schemalist>\n  <schema id=\"org.gnome.shell\" path=\"/org/gnome/shell/\">\n"
                            "    <key name=\"favorite-apps\" type=\"as\"><default>[]</default></key>\n  </schema>\n</schemalist>\n") > 0,
        QStringLiteral("the shell's schema written"));
    schema.close();
    QProcess compile;
    compile.start(QStringLiteral("glib-compile-schemas"), { schemas });
    journey.expect(compile.waitForFinished(30000) && compile.exitCode() == 0,
        QStringLiteral("the schema compiled: %1").arg(QString::fromLocal8Bit(compile.readAllStandardError())));
    QStringList quoted;
    for (const QString& id : ids)
        quoted << QStringLiteral("'%1'").arg(id);
    const QString keyfile = journey.home() + QStringLiteral("/.config/glib-2.0/settings/keyfile");
    QDir().mkpath(QFileInfo(keyfile).path());
    QFile settings(keyfile);
    journey.expect(settings.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && settings.write(("[org/gnome/shell]\nfavorite-apps=[" + quoted.join(QStringLiteral(", ")) + "]\n").toUtf8()) > 0,
        QStringLiteral("the favourites written"));
    qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
    qputenv("GSETTINGS_BACKEND", "keyfile");
}

// Palvo's preferences as a first start finds them: the welcome seen, nothing in the dock yet.
void writeFirstStartPreferences(Journey& journey)
{
    QFile preferences(journey.home() + QStringLiteral("/.config/palvo/preferences/verinalt.Palvo.plist"));
    journey.expect(preferences.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && preferences.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                 "<plist version=\"1.0\">\n<dict>\n<key>palvo.initialOnboardingCompleted</key><true/>\n</dict>\n</plist>\n")
                > 0,
        QStringLiteral("the first start's preferences written"));
}

} // namespace

QList<Step> appsSteps()
{
    QList<Step> steps;

    steps << Step { "The text editor and the media player start from the launchpad, by a click and by Return", [](Journey& journey) {
        journey.closeClients(QStringLiteral("^XTerm$|^xterm$"));
        launchFromLaunchpad(journey, QStringLiteral("mousepad"), QStringLiteral("Mousepad"), false);
        expectStartedAndClose(journey, kEditorWindow, QStringLiteral("launchpad-editor"));
        launchFromLaunchpad(journey, QStringLiteral("mousepad"), QStringLiteral("Mousepad"), true);
        expectStartedAndClose(journey, kEditorWindow, QStringLiteral("launchpad-editor-return"));
        launchFromLaunchpad(journey, QStringLiteral("mpv"), QStringLiteral("mpv Media Player"), false);
        expectStartedAndClose(journey, kPlayerWindow, QStringLiteral("launchpad-player"));
    } };

    steps << Step { "The text editor and the media player start from the start menu", [](Journey& journey) {
        launchFromStartMenu(journey, QStringLiteral("mousepad"), QStringLiteral("org.xfce.mousepad"));
        expectStartedAndClose(journey, kEditorWindow, QStringLiteral("start-menu-editor"));
        launchFromStartMenu(journey, QStringLiteral("mpv"), QStringLiteral("mpv"));
        expectStartedAndClose(journey, kPlayerWindow, QStringLiteral("start-menu-player"));
    } };

    steps << Step { "A desktop entry dragged from another application lands where it is dropped", [](Journey& journey) {
        journey.restPointer();
        // Read off a dock that stands still: a closed application's tile may still be going.
        QList<QRect> last;
        const QList<UiItem> before = pinnedTiles(journey.waitForUi([&](const UiSnapshot& ui) {
            QList<QRect> frames;
            for (const UiItem& tile : pinnedTiles(ui))
                frames << tile.frame;
            const bool still = frames.size() >= 4 && frames == last;
            last = frames;
            return still;
        }, 10, QStringLiteral("the pinned tiles standing still")));
        journey.expect(!tileIds(before).contains(kPlayerTile), QStringLiteral("the media player not in the dock to begin with"));
        // Between the second and the third pinned tile: neither the start nor the end.
        const UiItem left = before.at(1);
        const UiItem right = before.at(2);
        const QPoint place((left.frame.right() + right.frame.left()) / 2, left.frame.center().y());

        DragSource source({ QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/mpv.desktop")) });
        journey.expect(source.isConnected(), QStringLiteral("the drag's own connection"));
        const qsizetype mark = journey.logMark();
        const auto serve = [&] { journey.palvo().pump(); };
        {
            // Held where no window is, as a hand holds it from the other application.
            const QSize screen = journey.x().screenSize();
            journey.x().movePointer(QPoint(screen.width() / 2, screen.height() / 4));
            HandHolding button(journey.x());
            const QPoint above(place.x(), place.y() - 200);
            for (int i = 0; i <= 12; ++i) {
                const QPoint at = above + (place - above) * i / 12;
                journey.x().movePointer(at);
                journey.x().sync();
                source.moveTo(at, serve);
            }
            journey.waitUntil([&] {
                source.moveTo(place, serve);
                return source.targetAccepts() && logHolds(journey, mark, QStringLiteral("drag entered: kind=app"));
            }, 10, QStringLiteral("the dock to take the entry"));
            // The dock shows where the entry would land: there.
            QStringList shown;
            try {
                journey.waitForUi([&](const UiSnapshot& ui) {
                    shown = tileIds(pinnedTiles(ui));
                    return standsBetween(shown, kDropPlaceholder, left.tileId, right.tileId);
                }, 10, QStringLiteral("the drop's placeholder between %1 and %2").arg(left.tileId, right.tileId));
            } catch (const StepFailure& failure) {
                throw StepFailure(QStringLiteral("%1 (the dock: %2)").arg(QString::fromStdString(failure.what()), shown.join(QStringLiteral(", "))).toStdString());
            }
            // Pictured once the dock stands still around it.
            QImage last;
            journey.waitUntil([&] {
                serve();
                const QImage now = journey.x().screenshot(journey.chrome());
                const bool still = !now.isNull() && now == last;
                last = now;
                return still;
            }, 10, QStringLiteral("the dock to stand still around the placeholder"));
            journey.screenshot(QStringLiteral("entry-drag-placeholder"));
            journey.expect(source.drop(serve), QStringLiteral("the dock to take the drop"));
        }
        journey.restPointer();
        // The tile comes in from where the dock showed the application before (its recent
        // applications): its place is judged once it got there.
        QStringList order;
        try {
            journey.waitForUi([&](const UiSnapshot& ui) {
                order = tileIds(pinnedTiles(ui));
                return standsBetween(order, kPlayerTile, left.tileId, right.tileId);
            }, 10, QStringLiteral("the media player between %1 and %2").arg(left.tileId, right.tileId));
        } catch (const StepFailure& failure) {
            throw StepFailure(QStringLiteral("%1 (the dock: %2)").arg(QString::fromStdString(failure.what()), order.join(QStringLiteral(", "))).toStdString());
        }
        journey.screenshot(QStringLiteral("entry-dropped"));
    } };

    steps << Step { "Remove from Dock takes a pinned application out of the dock", [](Journey& journey) {
        if (!journey.ui().tile(kPlayerTile)) {
            // Run alone: the media player pinned as a user pins it, from its running tile.
            launchFromStartMenu(journey, QStringLiteral("mpv"), QStringLiteral("mpv"));
            journey.waitForClient(kPlayerWindow, 30);
            journey.openTileMenu(QStringLiteral("running:mpv"));
            journey.chooseMenuEntry(QStringLiteral("Options/Keep in Dock"));
            journey.waitForUi([](const UiSnapshot& ui) { return ui.tile(kPlayerTile).has_value(); }, 10, QStringLiteral("the media player pinned"));
            journey.closeClients(kPlayerWindow);
        }
        // Clicked at rest: a tile still sliding into its place leaves another under the pointer.
        journey.restPointer();
        journey.settledItem([](const UiWindow& w, const UiItem& i) { return w.className.contains(QLatin1String("MainWindow")) && i.tileId == kPlayerTile; },
            QStringLiteral("the media player's tile at rest"));
        QStringList others = tileIds(pinnedTiles(journey.ui()));
        others.removeAll(kPlayerTile);
        const QStringList entries = journey.openTileMenu(kPlayerTile);
        journey.expect(entries.contains(QStringLiteral("Remove from Dock")) && entries.contains(QStringLiteral("Options")),
            QStringLiteral("Remove from Dock in the application's menu (%1)").arg(entries.join(QStringLiteral(", "))));
        journey.chooseMenuEntry(QStringLiteral("Remove from Dock"));
        QStringList left;
        journey.waitForUi([&](const UiSnapshot& ui) {
            left = tileIds(pinnedTiles(ui));
            return !ui.tile(kPlayerTile).has_value();
        }, 10, QStringLiteral("the media player's tile to go"));
        journey.expect(left == others, QStringLiteral("every other tile kept (%1, was %2)").arg(left.join(QStringLiteral(", ")), others.join(QStringLiteral(", "))));
        // Not pinned, the menu offers keeping it, not removing it.
        launchFromStartMenu(journey, QStringLiteral("mpv"), QStringLiteral("mpv"));
        journey.waitForClient(kPlayerWindow, 30);
        const QStringList running = journey.openTileMenu(QStringLiteral("running:mpv"));
        journey.dismissMenus();
        journey.expect(!running.contains(QStringLiteral("Remove from Dock")), QStringLiteral("no Remove from Dock for a running application"));
        journey.closeClients(kPlayerWindow);
    } };

    steps << Step { "The first start brings in the desktop's favourites in their order", [](Journey& journey) {
        journey.quitPalvo();
        writeFirstStartPreferences(journey);
        const QStringList favorites { QStringLiteral("mpv.desktop"), QStringLiteral("palvo-journey-gone.desktop"), QStringLiteral("debian-xterm.desktop"),
            QStringLiteral("org.xfce.mousepad.desktop") };
        writeShellFavorites(journey, favorites);
        journey.startPalvo();
        const QStringList expected { kPlayerTile, QStringLiteral("pinned:app:debian-xterm"), QStringLiteral("pinned:app:org.xfce.mousepad") };
        QStringList shown;
        journey.waitForUi([&](const UiSnapshot& ui) {
            shown = tileIds(pinnedTiles(ui));
            shown.removeIf([&](const QString& id) { return !expected.contains(id); });
            return shown == expected && ui.tile(tiles::trash).has_value();
        }, 20, QStringLiteral("the favourites in their order and the Trash (the dock: %1)").arg(shown.join(QStringLiteral(", "))));
        journey.screenshot(QStringLiteral("favourites-imported"));
    } };

    return steps;
}

} // namespace palvo::journey

// Other applications' windows and the dock's screen space: a maximized window under each
// behaviour the user can choose, a full-screen window and the dwell at the edge that
// brings the dock back, the dock staying transparent with its menu open, and where the
// menus stand against the chrome.

#include "tests/journeys/EdgeJourney.h"
#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace palvo::journey {

namespace {

const QString kMaximizedTitle = QStringLiteral("Palvo journey maximized");
const QString kFullScreenTitle = QStringLiteral("Palvo journey full screen");
const QString kBackdropTitle = QStringLiteral("Palvo journey backdrop");
const QString kCoveredTitle = QStringLiteral("Palvo journey previewed");

bool isDockWindow(const UiWindow& window) { return window.className.contains(QLatin1String("MainWindow")); }

QRect dockWindowFrame(Journey& journey)
{
    QRect frame;
    journey.waitForUi([&](const UiSnapshot& ui) {
        const UiWindow* dock = ui.window(isDockWindow);
        if (dock)
            frame = dock->frame;
        return dock != nullptr;
    }, 10, QStringLiteral("the dock window"));
    return frame;
}

// Hidden: no more than its strip is left on the screen.
bool dockHidden(Journey& journey) { return dockWindowFrame(journey).top() >= journey.x().screenSize().height() - 3; }
bool dockShown(Journey& journey) { return std::abs(dockWindowFrame(journey).bottom() - (journey.x().screenSize().height() - 1)) <= 1; }

void waitForDockHidden(Journey& journey, const QString& why)
{
    journey.waitUntil([&] { return dockHidden(journey); }, 10, QStringLiteral("the dock to hide ") + why);
}

void waitForDockShown(Journey& journey, const QString& why)
{
    journey.waitUntil([&] { return dockShown(journey); }, 10, QStringLiteral("the dock to show ") + why);
}

} // namespace

void restartWith(Journey& journey, const QList<std::pair<QString, QString>>& values)
{
    journey.quitPalvo();
    const QString path = journey.home() + QStringLiteral("/.config/palvo/preferences/verinalt.Palvo.plist");
    QFile file(path);
    journey.expect(file.open(QIODevice::ReadOnly), QStringLiteral("Palvo's preferences to read"));
    QString plist = QString::fromUtf8(file.readAll());
    file.close();
    for (const auto& [key, value] : values) {
        plist.remove(QRegularExpression(QStringLiteral("\\s*<key>%1</key>\\s*<[^>]*?(/>|>[^<]*</[a-z]+>)").arg(QRegularExpression::escape(key))));
        if (!value.isEmpty()) {
            const qsizetype dict = plist.indexOf(QStringLiteral("<dict>"));
            journey.expect(dict >= 0, QStringLiteral("a dictionary in Palvo's preferences"));
            plist.insert(dict + 6, QStringLiteral("\n<key>%1</key>%2").arg(key, value));
        }
    }
    journey.expect(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(plist.toUtf8()) > 0,
        QStringLiteral("Palvo's preferences to write"));
    file.close();
    journey.startPalvo();
    journey.chrome();
    // An autohiding dock starts hidden, with nothing but its strip drawn.
    const bool hides = std::any_of(values.cbegin(), values.cend(), [](const auto& value) {
        return value.first == QLatin1String("palvo.autohidesWindow") && value.second == QLatin1String("<true/>");
    });
    if (!hides)
        journey.waitForDrawnWindow(QStringLiteral("Palvo"));
}

QString plistString(const QString& value) { return QStringLiteral("<string>%1</string>").arg(value); }

namespace {

using edge_steps::currentState;
using edge_steps::startTerminal;

bool isMaximized(const XWindow& w)
{
    return w.states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) && w.states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

void maximize(Journey& journey, const XWindow& window)
{
    journey.x().setWindowState(window.id, true, QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
    journey.waitUntil([&] { return isMaximized(currentState(journey, window)); }, 10, QStringLiteral("the window manager to maximize the window"));
}

// The dock's band outside its chrome shows what lies behind the dock: counts the pixels
// there that are black (a band drawn without its transparency).
int blackPixelsBesideChrome(const QImage& screen, const QRect& band, const QRect& chrome, const QRect& menu)
{
    int black = 0;
    const QRect area = band.intersected(screen.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // The chrome's rounded corners and shadow lie a few pixels around it.
            if (chrome.adjusted(-12, -12, 12, 12).contains(x, y) || menu.adjusted(-12, -12, 12, 12).contains(x, y))
                continue;
            const QRgb p = screen.pixel(x, y);
            if (qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) < 16)
                ++black;
        }
    return black;
}

// The windows no window manager places, for a failure's report.
QString unmanagedWindows(Journey& journey)
{
    QString text;
    for (const XWindow& w : journey.x().overrideRedirectWindows())
        text += QStringLiteral(" \"%1\" at %2,%3 %4x%5").arg(w.title).arg(w.frame.x()).arg(w.frame.y()).arg(w.frame.width()).arg(w.frame.height());
    return text;
}

// Opens the dock's background menu with a secondary click on the chrome beside the tiles.
const UiWindow openBackgroundMenu(Journey& journey, const QPoint& at)
{
    journey.x().click(at, 3);
    const UiSnapshot shown = journey.waitForUi([](const UiSnapshot& ui) { return ui.menu() != nullptr && !ui.menu()->items.isEmpty(); }, 10,
        QStringLiteral("the dock's background menu"));
    const UiWindow menu = *shown.menu();
    journey.expect(shown.menuTitles().contains(QStringLiteral("Edit Dock...")), QStringLiteral("the background menu (Edit Dock...) to open"));
    return menu;
}

// A point of the chrome beside its tiles, where the background takes the click.
QPoint chromeBackground(Journey& journey, bool vertical)
{
    const QRect chrome = journey.chrome();
    QRect tiles;
    for (const UiItem& item : [&] {
             QList<UiItem> found;
             const UiSnapshot ui = journey.ui();
             if (const UiWindow* dock = ui.window(isDockWindow))
                 for (const UiItem& i : dock->items)
                     if (!i.tileId.isEmpty())
                         found << i;
             return found;
         }())
        tiles = tiles.united(item.frame);
    if (vertical)
        return QPoint(chrome.center().x(), tiles.isValid() ? (tiles.bottom() + chrome.bottom()) / 2 + 1 : chrome.bottom() - 3);
    return QPoint(tiles.isValid() ? (chrome.left() + tiles.left()) / 2 : chrome.left() + 3, chrome.center().y());
}

// The chrome and the tiles' frames, to tell when a magnified dock has stopped growing.
QList<QRect> dockLayout(Journey& journey)
{
    QList<QRect> frames;
    const UiSnapshot ui = journey.ui();
    if (const UiWindow* dock = ui.window(isDockWindow))
        for (const UiItem& i : dock->items)
            if (!i.tileId.isEmpty() || i.objectName == QLatin1String("chrome"))
                frames << i.frame;
    return frames;
}

// Rests the pointer on the chrome beside the tiles and returns where. A magnified dock
// grows under the pointer and its first tile moves out towards the chrome's end: the
// place is looked for again in the grown dock, once it stands still, until the pointer
// is beside the tiles there.
QPoint restOnChromeBackground(Journey& journey)
{
    QPoint at = chromeBackground(journey, false);
    for (int tries = 0; tries < 8; ++tries) {
        journey.x().movePointer(at);
        QList<QRect> last;
        int still = 0;
        journey.waitUntil([&] {
            const QList<QRect> now = dockLayout(journey);
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 3;
        }, 10, QStringLiteral("the dock to stand still under the pointer"));
        const QPoint settled = chromeBackground(journey, false);
        if (std::abs(settled.x() - at.x()) <= 2)
            return at;
        at = settled;
    }
    throw StepFailure("no place beside the tiles that stays there under the pointer");
}

} // namespace

QList<Step> windowSteps()
{
    QList<Step> steps;

    steps << Step { "A maximized window hides the dock, ends at it, or lies under it, as the user chose", [](Journey& journey) {
        const QSize screen = journey.x().screenSize();
        journey.closeClients(QStringLiteral("^XTerm$|^xterm$"));
        XWindow terminal;
        for (const QString& behaviour : { QStringLiteral("hidePalvo"), QStringLiteral("resizeWindow"), QStringLiteral("ignore") }) {
            restartWith(journey, { { QStringLiteral("palvo.maximizedWindowBehavior"), plistString(behaviour) } });
            if (!terminal.id) {
                terminal = startTerminal(journey, kMaximizedTitle);
                maximize(journey, terminal);
            }
            journey.restPointer();
            const QString picture = QStringLiteral("maximized-") + behaviour;
            if (behaviour == QLatin1String("hidePalvo")) {
                waitForDockHidden(journey, QStringLiteral("under the maximized window"));
                const XWindow w = currentState(journey, terminal);
                journey.expect(isMaximized(w), QStringLiteral("the window to stay maximized"));
                journey.expect(w.outerFrame.bottom() >= screen.height() - 2, QStringLiteral("the maximized window to reach the screen's edge"));
                journey.screenshot(picture);
            } else if (behaviour == QLatin1String("resizeWindow")) {
                waitForDockShown(journey, QStringLiteral("beside the maximized window"));
                const QRect dock = dockWindowFrame(journey);
                journey.waitUntil([&] { return currentState(journey, terminal).outerFrame.bottom() < dock.top(); }, 10,
                    QStringLiteral("the maximized window to end at the dock (its frame %1)").arg(currentState(journey, terminal).outerFrame.bottom()));
                journey.expect(isMaximized(currentState(journey, terminal)), QStringLiteral("the window to stay maximized at the dock"));
                journey.expect(journey.x().workArea().bottom() < dock.top(), QStringLiteral("the work area to leave the dock's band out"));
                journey.screenshot(picture);
            } else {
                // The space the dock kept is the window's again, and it is still maximized.
                journey.waitUntil([&] { return currentState(journey, terminal).outerFrame.bottom() >= screen.height() - 2; }, 10,
                    QStringLiteral("the maximized window to take the whole screen again"));
                journey.expect(isMaximized(currentState(journey, terminal)), QStringLiteral("the window to be maximized still"));
                journey.expect(journey.x().workArea().bottom() >= screen.height() - 1, QStringLiteral("the whole screen in the work area"));
                journey.expect(dockShown(journey), QStringLiteral("the dock shown over the maximized window"));
                journey.screenshot(picture);
            }
        }
        journey.closeClients(QStringLiteral("^") + kMaximizedTitle + QStringLiteral("$"));
        restartWith(journey, { { QStringLiteral("palvo.maximizedWindowBehavior"), QString() } });
    } };

    steps << Step { "A full-screen window hides the dock, and a dwell at the edge brings it over the window", [](Journey& journey) {
        const QSize screen = journey.x().screenSize();
        // Beside the tiles: a tile under the pointer would open its own surfaces.
        const QPoint edge(chromeBackground(journey, false).x(), screen.height() - 1);
        const XWindow window = startTerminal(journey, kFullScreenTitle, { QStringLiteral("-bg"), QStringLiteral("white") });
        journey.x().setWindowState(window.id, true, QStringLiteral("_NET_WM_STATE_FULLSCREEN"));
        journey.waitUntil([&] { return currentState(journey, window).states.contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")); }, 10,
            QStringLiteral("the window manager to make the window full screen"));
        journey.restPointer();
        waitForDockHidden(journey, QStringLiteral("under the full-screen window"));
        // The pointer rests on the screen's last row, below the dock's place.
        journey.x().movePointer(edge);
        waitForDockShown(journey, QStringLiteral("after the dwell at the edge"));
        // Shown over the full-screen window: the chrome's place no longer shows the window's white.
        const QRect shownChrome = journey.chrome();
        journey.waitUntil([&] {
            const QImage picture = journey.x().screenshot(shownChrome);
            int white = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if ((picture.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                        ++white;
            return white * 2 < picture.width() * picture.height();
        }, 10, QStringLiteral("the dock drawn over the full-screen window (windows above the window manager's:%1)").arg(unmanagedWindows(journey)));
        journey.screenshot(QStringLiteral("dock-over-full-screen"));
        journey.restPointer();
        waitForDockHidden(journey, QStringLiteral("again once the pointer left"));
        journey.closeClients(QStringLiteral("^") + kFullScreenTitle + QStringLiteral("$"));
        waitForDockShown(journey, QStringLiteral("once the full-screen window closed"));
    } };

    steps << Step { "The dock stays transparent beside its chrome while its menu is open, magnified or not", [](Journey& journey) {
        // A window of one colour behind the dock: whatever the dock leaves clear shows it.
        const XWindow backdrop = startTerminal(journey, kBackdropTitle, { QStringLiteral("-bg"), QStringLiteral("#3a6ea5") });
        maximize(journey, backdrop);
        for (const bool magnifies : { false, true }) {
            // Magnified, the tiles grow out of the chrome as the pointer comes to open the
            // menu, and shrink back into it once the pointer has gone to the menu.
            if (magnifies)
                restartWith(journey, { { QStringLiteral("palvo.dockSettings.magnification"), QStringLiteral("<true/>") },
                                         { QStringLiteral("palvo.dockSettings.largeSize"), QStringLiteral("<real>96</real>") } });
            const QString magnification = magnifies ? QStringLiteral("magnified") : QStringLiteral("unmagnified");
            journey.restPointer();
            for (int attempt = 0; attempt < 7; ++attempt) {
                const QPoint background = restOnChromeBackground(journey);
                const QRect dock = dockWindowFrame(journey);
                // Grown tiles stand above the chrome until they have shrunk back: the
                // columns over the chrome are left out, the rest of the band is looked at.
                const QRect chrome = journey.chrome();
                const QRect excluded = magnifies ? QRect(chrome.left(), dock.top(), chrome.width(), dock.height()) : chrome;
                const UiWindow menu = openBackgroundMenu(journey, background);
                // The band turns black only once the dock has answered the pointer leaving it
                // for the menu: it is looked at again and again while the menu stays open.
                QImage picture;
                int black = 0;
                for (int look = 0; look < 40 && black == 0; ++look) {
                    picture = journey.x().screenshot();
                    black = blackPixelsBesideChrome(picture, dock, excluded, menu.frame);
                }
                if (black > 0)
                    journey.screenshot(QStringLiteral("black-band-%1-%2").arg(magnification).arg(attempt));
                journey.expect(black == 0, QStringLiteral("no black beside the chrome with the menu open, %1 (%2 black pixels, try %3)")
                                               .arg(magnification).arg(black).arg(attempt + 1));
                journey.dismissMenus();
            }
        }
        journey.closeClients(QStringLiteral("^") + kBackdropTitle + QStringLiteral("$"));
        restartWith(journey, { { QStringLiteral("palvo.dockSettings.magnification"), QString() }, { QStringLiteral("palvo.dockSettings.largeSize"), QString() } });
    } };

    steps << Step { "A magnified dock leaves the edge past its reach to the windows behind", [](Journey& journey) {
        restartWith(journey, { { QStringLiteral("palvo.dockSettings.magnification"), QStringLiteral("<true/>") },
                                 { QStringLiteral("palvo.dockSettings.largeSize"), QStringLiteral("<real>96</real>") } });
        journey.restPointer();
        const QSize screen = journey.x().screenSize();
        const QRect atRest = journey.tile(tiles::terminal).frame;
        const QPoint on = atRest.center();
        journey.x().movePointer(on);
        journey.waitUntil([&] { return journey.tile(tiles::terminal).frame.width() > atRest.width() + 10; }, 10,
            QStringLiteral("the terminal's tile magnified"));
        const xcb_window_t dock = journey.x().windowUnderPointer();
        journey.expect(dock != xcb_window_t(XCB_WINDOW_NONE), QStringLiteral("the dock under the pointer on its tile"));
        // The hand slides along the edge, past the chrome's end, to the screen's corner.
        const QPoint corner(screen.width() - 2, on.y());
        for (int i = 1; i <= 16; ++i) {
            journey.x().movePointer(on + (corner - on) * i / 16);
            journey.ui();
        }
        journey.waitUntil([&] { return journey.x().windowUnderPointer() != dock; }, 10,
            QStringLiteral("the edge far past the dock left to the windows behind it"));
        journey.waitUntil([&] { return journey.tile(tiles::terminal).frame == atRest; }, 10, QStringLiteral("the dock at rest"));
        journey.restPointer();
        restartWith(journey, { { QStringLiteral("palvo.dockSettings.magnification"), QString() }, { QStringLiteral("palvo.dockSettings.largeSize"), QString() } });
    } };

    steps << Step { "A dragged tile's picture follows the pointer past the chrome's end", [](Journey& journey) {
        // A window of one colour behind the dock: the picture is what differs from it.
        const QRgb backdropColour = qRgb(0x3a, 0x6e, 0xa5);
        const XWindow backdrop = startTerminal(journey, kBackdropTitle, { QStringLiteral("-bg"), QStringLiteral("#3a6ea5") });
        maximize(journey, backdrop);
        journey.restPointer();
        const QRect chrome = journey.chrome();
        const UiItem terminal = journey.tile(tiles::terminal);
        const QPoint from = terminal.frame.center();
        // Well past the chrome's end, where no tile stands.
        const QPoint past(chrome.right() + terminal.frame.width() * 2, from.y());
        journey.x().movePointer(from);
        journey.ui();
        journey.x().press(1);
        journey.ui();
        for (int i = 1; i <= 16; ++i) {
            journey.x().movePointer(from + (past - from) * i / 16);
            journey.ui();
        }
        // The picture is the tile's size, centred on the pointer along the dock.
        const QRect picture(past.x() - terminal.frame.width() / 4, terminal.frame.top() + terminal.frame.height() / 4, terminal.frame.width() / 2,
            terminal.frame.height() / 2);
        int drawn = 0;
        journey.waitUntil([&] {
            const QImage shown = journey.x().screenshot(picture);
            drawn = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if ((shown.pixel(x, y) & 0xFFFFFF) != (backdropColour & 0xFFFFFF))
                        ++drawn;
            return drawn * 4 > shown.width() * shown.height();
        }, 10, QStringLiteral("the dragged tile's picture beyond the chrome's end"));
        journey.screenshot(QStringLiteral("dragged-past-the-chrome"));
        // Back to its place before it is let go: the dock stays as it was.
        for (int i = 15; i >= 0; --i) {
            journey.x().movePointer(from + (past - from) * i / 16);
            journey.ui();
        }
        journey.x().release(1);
        journey.ui();
        journey.restPointer();
        journey.waitUntil([&] { return journey.tile(tiles::terminal).frame == terminal.frame; }, 10, QStringLiteral("the terminal's tile back in its place"));
        journey.closeClients(QStringLiteral("^") + kBackdropTitle + QStringLiteral("$"));
    } };

    steps << Step { "The first-run hint stands above the dock and the tiles' tooltip and previews", [](Journey& journey) {
        // The terminal's tile shows previews of its window.
        startTerminal(journey, kCoveredTitle);
        restartWith(journey, { { QStringLiteral("palvo.hasSeenDockEditorHint"), QString() } });
        journey.waitForDrawnWindow(QStringLiteral("Palvo Edit Hint"));
        // The X server's order of the windows, as the inspector names them: the hint above
        // each, once both are shown (the order settles as the other window is mapped).
        QString places;
        const auto hintAbove = [&](const QString& below) {
            const UiSnapshot ui = journey.ui();
            const UiWindow* hint = ui.windowTitled(QStringLiteral("Palvo Edit Hint"));
            const UiWindow* other = ui.window([&](const UiWindow& w) {
                return w.objectName == below || w.title == below || (below == QLatin1String("dock") && isDockWindow(w));
            });
            if (!hint || !other)
                return false;
            const int hintPlace = journey.x().stackingPlace(hint->windowId);
            const int otherPlace = journey.x().stackingPlace(other->windowId);
            places = QStringLiteral("places %1 and %2 from the bottom").arg(hintPlace).arg(otherPlace);
            return hintPlace >= 0 && otherPlace >= 0 && hintPlace > otherPlace;
        };
        const auto waitForHintAbove = [&](const QString& below) {
            places = QStringLiteral("not both shown");
            try {
                journey.waitUntil([&] { return hintAbove(below); }, 10, QStringLiteral("the hint above the %1").arg(below));
            } catch (const StepFailure& failure) {
                throw StepFailure(QStringLiteral("%1 (%2)").arg(QString::fromStdString(failure.what()), places).toStdString());
            }
        };
        waitForHintAbove(QStringLiteral("dock"));
        journey.restPointer();
        journey.x().movePointer(journey.tile(tiles::terminal).frame.center());
        // The tooltip at once; the previews after their delay, and the tooltip hides then.
        waitForHintAbove(QStringLiteral("tileTooltip"));
        journey.waitForDrawnWindow(QStringLiteral("Window Previews"), 15);
        waitForHintAbove(QStringLiteral("Window Previews"));
        journey.screenshot(QStringLiteral("hint-over-previews"));
        journey.restPointer();
        journey.waitForNoWindow(QStringLiteral("Window Previews"), 15);
        closeFirstRunHint(journey);
        journey.closeClients(QStringLiteral("^") + kCoveredTitle + QStringLiteral("$"));
    } };

    steps << Step { "Menus stand against the tile or the chrome on the side away from the edge", [](Journey& journey) {
        // A tile's menu: above the tile, close to it, never above the window's headroom.
        const UiItem terminal = journey.tile(tiles::terminal);
        const QRect chrome = journey.chrome();
        journey.openTileMenu(tiles::terminal);
        const UiWindow tileMenu = *journey.ui().menu();
        journey.expect(tileMenu.frame.bottom() <= terminal.frame.top() && tileMenu.frame.bottom() >= chrome.top() - 16,
            QStringLiteral("the tile's menu just above the tile (menu ends at %1, tile at %2, chrome at %3)")
                .arg(tileMenu.frame.bottom()).arg(terminal.frame.top()).arg(chrome.top()));
        journey.dismissMenus();
        // The background menu: above the chrome at the bottom edge.
        const UiWindow below = openBackgroundMenu(journey, chromeBackground(journey, false));
        journey.expect(below.frame.bottom() < chrome.top() && below.frame.bottom() >= chrome.top() - 16,
            QStringLiteral("the background menu just above the chrome (menu ends at %1, chrome at %2)").arg(below.frame.bottom()).arg(chrome.top()));
        journey.dismissMenus();
        // On the left edge: right of the chrome, never over it.
        restartWith(journey, { { QStringLiteral("palvo.windowPosition"), plistString(QStringLiteral("left")) } });
        const QRect left = journey.chrome();
        journey.expect(left.left() <= 12, QStringLiteral("the dock on the left edge"));
        const UiWindow beside = openBackgroundMenu(journey, chromeBackground(journey, true));
        journey.screenshot(QStringLiteral("left-dock-menu"));
        journey.expect(beside.frame.left() > left.right() && beside.frame.left() <= left.right() + 16,
            QStringLiteral("the background menu just right of the chrome (menu starts at %1, chrome ends at %2)").arg(beside.frame.left()).arg(left.right()));
        journey.dismissMenus();
        restartWith(journey, { { QStringLiteral("palvo.windowPosition"), QString() } });
    } };

    return steps;
}

} // namespace palvo::journey

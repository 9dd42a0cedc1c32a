// Every edge alike: on the left, right and bottom edge of one monitor, hiding turned on
// from the dock's menu, the settings and a link hides the dock and the edge brings it
// back; a maximized window hides it under "Hide Palvo" and a full-screen one until the
// pointer dwells at the edge; "Resize Windows" keeps the dock's own edge free; and the
// menus and surfaces beside the dock open on the side away from the edge.

#include "tests/journeys/EdgeJourney.h"
#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QProcess>
#include <QRegularExpression>

namespace palvo::journey {

namespace edge_steps {

namespace {

// Builds the list of journey steps that check the dock against one screen edge after another. Each
// step hands its scenario to onEveryEdge as a callback; the callback restarts Palvo on the edge it
// is given, drives it with the pointer, menus or window states, and then waits for the result. The
// hiding routes share one signature, so the first step can put the same checks behind a menu, a
// link and a switch. Calls depend on their order: a scenario must undo what it changed before the
// next check, or a wait could be met by what an earlier one left behind.
const QString kCoveringTitle = QStringLiteral("Palvo journey covering");
// Each title belongs to one step, which closes its terminals by a pattern that is escaped and
// anchored at both ends, so that no window with a longer title is matched.
const QString kReservedTitle = QStringLiteral("Palvo journey beside the band");
const QString kPreviewedTitle = QStringLiteral("Palvo journey beside the dock");

// Turns hiding on or off through each of the three ways a user has, and says which.
struct HidingRoute {
    // Ends up in the wait messages, for example "(left edge, hiding from the dock's menu)", so
    // that a failure tells which of the three routes it came from.
    QString name;
    // Called with true while the dock is shown and with false while it is hidden. It may leave the
    // pointer anywhere; the step moves it away afterwards.
    std::function<void(Journey&, const DockEdge&, bool on)> turn;
};

// Picks the entry by the title of the wanted change. Turning on needs no reveal, because the step
// calls it right after a restart or after the previous route was seen to end with the dock shown.
void turnHidingFromMenu(Journey& journey, const DockEdge& edge, bool on)
{
    // A hidden dock comes back first: the menu is the dock's own.
    if (!on)
        revealAtEdge(journey, edge, screenArea(journey), QStringLiteral("to open its menu"));
    openBackgroundMenu(journey, edge);
    journey.chooseMenuEntry(on ? QStringLiteral("Turn Hiding On") : QStringLiteral("Turn Hiding Off"));
}

// Clicks the switch without reading its state, so calls must alternate, beginning with hiding off:
// two calls with the same value would undo each other. The parameter only decides whether the
// settings window is closed at the end.
void turnHidingInSettings(Journey& journey, const DockEdge& edge, bool on)
{
    // The Visibility pane, opened from the sidebar of the settings window.
    if (!journey.ui().windowTitled(QStringLiteral("Settings"))) {
        // No reveal is needed here: the window is missing on the call that turns hiding on, when
        // the dock is still in view, and the call that turns it off finds the window open.
        openBackgroundMenu(journey, edge);
        journey.chooseMenuEntry(QStringLiteral("Settings..."));
        // The loop below expects the window on its first look and does not wait for it, so it has
        // to be there by now.
        journey.waitForClient(QStringLiteral("^Settings$"));
        // The sidebar may stand scrolled (it opens on the pane last shown): it is scrolled
        // until the Visibility row shows whole in the window.
        for (int scrolls = 0;; ++scrolls) {
            // Taken anew on each pass, since the wheel moves the rows, and kept in a local because
            // the window pointer below refers into it.
            const UiSnapshot ui = journey.ui();
            const UiWindow* settings = ui.windowTitled(QStringLiteral("Settings"));
            journey.expect(settings != nullptr, QStringLiteral("the settings window"));
            const auto row = ui.item([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("sidebar:behaviorVisibility"); });
            // Leaves out 30 pixels at the top and at the bottom. A window spanning 100 to 699
            // counts rows within 130 to 669 only, so a row cut off by the window's edge is not
            // clicked.
            const QRect shown = settings->frame.adjusted(0, 30, 0, -30);
            if (row && shown.contains(row->frame)) {
                // Looked up again rather than taken from the snapshot: the row may still be
                // gliding from the last turn of the wheel, and a click on its old place would hit
                // a neighbour.
                journey.x().click(journey.settledItem([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("sidebar:behaviorVisibility"); },
                                              QStringLiteral("the Visibility pane in the sidebar")).frame.center());
                break;
            }
            // Allows 30 turns of the wheel and fails on the look after the last one, so a missing
            // row cannot keep the loop going.
            journey.expect(scrolls < 30, QStringLiteral("the Visibility pane's row scrolled into the sidebar"));
            // The wheel goes to whatever lies under the pointer, so the pointer is put near the
            // left side of the window, over the sidebar.
            const QPoint over(settings->frame.left() + 100, settings->frame.center().y());
            journey.x().movePointer(over);
            // Button 5 turns the wheel down, button 4 up. With the shown part ending at 669, a row
            // starting at 700 asks for button 5; a row that is not in the snapshot at all asks for
            // button 4.
            journey.x().click(over, row && row->frame.top() > shown.bottom() ? 5 : 4);
        }
        // The search for the switch must not start on the pane shown before the click.
        journey.waitForUi([](const UiSnapshot& ui) {
            const auto title = ui.item([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("paneTitle"); });
            return title && title->text == QLatin1String("Visibility");
        }, 10, QStringLiteral("the Visibility pane"));
    }
    // The pane may stand scrolled past its first rows (the behaviour panes share their
    // scrolled view, and it scrolls to the switch last clicked): it is scrolled back until
    // the switch shows below the pane's title.
    for (int scrolls = 0;; ++scrolls) {
        const UiSnapshot ui = journey.ui();
        const auto title = ui.item([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("paneTitle"); });
        const auto toggle = ui.item([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("switch:autohidesWindow"); });
        // Both the test for the switch and the place where the wheel is turned are measured from
        // the title, so nothing below works without it.
        journey.expect(title.has_value(), QStringLiteral("the pane's title"));
        // The switch has to start more than 8 pixels under the title: with the title ending at 80,
        // a top of 89 will do and 88 will not. A switch scrolled up behind the title would
        // otherwise be clicked through it.
        if (toggle && toggle->frame.top() > title->frame.bottom() + 8) {
            const UiItem settled = journey.settledItem([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("switch:autohidesWindow"); },
                QStringLiteral("the switch \"Autohide Window\" to stand still"));
            journey.x().click(settled.frame.center());
            break;
        }
        // A turn of the wheel scrolls the pane by a few rows of pixels only.
        if (scrolls >= 30) {
            // What the pane shows, to tell a pane scrolled away from one the wheel never reached.
            QStringList shown;
            if (const UiWindow* settings = ui.windowTitled(QStringLiteral("Settings"))) {
                shown << QStringLiteral("the window at %1").arg(describe(settings->frame));
                for (const UiItem& i : settings->items)
                    if (i.objectName.startsWith(QLatin1String("row:")) || i.objectName.startsWith(QLatin1String("switch:")))
                        shown << QStringLiteral("%1 at %2").arg(i.objectName, describe(i.frame));
            }
            // Apart from the break after the click, this failing check is the way out of the loop.
            journey.expect(false, QStringLiteral("the switch \"Autohide Window\" scrolled into the pane (the pane \"%1\", the switch %2; %3)")
                                      .arg(title->text, toggle ? describe(toggle->frame) : QStringLiteral("not shown"), shown.join(QStringLiteral(", "))));
        }
        // 120 pixels below the title lies the scrolled content, which is what the wheel has to
        // reach.
        journey.x().movePointer(QPoint(title->frame.center().x(), title->frame.bottom() + 120));
        // Twenty turns a pass, over at most 30 passes, make 600 turns before the loop gives up.
        for (int turn = 0; turn < 20; ++turn)
            journey.x().click(journey.x().pointer(), 4);
    }
    // After turning hiding on the window stays open, so that the call turning it off can reach the
    // switch without the menu of a hidden dock.
    if (!on)
        journey.closeClients(QStringLiteral("^Settings$"));
}

// Needs neither the pointer nor a visible dock, which is why the edge goes unused and nothing is
// revealed before turning hiding off.
void turnHidingByLink(Journey& journey, const DockEdge&, bool on)
{
    // The link names what becomes of the dock, not the setting: "hide" turns hiding on and "show"
    // turns it off.
    runPalvoWith(journey, on ? QStringLiteral("palvo://dock/hide") : QStringLiteral("palvo://dock/show"));
}

// Where the named surface stands against the chrome: beyond its side away from the edge.
void expectAwayFromEdge(Journey& journey, const DockEdge& edge, const QRect& chrome, const QRect& surface, const QString& what)
{
    // Surfaces stand against their tile, which the chrome holds with a padding: they may
    // overlap the chrome by that much (and by their own shadow), never reach across it.
    constexpr int kOverlap = 16;
    // Stays false for an edge the switch does not list, so such an edge fails the check instead of
    // passing unseen.
    bool away = false;
    switch (edge.edge) {
    // Only the side facing the dock is compared. With the chrome ending at 80 on the left edge, a
    // surface may start at 64 or further right; on the bottom edge, with the chrome starting at
    // 1000, it may end at 1016 or higher up.
    case DockEdge::Edge::left: away = surface.left() >= chrome.right() - kOverlap; break;
    case DockEdge::Edge::right: away = surface.right() <= chrome.left() + kOverlap; break;
    case DockEdge::Edge::bottom: away = surface.bottom() <= chrome.top() + kOverlap; break;
    }
    journey.expect(away, QStringLiteral("%1 on the side away from the %2 edge (it stands at %3, the chrome at %4)")
                             .arg(what, edge.name, describe(surface), describe(chrome)));
}

// Takes an object name or a title, since some surfaces are asked for by one ("folderPopover") and
// some by the other ("Start Menu"). It waits until the window is drawn before it reads the frame.
QRect surfaceFrame(Journey& journey, const QString& objectNameOrTitle)
{
    journey.waitForDrawnWindow(objectNameOrTitle, 15);
    const UiWindow* window = nullptr;
    // Copied while the snapshot handed to the callback is at hand; the window pointer must not be
    // used once the callback has returned.
    QRect frame;
    journey.waitForUi([&](const UiSnapshot& ui) {
        window = ui.window([&](const UiWindow& w) { return w.objectName == objectNameOrTitle || w.title == objectNameOrTitle; });
        if (window)
            frame = window->frame;
        return window != nullptr;
    }, 10, objectNameOrTitle);
    return frame;
}

} // namespace

} // namespace edge_steps

// Only describes the steps. Their lambdas capture nothing from this function, so they can run long
// after it has returned.
QList<Step> edgeSteps()
{
    using edge_steps::DockEdge;
    QList<Step> steps;

    steps << Step { "On every edge, hiding turned on from the menu, the settings or a link hides the dock until the pointer reaches the edge", [](Journey& journey) {
        const QList<edge_steps::HidingRoute> routes {
            { QStringLiteral("the dock's menu"), edge_steps::turnHidingFromMenu },
            { QStringLiteral("a palvo: link"), edge_steps::turnHidingByLink },
            { QStringLiteral("the settings"), edge_steps::turnHidingInSettings },
        };
        const QRect screen = edge_steps::screenArea(journey);
        edge_steps::onEveryEdge(journey, [&](const DockEdge& edge) {
            // One restart serves all three routes, so the hiding setting carries over from one to
            // the next, and each has to end with hiding off.
            edge_steps::restartOnEdge(journey, edge);
            for (const edge_steps::HidingRoute& route : routes) {
                const QString how = QStringLiteral("(%1 edge, hiding from %2)").arg(edge.name, route.name);
                route.turn(journey, edge, true);
                // The route leaves the pointer on a menu entry or a switch. The dock is expected
                // to hide only once the pointer is away, so it is moved off before the wait.
                journey.restPointer();
                edge_steps::waitForHidden(journey, edge, screen, QStringLiteral("once the pointer is away ") + how);
                edge_steps::revealAtEdge(journey, edge, screen, QStringLiteral("with the pointer at the edge ") + how);
                journey.restPointer();
                edge_steps::waitForHidden(journey, edge, screen, QStringLiteral("again once the pointer left ") + how);
                route.turn(journey, edge, false);
                journey.restPointer();
                // The pointer is away from the edge here, so the dock must be in view because
                // hiding is off and not because the pointer brought it back.
                edge_steps::waitForShown(journey, edge, screen, QStringLiteral("with hiding off ") + how);
            }
        });
    } };

    steps << Step { "On every edge, a maximized window hides the dock under Hide Palvo, and a full-screen one until the pointer dwells at the edge", [](Journey& journey) {
        const QRect screen = edge_steps::screenArea(journey);
        edge_steps::onEveryEdge(journey, [&](const DockEdge& edge) {
            const QString where = QStringLiteral(" (%1 edge)").arg(edge.name);
            edge_steps::restartOnEdge(journey, edge, { { QStringLiteral("palvo.maximizedWindowBehavior"), plistString(QStringLiteral("hidePalvo")) } });
            const XWindow window = edge_steps::startTerminal(journey, edge_steps::kCoveringTitle);
            journey.restPointer();
            // Vertical and horizontal maximizing are separate window states; a window counts as
            // maximized with both set.
            edge_steps::setStates(journey, window, true, { QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ") });
            edge_steps::waitForHidden(journey, edge, screen, QStringLiteral("under the maximized window") + where);
            // The dock has to come back before the window goes full screen, or the next wait for a
            // hidden dock would be met by the maximized state alone.
            edge_steps::setStates(journey, window, false, { QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ") });
            edge_steps::waitForShown(journey, edge, screen, QStringLiteral("once the window is no longer maximized") + where);
            edge_steps::setStates(journey, window, true, { QStringLiteral("_NET_WM_STATE_FULLSCREEN") });
            edge_steps::waitForHidden(journey, edge, screen, QStringLiteral("under the full-screen window") + where);
            edge_steps::revealAtEdge(journey, edge, screen, QStringLiteral("after the dwell at the edge over the full-screen window") + where);
            journey.screenshot(QStringLiteral("over-full-screen-") + edge.name);
            journey.restPointer();
            edge_steps::waitForHidden(journey, edge, screen, QStringLiteral("again once the pointer left the full-screen window's edge") + where);
            // The window is closed while still full screen, so the wait after it shows that the
            // dock returns when its cover disappears, not just when the state is taken back.
            journey.closeClients(QStringLiteral("^") + QRegularExpression::escape(edge_steps::kCoveringTitle) + QStringLiteral("$"));
            edge_steps::waitForShown(journey, edge, screen, QStringLiteral("once the full-screen window closed") + where);
        });
    } };

    steps << Step { "On every edge, Resize Windows keeps the dock's own edge free of maximized windows", [](Journey& journey) {
        const QRect screen = edge_steps::screenArea(journey);
        edge_steps::onEveryEdge(journey, [&](const DockEdge& edge) {
            const QString where = QStringLiteral(" (%1 edge)").arg(edge.name);
            edge_steps::restartOnEdge(journey, edge, { { QStringLiteral("palvo.maximizedWindowBehavior"), plistString(QStringLiteral("resizeWindow")) } });
            const UiWindow dock = edge_steps::dockWindow(journey);
            // Worked out from the dock's real frame, and compared as a whole list, so a
            // reservation on another edge or of another length fails too.
            const QList<quint32> expected = edge_steps::expectedStrut(edge, dock.frame, screen);
            QList<quint32> strut;
            // The strut is waited for before any window is maximized: the window manager needs to
            // know the reserved band when it works out the maximized size.
            journey.waitUntil([&] {
                strut = edge_steps::cardinals(journey, dock.windowId, QStringLiteral("_NET_WM_STRUT_PARTIAL"));
                return strut == expected;
            }, 10, QStringLiteral("the dock's strut along its own edge%1: %2, not %3").arg(where, edge_steps::describe(expected), edge_steps::describe(strut)));
            const XWindow window = edge_steps::startTerminal(journey, edge_steps::kReservedTitle);
            journey.restPointer();
            edge_steps::setStates(journey, window, true, { QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ") });
            QRect outer;
            // The window manager answers the request in its own time, so the frame is read again
            // until it fits.
            journey.waitUntil([&] {
                outer = edge_steps::currentState(journey, window).outerFrame;
                return edge_steps::endsAtBand(edge, outer, dock.frame, screen);
            }, 10, QStringLiteral("the maximized window to end at the dock's band%1 (it stands at %2, the dock at %3)").arg(where, edge_steps::describe(outer), edge_steps::describe(dock.frame)));
            journey.screenshot(QStringLiteral("resized-beside-") + edge.name);
            // Under this setting the same maximized window that hides the dock in the step before
            // must leave it in view.
            edge_steps::waitForShown(journey, edge, screen, QStringLiteral("beside the maximized window") + where);
            journey.closeClients(QStringLiteral("^") + QRegularExpression::escape(edge_steps::kReservedTitle) + QStringLiteral("$"));
        });
    } };

    steps << Step { "On every edge, menus, previews, the folder popover, the start menu and the widget's expansion open away from the edge", [](Journey& journey) {
        // Opened once, ahead of the loop, because the previews need a window to show on each edge;
        // it is closed after the last one.
        edge_steps::startTerminal(journey, edge_steps::kPreviewedTitle);
        // The Documents folder opens as a popover of its items.
        setFolderModes(journey, QStringLiteral("Folder"), QStringLiteral("Grid"));
        // Shared by both ways out of the step, so the steps that follow find the folder as a fan
        // whether this one passes or fails.
        const auto restoreFolder = [&] { setFolderModes(journey, QStringLiteral("Contents"), QStringLiteral("Fan")); };
        try {
            edge_steps::onEveryEdge(journey, [&](const DockEdge& edge) {
                edge_steps::restartOnEdge(journey, edge);
                journey.restPointer();
                // Measured with the pointer at rest and the dock settled, then used for the five
                // surfaces and menus below.
                const QRect chrome = edge_steps::settledChrome(journey);

                journey.openTileMenu(tiles::terminal);
                // The snapshot behind the menu's frame lives until the whole call has ended, so
                // the frame can be passed by reference.
                edge_steps::expectAwayFromEdge(journey, edge, chrome, journey.ui().menu()->frame, QStringLiteral("the terminal's menu"));
                journey.dismissMenus();
                edge_steps::openBackgroundMenu(journey, edge);
                edge_steps::expectAwayFromEdge(journey, edge, chrome, journey.ui().menu()->frame, QStringLiteral("the dock's menu"));
                journey.dismissMenus();

                // Resting the pointer on the tile is enough to bring up the previews; a click is
                // not part of this check.
                journey.x().movePointer(journey.tile(tiles::terminal).frame.center());
                edge_steps::expectAwayFromEdge(journey, edge, chrome, edge_steps::surfaceFrame(journey, QStringLiteral("Window Previews")), QStringLiteral("the window previews"));
                journey.screenshot(QStringLiteral("previews-") + edge.name);
                journey.restPointer();
                // Each surface has to be gone before the next one is opened, so that it neither
                // covers a tile nor takes the next click.
                journey.waitForNoWindow(QStringLiteral("Window Previews"), 15);

                journey.clickTile(tiles::documents);
                edge_steps::expectAwayFromEdge(journey, edge, chrome, edge_steps::surfaceFrame(journey, QStringLiteral("folderPopover")), QStringLiteral("the folder popover"));
                journey.pressKeyIn(QStringLiteral("folderPopover"), QStringLiteral("Escape"));
                journey.waitForUi([](const UiSnapshot& ui) { return !ui.window([](const UiWindow& w) { return w.objectName == QLatin1String("folderPopover"); }); }, 10,
                    QStringLiteral("the folder popover to close"));

                journey.clickTile(tiles::startMenu);
                edge_steps::expectAwayFromEdge(journey, edge, chrome, edge_steps::surfaceFrame(journey, QStringLiteral("Start Menu")), QStringLiteral("the start menu"));
                journey.screenshot(QStringLiteral("start-menu-") + edge.name);
                journey.pressKeyIn(QStringLiteral("Start Menu"), QStringLiteral("Escape"));
                journey.waitForNoWindow(QStringLiteral("Start Menu"));

                journey.x().movePointer(journey.tile(tiles::systemStatus).frame.center());
                edge_steps::expectAwayFromEdge(journey, edge, chrome, edge_steps::surfaceFrame(journey, QStringLiteral("widgetExpansionWindow")), QStringLiteral("the widget's expansion"));
                journey.restPointer();
                journey.waitForUi([](const UiSnapshot& ui) { return !ui.window([](const UiWindow& w) { return w.objectName == QLatin1String("widgetExpansionWindow"); }); }, 15,
                    QStringLiteral("the widget's expansion to close"));
            });
        } catch (...) {
            // Called inside the handler, while the step's own failure is still the current
            // exception.
            rethrowAfter(QStringLiteral("setting the folder back to its fan"), restoreFolder);
        }
        restoreFolder();
        journey.closeClients(QStringLiteral("^") + QRegularExpression::escape(edge_steps::kPreviewedTitle) + QStringLiteral("$"));
    } };

    return steps;
}

} // namespace palvo::journey


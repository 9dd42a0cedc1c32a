// The journey on a desktop of two monitors side by side (x11-session --monitors
// 1440x900,1280x800: the primary one on the left, a shorter one on the right, tops in
// line): the dock follows the pointer from one to the other, windows that cover a
// monitor count on the dock's own, a dock hidden towards the other monitor stays off it,
// each monitor keeps its own usable area and reserved space, the launchpad covers the
// monitor under the pointer and the dock's surfaces open on the dock's monitor, and a
// monitor taken away sends the dock to the one left.

#include "tests/journeys/EdgeJourney.h"
#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace palvo::journey {

namespace monitor_steps {

namespace {

using edge_steps::DockEdge;

// The layout passed to x11-session, in root coordinates. QRect's right() and bottom() are the last
// column and row inside: the primary monitor ends at column 1439, the second one runs from 1440 to
// 2719 and ends at row 799, a hundred rows above the primary one's last.
const QRect kPrimary(0, 0, 1440, 900);
const QRect kSecondary(1440, 0, 1280, 800);
// Resting places for the pointer near the middle of each monitor, away from the edges a dock
// stands on. The first also serves as a sample of the bare desktop's colour, so a step that reads
// it there must have no window over that point.
const QPoint kOnPrimary(500, 400);
const QPoint kOnSecondary(2100, 400);

// Looks an edge up by its name among those the edge steps know. An unknown name throws while the
// list of steps is being built, before one of them runs.
const DockEdge& edgeNamed(const QString& name)
{
    for (const DockEdge& edge : edge_steps::dockEdges())
        if (edge.name == name)
            return edge;
    throw StepFailure("no such edge");
}

// Palvo again with these settings, and every other one the steps here change as it is
// at first (a step that failed half-way leaves nothing to the next).
void restart(Journey& journey, const QList<std::pair<QString, QString>>& values)
{
    // The settings the steps here change, each with an empty value to begin with. A step that
    // changes a further setting has to have it added here: the loop below fills in only keys it
    // finds in this list, and drops others without a word.
    QList<std::pair<QString, QString>> all { { QStringLiteral("palvo.windowDisplayTarget"), QString() }, { QStringLiteral("palvo.windowPosition"), QString() },
        { QStringLiteral("palvo.autohidesWindow"), QString() }, { QStringLiteral("palvo.maximizedWindowBehavior"), QString() } };
    // A given value replaces the empty one under the same key. If a key is given twice the later
    // value wins, as the values are gone through in order.
    for (const auto& value : values)
        for (auto& entry : all)
            if (entry.first == value.first)
                entry.second = value.second;
    // The whole list goes over, the empty values too, so that a setting left by an earlier step is
    // put back as well.
    restartWith(journey, all);
}

// Follows the pointer from monitor to monitor.
QList<std::pair<QString, QString>> followingThePointer(QList<std::pair<QString, QString>> values = {})
{
    // Put in front, so that a caller who gives a display target of its own still has the last word
    // in restart.
    values.prepend({ QStringLiteral("palvo.windowDisplayTarget"), plistString(QStringLiteral("displayContainingPointer")) });
    return values;
}

// Moves the pointer in steps, as a hand does, answered by Palvo at each.
void slidePointer(Journey& journey, QPoint to)
{
    // Starts from where the pointer really is, so a caller need not know where the step before
    // left it.
    const QPoint from = journey.x().pointer();
    // Multiplying before dividing keeps rounding from adding up, and the twelfth move lands
    // exactly on the target. From (500, 400) to (2100, 400) the seventh move reaches column 1433,
    // still on the primary monitor, and the eighth 1567, on the second.
    for (int i = 1; i <= 12; ++i) {
        journey.x().movePointer(from + (to - from) * i / 12);
        // Asking for the interface after each move gives Palvo a turn to handle it before the next
        // one. Without it the moves could run together into one jump.
        journey.ui();
    }
}

// Runs a tool to its end and fails the step if it takes over ten seconds or exits with anything
// but 0. What the tool wrote to its error output goes into the message.
void run(Journey& journey, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    journey.expect(process.waitForFinished(10000) && process.exitCode() == 0,
        QStringLiteral("%1 %2 to succeed: %3").arg(program, arguments.join(QLatin1Char(' ')), QString::fromUtf8(process.readAllStandardError())));
}

// A window of another application standing on the given monitor.
XWindow terminalOn(Journey& journey, const QString& title, const QRect& monitor)
{
    // The geometry gives 80 columns by 24 rows of text, then the place in root coordinates: +60+60
    // on the primary monitor, +1500+60 on the second. The offset of 60 keeps the window clear of
    // the monitor's top left corner.
    return edge_steps::startTerminal(journey, title,
        { QStringLiteral("-geometry"), QStringLiteral("80x24+%1+%2").arg(monitor.left() + 60).arg(monitor.top() + 60) });
}

// Waits for a window to turn up and gives its frame at that moment. The frame may still change
// afterwards, so a caller that needs the final one asks again inside a waitUntil.
QRect windowFrame(Journey& journey, const QString& objectNameOrTitle)
{
    QRect frame;
    // The name is held against the object name and the title alike, as windows are known here by
    // one or the other.
    journey.waitForUi([&](const UiSnapshot& ui) {
        const UiWindow* window = ui.window([&](const UiWindow& w) { return w.objectName == objectNameOrTitle || w.title == objectNameOrTitle; });
        // Copied out at once: the window found is part of the snapshot and is not to be used after
        // the snapshot is gone.
        if (window)
            frame = window->frame;
        return window != nullptr;
    }, 15, objectNameOrTitle);
    return frame;
}

// The whole frame has to lie on the monitor. A window that sticks out by one column, or reaches
// over to the neighbour, fails.
void expectOn(Journey& journey, const QRect& monitor, const QRect& frame, const QString& what)
{
    journey.expect(monitor.contains(frame), QStringLiteral("%1 on the monitor at %2 (it stands at %3)").arg(what, edge_steps::describe(monitor), edge_steps::describe(frame)));
}

// Escaped and anchored at both ends, so that only a window with exactly this title is meant, and
// not one whose title merely contains it.
void closeTitled(Journey& journey, const QString& title)
{
    journey.closeClients(QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("$"));
}

} // namespace

} // namespace monitor_steps

// The steps share one journey and run in this order: the first starts Palvo and closes its
// first-run hint, and the later ones restart it with their own settings. A step closes the windows
// it opened, since a leftover one could cover a monitor or be found under the same title later.
QList<Step> monitorSteps()
{
    // Copies, which the steps capture by value: they run after this function has returned, when
    // its locals are gone.
    const edge_steps::DockEdge bottom = monitor_steps::edgeNamed(QStringLiteral("bottom"));
    const edge_steps::DockEdge left = monitor_steps::edgeNamed(QStringLiteral("left"));
    QList<Step> steps;

    steps << Step { "Palvo starts on a desktop of two monitors, on the primary one", [bottom](Journey& journey) {
        // The pointer waits on the second monitor before Palvo starts, so a dock on the primary
        // one shows that the first settings do not follow the pointer.
        journey.x().movePointer(monitor_steps::kOnSecondary);
        journey.startPalvo();
        journey.waitForWindow(QStringLiteral("Palvo Edit Hint"));
        closeFirstRunHint(journey);
        edge_steps::waitForShown(journey, bottom, monitor_steps::kPrimary, QStringLiteral("on the primary monitor"));
        journey.screenshot(QStringLiteral("two-monitors"));
    } };

    steps << Step { "The dock follows the pointer to the other monitor and back, also over another application's window", [bottom](Journey& journey) {
        monitor_steps::restart(journey, monitor_steps::followingThePointer());
        const QString title = QStringLiteral("Palvo journey on the second monitor");
        // Its top left corner is asked for at (1500, 60), so that the pointer's later target,
        // (1640, 150), lies inside this window and not on the desktop.
        monitor_steps::terminalOn(journey, title, monitor_steps::kSecondary);
        // Begins on the primary monitor, so that the dock has to cross over when the pointer does,
        // and is not already there.
        monitor_steps::slidePointer(journey, monitor_steps::kOnPrimary);
        edge_steps::waitForShown(journey, bottom, monitor_steps::kPrimary, QStringLiteral("on the monitor holding the pointer"));
        // Over the terminal's window on the other monitor.
        monitor_steps::slidePointer(journey, QPoint(monitor_steps::kSecondary.left() + 200, monitor_steps::kSecondary.top() + 150));
        edge_steps::waitForShown(journey, bottom, monitor_steps::kSecondary, QStringLiteral("on the monitor the pointer went to"));
        journey.screenshot(QStringLiteral("followed-to-the-second-monitor"));
        monitor_steps::slidePointer(journey, monitor_steps::kOnPrimary);
        edge_steps::waitForShown(journey, bottom, monitor_steps::kPrimary, QStringLiteral("back on the primary monitor"));
        monitor_steps::closeTitled(journey, title);
    } };

    steps << Step { "A maximized editor hides the dock under Hide Palvo on the dock's monitor, and not from the other one", [bottom](Journey& journey) {
        // Hiding under a maximized window and following the pointer are set together: which window
        // counts must change with the monitor the dock is on.
        monitor_steps::restart(journey, monitor_steps::followingThePointer({ { QStringLiteral("palvo.maximizedWindowBehavior"), plistString(QStringLiteral("hidePalvo")) } }));
        monitor_steps::slidePointer(journey, monitor_steps::kOnPrimary);
        edge_steps::waitForShown(journey, bottom, monitor_steps::kPrimary, QStringLiteral("on the primary monitor"));
        // Started detached, so the editor is no child of this process and goes on after the call.
        // The step closes it itself further down.
        journey.expect(QProcess::startDetached(QStringLiteral("mousepad"), {}), QStringLiteral("mousepad to start"));
        XWindow editor = journey.waitForClient(QStringLiteral("Mousepad"), 20);
        // Moved to (1540, 100) before it is maximized, because a window manager maximizes a window
        // on the monitor where it stands.
        monitor_steps::run(journey, QStringLiteral("xdotool"), { QStringLiteral("windowmove"), QString::number(editor.id), QString::number(monitor_steps::kSecondary.left() + 100), QStringLiteral("100") });
        // The centre is enough to tell which monitor the window is on, even if a large window
        // hangs over the edge. Maximizing before the move is done could fill the wrong monitor.
        journey.waitUntil([&] { return monitor_steps::kSecondary.contains(edge_steps::currentState(journey, editor).frame.center()); }, 10,
            QStringLiteral("the editor on the second monitor"));
        edge_steps::setStates(journey, editor, true, { QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ") });
        // The window manager sets the state first and the frame after it.
        QRect maximized;
        // The failure is caught only to add the last frame seen, which is why that frame is kept
        // outside the wait.
        try {
            journey.waitUntil([&] {
                maximized = edge_steps::currentState(journey, editor).frame;
                // Inside the monitor and as wide as it is. The height is not compared.
                return monitor_steps::kSecondary.contains(maximized) && maximized.width() == monitor_steps::kSecondary.width();
            }, 10, QStringLiteral("the editor maximized on the second monitor"));
        } catch (const StepFailure& failure) {
            throw StepFailure(QStringLiteral("%1 (it stands at %2)").arg(QString::fromUtf8(failure.what()), edge_steps::describe(maximized)).toStdString());
        }
        // A window maximized on the dock's monitor hides it; once it is gone the dock
        // shows again, the editor on the other monitor maximized all the while.
        const QString covering = QStringLiteral("Palvo journey on the primary monitor");
        const XWindow terminal = monitor_steps::terminalOn(journey, covering, monitor_steps::kPrimary);
        // The pointer stays on the primary monitor, as the dock would otherwise leave it, and
        // rests away from the dock's edge.
        journey.x().movePointer(monitor_steps::kOnPrimary);
        edge_steps::setStates(journey, terminal, true, { QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ") });
        edge_steps::waitForHidden(journey, bottom, monitor_steps::kPrimary, QStringLiteral("under the window maximized on its monitor"));
        // The terminal goes first while the editor stays maximized, so the dock coming back can
        // only be due to the monitor it is on.
        monitor_steps::closeTitled(journey, covering);
        edge_steps::waitForShown(journey, bottom, monitor_steps::kPrimary, QStringLiteral("with only the other monitor's window maximized"));
        // The dock follows the pointer to the editor's monitor, where the editor hides it.
        monitor_steps::slidePointer(journey, QPoint(monitor_steps::kSecondary.left() + 300, monitor_steps::kSecondary.top() + 300));
        edge_steps::waitForHidden(journey, bottom, monitor_steps::kSecondary, QStringLiteral("on the second monitor, under the editor maximized there"));
        // The pointer stays at (1740, 300) from here on, so the dock has to come back on the
        // second monitor and has no reason to change over.
        journey.x().closeWindow(editor.id);
        // The editor must really be gone before the dock is looked at, as it covers the monitor
        // until then.
        journey.waitForNoClient(QStringLiteral("Mousepad"), 15);
        edge_steps::waitForShown(journey, bottom, monitor_steps::kSecondary, QStringLiteral("once the editor closed"));
    } };

    steps << Step { "A dock hidden on the edge next to the other monitor stays off that monitor", [left](Journey& journey) {
        // The left edge of the second monitor is not an edge of the desktop. A dock that slides
        // out over it would come to lie on the primary monitor's last columns, which is what the
        // checks below look for.
        monitor_steps::restart(journey, monitor_steps::followingThePointer({ { QStringLiteral("palvo.windowPosition"), plistString(left.name) },
                                             { QStringLiteral("palvo.autohidesWindow"), QStringLiteral("<true/>") } }));
        monitor_steps::slidePointer(journey, monitor_steps::kOnSecondary);
        edge_steps::waitForHidden(journey, left, monitor_steps::kSecondary, QStringLiteral("at the second monitor's left edge"));
        // The primary monitor's columns beside the edge show the desktop only.
        const QRect beside(monitor_steps::kSecondary.left() - 80, 100, 80, 700);
        // Columns 1360 to 1439 and rows 100 to 799: the last 80 columns before the border between
        // the monitors.
        const QImage shown = journey.x().screenshot(beside);
        // One pixel in the open stands for the desktop's colour. This works only with a desktop of
        // one colour and no window over that point or the strip.
        const QRgb desktop = journey.x().screenshot(QRect(monitor_steps::kOnPrimary, QSize(1, 1))).pixel(0, 0);
        int other = 0;
        // Counts each pixel that differs instead of stopping at the first, as the number in the
        // message tells a stray line from a whole dock.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                other += shown.pixel(x, y) != desktop;
        // Taken before the check below, which ends the step when it fails.
        if (other)
            journey.screenshot(QStringLiteral("hidden-dock-shown-on-the-neighbour"));
        journey.expect(other == 0, QStringLiteral("nothing of the hidden dock on the primary monitor (%1 pixels)").arg(other));
        // The window's id is read while the dock is hidden on the second monitor, before the
        // pointer goes back over the border.
        const UiWindow dock = edge_steps::dockWindow(journey);
        // Column 1420 lies in the strip just looked at. Nothing being drawn there is not enough: a
        // window that cannot be seen could still take the clicks meant for those below it.
        journey.x().movePointer(QPoint(monitor_steps::kSecondary.left() - 20, 400));
        // The X server has to have handled the move before it is asked what lies under the
        // pointer.
        journey.x().sync();
        journey.expect(journey.x().windowUnderPointer() != dock.windowId, QStringLiteral("the primary monitor's edge left to the windows there"));
        // Staying off the neighbour must not cost the dock its way back: it still has to come out
        // at the edge, and hide again when the pointer leaves.
        edge_steps::revealAtEdge(journey, left, monitor_steps::kSecondary, QStringLiteral("at the second monitor's left edge"));
        monitor_steps::slidePointer(journey, monitor_steps::kOnSecondary);
        edge_steps::waitForHidden(journey, left, monitor_steps::kSecondary, QStringLiteral("again once the pointer left"));
    } };

    steps << Step { "Resize Windows reserves the dock's band with a strut where one can say it, and moves windows out of it elsewhere", [left, bottom](Journey& journey) {
        // The box around both monitors, 2720 by 900. Struts are measured from the root window's
        // edges and not from a monitor's, so one for the bottom of the second monitor has to take
        // in the 100 rows below it as well.
        const QRect root(0, 0, monitor_steps::kSecondary.right() + 1, monitor_steps::kPrimary.bottom() + 1);
        struct Case {
            edge_steps::DockEdge edge;
            bool strut; // a strut can keep the band free
        };
        // The left edge of the second monitor has the primary one beyond it; below the
        // shorter second monitor lies only the root's empty corner.
        for (const Case& c : { Case { left, false }, Case { bottom, true } }) {
            // Goes into the messages, as both cases run through the same checks.
            const QString where = QStringLiteral(" (%1 edge of the second monitor)").arg(c.edge.name);
            monitor_steps::restart(journey, monitor_steps::followingThePointer({ { QStringLiteral("palvo.windowPosition"), plistString(c.edge.name) },
                                                 { QStringLiteral("palvo.maximizedWindowBehavior"), plistString(QStringLiteral("resizeWindow")) } }));
            monitor_steps::slidePointer(journey, monitor_steps::kOnSecondary);
            edge_steps::waitForShown(journey, c.edge, monitor_steps::kSecondary, QStringLiteral("on the second monitor") + where);
            // The dock's frame is taken once it is shown and is the measure for the strut and for
            // the window beside it.
            const UiWindow dock = edge_steps::dockWindow(journey);
            QList<quint32> strut;
            // No strut at all is expected on the left edge: measured from the root's left side it
            // would have to reach across the primary monitor's 1440 columns.
            const QList<quint32> expected = c.strut ? edge_steps::expectedStrut(c.edge, dock.frame, root) : QList<quint32> {};
            // The property may come a little after the dock is shown, so it is read until it
            // matches. The lists are compared whole, the start and end along the edge included, as
            // a band of the right depth could still reach over the other monitor.
            journey.waitUntil([&] {
                strut = edge_steps::cardinals(journey, dock.windowId, QStringLiteral("_NET_WM_STRUT_PARTIAL"));
                return strut == expected;
            }, 10, QStringLiteral("the dock's strut %1%2, not %3").arg(edge_steps::describe(expected), where, edge_steps::describe(strut)));
            const QString title = QStringLiteral("Palvo journey beside the band");
            const XWindow window = monitor_steps::terminalOn(journey, title, monitor_steps::kSecondary);
            // Keeps the dock on the second monitor while the window there is maximized.
            journey.x().movePointer(monitor_steps::kOnSecondary);
            // Where no strut keeps the band free, Palvo moves the window out of it as soon as
            // it is maximized, and it is maximized no longer: that state may come and go
            // between two looks.
            if (c.strut)
                edge_steps::setStates(journey, window, true, { QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ") });
            else
                journey.x().setWindowState(window.id, true, QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
            // The window manager fits the window beside the band; where it knows of no band
            // the window's frame is set to end there (its border may lie on the band's last
            // column: the frame set is the window's own area).
            XWindow now;
            // Looks at the window afresh each time and keeps what it saw for the failure message
            // below.
            const auto beside = [&] {
                now = edge_steps::currentState(journey, window);
                if (c.strut)
                    return edge_steps::endsAtBand(c.edge, now.outerFrame, dock.frame, monitor_steps::kSecondary);
                // With the dock's last column at 1509, say, the window's own area may begin at
                // 1509 to 1512, and its outer frame has to reach column 2716 at least. The second
                // half matters: a window merely pushed aside would pass the first.
                return now.frame.left() >= dock.frame.right() && now.frame.left() <= dock.frame.right() + 3
                    && now.outerFrame.right() >= monitor_steps::kSecondary.right() - 3;
            };
            try {
                journey.waitUntil(beside, 10, QStringLiteral("the maximized window to end at the dock's band") + where);
            } catch (const StepFailure& failure) {
                throw StepFailure(QStringLiteral("%1 (it stands at %2, the dock at %3)")
                                      .arg(QString::fromUtf8(failure.what()), edge_steps::describe(now.outerFrame), edge_steps::describe(dock.frame))
                                      .toStdString());
            }
            // The edge's name is part of the picture's name, so the second case does not take the
            // first one's.
            journey.screenshot(QStringLiteral("beside-the-band-") + c.edge.name);
            // Closed before the next round, which opens a window with the same title.
            monitor_steps::closeTitled(journey, title);
            // The primary monitor keeps all its space.
            const QString other = QStringLiteral("Palvo journey on the primary monitor");
            // The pointer has not left the second monitor, so the dock and its band are still
            // there while this window is maximized.
            const XWindow whole = monitor_steps::terminalOn(journey, other, monitor_steps::kPrimary);
            edge_steps::setStates(journey, whole, true, { QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ") });
            // The outer frame has to equal the monitor to the pixel. A strut that reached too far,
            // or a window moved out of a band that is not on its monitor, would show here.
            journey.waitUntil([&] { return edge_steps::currentState(journey, whole).outerFrame == monitor_steps::kPrimary; }, 10,
                QStringLiteral("the window maximized on the primary monitor to fill it (it stands at %1)").arg(edge_steps::describe(edge_steps::currentState(journey, whole).outerFrame)));
            monitor_steps::closeTitled(journey, other);
        }
    } };

    steps << Step { "A panel along one monitor's top leaves the other monitor's space whole", [left](Journey& journey) {
        monitor_steps::restart(journey, monitor_steps::followingThePointer({ { QStringLiteral("palvo.windowPosition"), plistString(left.name) } }));
        // A terminal that keeps a band of 40 rows free along the primary monitor's top, as a panel does.
        const QString title = QStringLiteral("Palvo journey panel");
        // The window itself does not matter, only the property set on it next.
        const XWindow panel = monitor_steps::terminalOn(journey, title, monitor_steps::kPrimary);
        // Of the twelve numbers the third is the depth at the top, 40 rows, and the ninth and
        // tenth are the columns it runs along, 0 to 1439. These end at the primary monitor's last
        // column, so the strut says nothing about the second one.
        monitor_steps::run(journey, QStringLiteral("xprop"), { QStringLiteral("-id"), QString::number(panel.id), QStringLiteral("-f"), QStringLiteral("_NET_WM_STRUT_PARTIAL"),
                                                  QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT_PARTIAL"),
                                                  QStringLiteral("0,0,40,0,0,0,0,0,0,1439,0,0") });
        // A side dock spans its monitor's usable height.
        const auto spans = [&](const QRect& monitor, int top) {
            // Both ends are compared exactly: rows 40 to 899 on the primary monitor with the
            // panel, 0 to 799 on the second.
            journey.waitUntil([&] {
                const QRect frame = edge_steps::dockWindow(journey).frame;
                return edge_steps::isShownOn(left, frame, monitor) && frame.top() == top && frame.bottom() == monitor.bottom();
            }, 10, QStringLiteral("the dock from row %1 to the bottom of the monitor at %2 (it stands at %3)")
                       .arg(top).arg(edge_steps::describe(monitor), edge_steps::describe(edge_steps::dockWindow(journey).frame)));
        };
        monitor_steps::slidePointer(journey, monitor_steps::kOnPrimary);
        spans(monitor_steps::kPrimary, 40);
        monitor_steps::slidePointer(journey, monitor_steps::kOnSecondary);
        // Row 0, though the panel is still there: its 40 rows must not be taken off a monitor its
        // columns do not touch.
        spans(monitor_steps::kSecondary, 0);
        journey.screenshot(QStringLiteral("panel-on-the-primary-monitor"));
        // The panel gives its band back: the primary monitor is whole again.
        monitor_steps::slidePointer(journey, monitor_steps::kOnPrimary);
        // Only the property is taken away, and the panel's window stays open. The pointer is
        // already on this monitor, so the dock has to grow where it stands, without a change of
        // monitor to prompt it.
        monitor_steps::run(journey, QStringLiteral("xprop"), { QStringLiteral("-id"), QString::number(panel.id), QStringLiteral("-remove"), QStringLiteral("_NET_WM_STRUT_PARTIAL") });
        spans(monitor_steps::kPrimary, 0);
        monitor_steps::closeTitled(journey, title);
    } };

    steps << Step { "The launchpad covers exactly the monitor under the pointer", [](Journey& journey) {
        // The empty value is what restart would set anyway, so the four settings are back as they
        // were at first and the dock does not follow the pointer.
        monitor_steps::restart(journey, { { QStringLiteral("palvo.windowPosition"), QString() } });
        // The dock stays on the primary monitor; the pointer rests on the other.
        journey.x().movePointer(monitor_steps::kOnSecondary);
        // Asked for by a link and not by a click, as a click on the dock's tile would take the
        // pointer to the dock's monitor.
        edge_steps::runPalvoWith(journey, QStringLiteral("palvo://launchpad/show"));
        journey.waitForDrawnWindow(QStringLiteral("Launchpad"));
        // The window may be drawn before it has its final frame, so the frame is asked for again
        // until it equals the monitor.
        journey.waitUntil([&] { return monitor_steps::windowFrame(journey, QStringLiteral("Launchpad")) == monitor_steps::kSecondary; }, 10,
            QStringLiteral("the launchpad over the second monitor (it stands at %1)").arg(edge_steps::describe(monitor_steps::windowFrame(journey, QStringLiteral("Launchpad")))));
        journey.screenshot(QStringLiteral("launchpad-on-the-second-monitor"));
        journey.pressKeyIn(QStringLiteral("Launchpad"), QStringLiteral("Escape"));
        // The first launchpad must be gone before the tile is clicked, or the next wait could be
        // met by the old window.
        journey.waitForNoWindow(QStringLiteral("Launchpad"));
        // The click takes the pointer to the dock, on the primary monitor, so this time the
        // launchpad belongs there.
        journey.clickTile(tiles::launchpad);
        journey.waitForDrawnWindow(QStringLiteral("Launchpad"));
        journey.waitUntil([&] { return monitor_steps::windowFrame(journey, QStringLiteral("Launchpad")) == monitor_steps::kPrimary; }, 10,
            QStringLiteral("the launchpad over the primary monitor (it stands at %1)").arg(edge_steps::describe(monitor_steps::windowFrame(journey, QStringLiteral("Launchpad")))));
        journey.pressKeyIn(QStringLiteral("Launchpad"), QStringLiteral("Escape"));
        journey.waitForNoWindow(QStringLiteral("Launchpad"));
    } };

    steps << Step { "The start menu, the previews, the switcher and alerts open on the dock's monitor", [bottom](Journey& journey) {
        // The dock on the second monitor.
        monitor_steps::restart(journey, monitor_steps::followingThePointer());
        const QString title = QStringLiteral("Palvo journey previewed");
        // Gives the terminal's tile a window to preview, and is left open to the end so that the
        // switcher has one to show too.
        monitor_steps::terminalOn(journey, title, monitor_steps::kSecondary);
        monitor_steps::slidePointer(journey, monitor_steps::kOnSecondary);
        edge_steps::waitForShown(journey, bottom, monitor_steps::kSecondary, QStringLiteral("on the second monitor"));
        edge_steps::settledChrome(journey);

        journey.clickTile(tiles::startMenu);
        journey.waitForDrawnWindow(QStringLiteral("Start Menu"));
        monitor_steps::expectOn(journey, monitor_steps::kSecondary, monitor_steps::windowFrame(journey, QStringLiteral("Start Menu")), QStringLiteral("the start menu"));
        journey.pressKeyIn(QStringLiteral("Start Menu"), QStringLiteral("Escape"));
        journey.waitForNoWindow(QStringLiteral("Start Menu"));

        // Resting on the tile without a click is what brings up the previews.
        journey.x().movePointer(journey.tile(tiles::terminal).frame.center());
        journey.waitForDrawnWindow(QStringLiteral("Window Previews"), 15);
        monitor_steps::expectOn(journey, monitor_steps::kSecondary, monitor_steps::windowFrame(journey, QStringLiteral("Window Previews")), QStringLiteral("the window previews"));
        // Off the tile, but still on the second monitor, so that the previews close and the dock
        // stays where it is.
        journey.x().movePointer(monitor_steps::kOnSecondary);
        journey.waitForNoWindow(QStringLiteral("Window Previews"), 15);

        journey.openTileMenu(tiles::trash);
        journey.chooseMenuEntry(QStringLiteral("Empty Trash"));
        // Found by its class and text inside a message box, so a Cancel elsewhere is not taken for
        // it.
        const UiItem cancel = journey.settledItem([](const UiWindow& w, const UiItem& i) {
            return w.widgetClass == QLatin1String("QMessageBox") && i.type == QLatin1String("QPushButton") && i.text == QLatin1String("Cancel");
        }, QStringLiteral("the confirmation's Cancel button"));
        journey.expect(monitor_steps::kSecondary.contains(cancel.frame), QStringLiteral("the confirmation on the second monitor (its button at %1)").arg(edge_steps::describe(cancel.frame)));
        // Cancel, so that the trash is left as it is: the step is about where the question
        // appears.
        journey.x().click(cancel.frame.center());
        journey.waitForUi([](const UiSnapshot& ui) { return !ui.window([](const UiWindow& w) { return w.widgetClass == QLatin1String("QMessageBox"); }); }, 10,
            QStringLiteral("the confirmation to close"));

        // The switcher comes up on the dock's monitor, wherever the pointer is.
        monitor_steps::restart(journey, { { QStringLiteral("palvo.windowDisplayTarget"), QString() } });
        journey.x().movePointer(monitor_steps::kOnSecondary);
        // Alt stays down while the switcher is looked at, and letting it go is what closes it. The
        // key has to be released before the step goes on, or later keys would arrive with Alt
        // held.
        journey.x().keyDown(QStringLiteral("Alt_L"));
        journey.x().key(QStringLiteral("Tab"));
        journey.waitForDrawnWindow(QStringLiteral("Window Switcher"), 15);
        monitor_steps::expectOn(journey, monitor_steps::kPrimary, monitor_steps::windowFrame(journey, QStringLiteral("Window Switcher")), QStringLiteral("the window switcher"));
        journey.x().keyUp(QStringLiteral("Alt_L"));
        journey.waitForNoWindow(QStringLiteral("Window Switcher"), 15);
        monitor_steps::closeTitled(journey, title);
    } };

    steps << Step { "A monitor taken away sends the dock to the one left, with its settings kept", [left](Journey& journey) {
        monitor_steps::restart(journey, monitor_steps::followingThePointer({ { QStringLiteral("palvo.windowPosition"), plistString(left.name) } }));
        monitor_steps::slidePointer(journey, monitor_steps::kOnSecondary);
        edge_steps::waitForShown(journey, left, monitor_steps::kSecondary, QStringLiteral("on the second monitor"));
        // Takes away only the monitor's entry. The root window keeps its size and the pointer
        // stays at (2100, 400), outside the one left, so the dock cannot simply go where the
        // pointer is.
        monitor_steps::run(journey, QStringLiteral("xrandr"), { QStringLiteral("--delmonitor"), QStringLiteral("palvo-1") });
        edge_steps::waitForShown(journey, left, monitor_steps::kPrimary, QStringLiteral("on the monitor left"));
        // Read from the file and not from the running Palvo: moving the dock for want of a monitor
        // must not be stored as if the user had chosen it.
        QFile preferences(journey.home() + QStringLiteral("/.config/palvo/preferences/verinalt.Palvo.plist"));
        journey.expect(preferences.open(QIODevice::ReadOnly), QStringLiteral("Palvo's preferences to read"));
        const QString stored = QString::fromUtf8(preferences.readAll());
        for (const QString& kept : { QStringLiteral("<key>palvo.windowPosition</key>\\s*<string>left</string>"),
                 QStringLiteral("<key>palvo.windowDisplayTarget</key>\\s*<string>displayContainingPointer</string>") })
            journey.expect(stored.contains(QRegularExpression(kept)), QStringLiteral("the setting %1 kept").arg(kept));
        // The monitor comes back, and the dock follows the pointer onto it again.
        monitor_steps::run(journey, QStringLiteral("xrandr"), { QStringLiteral("--setmonitor"), QStringLiteral("palvo-1"), QStringLiteral("1280/338x800/211+1440+0"), QStringLiteral("none") });
        // The monitor is back at its old place, 1280 by 800 at column 1440. The pointer still
        // stands there, so it first goes to the primary one and then crosses the border anew,
        // ending at (2150, 450).
        monitor_steps::slidePointer(journey, monitor_steps::kOnPrimary);
        monitor_steps::slidePointer(journey, monitor_steps::kOnSecondary + QPoint(50, 50));
        edge_steps::waitForShown(journey, left, monitor_steps::kSecondary, QStringLiteral("on the monitor that came back"));
    } };

    // These go last, as the steps above need a running Palvo.
    steps << quittingSteps();
    return steps;
}

} // namespace palvo::journey

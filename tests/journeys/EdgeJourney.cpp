/*
 * Restarts the dock on a chosen edge, brings it into view and checks where it and other windows
 * stand. Frames come from fresh UI snapshots or X queries; plain geometric tests such as
 * `isHiddenOn` judge them, and the wait functions poll those tests until they hold or a
 * `StepFailure` ends the step. `onEveryEdge` drives a step through `dockEdges` and puts the dock
 * back afterwards. The rectangles are `QRect`s, whose `right()` and `bottom()` are the last pixel
 * inside: a 1920x1080 monitor at 0,0 ends at 1919 and 1079, which is why some sums add 1.
 */
#include "tests/journeys/EdgeJourney.h"
#include "tests/journeys/JourneySteps.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace palvo::journey::edge_steps {

const QList<DockEdge>& dockEdges()
{
    static const QList<DockEdge> edges {
        { DockEdge::Edge::left, QStringLiteral("left") },
        { DockEdge::Edge::right, QStringLiteral("right") },
        { DockEdge::Edge::bottom, QStringLiteral("bottom") },
    };
    return edges;
}

// A 1920x48 frame at the foot of a 1080-pixel screen reads "0,1032 1920x48".
QString describe(const QRect& rect) { return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()); }

QString describe(const QList<quint32>& values)
{
    QStringList texts;
    for (quint32 value : values)
        texts << QString::number(value);
    return texts.isEmpty() ? QStringLiteral("none") : texts.join(QLatin1Char(','));
}

QRect screenArea(Journey& journey) { return QRect(QPoint(0, 0), journey.x().screenSize()); }

// Matches part of the class name, so a namespace in front of it does no harm.
bool isDock(const UiWindow& window) { return window.className.contains(QLatin1String("MainWindow")); }

UiWindow dockWindow(Journey& journey)
{
    UiWindow found;
    journey.waitForUi([&](const UiSnapshot& ui) {
        const UiWindow* dock = ui.window(isDock);
        // Copied out here because the pointer is only good while the snapshot is.
        if (dock)
            found = *dock;
        return dock != nullptr;
    }, 10, QStringLiteral("the dock window"));
    return found;
}

QRect settledChrome(Journey& journey)
{
    // Both conditions count: an item named "chrome" in another window must not be taken for the
    // dock's.
    return journey.settledItem([](const UiWindow& w, const UiItem& i) { return isDock(w) && i.objectName == QLatin1String("chrome"); },
        QStringLiteral("the dock's chrome to stand still")).frame;
}

void restartOnEdge(Journey& journey, const DockEdge& edge, const QList<std::pair<QString, QString>>& values)
{
    // What the steps over the edges change stands as at first unless given (a step that
    // failed half-way leaves nothing to the next).
    QList<std::pair<QString, QString>> all { { QStringLiteral("palvo.windowPosition"), plistString(edge.name) },
        { QStringLiteral("palvo.hasSeenDockEditorHint"), QStringLiteral("<true/>") }, { QStringLiteral("palvo.autohidesWindow"), QString() },
        { QStringLiteral("palvo.maximizedWindowBehavior"), QString() } };
    for (const auto& value : values) {
        // A given value replaces the default of the same key, so each key is passed on once; of a
        // key given twice the last value wins. A "palvo.windowPosition" among the values would
        // override `edge`.
        auto same = std::find_if(all.begin(), all.end(), [&](const auto& entry) { return entry.first == value.first; });
        if (same != all.end())
            same->second = value.second;
        else
            all.append(value);
    }
    restartWith(journey, all);
    // Returning only once the chrome stands still lets the next step measure a dock that is no
    // longer moving.
    settledChrome(journey);
}

void onEveryEdge(Journey& journey, const std::function<void(const DockEdge&)>& run)
{
    try {
        for (const DockEdge& edge : dockEdges())
            run(edge);
    } catch (...) {
        // The steps after this one find the dock at the bottom, as a user leaves it, also
        // when the desktop does not quiet down first.
        rethrowAfter(QStringLiteral("putting the dock back at the bottom"), [&] {
            // A failed recovery is held back until the dock has been restarted, then thrown.
            // Thrown at once, it would skip the restart and leave the dock on the edge of the
            // failed step.
            std::optional<StepFailure> unquiet;
            try {
                journey.recover();
            } catch (const StepFailure& failure) {
                unquiet = failure;
            }
            restartOnEdge(journey, dockEdges().last());
            if (unquiet)
                throw *unquiet;
        });
    }
    // Outside the `try`, so a failure of this restart goes straight to the caller instead of
    // starting the clean-up above.
    restartOnEdge(journey, dockEdges().last());
}

// Between one and three pixels of the dock may remain on the monitor. With the monitor's bottom at
// 1079, a bottom dock counts as hidden when its top is at 1077, 1078 or 1079; at 1080 it would be
// wholly outside and fail.
bool isHiddenOn(const DockEdge& edge, const QRect& frame, const QRect& monitor)
{
    switch (edge.edge) {
    case DockEdge::Edge::left: return frame.right() >= monitor.left() && frame.right() <= monitor.left() + 2;
    case DockEdge::Edge::right: return frame.left() <= monitor.right() && frame.left() >= monitor.right() - 2;
    case DockEdge::Edge::bottom: return frame.top() <= monitor.bottom() && frame.top() >= monitor.bottom() - 2;
    }
    return false;
}

// The dock must touch its edge within a pixel and must not overhang the monitor lengthwise by more
// than one. With the monitor's bottom at 1079, a frame ending at 1078 to 1080 passes. How far the
// dock reaches into the monitor is not compared.
bool isShownOn(const DockEdge& edge, const QRect& frame, const QRect& monitor)
{
    const bool along = edge.isVertical() ? frame.top() >= monitor.top() - 1 && frame.bottom() <= monitor.bottom() + 1
                                         : frame.left() >= monitor.left() - 1 && frame.right() <= monitor.right() + 1;
    switch (edge.edge) {
    case DockEdge::Edge::left: return along && std::abs(frame.left() - monitor.left()) <= 1;
    case DockEdge::Edge::right: return along && std::abs(frame.right() - monitor.right()) <= 1;
    case DockEdge::Edge::bottom: return along && std::abs(frame.bottom() - monitor.bottom()) <= 1;
    }
    return false;
}

void waitForHidden(Journey& journey, const DockEdge& edge, const QRect& monitor, const QString& why)
{
    // Declared outside the `try` so that the failure can name the last frame measured, which shows
    // whether the dock was moving or never stirred.
    QRect frame;
    try {
        journey.waitUntil([&] {
            frame = dockWindow(journey).frame;
            return isHiddenOn(edge, frame, monitor);
        }, 10, QStringLiteral("the dock to hide ") + why);
    } catch (const StepFailure& failure) {
        throw StepFailure(QStringLiteral("%1 (it stands at %2)").arg(QString::fromUtf8(failure.what()), describe(frame)).toStdString());
    }
}

// Polls like `waitForHidden`, fetching the window again each round, since a frame read once would
// not follow the dock's movement.
void waitForShown(Journey& journey, const DockEdge& edge, const QRect& monitor, const QString& why)
{
    QRect frame;
    try {
        journey.waitUntil([&] {
            frame = dockWindow(journey).frame;
            return isShownOn(edge, frame, monitor);
        }, 10, QStringLiteral("the dock to show ") + why);
    } catch (const StepFailure& failure) {
        throw StepFailure(QStringLiteral("%1 (it stands at %2)").arg(QString::fromUtf8(failure.what()), describe(frame)).toStdString());
    }
}

void revealAtEdge(Journey& journey, const DockEdge& edge, const QRect& monitor, const QString& why)
{
    // Read before the pointer moves, when the dock may still be hidden. Only its position along
    // the edge is used; the other coordinate comes from the monitor, whose `right()` and
    // `bottom()` are the last column and row on it.
    const QRect frame = dockWindow(journey).frame;
    QPoint at;
    switch (edge.edge) {
    case DockEdge::Edge::left: at = QPoint(monitor.left(), frame.center().y()); break;
    case DockEdge::Edge::right: at = QPoint(monitor.right(), frame.center().y()); break;
    // Beside the tiles' middle: a tile under the pointer would open its own surfaces.
    case DockEdge::Edge::bottom: at = QPoint(frame.center().x() - frame.width() / 4, monitor.bottom()); break;
    }
    journey.x().movePointer(at);
    waitForShown(journey, edge, monitor, why);
}

void openBackgroundMenu(Journey& journey, const DockEdge& edge)
{
    const QRect chrome = settledChrome(journey);
    // Starts as a null rectangle, which `united` ignores, and stays invalid when no item has a
    // tile id.
    QRect tiles;
    const UiWindow dock = dockWindow(journey);
    for (const UiItem& item : dock.items)
        if (!item.tileId.isEmpty())
            tiles = tiles.united(item.frame);
    // Aims midway between the tiles and the end of the chrome: below them on a vertical dock, left
    // of them on a horizontal one. With the chrome's left at 600 and the tiles' at 612, x is 606.
    // Without tiles the click lands 3 pixels inside that end.
    const QPoint at = edge.isVertical() ? QPoint(chrome.center().x(), tiles.isValid() ? (tiles.bottom() + chrome.bottom()) / 2 + 1 : chrome.bottom() - 3)
                                        : QPoint(tiles.isValid() ? (chrome.left() + tiles.left()) / 2 : chrome.left() + 3, chrome.center().y());
    journey.x().click(at, 3);
    // An empty menu does not count yet, as its titles are read next.
    const UiSnapshot shown = journey.waitForUi([](const UiSnapshot& ui) { return ui.menu() != nullptr && !ui.menu()->items.isEmpty(); }, 10,
        QStringLiteral("the dock's background menu"));
    journey.expect(shown.menuTitles().contains(QStringLiteral("Edit Dock...")), QStringLiteral("the background menu (Edit Dock...) to open"));
}

void runPalvoWith(Journey& journey, const QString& argument)
{
    QProcess second;
    second.start(journey.options().palvo, { QStringLiteral("--no-install-offer"), argument });
    // The second process has to end by itself within the time; a crash fails the step, while the
    // exit code is not looked at.
    journey.expect(second.waitForFinished(30000 * int(journey.options().slowdown)) && second.exitStatus() == QProcess::NormalExit,
        QStringLiteral("Palvo to hand \"%1\" to the running Palvo").arg(argument));
}

XWindow startTerminal(Journey& journey, const QString& title, const QStringList& more)
{
    // `more` goes last because xterm takes everything after `-e` as the command to run.
    journey.expect(QProcess::startDetached(QStringLiteral("xterm"), QStringList { QStringLiteral("-T"), title } + more),
        QStringLiteral("xterm to start"));
    // Escaped and anchored, so a title with a dot or bracket matches only itself, not a longer
    // title containing it.
    return journey.waitForClient(QStringLiteral("^%1$").arg(QRegularExpression::escape(title)), 20);
}

// An `XWindow` holds the state at the time it was read, so the window is looked up again by its
// id.
XWindow currentState(Journey& journey, const XWindow& window)
{
    const auto now = journey.x().window(window.id);
    if (!now)
        throw StepFailure(QStringLiteral("the window \"%1\" went away").arg(window.title).toStdString());
    return *now;
}

void setStates(Journey& journey, const XWindow& window, bool add, const QStringList& states)
{
    // One request carries at most two states, and `value` yields an empty string for a missing
    // one. Pass one or two: the wait below covers the whole list, but a third would not be
    // requested.
    journey.x().setWindowState(window.id, add, states.value(0), states.value(1));
    journey.waitUntil([&] {
        const XWindow now = currentState(journey, window);
        // When adding, every state must be present; when clearing, none may be left.
        for (const QString& state : states)
            if (now.states.contains(state) != add)
                return false;
        return true;
    }, 10, QStringLiteral("the window manager to %1 %2").arg(add ? "set" : "clear", states.join(QLatin1Char('+'))));
}

QList<quint32> cardinals(Journey& journey, quint32 window, const QString& property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), { QStringLiteral("-id"), QString::number(window), property });
    journey.expect(xprop.waitForFinished(10000), QStringLiteral("xprop to read %1").arg(property));
    // "_NET_WM_STRUT_PARTIAL(CARDINAL) = 0, 0, 0, 68, ..." or "...:  not found."
    const QString text = QString::fromUtf8(xprop.readAllStandardOutput());
    QList<quint32> values;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    // A missing property prints no type, and one of another type prints a different one; both give
    // an empty list.
    if (!text.contains(QLatin1String("(CARDINAL)")) || equals < 0)
        return values;
    for (const QString& part : text.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.trimmed().toUInt();
    return values;
}

QList<quint32> expectedStrut(const DockEdge& edge, const QRect& dock, const QRect& root)
{
    // The first four values are the widths kept free at left, right, top and bottom; the other
    // eight are start and end pairs in the same order. Widths count from the root's edge, not the
    // monitor's. On a 1920x1080 root, a bottom dock with its top at 1012 that spans 600 to 1319
    // gives 1079 + 1 - 1012 = 68 in [3], 600 in [10] and 1319 in [11].
    QList<quint32> strut(12, 0);
    switch (edge.edge) {
    case DockEdge::Edge::left:
        strut[0] = quint32(dock.right() + 1);
        strut[4] = quint32(dock.top());
        strut[5] = quint32(dock.bottom());
        break;
    case DockEdge::Edge::right:
        strut[1] = quint32(root.right() + 1 - dock.left());
        strut[6] = quint32(dock.top());
        strut[7] = quint32(dock.bottom());
        break;
    case DockEdge::Edge::bottom:
        strut[3] = quint32(root.bottom() + 1 - dock.top());
        strut[10] = quint32(dock.left());
        strut[11] = quint32(dock.right());
        break;
    }
    return strut;
}

// Checks the side facing the dock and the side opposite, not the two others. For a bottom dock
// with its top at 1012, the window's bottom must be 1009 to 1011, as 1012 would overlap, and its
// top at most 3 pixels below the monitor's.
bool endsAtBand(const DockEdge& edge, const QRect& window, const QRect& dock, const QRect& monitor)
{
    // The window manager may leave a pixel or two at the band.
    constexpr int kGap = 3;
    switch (edge.edge) {
    case DockEdge::Edge::left:
        return window.left() > dock.right() && window.left() <= dock.right() + kGap && window.right() >= monitor.right() - kGap;
    case DockEdge::Edge::right:
        return window.right() < dock.left() && window.right() >= dock.left() - kGap && window.left() <= monitor.left() + kGap;
    case DockEdge::Edge::bottom:
        return window.bottom() < dock.top() && window.bottom() >= dock.top() - kGap && window.top() <= monitor.top() + kGap;
    }
    return false;
}

} // namespace palvo::journey::edge_steps

#pragma once

#include "tests/journeys/Journey.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <utility>

// What the journeys over the dock's edges and the desktop's monitors share: the edges,
// where a dock stands on one of them (shown, or hidden beyond it), the ways to reach it,
// and the X properties it sets.
namespace palvo::journey::edge_steps {

struct DockEdge {
    enum class Edge { left, right, bottom };
    Edge edge;
    QString name; // as "palvo.windowPosition" stores it
    bool isVertical() const { return edge != Edge::bottom; }
};

// Left, right, bottom (the default last, so a journey ends where it began).
const QList<DockEdge>& dockEdges();

QString describe(const QRect& rect);
QString describe(const QList<quint32>& values);

// The whole screen (one monitor's desktop).
QRect screenArea(Journey& journey);

bool isDock(const UiWindow& window);
UiWindow dockWindow(Journey& journey);
// The chrome once it stands still.
QRect settledChrome(Journey& journey);

// Palvo again with its preferences changed as the settings would leave them (a value
// "" removes the key), on the given edge, past its first-run hint. Hiding and the
// covering windows' behaviour stand as at first unless given.
void restartOnEdge(Journey& journey, const DockEdge& edge, const QList<std::pair<QString, QString>>& values = {});
// Runs `run` for each edge, then (also when it failed) starts Palvo again at the bottom
// with the settings the steps change as at first.
void onEveryEdge(Journey& journey, const std::function<void(const DockEdge&)>& run);

// The dock on its edge of `monitor`: hidden, only its strip left there; shown, against the edge.
bool isHiddenOn(const DockEdge& edge, const QRect& frame, const QRect& monitor);
bool isShownOn(const DockEdge& edge, const QRect& frame, const QRect& monitor);
void waitForHidden(Journey& journey, const DockEdge& edge, const QRect& monitor, const QString& why);
void waitForShown(Journey& journey, const DockEdge& edge, const QRect& monitor, const QString& why);
// Rests the pointer on the edge's last row or column, along the dock's middle, and
// waits for the dock to show.
void revealAtEdge(Journey& journey, const DockEdge& edge, const QRect& monitor, const QString& why);
// Opens the dock's background menu with a secondary click on the chrome beside the tiles.
void openBackgroundMenu(Journey& journey, const DockEdge& edge);

// Starts Palvo once more with these arguments: it hands them to the running Palvo.
void runPalvoWith(Journey& journey, const QString& argument);

XWindow startTerminal(Journey& journey, const QString& title, const QStringList& more = {});
XWindow currentState(Journey& journey, const XWindow& window);
// Asks the window manager to add or remove the states and waits until it did.
void setStates(Journey& journey, const XWindow& window, bool add, const QStringList& states);

// A window's CARDINAL property, read with xprop; empty when it has none.
QList<quint32> cardinals(Journey& journey, quint32 window, const QString& property);
// The _NET_WM_STRUT_PARTIAL that keeps the dock window's frame free along its edge.
QList<quint32> expectedStrut(const DockEdge& edge, const QRect& dock, const QRect& root);
// A maximized window's frame ends where the dock's band begins, and fills the rest.
bool endsAtBand(const DockEdge& edge, const QRect& window, const QRect& dock, const QRect& monitor);

} // namespace palvo::journey::edge_steps

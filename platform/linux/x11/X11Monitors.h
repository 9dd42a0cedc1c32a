#pragma once

#include "foundation/Geometry.h"
#include "platform/ScreenSpaceReservation.h"

#include <QList>

#include <array>
#include <cstdint>
#include <optional>

// The monitors of an X11 desktop and the space on each that windows keep free. Everything
// here is in root coordinates (origin at the root window's top left, y downwards).
namespace palvo {

// What one window reserves (_NET_WM_STRUT_PARTIAL): left, right, top, bottom extents
// from the root window's edges, then the first and last row or column of each band
// (left_start_y, left_end_y, right_start_y, right_end_y, top_start_x, top_end_x,
// bottom_start_x, bottom_end_x).
using WindowStrut = std::array<std::uint32_t, 12>;

// The strut of a window that gives only the older _NET_WM_STRUT (four extents): each band
// runs along the root window's whole edge.
WindowStrut strutFromExtents(const std::array<std::uint32_t, 4>& extents);

// One monitor's usable area: its frame less the bands other windows reserve on it. A
// band counts on the monitors it covers part of (a panel along the bottom of one monitor
// leaves its neighbours whole, although `_NET_WORKAREA`, one rectangle for the whole
// root, leaves the panel's height out of all of them); a band that would leave nothing
// of the monitor across it reserves nothing there.
Rect monitorUsableArea(const Rect& monitor, const QList<WindowStrut>& struts, double rootWidth, double rootHeight);

// The strut that keeps `band` free along `edge` of the monitor that holds it, or none
// when EWMH cannot say so: a band is measured from the root window's edge, so a band
// along a monitor edge with another monitor beyond it (between the band and the root's
// edge, along the band's span) would reserve space on that monitor too.
std::optional<WindowStrut> strutForBandOnMonitors(ReservedScreenEdge edge, const Rect& band, const QList<Rect>& monitors, double rootWidth,
    double rootHeight);

// The monitors to place Palvo's windows on: the window system's (RandR's monitors, as
// Qt reads them), unless it reports one and Xinerama knows of several (a server that
// joins its screens with Xinerama and has no RandR); Xinerama's heads then, in their
// order, a head within another (a mirror of it) left out.
QList<Rect> chooseMonitors(const QList<Rect>& windowSystemMonitors, const QList<Rect>& xineramaHeads);

} // namespace palvo

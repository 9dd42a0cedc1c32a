// Where the floating tile of a drag stands, and the icons stacked behind it.

#include "dock_window/TileDrag.h"

#include <algorithm>
#include <utility>

namespace palvo {

// ---- The floating tile ----

std::vector<StackedPickupIcon> stackedPickupIcons(const QStringList& draggedBundleIdentifiers)
{
    std::vector<StackedPickupIcon> icons;
    if (draggedBundleIdentifiers.size() <= 1)
        return icons;
    // The first bundle gets no icon, and of the others only the last three are kept: [a, b, c, d,
    // e] leaves [c, d, e].
    const QStringList rest = draggedBundleIdentifiers.mid(1);
    const QStringList kept = rest.mid(std::max<qsizetype>(rest.size() - 3, 0));
    const int n = static_cast<int>(kept.size());
    for (int o = 0; o < n; ++o) {
        // Counts down to 1 for the last icon, and both tilt and offset grow with it while their
        // signs alternate. For 3, 2, 1 the rotations are -10.5, 5 and -1.5 degrees, and the
        // offsets (-7.5, 10), (5, -7.5) and (-2.5, 5).
        const int d = n - o;
        const bool odd = d % 2 == 1;
        StackedPickupIcon icon;
        icon.bundleIdentifier = kept[o];
        icon.rotationDegrees = (odd ? -1.0 : 1.0) * d * (d + 0.5);
        icon.offset = Point { (odd ? -2.5 : 2.5) * d, (odd ? 2.5 : -2.5) * (d + 1) };
        icons.push_back(std::move(icon));
    }
    return icons;
}

// Centres a frame of tileSize on the starting centre moved along the dock: centre (100, 30),
// offset 40 and size 48 by 48 on a horizontal edge give (116, 6, 48, 48). Without an initial frame
// the centre starts from a default Point.
Rect floatingTileFrame(const TileDragState& state, Size tileSize, ResolvedDockWindowPosition edge)
{
    const Point centre = state.draggedTileInitialFrame ? Point { state.draggedTileInitialFrame->midX(), state.draggedTileInitialFrame->midY() }
                                                       : Point {};
    const bool vertical = isVerticalEdge(edge);
    const double x = centre.x + (vertical ? 0 : state.draggedTileOffset);
    const double y = centre.y + (vertical ? state.draggedTileOffset : 0);
    return Rect { x - tileSize.width / 2, y - tileSize.height / 2, tileSize.width, tileSize.height };
}

} // namespace palvo

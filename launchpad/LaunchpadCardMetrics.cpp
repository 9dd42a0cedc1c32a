/*
 * Scales a folder card's measures from its tile side.
 */
#include "launchpad/LaunchpadCardMetrics.h"

#include <algorithm>
#include <cmath>

namespace palvo {

LaunchpadFolderCardMetrics LaunchpadFolderCardMetrics::compute(double tileSide)
{
    LaunchpadFolderCardMetrics m;
    // A side of 100 gives 9.375, floored to 9; innerSide is then 82 and miniatureSide about 17.5.
    m.inset = std::floor(tileSide * 3 * 0.03125);
    m.innerSide = std::max(tileSide - 2 * m.inset, 0.0);
    m.innerPadding = 0.12 * m.innerSide;
    m.gap = 0.06 * m.innerSide;
    m.miniatureSide = std::max((m.innerSide - 2 * m.innerPadding - 2 * m.gap) / 3, 0.0);
    m.cornerRadius = 0.225 * tileSide;
    return m;
}

} // namespace palvo

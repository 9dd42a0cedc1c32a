#pragma once

namespace palvo {

// The glass tile of a folder card of side `tileSide`: an inset frame, the inner square
// holding a three-by-three miniature grid of the first nine applications, and the
// corner radius. No value falls below 0, however small the tile.
struct LaunchpadFolderCardMetrics {
    double inset = 0;       // e: 3/32 of the side, whole points
    double innerSide = 0;   // i
    double innerPadding = 0; // p
    double gap = 0;         // g, between miniatures
    double miniatureSide = 0; // m
    double cornerRadius = 0; // r

    static constexpr int miniatureCount = 9;

    static LaunchpadFolderCardMetrics compute(double tileSide);
};

// The vertical space between a card's icon and its label.
inline double launchpadCardSpacing(double cellHeight) { return 0.04 * cellHeight; }
// The corner radius of an icon's placeholder.
inline double launchpadIconPlaceholderRadius(double side) { return 0.22 * side; }

} // namespace palvo

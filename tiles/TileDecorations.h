#pragma once

#include "dock_model/Tile.h"
#include "foundation/Geometry.h"
#include "tiles/TileViewMetrics.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace palvo {

// The decorations around a tile's face: the themed hover and active backgrounds, the
// running indicator on the dock's side, the badge at the icon's top-trailing corner
// and the icon shadow. Pure functions of the tile, the settings and the running
// applications; rectangles are in the tile frame (origin at its top left, y down).

// ---- Backgrounds ----

// Only applications, application folders, the launchpad, the start menu, folders and
// the Trash show the hover background.
bool showsHoverBackground(const TileContent& content);
// An application that is frontmost, or an application folder holding it.
bool isTileFrontmost(const TileContent& content, const std::optional<QString>& frontmostBundleIdentifier);

// ---- Running indicator ----

// An application that runs, or an application folder of which a member runs.
bool showsRunningIndicator(const TileContent& content, const std::function<bool(const QString&)>& isRunning);

// s: the indicator scale (at least 0.25) times a factor that shrinks it on tiles below 48.
double indicatorScale(double indicatorScaleSetting, double tileSize);

struct RunningIndicatorLayout {
    DockTileIndicatorShape shape = DockTileIndicatorShape::none;
    // The indicator's rectangle; for an image, the space the rotated image fills.
    Rect rect;
    // Circle, capsule or rectangle: the corner radius of the filled shape.
    double cornerRadius = 0;
    // Image: the unrotated box the image is fitted into (20s × 10s) and its rotation in
    // degrees (90 on a vertical dock).
    Size imageBox;
    double imageRotation = 0;
};

// The shape's size for the dock's orientation (0 × 0 for none).
Size indicatorSize(DockTileIndicatorShape shape, double s, double tileSize, bool vertical);
// Moved toward the middle of the tile by this much.
double indicatorOffsetDistance(const TileViewSettings& settings);
// Placed against the dock's edge of the tile frame, padded on that edge by
// max(round(2s), 1) and moved toward the middle by the offset distance.
RunningIndicatorLayout runningIndicatorLayout(const TileViewSettings& settings, double tileSize, Size frameSize);

// ---- Badge ----

// A base-10 integer: an optional sign, then digits only. Anything else, an empty text
// and a value that does not fit 64 bits give none.
std::optional<std::int64_t> parseBadgeInteger(const QString& text);
// The sum of the members' badges of an application folder, saturating instead of
// overflowing; texts that are no integer count 0.
std::int64_t appFolderBadgeSum(const AppFolderTile& folder, const std::function<std::optional<QString>(const QString&)>& badge);
// The badge text of a tile, computed only when badges are shown: an application's badge,
// an application folder's sum when it is at least 1, else none.
std::optional<QString> tileBadgeText(const TileContent& content, bool showsAppBadges,
    const std::function<std::optional<QString>(const QString&)>& badge);

// ---- Shadow ----

struct IconShadow {
    std::optional<SymbolicColor> color; // none: clear
    double opacity = 0;
    double radius = 0;
};
IconShadow iconShadow(const TileViewSettings& settings);

} // namespace palvo

#pragma once

#include "dock_model/Tile.h"
#include "foundation/Geometry.h"
#include "settings_store/model/StoredEnumerations.h"
#include "settings_store/model/SymbolicColor.h"
#include "tiles/TileNeighbours.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <optional>
#include <set>

namespace palvo {

// Everything a tile view reads from the settings store, the dock settings and the dock's
// layout numbers, read at once so that one snapshot decides one drawing. Per-application
// icon settings are not here: each face reads those of its own application.
struct TileViewSettings {
    ResolvedDockWindowPosition edge = ResolvedDockWindowPosition::bottom;
    double effectiveTileSize = 48;
    double contentScale = 1;
    bool compactsWidgets = false;

    double tileVerticalPadding = 8;
    double tileIconPadding = 0;
    DockClipShape clipShape = DockClipShape::rounded;
    double hoverScale = 1;
    double hoverOpacity = 1;
    // Per span (index span − 1).
    std::array<std::optional<double>, 4> widgetContentPadding {};
    std::array<std::optional<double>, 4> widgetCornerRadius {};
    std::array<bool, 4> widgetIgnoresAddedPaddings {};

    struct Background {
        std::optional<SymbolicColor> color;
        std::optional<QUrl> imageURL;
        double opacity = 1;
        double cornerRadius = 0;
        bool isSet() const { return color || imageURL; }
        bool operator==(const Background&) const = default;
    };
    Background hoverBackground;
    Background activeBackground;

    std::optional<SymbolicColor> iconShadowColor;
    double iconShadowOpacity = 0.5;
    double iconShadowRadius = 4;

    DockTileIndicatorShape indicatorShape = DockTileIndicatorShape::dot;
    std::optional<QUrl> indicatorImageURL;
    SymbolicColor indicatorColor = SymbolicColor::system(SystemColor::label);
    double indicatorOffset = 0;
    double indicatorScale = 1;

    bool showsAppBadges = true;

    bool opensStartMenuFromFinderTile = false;
    bool enablesStartMenuOverlay = true;
    bool enablesLaunchpadOverlay = true;

    double windowPreviewHoverDelay = 1;
    bool enablesWidgetHoverPreview = true;
    std::set<TileSpan> widgetHoverPreviewSpans { TileSpan::one, TileSpan::two, TileSpan::three, TileSpan::four };
    double widgetHoverPreviewDelay = 1;

    bool vertical() const { return edge == ResolvedDockWindowPosition::left || edge == ResolvedDockWindowPosition::right; }
    bool operator==(const TileViewSettings&) const = default;

    // Reads the settings store, the dock settings and the layout service (the store's
    // and the dock settings' reads are tracked).
    static TileViewSettings read();
};

// What the container hands a tile view, and the size of the frame it gives it.
struct TileViewInputs {
    Tile tile { QString(), TileContent::spacer() };
    bool isDragging = false;
    bool isDocumentDropTarget = false;
    bool isAppFolderDropTarget = false;
    bool isTrashDropTarget = false;
    std::optional<double> renderedTileSize;
    Size frameSize;
    TileViewSettings settings;
};

// The sizes and the face's place inside the tile frame (origin at the frame's top left,
// y down). Computed anew for every drawing.
struct TileViewMetrics {
    double tileSize = 0;
    double tilePadding = 0;
    double iconPadding = 0;
    double contentInset = 0;
    double faceCornerRadius = 0;
    double dropHighlightCornerRadius = 0;
    std::optional<TileSpan> renderedWidgetSpan;
    // The space the face is framed in, and where the drop highlight would stand.
    Rect faceRect;
};

TileViewMetrics tileViewMetrics(const TileViewInputs& inputs);

// The tile size the view draws at: the container's size, else the scaled tile size.
double tileViewTileSize(const TileViewInputs& inputs);
std::optional<TileSpan> renderedWidgetSpan(const TileContent& content, const TileViewSettings& settings);

// The name of the content kind in log lines ("app", "minimizedWindow", ... "trash").
QString tileContentKindName(const TileContent& content);
// What the tooltip says; none for spacers and dividers.
std::optional<QString> tileTooltipText(const TileContent& content);
// The tile edge facing away from the dock's edge: where surfaces beside a tile open.
RectEdge preferredSurfaceEdge(ResolvedDockWindowPosition edge);
// An application, application folder, folder or Trash tile darkens while pressed, or
// while a file drag would open with it.
bool isPressHighlighted(const Tile& tile, const std::optional<QString>& pressedTileID, bool isDocumentDropTarget);

// ---- Hover surfaces ----

// The applications whose windows a hover previews, in order.
QStringList windowPreviewBundleIdentifiers(const TileContent& content);
// Whether a widget of this kind can show an expanded view.
bool canWidgetExpand(const WidgetKind& kind);
// The widget a hover may expand: a widget tile's, or the one an application shows.
std::optional<WidgetTile> expandableWidget(const TileContent& content);
// The span an expansion starts from: the widget's span, one for everything else and
// whenever widgets are compacted or the dock is vertical.
TileSpan expansionSpan(const TileContent& content, const TileViewSettings& settings);

} // namespace palvo

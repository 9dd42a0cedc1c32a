#pragma once

#include "tiles/TileDecorations.h"
#include "tiles/TileFaceModels.h"
#include "tiles/TileViewMetrics.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace palvo {

// What the services last published that a tile draws from: the press, the frontmost
// and running applications, the badges, the Trash and the minimized windows' previews.
struct TileServiceState {
    std::optional<QString> pressedTileID;
    std::optional<QString> frontmostBundleIdentifier;
    QSet<QString> runningBundleIdentifiers;
    QSet<QString> hiddenBundleIdentifiers;
    QHash<QString, QString> badges;
    bool trashIsEmpty = true;
    QSet<QString> minimizedPreviewIDs;
    int minimizedPreviewRevision = 0;
};

// Everything a tile draws around its face: metrics, hover scale and opacity, press
// darkening, drop highlight, shadow, the themed backgrounds, the running indicator and
// the badge's text and space.
struct TileAppearance {
    struct Background {
        bool visible = false;
        QColor color;
        QUrl image;
        double opacity = 1;
        double radius = 0;
        bool operator==(const Background&) const = default;
    };

    TileViewMetrics metrics;
    bool showsDropHighlight = false;
    double faceScale = 1;
    double faceOpacity = 1;
    bool isPressHighlighted = false;
    QColor shadowColor;
    double shadowRadius = 0;
    Background hover;
    Background active;
    bool showsIndicator = false;
    RunningIndicatorLayout indicator;
    QColor indicatorColor;
    QUrl indicatorImage;
    std::optional<QString> badgeText;
    Rect badgeSpace;

    bool operator==(const TileAppearance& other) const;
    // Where things stand and how large they are: what a change of the tile's size moves.
    // It falls in three parts, each announced apart, since a magnified tile moves them at
    // every frame while most of them stay put: the face's frame and shapes, the running
    // indicator, and the backgrounds' corners.
    bool sameGeometry(const TileAppearance& other) const;
    bool sameFaceGeometry(const TileAppearance& other) const;
    bool sameIndicatorGeometry(const TileAppearance& other) const;
    bool sameBackgroundGeometry(const TileAppearance& other) const;
    // Everything else: colours, images, visibility, the badge's text.
    bool sameLook(const TileAppearance& other) const;

    // The appearance of `inputs.tile`; `themeImages` answers whether the theme's
    // background and indicator images load (asked once per file).
    static TileAppearance compute(const TileViewInputs& inputs, bool isHovering, const TileServiceState& services,
        ImageFileCheck& themeImages);

    // The shadow the icon faces draw under their image.
    IconShadowStyle shadowStyle(const TileViewSettings& settings) const;
};

// The light or dark appearance of the desktop, from the application's palette.
bool isDarkDesktopAppearance();

} // namespace palvo

/*
 * Gathers what a tile draws around its face into one value, and compares two such values part by
 * part. The computation starts from the tile's metrics, because the indicator and the badge space
 * are derived from them, then resolves colours for the light or dark desktop and checks that a
 * theme image loads before using it. The comparisons divide the fields into geometry and look, and
 * equality is the two together, so a new field must join one of them or a change to it goes
 * unnoticed.
 */
#include "tiles/TileAppearance.h"

#include "dock_model/IconCacheService.h"
#include "settings_store/ResolvedColor.h"
#include "tiles/TileImages.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <tuple>

namespace palvo {

namespace {

using Case = TileContent::Case;

QColor withOpacity(QColor color, double opacity)
{
    // Scales the colour's own alpha instead of replacing it: alpha 0.5 with opacity 0.9 becomes
    // 0.45. The clamp keeps the product within the range setAlphaF accepts.
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QUrl themeImageURL(const QUrl& file)
{
    return TileImageRequest { TileImageRequest::Source::file, IconCacheService::fileSystemPath(file) }.url();
}

TileAppearance::Background background(const TileViewSettings::Background& style, bool shown, ImageFileCheck& themeImages)
{
    TileAppearance::Background result;
    result.visible = shown && style.isSet();
    // A background that is not shown leaves here with default values, whatever its style, and its
    // image is not checked for loading.
    if (!result.visible)
        return result;
    // An image that loads wins over the colour; one that fails falls back to the colour. With
    // neither to draw, the background is hidden although its style is set.
    if (style.imageURL && themeImages.loads(*style.imageURL))
        result.image = themeImageURL(*style.imageURL);
    else if (style.color)
        result.color = resolveColor(*style.color, isDarkDesktopAppearance());
    else
        result.visible = false;
    result.opacity = style.opacity;
    result.radius = style.cornerRadius;
    return result;
}

} // namespace

bool isDarkDesktopAppearance()
{
    // The palette belongs to QGuiApplication, so without one (a plain QCoreApplication, or none
    // yet) the answer is light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255, so a window colour in the lower half counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool TileAppearance::sameGeometry(const TileAppearance& o) const
{
    return sameFaceGeometry(o) && sameIndicatorGeometry(o) && sameBackgroundGeometry(o);
}

bool TileAppearance::sameFaceGeometry(const TileAppearance& o) const
{
    const TileViewMetrics& a = metrics;
    const TileViewMetrics& b = o.metrics;
    const bool sameMetrics = a.tileSize == b.tileSize && a.tilePadding == b.tilePadding && a.iconPadding == b.iconPadding
        && a.contentInset == b.contentInset && a.faceCornerRadius == b.faceCornerRadius
        && a.dropHighlightCornerRadius == b.dropHighlightCornerRadius && a.renderedWidgetSpan == b.renderedWidgetSpan
        && a.faceRect == b.faceRect;
    return sameMetrics && shadowRadius == o.shadowRadius && badgeSpace == o.badgeSpace;
}

bool TileAppearance::sameIndicatorGeometry(const TileAppearance& o) const
{
    const RunningIndicatorLayout& i = indicator;
    const RunningIndicatorLayout& j = o.indicator;
    return i.shape == j.shape && i.rect == j.rect && i.cornerRadius == j.cornerRadius && i.imageBox == j.imageBox
        && i.imageRotation == j.imageRotation;
}

bool TileAppearance::sameBackgroundGeometry(const TileAppearance& o) const
{
    // The radius is the only background field compared here; the other fields belong to sameLook.
    return hover.radius == o.hover.radius && active.radius == o.active.radius;
}

bool TileAppearance::sameLook(const TileAppearance& o) const
{
    // The tuple holds references into its argument, so the lambda must take the background by
    // reference: a by-value parameter would be gone before the comparison.
    auto look = [](const Background& b) { return std::tie(b.visible, b.color, b.image, b.opacity); };
    return showsDropHighlight == o.showsDropHighlight && faceScale == o.faceScale && faceOpacity == o.faceOpacity
        && isPressHighlighted == o.isPressHighlighted && shadowColor == o.shadowColor && look(hover) == look(o.hover)
        && look(active) == look(o.active) && showsIndicator == o.showsIndicator && indicatorColor == o.indicatorColor
        && indicatorImage == o.indicatorImage && badgeText == o.badgeText;
}

bool TileAppearance::operator==(const TileAppearance& o) const
{
    return sameGeometry(o) && sameLook(o);
}

TileAppearance TileAppearance::compute(const TileViewInputs& inputs, bool isHovering, const TileServiceState& services,
    ImageFileCheck& themeImages)
{
    const TileViewSettings& s = inputs.settings;
    const TileContent& content = inputs.tile.content;
    const bool dark = isDarkDesktopAppearance();

    TileAppearance a;
    a.metrics = tileViewMetrics(inputs);
    a.showsDropHighlight = content.is(Case::app) && inputs.isAppFolderDropTarget;
    a.faceScale = isHovering ? s.hoverScale : 1;
    a.faceOpacity = isHovering ? s.hoverOpacity : 1;
    // The qualifier is needed because the unqualified name would find the member of the same name,
    // not the function.
    a.isPressHighlighted = palvo::isPressHighlighted(inputs.tile, services.pressedTileID, inputs.isDocumentDropTarget);

    const IconShadow shadow = iconShadow(s);
    // The shadow's opacity is folded into the colour's alpha here, so no separate opacity is kept.
    a.shadowColor = shadow.color ? withOpacity(resolveColor(*shadow.color, dark), shadow.opacity) : QColor(Qt::transparent);
    a.shadowRadius = shadow.radius;

    a.hover = background(s.hoverBackground, isHovering && palvo::showsHoverBackground(content), themeImages);
    a.active = background(s.activeBackground, isTileFrontmost(content, services.frontmostBundleIdentifier), themeImages);

    const auto& running = services.runningBundleIdentifiers;
    // Visibility is decided apart from the layout and colour below, which are filled in even when
    // the indicator is not shown.
    a.showsIndicator = s.indicatorShape != DockTileIndicatorShape::none
        && showsRunningIndicator(content, [&running](const QString& bundle) { return running.contains(bundle); });
    a.indicator = runningIndicatorLayout(s, a.metrics.tileSize, inputs.frameSize);
    a.indicatorColor = withOpacity(resolveColor(s.indicatorColor, dark), 0.9);
    // Checked only for the image shape; otherwise, or when the file does not load, the URL stays
    // empty.
    if (s.indicatorShape == DockTileIndicatorShape::image && s.indicatorImageURL && themeImages.loads(*s.indicatorImageURL))
        a.indicatorImage = themeImageURL(*s.indicatorImageURL);

    const auto& badges = services.badges;
    // A missing entry gives no badge, which stays distinct from an entry whose text is empty.
    a.badgeText = tileBadgeText(content, s.showsAppBadges, [&badges](const QString& bundle) -> std::optional<QString> {
        const auto it = badges.constFind(bundle);
        return it == badges.cend() ? std::nullopt : std::optional<QString>(*it);
    });
    // The badge stands at the icon's top-trailing corner: the face, which on a vertical
    // dock lies inside the tile padding across the dock, not at the frame's edge.
    a.badgeSpace = a.metrics.faceRect;
    return a;
}

IconShadowStyle TileAppearance::shadowStyle(const TileViewSettings& settings) const
{
    IconShadowStyle style;
    // The tint carries the alpha set in compute, so the style needs no opacity of its own.
    style.tint = shadowColor.rgba();
    style.radius = shadowRadius;
    // Taken from the settings passed in, not from the stored metrics, so pass the settings this
    // appearance was computed from.
    style.referenceSide = settings.effectiveTileSize * settings.contentScale;
    return style;
}

} // namespace palvo

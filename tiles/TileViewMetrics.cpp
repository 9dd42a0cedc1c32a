/*
 * Turns the preferences, the dock's settings and the layout state into the numbers and choices a
 * tile is shown with. TileViewSettings::read takes a snapshot of the shared services, and
 * tileViewMetrics works from that snapshot, the tile and its frame without asking the services
 * again. Widget paddings and radii are looked up by the rendered span, which shrinks to one in a
 * vertical or compacted dock, so they follow what is shown and not the span the tile was given.
 * The remaining functions choose by content kind, widget kind or dock edge for tooltips, press
 * highlights, window previews and widget expansion.
 */
#include "tiles/TileViewMetrics.h"

#include "dock_model/DockLayoutService.h"
#include "foundation/Localization.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "widget_plugins/ExternalWidgetRegistry.h"

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

using Case = TileContent::Case;

// The arrays kept per span start at 0 and the raw values at 1, so every access to them has to go
// through this.
int spanIndex(TileSpan span) { return rawValue(span) - 1; }

} // namespace

// ---- Settings ----

TileViewSettings TileViewSettings::read()
{
    // The values are copied out once; a later change of a preference reaches a tile only through
    // another read.
    const PalvoPreferences& prefs = PalvoPreferences::shared();
    const DockSettingsService& dock = DockSettingsService::shared();
    const DockLayoutService& layout = DockLayoutService::shared();

    TileViewSettings s;
    s.edge = resolvedDockWindowPosition();
    s.effectiveTileSize = dock.effectiveTileSize();
    s.contentScale = layout.contentScale().get();
    s.compactsWidgets = layout.compactsWidgetsForOverflow().get();

    s.tileVerticalPadding = prefs.effectiveTileVerticalPadding();
    s.tileIconPadding = prefs.effectiveTileIconPadding();
    s.clipShape = prefs.effectiveTileClipShape();
    s.hoverScale = prefs.effectiveTileHoverScale();
    s.hoverOpacity = prefs.effectiveTileHoverOpacity();
    for (TileSpan span : kAllTileSpans) {
        const int i = spanIndex(span);
        s.widgetContentPadding[i] = prefs.effectiveWidgetContentPadding(span);
        s.widgetCornerRadius[i] = prefs.effectiveWidgetCornerRadius(span);
        const auto theme = prefs.activeThemeWidgetSpan(span);
        // The icon padding is dropped only where the active theme has an entry for this span and
        // that entry sets the flag; a missing entry or an unset flag counts as false.
        s.widgetIgnoresAddedPaddings[i] = theme && theme->ignoresAddedPaddings.value_or(false);
    }

    s.hoverBackground = { prefs.effectiveTileHoverBackgroundColor(), prefs.effectiveTileHoverBackgroundImageURL(),
        prefs.effectiveTileHoverBackgroundOpacity(), prefs.effectiveTileHoverBackgroundCornerRadius() };
    s.activeBackground = { prefs.effectiveTileActiveBackgroundColor(), prefs.effectiveTileActiveBackgroundImageURL(),
        prefs.effectiveTileActiveBackgroundOpacity(), prefs.effectiveTileActiveBackgroundCornerRadius() };

    s.iconShadowColor = prefs.effectiveIconShadowColor();
    s.iconShadowOpacity = prefs.effectiveIconShadowOpacity();
    s.iconShadowRadius = prefs.effectiveIconShadowRadius();

    s.indicatorShape = prefs.effectiveActiveIndicatorShape();
    s.indicatorImageURL = prefs.effectiveActiveIndicatorImageURL();
    s.indicatorColor = prefs.effectiveActiveIndicatorColor();
    s.indicatorOffset = prefs.effectiveActiveIndicatorOffset();
    s.indicatorScale = prefs.effectiveActiveIndicatorScale();

    s.showsAppBadges = prefs.showsAppBadges();
    s.opensStartMenuFromFinderTile = prefs.opensStartMenuFromFinderTile();
    s.enablesStartMenuOverlay = prefs.enablesStartMenuOverlay();
    s.enablesLaunchpadOverlay = prefs.enablesLaunchpadOverlay();

    s.windowPreviewHoverDelay = prefs.windowPreviewHoverDelay();
    s.enablesWidgetHoverPreview = prefs.enablesWidgetHoverPreview();
    s.widgetHoverPreviewSpans = prefs.widgetHoverPreviewSpans();
    s.widgetHoverPreviewDelay = prefs.widgetHoverPreviewDelay();
    return s;
}

// ---- Sizes ----

double tileViewTileSize(const TileViewInputs& inputs)
{
    // A rendered size is final and is not scaled again. Without one, an effective size of 64 at a
    // content scale of 0.75 gives 48.
    if (inputs.renderedTileSize)
        return *inputs.renderedTileSize;
    return inputs.settings.effectiveTileSize * inputs.settings.contentScale;
}

std::optional<TileSpan> renderedWidgetSpan(const TileContent& content, const TileViewSettings& settings)
{
    // Stays empty for a tile that shows no widget, including an app without a displayed one; the
    // widget overrides in tileViewMetrics are then skipped.
    std::optional<TileSpan> span;
    if (const AppTile* app = content.app(); app && app->displayedWidget)
        span = app->displayedWidget->resolvedSpan();
    else if (const WidgetTile* widget = content.widget())
        span = widget->resolvedSpan();
    else if (const SmartStackTile* stack = content.smartStack())
        span = stack->span;
    // Only a span that exists is narrowed, so a plain icon does not turn into a widget of span one
    // here.
    if (span && (settings.compactsWidgets || settings.vertical()))
        span = TileSpan::one;
    return span;
}

TileViewMetrics tileViewMetrics(const TileViewInputs& inputs)
{
    const TileViewSettings& s = inputs.settings;
    const TileContent& content = inputs.tile.content;
    const Case kind = content.kindCase();
    const bool showsWidget = content.app() && content.app()->displayedWidget;

    TileViewMetrics m;
    m.tileSize = tileViewTileSize(inputs);
    // A divider takes no tile padding and so keeps the full depth inside the icon padding.
    m.tilePadding = kind == Case::divider ? 0 : s.tileVerticalPadding * s.contentScale;
    m.renderedWidgetSpan = renderedWidgetSpan(content, s);

    // The theme's flag removes the icon padding alone; the tile padding set above still applies.
    if (m.renderedWidgetSpan && s.widgetIgnoresAddedPaddings[spanIndex(*m.renderedWidgetSpan)])
        m.iconPadding = 0;
    else
        m.iconPadding = s.tileIconPadding * s.contentScale;

    const std::optional<double> widgetPadding
        = m.renderedWidgetSpan ? s.widgetContentPadding[spanIndex(*m.renderedWidgetSpan)] : std::nullopt;
    // A configured padding wins by being present, so a configured 0 removes the inset and does not
    // fall back to the computed one.
    if (widgetPadding) {
        m.contentInset = *widgetPadding;
    } else {
        switch (kind) {
        case Case::app:
            // Three thirty-seconds of the tile, rounded down to whole points: 6 for a tile of 64,
            // and 4 for one of 50 (4.6875). An app showing its plain icon gets no inset.
            m.contentInset = showsWidget ? std::floor(m.tileSize * 3 * 0.03125) : 0;
            break;
        case Case::appFolder:
        case Case::widget:
        case Case::smartStack:
        case Case::folder:
        case Case::trash:
            m.contentInset = std::floor(m.tileSize * 3 * 0.03125);
            break;
        default:
            m.contentInset = 0;
        }
    }

    // Half the side left after the inset, the largest radius a square face can take. A tile of 64
    // with an inset of 6 gives 26: a circle uses all of it, other shapes the smaller of 26 and
    // 14.4. The floor of 0 covers an inset larger than half the tile.
    const double half = std::max((m.tileSize - 2 * m.contentInset) * 0.5, 0.0);
    const std::optional<double> widgetRadius
        = m.renderedWidgetSpan ? s.widgetCornerRadius[spanIndex(*m.renderedWidgetSpan)] : std::nullopt;
    // A configured widget radius also overrides the circle shape, but is still capped at half.
    if (widgetRadius)
        m.faceCornerRadius = std::min(*widgetRadius, half);
    else
        m.faceCornerRadius = s.clipShape == DockClipShape::circle ? half : std::min(half, m.tileSize * 0.225);

    // The drop highlight's radius comes from the whole tile, without the content inset: 32 for a
    // circle on a tile of 64, where the face above has 26.
    const double h = std::max(m.tileSize * 0.5, 0.0);
    m.dropHighlightCornerRadius = s.clipShape == DockClipShape::circle ? h : std::min(h, m.tileSize * 0.225);

    // The face's space: the frame less the icon padding, then framed by kind.
    const Rect inner = Rect(0, 0, inputs.frameSize.width, inputs.frameSize.height).insetBy(m.iconPadding, m.iconPadding);
    // A frame smaller than twice the icon padding gives an empty face, not a negative size.
    const double w = std::max(inner.width(), 0.0);
    const double hgt = std::max(inner.height(), 0.0);
    const bool vertical = s.vertical();
    // Plain app icons, minimized windows, folders, the Trash, spacers and dividers take the
    // branches below, where the content inset does not enter the face's rectangle.
    const bool centred = showsWidget || kind == Case::appFolder || kind == Case::launchpad || kind == Case::startMenu
        || kind == Case::widget || kind == Case::smartStack;
    if (centred) {
        // Widgets and the overlays' tiles: centred, inset by the content inset and, across
        // the dock, by the tile padding.
        const double hp = vertical ? m.tilePadding : 0;
        const double vp = vertical ? 0 : m.tilePadding;
        // In a horizontal dock, a frame of 64 by 80 with an icon padding of 2, a tile padding of 4
        // and an inset of 6 leaves 60 by 76 inside; the face is then 48 by 56 and starts at (8,
        // 12).
        const double fw = std::max(w - 2 * (hp + m.contentInset), 0.0);
        const double fh = std::max(hgt - 2 * (vp + m.contentInset), 0.0);
        m.faceRect = Rect(inner.x() + (w - fw) / 2, inner.y() + (hgt - fh) / 2, fw, fh);
    } else if (vertical) {
        // Padding on the two edges across the dock; the face fills the rest.
        m.faceRect = Rect(inner.x() + m.tilePadding, inner.y(), std::max(w - 2 * m.tilePadding, 0.0), hgt);
    } else {
        // In a horizontal dock the tile padding lies above and below the face, which keeps the
        // full inner width.
        m.faceRect = Rect(inner.x(), inner.y() + m.tilePadding, w, std::max(hgt - 2 * m.tilePadding, 0.0));
    }
    return m;
}

// ---- Names, tooltips and edges ----

QString tileContentKindName(const TileContent& content)
{
    switch (content.kindCase()) {
    case Case::app: return QStringLiteral("app");
    case Case::minimizedWindow: return QStringLiteral("minimizedWindow");
    case Case::appFolder: return QStringLiteral("appFolder");
    case Case::launchpad: return QStringLiteral("launchpad");
    case Case::startMenu: return QStringLiteral("startMenu");
    case Case::widget: return QStringLiteral("widget");
    case Case::smartStack: return QStringLiteral("smartStack");
    case Case::folder: return QStringLiteral("folder");
    case Case::spacer: return QStringLiteral("spacer");
    case Case::flexibleSpacer: return QStringLiteral("flexibleSpacer");
    case Case::divider: return QStringLiteral("divider");
    case Case::trash: return QStringLiteral("trash");
    }
    // Reached only by a value outside the enumerators; the name then comes out empty.
    return {};
}

std::optional<QString> tileTooltipText(const TileContent& content)
{
    // No value means that the tile has no tooltip at all, which is what TileTooltip::shouldPresent
    // tests; an empty name is still a value.
    switch (content.kindCase()) {
    case Case::app: return content.app()->displayName;
    case Case::minimizedWindow: return content.minimizedWindow()->windowTitle;
    case Case::appFolder: return content.appFolder()->displayName;
    case Case::launchpad: return content.launchpad()->title;
    case Case::startMenu: return content.startMenu()->title;
    case Case::widget: return content.widget()->title;
    case Case::smartStack: return content.smartStack()->title;
    case Case::folder: return content.folder()->displayName;
    case Case::trash: return localized("Trash");
    case Case::spacer:
    case Case::flexibleSpacer:
    case Case::divider:
        return std::nullopt;
    }
    return std::nullopt;
}

RectEdge preferredSurfaceEdge(ResolvedDockWindowPosition edge)
{
    // The surface opens away from the dock. The edges are those of the bottom-left screen space,
    // so a dock at the top gets minY, the side below the tile.
    switch (edge) {
    case ResolvedDockWindowPosition::left: return RectEdge::maxX;
    case ResolvedDockWindowPosition::right: return RectEdge::minX;
    case ResolvedDockWindowPosition::top: return RectEdge::minY;
    case ResolvedDockWindowPosition::bottom: break;
    }
    return RectEdge::maxY;
}

bool isPressHighlighted(const Tile& tile, const std::optional<QString>& pressedTileID, bool isDocumentDropTarget)
{
    switch (tile.content.kindCase()) {
    case Case::app:
    case Case::appFolder:
    case Case::folder:
    case Case::trash:
        // With no tile pressed the optional is empty and equals no identifier, which leaves the
        // document drop to decide.
        return pressedTileID == tile.id || isDocumentDropTarget;
    default:
        return false;
    }
}

// ---- Hover surfaces ----

QStringList windowPreviewBundleIdentifiers(const TileContent& content)
{
    QStringList identifiers;
    if (const AppTile* app = content.app()) {
        // An app tile showing a widget offers no window preview, so its list stays empty.
        if (!app->displayedWidget && !app->bundleIdentifier.isEmpty())
            identifiers.append(app->bundleIdentifier);
    } else if (const AppFolderTile* folder = content.appFolder()) {
        // Members keep their folder order, and an identifier that occurs twice is listed twice.
        for (const AppTile& member : folder->apps)
            if (!member.bundleIdentifier.isEmpty())
                identifiers.append(member.bundleIdentifier);
    }
    return identifiers;
}

bool canWidgetExpand(const WidgetKind& kind)
{
    switch (kind.kindCase()) {
    case WidgetKind::Case::calendar:
    case WidgetKind::Case::reminders:
    case WidgetKind::Case::batteries:
    case WidgetKind::Case::systemStatus:
    case WidgetKind::Case::nowPlaying:
    case WidgetKind::Case::weather:
        return true;
    case WidgetKind::Case::calendarDate:
    case WidgetKind::Case::search:
        return false;
    case WidgetKind::Case::external:
        // A plug-in expands only when it declares so; the registry's metadata does not
        // carry that declaration yet, so no plug-in widget expands.
        return false;
    }
    return false;
}

std::optional<WidgetTile> expandableWidget(const TileContent& content)
{
    // A smart stack is not looked into, so it yields no expandable widget. An app without a
    // displayed widget assigns an empty optional and ends the same way.
    std::optional<WidgetTile> widget;
    if (const WidgetTile* tile = content.widget())
        widget = *tile;
    else if (const AppTile* app = content.app())
        widget = app->displayedWidget;
    if (widget && canWidgetExpand(widget->kind))
        return widget;
    return std::nullopt;
}

TileSpan expansionSpan(const TileContent& content, const TileViewSettings& settings)
{
    // The same narrowing as in renderedWidgetSpan, but the answer is never empty: a smart stack or
    // a tile without a widget gets a span of one.
    if (settings.compactsWidgets || settings.vertical())
        return TileSpan::one;
    if (const WidgetTile* widget = content.widget())
        return widget->resolvedSpan();
    if (const AppTile* app = content.app(); app && app->displayedWidget)
        return app->displayedWidget->resolvedSpan();
    return TileSpan::one;
}

} // namespace palvo

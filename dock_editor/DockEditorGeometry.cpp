/*
 * Computes where the editor's overlay, panel and hint chip go around the dock, and what the
 * gallery previews look like. The dock's edge decides which axis loses room to the dock: the width
 * for left and right, the height for top and bottom. Screen rectangles have y growing upwards,
 * while positions inside the overlay have y growing downwards, so the two must not be mixed.
 * Preview sizes and preview tiles both take their span from the gallery item's own fallback rule.
 */
#include "dock_editor/DockEditorGeometry.h"

#include "dock_model/Tile.h"
#include "dock_model/WidgetKindInfo.h"

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

bool isSideEdge(ResolvedDockWindowPosition edge) { return edge == ResolvedDockWindowPosition::left || edge == ResolvedDockWindowPosition::right; }

} // namespace

// Rounds outwards so that the result covers the input: x from 10.4 to 30.6 becomes 10 to 31, a
// width of 21. The far edges are rounded rather than the width, since rounding 20.2 up and adding
// it to 10 happens to fit here but can fall short elsewhere. An empty rectangle loses its origin
// as well.
Rect integralRect(const Rect& rect)
{
    if (rect.isEmpty())
        return Rect::zero();
    const double x = std::floor(rect.minX());
    const double y = std::floor(rect.minY());
    return { x, y, std::ceil(rect.maxX()) - x, std::ceil(rect.maxY()) - y };
}

DockEditorOverlayFrame dockEditorOverlayFrame(std::optional<Rect> screenFrame, ResolvedDockWindowPosition edge, std::optional<Rect> dockWindowFrame)
{
    Rect f = screenFrame ? *screenFrame : Rect::zero();
    DockEditorOverlayFrame result;
    if (dockWindowFrame) {
        const Rect& d = *dockWindowFrame;
        if (isSideEdge(edge)) {
            const double t = std::max(d.width(), 0.0);
            // For a left dock the origin moves along with the shrinking width, so the right edge
            // stays put. For a right dock the width alone shrinks.
            if (edge == ResolvedDockWindowPosition::left)
                f.origin.x += t;
            f.size.width -= t;
        } else {
            const double t = std::max(d.height(), 0.0);
            // Screen y grows upwards, so the bottom dock is the one that moves the origin. With a
            // screen height of 1080 and a dock height of 80, y becomes 80 and the height 1000; for
            // a top dock y stays 0.
            if (edge == ResolvedDockWindowPosition::bottom)
                f.origin.y += t;
            f.size.height -= t;
        }
        const Rect inside = d.intersection(f);
        // Converts to overlay coordinates: x is measured from the overlay's left edge, and y is
        // flipped to count down from its top. Without an overlap dockFrame keeps its default.
        if (!inside.isEmpty())
            result.dockFrame = integralRect(Rect(inside.minX() - f.minX(), f.maxY() - inside.maxY(), inside.width(), inside.height()));
    }
    result.overlay = integralRect(f);
    return result;
}

double dockEditorDockThickness(const Rect& dockFrame, ResolvedDockWindowPosition edge)
{
    return std::max(isSideEdge(edge) ? dockFrame.width() : dockFrame.height(), 0.0);
}

// The minimum height is applied before 48 is taken off, so the panel can be as low as 432, not
// 480. An overlay of 1440 by 900 with a bottom dock of 80 gives a width of 1384, capped to 1120,
// and a height of 764 - 48 = 716. The minimums hold even when the overlay is smaller.
Size dockEditorPanelSize(Size overlay, ResolvedDockWindowPosition edge, double t)
{
    const bool side = isSideEdge(edge);
    double w = overlay.width - 56 - (side ? t : 0);
    double h = overlay.height - 56 - (side ? 0 : t);
    w = std::max(w, 680.0);
    h = std::max(h, 480.0) - 48;
    return { std::min(w, side ? 960.0 : 1120.0), std::min(h, 720.0) };
}

Rect dockEditorPanelFrame(Size overlay, ResolvedDockWindowPosition edge, double t)
{
    const Size panel = dockEditorPanelSize(overlay, edge, t);
    const double centredX = (overlay.width - panel.width) / 2;
    const double centredY = (overlay.height - panel.height) / 2;
    switch (edge) {
    case ResolvedDockWindowPosition::left:
        return { t, centredY, panel.width, panel.height };
    case ResolvedDockWindowPosition::right:
        return { overlay.width - t - panel.width, centredY, panel.width, panel.height };
    case ResolvedDockWindowPosition::top:
        return { centredX, t, panel.width, panel.height };
    case ResolvedDockWindowPosition::bottom:
        break;
    }
    // Inside the overlay y grows downwards, so the bottom panel is placed by subtracting from the
    // height. The example of 1440 by 900 with a thickness of 80 gives y = 900 - 80 - 28 - 716 = 76
    // and x = 160. The other edges have no extra gap of 28.
    return { centredX, overlay.height - t - 28 - panel.height, panel.width, panel.height };
}

DockEditorPanelCorners dockEditorPanelCorners(ResolvedDockWindowPosition edge)
{
    constexpr double r = 30;
    switch (edge) {
    case ResolvedDockWindowPosition::left:
        return { 0, r, 0, r };
    case ResolvedDockWindowPosition::right:
        return { r, 0, r, 0 };
    case ResolvedDockWindowPosition::top:
        return { 0, 0, r, r };
    case ResolvedDockWindowPosition::bottom:
        break;
    }
    // Opposite edges have complementary corners: where one has 0 the other has the radius.
    return { r, r, 0, 0 };
}

std::optional<Rect> dockEditorHintChipFrame(Size fittingSize, const Rect& visibleFrame, ResolvedDockWindowPosition edge, const Rect& d)
{
    if (visibleFrame.isEmpty())
        return std::nullopt;
    const double w = std::max(fittingSize.width, kDockEditorHintChipMinimumSize.width);
    const double h = std::max(fittingSize.height, kDockEditorHintChipMinimumSize.height);
    double x = 0;
    double y = 0;
    switch (edge) {
    case ResolvedDockWindowPosition::left:
        x = d.maxX() + kDockEditorHintChipGap;
        y = d.midY() - h / 2;
        break;
    case ResolvedDockWindowPosition::right:
        x = d.minX() - w - kDockEditorHintChipGap;
        y = d.midY() - h / 2;
        break;
    case ResolvedDockWindowPosition::top:
        x = d.midX() - w / 2;
        // These are screen coordinates with y growing upwards, so below a top dock means
        // subtracting the chip's height and the gap from the dock's minY.
        y = d.minY() - h - kDockEditorHintChipGap;
        break;
    case ResolvedDockWindowPosition::bottom:
        x = d.midX() - w / 2;
        y = d.maxY() + kDockEditorHintChipGap;
        break;
    }
    const Rect& v = visibleFrame;
    const double m = kDockEditorHintChipMargin;
    // The upper limit is applied last, so it wins when the visible frame is too small for the chip
    // and both margins. Clamping comes before integralRect, whose outward rounding can reach into
    // the margin by less than one unit.
    x = std::min(std::max(x, v.minX() + m), v.maxX() - w - m);
    y = std::min(std::max(y, v.minY() + m), v.maxY() - h - m);
    return integralRect(Rect(x, y, w, h));
}

DockEditorPreviewMetrics dockEditorPreviewMetrics(DockEditorPreviewScale scale)
{
    // The values are assigned by position, so reordering the struct's fields would change their
    // meaning. In each row one value is three times the first, 366 for 122 and 270 for 90.
    if (scale == DockEditorPreviewScale::detail)
        return { 122, 236, 240, 366, 18 };
    return { 90, 126, 174, 270, 16 };
}

Size dockEditorPreviewSize(const DockEditorGalleryItem& item, std::optional<TileSpan> selectedSpan, DockEditorPreviewScale scale)
{
    const DockEditorPreviewMetrics m = dockEditorPreviewMetrics(scale);
    const double t = m.tileSize;
    switch (item.paletteItem.itemCase()) {
    case DockEditPaletteItem::Case::launchpad:
    case DockEditPaletteItem::Case::startMenu:
        return { t, t };
    case DockEditPaletteItem::Case::spacer:
    case DockEditPaletteItem::Case::flexibleSpacer:
    case DockEditPaletteItem::Case::divider:
        return { m.utilityWidth, t };
    case DockEditPaletteItem::Case::smartStack:
        return { m.smartStackWidth, t };
    case DockEditPaletteItem::Case::widget:
        break;
    }
    const std::optional<TileSpan> span = item.resolvedSpan(selectedSpan);
    // The width is the tile count times the tile size, so a span of three at detail scale is three
    // tiles wide. An item that offers no spans counts as one tile.
    return { (span ? rawValue(*span) : 1) * t, t };
}

double dockEditorPreviewCornerRadius(double height, DockClipShape clipShape)
{
    if (clipShape == DockClipShape::circle)
        return height / 2;
    // A height of 100 gives a radius of 22, against 50 for the circle shape.
    return std::min(height / 2, 0.22 * height);
}

std::optional<Tile> dockEditorPreviewTile(const DockEditorGalleryItem& item, std::optional<TileSpan> selectedSpan)
{
    const DockEditPaletteItem& palette = item.paletteItem;
    switch (palette.itemCase()) {
    case DockEditPaletteItem::Case::launchpad:
        return Tile { QStringLiteral("editor-preview:launchpad"), LaunchpadTile { QStringLiteral("editor-preview:launchpad"), item.title } };
    case DockEditPaletteItem::Case::startMenu:
        return Tile { QStringLiteral("editor-preview:start-menu"), StartMenuTile { QStringLiteral("editor-preview:start-menu"), item.title } };
    case DockEditPaletteItem::Case::spacer:
    case DockEditPaletteItem::Case::flexibleSpacer:
    case DockEditPaletteItem::Case::divider:
        return std::nullopt;
    case DockEditPaletteItem::Case::smartStack: {
        // The stack is fixed at three tiles and ignores selectedSpan, in line with the one span
        // that smartStackItem offers. Its widgets come from the smart stack registrations, each
        // with its own default span.
        SmartStackTile stack { QStringLiteral("editor-preview:smart-stack"), item.title, {}, TileSpan::three };
        for (const WidgetRegistration& registration : WidgetRegistration::smartStackRegistrations())
            stack.widgets.append(WidgetTile { registration.id(), widgetKindTitle(registration.kind), registration.kind,
                registration.ownerBundleIdentifier, registration.defaultSpan });
        return Tile { stack.identifier, stack };
    }
    case DockEditPaletteItem::Case::widget:
        break;
    }
    // The prefix sets preview tiles apart from the plain palette ids. The span is not part of the
    // id, so previews of one widget at different widths share it.
    const QString id = QStringLiteral("editor-preview:") + item.id();
    const TileSpan span = item.resolvedSpan(selectedSpan).value_or(TileSpan::one);
    return Tile { id, WidgetTile { id, item.title, palette.widgetKind().value_or(WidgetKind::calendar()), palette.ownerBundleIdentifier(), span } };
}

} // namespace palvo

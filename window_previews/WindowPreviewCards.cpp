/*
 * Turns the windows of some applications into laid-out preview cards, then works out how large the
 * panel around them is and where it stands on screen. The arrangement chosen first decides card
 * size and column count; the cards' frames then give the panel size, and that size is placed
 * beside an anchor rectangle. No state is kept between calls. Card frames grow downwards from the
 * panel's top-left corner, while the panel's own frame lives in a screen space whose y grows
 * upwards.
 */
#include "window_previews/WindowPreviewCards.h"

#include "foundation/Localization.h"
#include "workspace/WindowRegistry.h"

#include <algorithm>
#include <cmath>

namespace palvo::WindowPreviewCards {

QString minimizedLabel() { return localized("(minimized)"); }

WindowPreviewArrangement arrangement(WindowSwitcherLayout layout, bool screenCaptureGranted)
{
    switch (layout) {
    case WindowSwitcherLayout::thumbnails:
        return WindowPreviewArrangement::thumbnails;
    case WindowSwitcherLayout::list:
        return WindowPreviewArrangement::list;
    case WindowSwitcherLayout::auto_:
        break;
    }
    return screenCaptureGranted ? WindowPreviewArrangement::thumbnails : WindowPreviewArrangement::list;
}

// Walks the registry and not the identifiers, so a repeated identifier does not repeat its windows
// and an empty list gives no windows.
QList<AppWindow> windowsFor(const QStringList& bundleIdentifiers, bool includesMinimized)
{
    QList<AppWindow> result;
    for (const AppWindow& window : WindowRegistry::shared().windows().get()) {
        if (!bundleIdentifiers.contains(window.bundleIdentifier))
            continue;
        if (window.isMinimized && !includesMinimized)
            continue;
        result.append(window);
    }
    return result;
}

// Must keep the same fallback order as lookUp in the image provider; if the two differ, a card can
// announce a picture that the provider does not find.
bool hasCardImage(const AppWindow& window, const WorkspaceService::PreviewImages& previews,
    const WorkspaceService::PreviewImages& minimizedPreviews)
{
    const QString identifier = window.previewIdentifier();
    return (window.isMinimized && minimizedPreviews.contains(identifier)) || previews.contains(identifier);
}

QList<WindowPreviewCard> cards(const QList<AppWindow>& windows, WindowPreviewArrangement arrangement,
    const WorkspaceService::PreviewImages& previews, const WorkspaceService::PreviewImages& minimizedPreviews)
{
    QList<WindowPreviewCard> result;
    const double cardWidth = arrangement == WindowPreviewArrangement::thumbnails ? thumbnailImageWidth : listRowWidth;
    const double cardHeight = arrangement == WindowPreviewArrangement::thumbnails ? thumbnailImageHeight + thumbnailTitleHeight : listRowHeight;
    const int columns = arrangement == WindowPreviewArrangement::thumbnails ? thumbnailColumns : 1;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const AppWindow& window = windows.at(i);
        WindowPreviewCard card;
        card.window = window;
        card.title = window.windowTitle.isEmpty() ? window.appDisplayName : window.windowTitle;
        card.appName = window.appDisplayName;
        card.isMinimized = window.isMinimized;
        card.hasImage = hasCardImage(window, previews, minimizedPreviews);
        // Fills rows from left to right. With thumbnails, the fifth window (i = 4) gets column 0
        // and row 1, so its frame starts at x = 10 and y = 10 + (142 + 8) = 160. A list has one
        // column, so each window gets its own row.
        const int column = static_cast<int>(i % columns);
        const int row = static_cast<int>(i / columns);
        card.frame = Rect(panelPadding + column * (cardWidth + cardSpacing), panelPadding + row * (cardHeight + cardSpacing), cardWidth, cardHeight);
        result.append(card);
    }
    return result;
}

QSize panelSize(const QList<WindowPreviewCard>& cards, WindowPreviewArrangement)
{
    double right = 0;
    double bottom = 0;
    for (const auto& card : cards) {
        right = std::max(right, card.frame.maxX());
        bottom = std::max(bottom, card.frame.maxY());
    }
    // Without this an empty list would measure 10 x 10, the padding alone.
    if (cards.isEmpty())
        return {};
    return { static_cast<int>(std::ceil(right + panelPadding)), static_cast<int>(std::ceil(bottom + panelPadding)) };
}

Rect panelFrame(const Rect& anchorFrame, RectEdge edge, QSize size, const Rect& visibleFrame)
{
    const double w = size.width();
    const double h = size.height();
    Rect frame;
    // The y axis points up here, so maxY is the anchor's top edge. A frame starts at its lower
    // left corner, which is why the cases below and left of the tile also subtract the panel's own
    // height or width.
    switch (edge) {
    case RectEdge::maxY: // above the tile
        frame = Rect(anchorFrame.midX() - w / 2, anchorFrame.maxY() + anchorGap, w, h);
        break;
    case RectEdge::minY: // below the tile
        frame = Rect(anchorFrame.midX() - w / 2, anchorFrame.minY() - anchorGap - h, w, h);
        break;
    case RectEdge::maxX: // right of the tile
        frame = Rect(anchorFrame.maxX() + anchorGap, anchorFrame.midY() - h / 2, w, h);
        break;
    case RectEdge::minX: // left of the tile
        frame = Rect(anchorFrame.minX() - anchorGap - w, anchorFrame.midY() - h / 2, w, h);
        break;
    }
    if (visibleFrame.isEmpty())
        return frame;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a panel wider than the area then starts at its left edge. For an area from 0 to
    // 1000 and a panel 812 wide, a wanted x of 494 becomes 188.
    const double x = std::clamp(frame.x(), visibleFrame.minX(), std::max(visibleFrame.minX(), visibleFrame.maxX() - w));
    const double y = std::clamp(frame.y(), visibleFrame.minY(), std::max(visibleFrame.minY(), visibleFrame.maxY() - h));
    return Rect(x, y, w, h);
}

} // namespace palvo::WindowPreviewCards

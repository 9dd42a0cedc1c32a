/*
 * Starts, cancels and dismisses a tile's window preview and widget expansion. Each hover change
 * cancels the pending delay first, then either starts a new one or schedules the dismissal of what
 * is up. When a delay ends, its callback checks the live tile state again, because the pointer may
 * have left or a drag begun meanwhile. The surfaces belong to shared services and are addressed by
 * the tile's id.
 */
#include "tiles/TileHoverDelays.h"

#include "foundation/Shared.h"
#include "tiles/TileDecorations.h"
#include "tiles/TileNeighbours.h"
#include "workspace/WindowRegistry.h"

#include <algorithm>

namespace palvo {

namespace {

// Runs `body` with the shared instance only when it exists (a tile that goes away while
// the world is torn down must not create services).
template <class T, class Body>
void ifServiceExists(Body body)
{
    if (SharedInstances::exists<T>())
        body(T::shared());
}

} // namespace

// With a context menu open this changes nothing, neither the pending delay nor a preview that is
// up; dismissForContextMenu handles those.
void TileHoverDelays::scheduleWindowPreview(bool hovering, bool blocked)
{
    if (state_.isContextMenuPresented)
        return;
    windowPreview_.cancel();
    const QStringList identifiers = windowPreviewBundleIdentifiers(state_.tile.content);
    if (!identifiers.isEmpty() && !state_.isEditModeActive && !blocked && hovering) {
        const WindowRegistry& registry = WindowRegistry::shared();
        // One open window of any of the applications is enough. Without one, the hover ends in the
        // dismissal below, as leaving the tile does.
        const bool anyWindows = std::any_of(identifiers.cbegin(), identifiers.cend(),
            [&registry](const QString& bundle) { return !registry.windowsForBundleIdentifier(bundle).isEmpty(); });
        if (anyWindows) {
            // The delay is read now; after it, the preview shows only while still hovering.
            windowPreview_.start(state_.settings().windowPreviewHoverDelay, [this, identifiers] {
                if (!state_.isHovering || TileDragActivity::shared().isDragging())
                    return;
                TileWindowPreviews::shared().showPreview(identifiers, state_.tile.id, state_.globalTileFrame,
                    preferredSurfaceEdge(state_.settings().edge));
            });
            // Returning here keeps the dismissal below from being scheduled for a tile that is
            // hovered.
            return;
        }
    }
    TileWindowPreviews::shared().scheduleDismiss(state_.tile.id);
}

void TileHoverDelays::updateWidgetExpansion(bool hovering)
{
    widgetExpansion_.cancel();
    const TileViewSettings& s = state_.settings();
    const std::optional<WidgetTile> widget = expandableWidget(state_.tile.content);
    // The size the widget would expand to must be among those enabled in the settings. Unlike the
    // window preview, an open context menu does not return early here but leads to the dismissal.
    if (s.enablesWidgetHoverPreview && s.widgetHoverPreviewSpans.contains(expansionSpan(state_.tile.content, s)) && hovering && widget
        && !state_.isContextMenuPresented && !state_.isEditModeActive) {
        // The expansion anchors where the tile stood when the pointer came.
        widgetExpansion_.start(s.widgetHoverPreviewDelay, [this, widget = *widget, frame = state_.globalTileFrame] {
            if (!state_.isHovering || state_.isContextMenuPresented || state_.isEditModeActive || TileDragActivity::shared().isDragging())
                return;
            // The widget and frame are those captured when the delay began, while the corner
            // radius and span are read now.
            TileWidgetExpansions::shared().presentExpansion(widget, state_.tile.id, appearance_.metrics.faceCornerRadius,
                expansionSpan(state_.tile.content, state_.settings()), frame);
        });
        return;
    }
    TileWidgetExpansions::shared().scheduleDismiss(state_.tile.id);
}

void TileHoverDelays::showAllWindows(const QString& bundleIdentifier)
{
    if (state_.hasDisappeared || bundleIdentifier.isEmpty())
        return;
    // Otherwise a hover delay still running could replace this preview with its own.
    windowPreview_.cancel();
    TileWindowPreviews::shared().showPreview({ bundleIdentifier }, state_.tile.id, state_.globalTileFrame, preferredSurfaceEdge(state_.settings().edge));
}

// Uses the immediate dismissals, not the scheduled ones that follow the pointer leaving.
void TileHoverDelays::dismissForContextMenu()
{
    windowPreview_.cancel();
    TileWindowPreviews::shared().dismissPreview(state_.tile.id);
    if (expandableWidget(state_.tile.content))
        dismissWidgetExpansion();
}

void TileHoverDelays::dismissWidgetExpansion()
{
    widgetExpansion_.cancel();
    TileWidgetExpansions::shared().dismissExpansion(state_.tile.id);
}

// Pending delays are cancelled first, so none can fire for a tile that is gone. The services are
// then looked up only if they exist, since asking for the shared instance directly could create
// one.
void TileHoverDelays::tileDisappeared()
{
    widgetExpansion_.cancel();
    windowPreview_.cancel();
    const QString id = state_.tile.id;
    ifServiceExists<TileWidgetExpansions>([&id](TileWidgetExpansions& expansions) { expansions.dismissExpansion(id); });
    ifServiceExists<TileWindowPreviews>([&id](TileWindowPreviews& previews) { previews.dismissPreview(id); });
}

} // namespace palvo

/*
 * Decides when the expansion window opens, stays and closes. The current tile's ID is the key to
 * it all: requests to dismiss and hover reports that name another tile are ignored, so late events
 * from a previous tile do no harm. Two delayed tasks drive the closing, first a grace period and
 * then the wait for the slide out, and a new present cancels both.
 */
#include "widget_tiles/WidgetExpansionWindowController.h"

#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "tiles/TileViewMetrics.h"
#include "settings_store/DockSettingsService.h"
#include "widget_tiles/WidgetExpansionGeometry.h"

namespace palvo {

WidgetExpansionSurface::~WidgetExpansionSurface() = default;

namespace {

RectEdge preferredEdge() { return preferredSurfaceEdge(resolvedDockWindowPosition()); }

Rect moved(const Rect& r, Point by) { return Rect(Point { r.origin.x + by.x, r.origin.y + by.y }, r.size); }

} // namespace

WidgetExpansionWindowController& WidgetExpansionWindowController::install(SurfaceFactory makeSurface)
{
    // The cast below relies on install handing back the object just given to it.
    auto& installed = SharedInstances::install<TileWidgetExpansions>(
        std::unique_ptr<TileWidgetExpansions>(new WidgetExpansionWindowController(std::move(makeSurface))));
    return static_cast<WidgetExpansionWindowController&>(installed);
}

WidgetExpansionWindowController* WidgetExpansionWindowController::installed()
{
    if (!SharedInstances::exists<TileWidgetExpansions>())
        return nullptr;
    // Gives null when some other implementation of the tiles' expansions is installed.
    return dynamic_cast<WidgetExpansionWindowController*>(&TileWidgetExpansions::shared());
}

WidgetExpansionWindowController::WidgetExpansionWindowController(SurfaceFactory makeSurface)
    : makeSurface_(std::move(makeSurface))
{
}

WidgetExpansionWindowController::~WidgetExpansionWindowController() = default;

void WidgetExpansionWindowController::presentExpansion(const WidgetTile& widget, const QString& tileID, double cornerRadius, TileSpan span,
    const Rect& frame)
{
    // When the factory gives null, surface_ stays empty and the next present asks it again.
    if (!surface_ && makeSurface_)
        surface_ = makeSurface_();
    if (!surface_)
        return;
    currentTileID_ = tileID;
    activeSourceTileID_.set(tileID);
    // A dismissal left from the previous expansion would otherwise act on the one now opening.
    pendingDismiss_.cancel();
    dismissAnimation_.cancel();
    holdDockVisible();

    const widget_expansion::Layout layout = widget_expansion::layout(widget.kind, span, frame.size);
    const RectEdge edge = preferredEdge();
    const Point origin = widget_expansion::origin(layout.windowSize, frame, widget_expansion::visibleFrameFor(frame), edge);
    const Rect final(origin, layout.windowSize);
    const Rect start = moved(final, widget_expansion::slideOffset(edge));
    surface_->present({ widget, tileID, layout.span, cornerRadius, layout.contentSize }, start, final);
}

void WidgetExpansionWindowController::dismissExpansion(const QString& tileID)
{
    if (currentTileID_ != tileID)
        return;
    pendingDismiss_.cancel();
    isPreviewHovered_ = false;
    releaseDockHold();
    // Cleared before the slide out, so the delayed close below can tell whether a new expansion
    // has begun. A second dismissal for the same tile then returns at the top.
    currentTileID_.reset();
    activeSourceTileID_.set(std::nullopt);
    if (surface_ && surface_->isVisible()) {
        surface_->slideOut(moved(surface_->frame(), widget_expansion::slideOffset(preferredEdge())));
        dismissAnimation_ = RunLoop::main().schedule(widget_expansion::dismissSeconds, [this] {
            if (!currentTileID_ && surface_)
                surface_->close();
        });
    } else if (surface_) {
        surface_->close();
    }
}

void WidgetExpansionWindowController::scheduleDismiss(const QString& tileID)
{
    if (currentTileID_ != tileID || isPreviewHovered_)
        return;
    // The grace period lets the pointer cross from the tile into the window. If it enters after
    // 0.05 s, setPreviewHovered cancels this task; otherwise the dismissal starts at 0.12 s and
    // the window closes 0.18 s later, at about 0.30 s.
    pendingDismiss_ = RunLoop::main().schedule(widget_expansion::graceSeconds, [this, tileID] {
        if (currentTileID_ == tileID)
            dismissExpansion(tileID);
    });
}

void WidgetExpansionWindowController::setPreviewHovered(bool hovered, const QString& tileID)
{
    if (currentTileID_ != tileID)
        return;
    // Stored first, because scheduleDismiss does nothing while the preview counts as hovered.
    isPreviewHovered_ = hovered;
    if (hovered)
        pendingDismiss_.cancel();
    else
        scheduleDismiss(tileID);
}

void WidgetExpansionWindowController::holdDockVisible()
{
    // Moving from one tile to another presents again without a dismissal, so the hold may already
    // be there.
    if (dockHold_)
        return;
    dockHold_ = DockInteractionHolds::shared().beginInteraction();
}

void WidgetExpansionWindowController::releaseDockHold() { dockHold_.reset(); }

} // namespace palvo

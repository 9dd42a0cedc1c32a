#pragma once

#include "dock_model/Tile.h"
#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "tiles/TileNeighbours.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

// The window that shows a widget enlarged beside its tile. Frames are in the screen
// space (origin at the bottom left of the first screen, y upwards).
class WidgetExpansionSurface {
public:
    struct Content {
        WidgetTile widget;
        QString tileID;
        TileSpan span = TileSpan::three;
        double cornerRadius = 0;
        Size contentSize;
        bool operator==(const Content&) const = default;
    };

    virtual ~WidgetExpansionSurface();
    // New content, placed at `start` transparent, then slid to `final` while fading in.
    virtual void present(const Content& content, const Rect& start, const Rect& final) = 0;
    // Slides to `target` while fading out; the window stays open until `close`.
    virtual void slideOut(const Rect& target) = 0;
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    virtual Rect frame() const = 0;
};

// Shows at most one expanded widget at a time, for the tile that asked last. One window
// serves every expansion: it is made on the first one and then given new content. While
// an expansion is up the dock is held shown (one hold, however many presents); the
// pointer may move from the tile into the window without the window going away.
// Main thread only.
class WidgetExpansionWindowController final : public TileWidgetExpansions {
public:
    using SurfaceFactory = std::function<std::unique_ptr<WidgetExpansionSurface>()>;

    // Installs the controller as the tiles' widget expansion. `makeSurface` is called on
    // the first present; a factory that gives nothing leaves every present without effect.
    static WidgetExpansionWindowController& install(SurfaceFactory makeSurface);
    // The installed controller, or null.
    static WidgetExpansionWindowController* installed();

    ~WidgetExpansionWindowController() override;

    void presentExpansion(const WidgetTile& widget, const QString& tileID, double cornerRadius, TileSpan span, const Rect& frame) override;
    void dismissExpansion(const QString& tileID) override;
    void scheduleDismiss(const QString& tileID) override;
    // The pointer entered or left the expanded window built for `tileID`.
    void setPreviewHovered(bool hovered, const QString& tileID);

    const std::optional<QString>& currentTileID() const { return currentTileID_; }
    bool isPreviewHovered() const { return isPreviewHovered_; }
    bool isHoldingDockVisible() const { return dockHold_.has_value(); }
    bool hasPendingDismiss() const { return pendingDismiss_.isActive(); }
    WidgetExpansionSurface* surface() const { return surface_.get(); }

private:
    explicit WidgetExpansionWindowController(SurfaceFactory makeSurface);
    void holdDockVisible();
    void releaseDockHold();

    SurfaceFactory makeSurface_;
    std::unique_ptr<WidgetExpansionSurface> surface_;
    std::optional<QString> currentTileID_;
    bool isPreviewHovered_ = false;
    std::optional<Cancellable> dockHold_;
    Cancellable pendingDismiss_;
    Cancellable dismissAnimation_;
};

} // namespace palvo

#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "platform/OverlayPanel.h"
#include "tiles/TileNeighbours.h"
#include "window_previews/WindowPreviewCards.h"

#include <QObject>
#include <QRect>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QQuickView;

namespace palvo {

class WindowPreviewPanelModel;

// The dock's one window-preview panel: the windows of a hovered tile's applications as
// cards beside the tile. The tile view has already waited the hover delay, so
// `showPreview` shows at once (and answers whether there was anything to show). The
// panel window is made on the first showing and only re-pointed afterwards. While shown
// it holds the dock shown; a click on a card focuses that window. Installed as the
// shared `TileWindowPreviews`. Main thread only.
class WindowPreviewWindowController final : public QObject, public TileWindowPreviews {
public:
    // Leaving the tile or the panel waits this long before the panel goes.
    static constexpr double dismissDelay = 0.3;
    static constexpr double fadeDuration = 0.15;

    // Installs a controller as the shared tile window previews and returns it.
    // `makesWindow` false keeps it windowless (logic tests without a display).
    static WindowPreviewWindowController& install(bool makesWindow = true);
    // The installed controller, if any.
    static WindowPreviewWindowController* installed();

    ~WindowPreviewWindowController() override;

    bool showPreview(const QStringList& bundleIdentifiers, const QString& tileID, const Rect& anchorFrame, RectEdge edge) override;
    void dismissPreview(const QString& tileID) override;
    void scheduleDismiss(const QString& tileID) override;

    const std::optional<QString>& currentTileID() const { return currentTileID_; }
    bool hasPendingDismissal() const { return pendingDismissal_.isActive(); }
    bool isPointerInside() const { return pointerInside_; }
    bool holdsDock() const { return hold_.isActive(); }
    WindowPreviewPanelModel* model() const { return model_; }
    QQuickView* window() const { return panel_.view(); }
    // Where the panel stands, in the bottom-left screen space.
    const Rect& panelFrame() const { return panelFrame_; }

    // A click on a card: focuses its window and closes the panel.
    void activate(int index);
    void setPointerInside(bool inside);

private:
    explicit WindowPreviewWindowController(bool makesWindow);
    friend class SharedInstances;

    OverlayPanel::Options panelOptions();
    void rebuildCards();
    void placeWindow(const Rect& anchorFrame, RectEdge edge);
    void present();
    // The view fades through the model; `completion` runs once a fade-out has had its time.
    void fade(double target, std::function<void()> completion);

    bool makesWindow_;
    WindowPreviewPanelModel* model_ = nullptr;
    std::optional<QString> currentTileID_;
    QStringList bundleIdentifiers_;
    Rect anchorFrame_;
    RectEdge edge_ = RectEdge::maxY;
    Rect panelFrame_;
    // The window's frame for `panelFrame_`, in Qt's screen space.
    QRect windowGeometry_;
    bool pointerInside_ = false;
    Cancellable hold_;
    Cancellable pendingDismissal_;
    Cancellable hideAfterFade_;
    CancellableSet observers_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // Made on the first showing when the controller makes windows at all.
    OverlayPanel panel_;
};

} // namespace palvo

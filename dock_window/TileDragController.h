#pragma once

#include "dock_model/Tile.h"
#include "dock_window/TileDrag.h"
#include "foundation/Cancellable.h"
#include "tiles/TileFaceModels.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QKeyEvent;

namespace palvo {

class TileContainerViewModel;
class TileDragKeyMonitor;

// One picked-up application's icon under the floating dragged tile.
class StackedPickupIconItem final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tile drag makes the stacked icons.")
    Q_PROPERTY(palvo::AppTileViewModel* face READ face CONSTANT FINAL)
    Q_PROPERTY(qreal rotation READ rotation CONSTANT FINAL)
    Q_PROPERTY(QPointF offset READ offset CONSTANT FINAL)

public:
    StackedPickupIconItem(const StackedPickupIcon& icon, double tileSize, QObject* parent);
    AppTileViewModel* face() const { return face_; }
    qreal rotation() const { return icon_.rotationDegrees; }
    QPointF offset() const { return icon_.offset.toQt(); }
    const StackedPickupIcon& icon() const { return icon_; }

private:
    StackedPickupIcon icon_;
    AppTileViewModel* face_ = nullptr;
};

// The tile drag of the dock's tile container: it takes the drag gesture of the tiles,
// keeps the drag's state, shows the drag through the dock's shown list (the dragged tile
// at its destination, the picked-up tiles out of their sections) and the floating tile,
// takes Space to pick up further applications, and on release makes the store calls of
// the commit. While a drag is active the dock takes the keyboard (it never has the focus
// otherwise), so that Space reaches it rather than the focused application. Main thread only.
class TileDragController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tile container makes its tile drag.")
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged FINAL)
    Q_PROPERTY(QVariant draggedTile READ draggedTileValue NOTIFY activeChanged FINAL)
    // The floating tile's frame in the container's coordinates.
    Q_PROPERTY(QRectF floatingFrame READ floatingFrame NOTIFY floatingFrameChanged FINAL)
    Q_PROPERTY(QList<QObject*> stackedIcons READ stackedIcons NOTIFY stackedIconsChanged FINAL)

public:
    explicit TileDragController(TileContainerViewModel* container, QObject* parent = nullptr);
    ~TileDragController() override;

    // The window's top left on the desktop (to measure the pointer's travel while the
    // window moves) and the keyboard grab; the dock window installs both.
    void setWindowHooks(std::function<QPointF()> windowOrigin, std::function<void(bool)> grabKeyboard);

    // ---- The gesture of a tile (window coordinates) ----
    Q_INVOKABLE void tileDragMoved(const QString& tileID, QPointF scenePosition, QPointF scenePressPosition);
    Q_INVOKABLE void tileDragReleased(const QString& tileID);
    // The same events with the translation given.
    void changed(const QString& tileID, const TileDragEvent& event);
    void ended(const QString& tileID, const TileDragEvent& event);

    // The container's key handler: a plain Space press goes to the pick-up; true when
    // the press is taken.
    bool handleKeyPress(const QKeyEvent& event);
    bool pickUpCandidateTile();

    bool isActive() const { return state_.isActive(); }
    const TileDragState& state() const { return state_; }
    bool isHiddenWhileDragging(const QString& tileID) const;
    bool isDraggable(const Tile& tile) const;
    QVariant draggedTileValue() const;
    QRectF floatingFrame() const { return floatingFrame_; }
    QList<QObject*> stackedIcons() const { return stackedIcons_; }
    const TileDragKeyMonitor& keyMonitor() const { return *keyMonitor_; }
    // The drag's view of the dock now (tests, benchmarks).
    TileDragWorld world() const;

signals:
    void activeChanged();
    void floatingFrameChanged();
    void stackedIconsChanged();
    // The dragged or a picked-up tile changed: the tiles drawn clear are others.
    void hiddenTilesChanged();

private:
    void apply(const TileDragState& previous, bool started);
    void updateFloatingFrame(const TileDragWorld& world);
    void updateStackedIcons(const TileDragWorld& world);
    std::optional<Tile> tileNamed(const QString& tileID) const;

    QPointer<TileContainerViewModel> container_;
    TileDragState state_;
    TileDragEvent lastEvent_;
    std::optional<QPointF> pressGlobal_;
    QRectF floatingFrame_;
    QList<QObject*> stackedIcons_;
    QStringList stackedBundles_;
    TileDragKeyMonitor* keyMonitor_ = nullptr;
    std::function<QPointF()> windowOrigin_;
    std::function<void(bool)> grabKeyboard_;
    bool keyboardGrabbed_ = false;
    // Keeps an autohiding dock shown while a tile is carried over or off it.
    Cancellable interactionHold_;
};

} // namespace palvo

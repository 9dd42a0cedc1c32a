#pragma once

#include "dock_model/IconCacheService.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/TileContainerLayout.h"
#include "dock_window/TileDragController.h"
#include "foundation/Cancellable.h"
#include "foundation/RunLoop.h"
#include "tiles/TileViewModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>

#include <functional>
#include <vector>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// What `TileContainerView.qml` draws: one row per visible tile with the frame the
// layout pass computed for it, in the container's coordinates (or, for the tiles of a
// scrolling section, in the scrolled content's). The model observes the settings, the
// dock's layout values, the tile feed and the magnification state; a change of the
// tiles or of a layout setting rebuilds the structure, a move of the pointer or a step
// of the strength ramp only runs the pass and reports the rows whose frames changed.
// Rows are keyed by tile id: a new list removes, moves and inserts rows, so a tile that
// stays keeps its view (its hover, tooltip and pending delays) and moves to its new
// place. Main thread only.
class TileContainerViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dock window creates the tile container's model.")
    Q_PROPERTY(bool vertical READ vertical NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool hasScrollingSection READ hasScrollingSection NOTIFY layoutChanged FINAL)
    Q_PROPERTY(QRectF scrollViewport READ scrollViewport NOTIFY layoutChanged FINAL)
    Q_PROPERTY(qreal scrollContentLength READ scrollContentLength NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool animatesTileChanges READ animatesTileChanges NOTIFY animatesTileChangesChanged FINAL)
    // The point a tile joining the dock grows from: the middle of its side on the screen
    // edge (a `QQuickItem::TransformOrigin`).
    Q_PROPERTY(int tileTransitionOrigin READ tileTransitionOrigin NOTIFY layoutChanged FINAL)
    // The pixel size the tiles load their icons at: for the largest a tile is drawn.
    Q_PROPERTY(int iconPixelSize READ iconPixelSize NOTIFY iconPixelSizeChanged FINAL)
    Q_PROPERTY(int tileAnimationMilliseconds READ tileAnimationMilliseconds CONSTANT FINAL)
    // The drag of the container's own tiles.
    Q_PROPERTY(palvo::TileDragController* tileDrag READ tileDrag CONSTANT FINAL)

public:
    enum Role {
        TileIdRole = Qt::UserRole + 1,
        // The shown `Tile` itself, as a QVariant, for the row's tile view.
        TileRole,
        FrameRole,
        RenderedSizeRole,
        ZOrderRole,
        ScrollsRole,
        // Whether the tile's drag gesture may start a drag.
        DraggableRole,
        // The dragged and the picked-up tiles keep their places drawn clear.
        HiddenWhileDraggingRole,
        // The tile the dragged applications would be grouped into, the Trash they would go to.
        AppFolderDropTargetRole,
        TrashDropTargetRole,
    };
    Q_ENUM(Role)

    // The duration of the animation of a changed tile list.
    static constexpr double tileMutationAnimationDuration = 0.18;

    explicit TileContainerViewModel(QObject* parent = nullptr);
    ~TileContainerViewModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool vertical() const { return structure_.metrics.vertical(); }
    bool hasScrollingSection() const { return layout_.scrolling.has_value(); }
    QRectF scrollViewport() const { return layout_.scrollViewport.toQt(); }
    qreal scrollContentLength() const { return layout_.scrollContentLength; }
    bool animatesTileChanges() const { return animatesTileChanges_; }
    int tileTransitionOrigin() const;
    int iconPixelSize() const { return iconPixelSize_; }
    int tileAnimationMilliseconds() const { return static_cast<int>(tileMutationAnimationDuration * 1000); }
    TileDragController* tileDrag() const { return tileDrag_; }

    const TileContainerStructure& structure() const { return structure_; }
    const TileContainerLayout& layout() const { return layout_; }
    // Reads every input and lays the tiles out again. The observations call it; tests
    // call it to lay out at once.
    void update();

    // The structures built so far (tests check that magnifying builds none).
    int structureBuildCount() const { return structureBuilds_; }
    // The layout passes so far.
    int layoutPassCount() const { return layoutPasses_; }

    // The view of the row showing `tileId`, which takes its frame and rendered size from
    // the row when it is made. From then on the layout pass places it itself: a magnified
    // dock moves its tiles at every frame, and a role reported through the model
    // re-evaluated every binding on the row's frame and size. A row without a view is
    // reported through the model as before.
    Q_INVOKABLE void attachTileView(const QString& tileId, QQuickItem* item, palvo::TileViewModel* viewModel);
    // The pointer over the container, in the scene's coordinates (from the container's
    // item); NaN when it left. The model hands the hover to the attached view under it,
    // again after each layout pass, as tiles move under a pointer at rest.
    void hoverAt(QPointF scenePosition);
    QString hoveredTileId() const { return hoveredTileId_; }

signals:
    void layoutChanged();
    void animatesTileChangesChanged();
    void iconPixelSizeChanged();

private:
    void scheduleUpdate();
    void setAnimatesTileChanges(bool value);
    // Turns the rows of the previous list into those of the new one: removes the rows of
    // tiles that went away, moves the kept ones into the new order and inserts the new
    // ones, so that a kept tile keeps its row (and its view). `previous` gives, for each
    // tile of the new list, its index in the previous list or -1.
    void moveRows(const std::vector<int>& previous, int previousCount);
    // Reports the kept rows whose frame or size moved since `previousLayout`.
    void reportMovedRows(const TileContainerLayout& previousLayout, const std::vector<int>& previous);
    // Reports the kept rows whose tile changed in place.
    void reportChangedTiles(const TileContainerStructure& previousStructure, const DockShownTiles& previousTiles,
        const std::vector<int>& previous);
    void reportRuns(int count, const std::function<bool(int)>& changed, const QList<int>& roles);
    // Places row `row`'s attached view at its frame and size; false when it has none.
    bool placeAttachedView(int row);
    // Hands the hover to the attached view under the last pointer position.
    void updateHover();

    // Reports the rows whose drag roles changed since they were last reported.
    void reportDragRoles();
    int dragFlags(int row) const;

    TileDragController* tileDrag_ = nullptr;
    bool lastEditModeActive_ = false;
    QHash<QString, int> reportedDragFlags_;
    TileContainerStructure structure_;
    // The feed's list the structure was built from: the rows' tiles, by `sourceIndex`.
    DockShownTiles shownTiles_;
    // The index in the lists above that each row shows: every index in order, except
    // while the rows are being turned into those of a new list.
    std::vector<int> rows_;
    TileContainerLayout layout_;
    TileContainerLayout next_;
    bool snapshotChanged_ = true;
    CoalescedMainCall scheduledUpdate_ { [this] { update(); } };
    bool animatesTileChanges_ = false;
    int iconPixelSize_ = IconCacheService::largestDrawnPixelSize;
    bool layoutAnnounced_ = false;
    int structureBuilds_ = 0;
    int layoutPasses_ = 0;
    struct AttachedView {
        QPointer<QQuickItem> item;
        QPointer<TileViewModel> viewModel;
    };
    QHash<QString, AttachedView> attachedViews_;
    QPointF hoverPosition_ { qQNaN(), qQNaN() };
    QString hoveredTileId_;
    Cancellable animationEnd_;
    CancellableSet cancellables_;
};

} // namespace palvo

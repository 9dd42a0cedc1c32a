#pragma once

#include "dock_model/Tile.h"
#include "foundation/Cancellable.h"
#include "tiles/FolderFanPresenter.h"
#include "tiles/FolderPopoverPresenter.h"
#include "tiles/TileAppearance.h"
#include "tiles/TileFaceSelection.h"
#include "tiles/TileFolderPresentation.h"
#include "tiles/TileHoverDelays.h"
#include "tiles/TileTap.h"
#include "tiles/TileTooltip.h"
#include "tiles/TileViewState.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QUrl>
#include <QVariant>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace palvo {

// The view model of one dock tile (`TileView.qml`): which face it shows and where, the
// hover scale and opacity, the press darkening, the drop highlight, the themed
// backgrounds, the running indicator and the badge; and the tile's view state with the
// handlers of its tap, its hover and its delayed surfaces (tooltip, window preview,
// widget expansion). Each concern is an object of its own that this one owns and wires:
// `TileAppearance` (decorations), `TileFaceSelection` (faces and badge), `TileTap`,
// `TileHoverDelays`, `TileTooltip` and `TileFolderPresentation`.
//
// The container gives it the tile (from the dock's shown list, so a tile the theme
// inserts is drawn like any other) and the size of its frame; a new value of the same
// tile updates the view in place.
// It observes the settings, the dock's layout numbers, the running applications,
// badges, presses, the Trash and the surfaces; everything it draws is recomputed from
// those and published when it changed. Main thread only.
class TileViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // ---- What the container gives ----
    // The tile shown: a `Tile` held by a QVariant, as the container's rows give it.
    Q_PROPERTY(QVariant tile READ tileValue WRITE setTileValue NOTIFY tileChanged FINAL)
    Q_PROPERTY(QString tileId READ tileId NOTIFY tileChanged FINAL)
    // The size the container draws the tile at; below 0 when it gives none.
    Q_PROPERTY(qreal renderedTileSize READ renderedTileSizeValue WRITE setRenderedTileSize NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QSizeF frameSize READ frameSize WRITE setFrameSize NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool isDragging READ isDragging WRITE setDragging NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool isDocumentDropTarget READ isDocumentDropTarget WRITE setDocumentDropTarget NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool isAppFolderDropTarget READ isAppFolderDropTarget WRITE setAppFolderDropTarget NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool isTrashDropTarget READ isTrashDropTarget WRITE setTrashDropTarget NOTIFY inputsChanged FINAL)
    // The tile's frame in the window (dividers choose their image by it).
    Q_PROPERTY(QRectF windowFrame READ windowFrame WRITE setWindowFrame NOTIFY inputsChanged FINAL)
    // The tile's item: its window and global frames follow the item's moves (in C++, so
    // that a magnified dock's moves cost no script per tile).
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged FINAL)

    // ---- The tile ----
    Q_PROPERTY(QString kind READ kind NOTIFY tileChanged FINAL)
    // "app", "minimizedWindow", "trash", "divider", "spacer" or "placeholder".
    Q_PROPERTY(QString faceKind READ faceKind NOTIFY tileChanged FINAL)
    Q_PROPERTY(QString tooltipText READ tooltipText NOTIFY tileChanged FINAL)

    // ---- What it draws ----
    Q_PROPERTY(bool vertical READ vertical NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QRectF faceRect READ faceRect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal faceCornerRadius READ faceCornerRadius NOTIFY geometryChanged FINAL)
    // The span a widget face is drawn at; 0 for a tile without a widget.
    Q_PROPERTY(int widgetSpan READ widgetSpan NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool showsDropHighlight READ showsDropHighlight NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QRectF dropHighlightRect READ dropHighlightRect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal dropHighlightRadius READ dropHighlightRadius NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal faceScale READ faceScale NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal faceOpacity READ faceOpacity NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(bool isPressHighlighted READ isPressHighlighted NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(bool showsShadow READ showsShadow NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal shadowRadius READ shadowRadius NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool showsHoverBackground READ showsHoverBackground NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor hoverBackgroundColor READ hoverBackgroundColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QUrl hoverBackgroundImage READ hoverBackgroundImage NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal hoverBackgroundOpacity READ hoverBackgroundOpacity NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal hoverBackgroundRadius READ hoverBackgroundRadius NOTIFY backgroundGeometryChanged FINAL)
    Q_PROPERTY(bool showsActiveBackground READ showsActiveBackground NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor activeBackgroundColor READ activeBackgroundColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QUrl activeBackgroundImage READ activeBackgroundImage NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal activeBackgroundOpacity READ activeBackgroundOpacity NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal activeBackgroundRadius READ activeBackgroundRadius NOTIFY backgroundGeometryChanged FINAL)
    Q_PROPERTY(bool showsIndicator READ showsIndicator NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(bool indicatorIsImage READ indicatorIsImage NOTIFY indicatorGeometryChanged FINAL)
    Q_PROPERTY(QRectF indicatorRect READ indicatorRect NOTIFY indicatorGeometryChanged FINAL)
    Q_PROPERTY(qreal indicatorRadius READ indicatorRadius NOTIFY indicatorGeometryChanged FINAL)
    Q_PROPERTY(QColor indicatorColor READ indicatorColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QUrl indicatorImage READ indicatorImage NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QSizeF indicatorImageBox READ indicatorImageBox NOTIFY indicatorGeometryChanged FINAL)
    Q_PROPERTY(qreal indicatorRotation READ indicatorRotation NOTIFY indicatorGeometryChanged FINAL)
    Q_PROPERTY(bool showsBadge READ showsBadge NOTIFY appearanceChanged FINAL)

    // ---- View state ----
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isTooltipPresented READ isTooltipPresented NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isContextMenuPresented READ isContextMenuPresented NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isFolderPopoverPresented READ isFolderPopoverPresented WRITE setFolderPopoverPresented NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isFolderListMenuPresented READ isFolderListMenuPresented WRITE setFolderListMenuPresented NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isAppFolderPopoverPresented READ isAppFolderPopoverPresented WRITE setAppFolderPopoverPresented NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isAppFolderListMenuPresented READ isAppFolderListMenuPresented WRITE setAppFolderListMenuPresented NOTIFY stateChanged FINAL)

    // ---- Faces and presenters ----
    Q_PROPERTY(palvo::AppTileViewModel* appFace READ appFace CONSTANT FINAL)
    Q_PROPERTY(palvo::MinimizedWindowTileViewModel* minimizedWindowFace READ minimizedWindowFace CONSTANT FINAL)
    Q_PROPERTY(palvo::TrashTileViewModel* trashFace READ trashFace CONSTANT FINAL)
    Q_PROPERTY(palvo::DividerTileViewModel* dividerFace READ dividerFace CONSTANT FINAL)
    Q_PROPERTY(palvo::PlaceholderTileViewModel* placeholderFace READ placeholderFace CONSTANT FINAL)
    Q_PROPERTY(palvo::DockBadgeViewModel* badge READ badge CONSTANT FINAL)
    Q_PROPERTY(palvo::FolderTileViewModel* folderFace READ folderFace CONSTANT FINAL)
    Q_PROPERTY(palvo::FolderPopoverPresenter* folderPopover READ folderPopover CONSTANT FINAL)
    Q_PROPERTY(palvo::FolderFanPresenter* folderFan READ folderFan CONSTANT FINAL)
    Q_PROPERTY(palvo::TileTooltipPopoverPresenter* tooltip READ tooltip CONSTANT FINAL)

public:
    explicit TileViewModel(QObject* parent = nullptr);
    ~TileViewModel() override;

    // A layout pass hands each tile its rendered size and its frame one after the other;
    // while a batch lives, the view models only take the sizes in, and each one that took
    // one recomputes once when the (outermost) batch ends. Main thread only.
    class LayoutBatch {
    public:
        LayoutBatch();
        ~LayoutBatch();
        LayoutBatch(const LayoutBatch&) = delete;
        LayoutBatch& operator=(const LayoutBatch&) = delete;
    };

    // The engine that creates the view model serves the tiles' images from then on.
    void classBegin() override;
    void componentComplete() override {}

    // ---- Inputs ----
    QString tileId() const { return state_.tile.id; }
    QVariant tileValue() const;
    // Shows the `Tile` the variant holds; any other value is ignored.
    void setTileValue(const QVariant& value);
    void setTile(const Tile& tile);
    const Tile& tile() const { return state_.tile; }
    bool hasTile() const { return state_.hasTile; }
    qreal renderedTileSizeValue() const { return state_.inputs.renderedTileSize.value_or(-1); }
    void setRenderedTileSize(qreal size);
    QSizeF frameSize() const { return state_.inputs.frameSize.toQt(); }
    void setFrameSize(QSizeF size);
    bool isDragging() const { return state_.inputs.isDragging; }
    void setDragging(bool value);
    bool isDocumentDropTarget() const { return state_.inputs.isDocumentDropTarget; }
    void setDocumentDropTarget(bool value);
    bool isAppFolderDropTarget() const { return state_.inputs.isAppFolderDropTarget; }
    void setAppFolderDropTarget(bool value);
    bool isTrashDropTarget() const { return state_.inputs.isTrashDropTarget; }
    void setTrashDropTarget(bool value);
    QRectF windowFrame() const { return state_.windowFrame.toQt(); }
    void setWindowFrame(QRectF frame);
    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* item);

    // ---- The tile ----
    QString kind() const { return state_.hasTile ? tileContentKindName(state_.tile.content) : QString(); }
    QString faceKind() const { return tileFaceKind(state_.tile.content); }
    QString tooltipText() const { return tileTooltipText(state_.tile.content).value_or(QString()); }

    // ---- What it draws ----
    const TileViewMetrics& metrics() const { return appearance_.metrics; }
    const TileViewSettings& settings() const { return state_.inputs.settings; }
    bool vertical() const { return state_.inputs.settings.vertical(); }
    QRectF faceRect() const { return appearance_.metrics.faceRect.toQt(); }
    qreal faceCornerRadius() const { return appearance_.metrics.faceCornerRadius; }
    int widgetSpan() const { return appearance_.metrics.renderedWidgetSpan ? rawValue(*appearance_.metrics.renderedWidgetSpan) : 0; }
    bool showsDropHighlight() const { return appearance_.showsDropHighlight; }
    QRectF dropHighlightRect() const { return appearance_.metrics.faceRect.toQt(); }
    qreal dropHighlightRadius() const { return appearance_.metrics.dropHighlightCornerRadius; }
    qreal faceScale() const { return appearance_.faceScale; }
    qreal faceOpacity() const { return appearance_.faceOpacity; }
    bool isPressHighlighted() const { return appearance_.isPressHighlighted; }
    bool showsShadow() const { return appearance_.shadowColor.alpha() > 0; }
    QColor shadowColor() const { return appearance_.shadowColor; }
    qreal shadowRadius() const { return appearance_.shadowRadius; }
    bool showsHoverBackground() const { return appearance_.hover.visible; }
    QColor hoverBackgroundColor() const { return appearance_.hover.color; }
    QUrl hoverBackgroundImage() const { return appearance_.hover.image; }
    qreal hoverBackgroundOpacity() const { return appearance_.hover.opacity; }
    qreal hoverBackgroundRadius() const { return appearance_.hover.radius; }
    bool showsActiveBackground() const { return appearance_.active.visible; }
    QColor activeBackgroundColor() const { return appearance_.active.color; }
    QUrl activeBackgroundImage() const { return appearance_.active.image; }
    qreal activeBackgroundOpacity() const { return appearance_.active.opacity; }
    qreal activeBackgroundRadius() const { return appearance_.active.radius; }
    bool showsIndicator() const { return appearance_.showsIndicator; }
    bool indicatorIsImage() const { return appearance_.indicator.shape == DockTileIndicatorShape::image; }
    const RunningIndicatorLayout& indicatorLayout() const { return appearance_.indicator; }
    QRectF indicatorRect() const { return appearance_.indicator.rect.toQt(); }
    qreal indicatorRadius() const { return appearance_.indicator.cornerRadius; }
    QColor indicatorColor() const { return appearance_.indicatorColor; }
    QUrl indicatorImage() const { return appearance_.indicatorImage; }
    QSizeF indicatorImageBox() const { return appearance_.indicator.imageBox.toQt(); }
    qreal indicatorRotation() const { return appearance_.indicator.imageRotation; }
    bool showsBadge() const { return appearance_.badgeText.has_value(); }
    std::optional<QString> badgeText() const { return appearance_.badgeText; }

    // ---- View state ----
    bool isHovering() const { return state_.isHovering; }
    bool isTooltipPresented() const { return state_.isTooltipPresented; }
    bool isContextMenuPresented() const { return state_.isContextMenuPresented; }
    bool isFolderPopoverPresented() const { return folders_.isPresented(TileFolderPresentation::Surface::folderPopover); }
    void setFolderPopoverPresented(bool presented);
    bool isFolderListMenuPresented() const { return folders_.isPresented(TileFolderPresentation::Surface::folderListMenu); }
    void setFolderListMenuPresented(bool presented);
    bool isAppFolderPopoverPresented() const { return folders_.isPresented(TileFolderPresentation::Surface::appFolderPopover); }
    void setAppFolderPopoverPresented(bool presented);
    bool isAppFolderListMenuPresented() const { return folders_.isPresented(TileFolderPresentation::Surface::appFolderListMenu); }
    void setAppFolderListMenuPresented(bool presented);
    const Rect& globalTileFrame() const { return state_.globalTileFrame; }
    bool hasPendingWindowPreview() const { return hoverDelays_.hasPendingWindowPreview(); }
    bool hasPendingWidgetExpansion() const { return hoverDelays_.hasPendingWidgetExpansion(); }

    AppTileViewModel* appFace() const { return faces_.appFace(); }
    MinimizedWindowTileViewModel* minimizedWindowFace() const { return faces_.minimizedWindowFace(); }
    TrashTileViewModel* trashFace() const { return faces_.trashFace(); }
    DividerTileViewModel* dividerFace() const { return faces_.dividerFace(); }
    PlaceholderTileViewModel* placeholderFace() const { return faces_.placeholderFace(); }
    DockBadgeViewModel* badge() const { return faces_.badge(); }
    FolderTileViewModel* folderFace() const { return faces_.folderFace(); }
    FolderPopoverPresenter* folderPopover() const { return folderPopover_; }
    FolderFanPresenter* folderFan() const { return folderFan_; }
    TileTooltipPopoverPresenter* tooltip() const { return tooltip_.presenter(); }

    // ---- Handlers ----
    // A single click.
    Q_INVOKABLE void handleTap();
    // The pointer entered or left the tile; where the tile's frame stands, its top-left
    // corner in Qt's global coordinates (the frame's size is `frameSize`).
    Q_INVOKABLE void handleHover(bool hovering, QPointF globalTopLeft = QPointF(qQNaN(), qQNaN()));
    Q_INVOKABLE void globalFrameChanged(QPointF globalTopLeft);
    // The context menu's presenter reports it opened or closed.
    Q_INVOKABLE void contextMenuPresentationChanged(bool presented);
    // A click of `button` with the keyboard modifiers, the tile's top-left corner in Qt's
    // global coordinates: a secondary click (or a Control-click) opens the tile's menu.
    // False when it opened none; the click then acts as an ordinary click.
    Q_INVOKABLE bool contextMenuRequested(int button, int modifiers, QPointF globalTopLeft);
    // The tile leaves the dock (also when the view model goes away).
    Q_INVOKABLE void tileDisappeared();

    // Recomputes at once from the values last received (tests, after changing a service).
    void refresh();

signals:
    void tileChanged();
    void inputsChanged();
    void appearanceChanged();
    // The properties a change of the tile's size moves, in three groups (a magnified dock
    // changes some of them at every frame; the others keep theirs and their bindings are
    // not evaluated): the face's frame and shapes, the running indicator's, and the
    // backgrounds' corners.
    void geometryChanged();
    void indicatorGeometryChanged();
    void backgroundGeometryChanged();
    void stateChanged();
    void viewChanged();

private:
    void connectServices();
    void followView();
    void observeSettings();
    void readSettings();
    void tileDidChange();
    void recompute();
    // Recomputes now, or when the running layout batch ends.
    void recomputeAfterSizeChange();
    // Runs what waits for the current layout pass when it ends (once, however often asked).
    void joinLayoutBatch();
    void updateFaces();

    void setHovering(bool hovering);
    void refreshTooltip();
    void setTooltipPresented(bool presented);
    void updateTooltipPresenter();
    void folderSurfaceChanged(TileFolderPresentation::Surface surface, bool presented);
    // Opens the folder's list menu at the tile; clears the request when it closes.
    void presentFolderListMenu();
    // Opens the folder's fan or grid popover at the tile, or closes them.
    void presentFolderSurface();
    void dismissFolderSurface(bool animated);
    void appFolderSurfaceChanged(TileFolderPresentation::Surface surface, bool presented);
    Rect screenFrame(QPointF qtGlobalTopLeft) const;
    // An application folder's popover or list menu stands where a window preview would show.
    bool isFolderSurfaceBlockingPreview() const;

    TileViewState state_;
    TileFaceSettings faceSettings_;
    TileServiceState services_;
    TileAppearance appearance_;
    // Whether the theme's background and indicator images load, asked once per file
    // until the settings change.
    ImageFileCheck themeImages_;

    TileFaceSelection faces_;
    TileTooltip tooltip_;
    TileFolderPresentation folders_;
    TileTap tap_;
    TileHoverDelays hoverDelays_;
    FolderPopoverPresenter* folderPopover_;
    FolderFanPresenter* folderFan_;

    Cancellable settingsObservation_;
    Cancellable trashObservation_;
    CancellableSet cancellables_;
    QPointer<QQuickItem> view_;
    bool recomputePending_ = false;
    // Waiting for the layout pass to end to follow its item.
    bool followPending_ = false;
    bool inLayoutBatch_ = false;
};

} // namespace palvo

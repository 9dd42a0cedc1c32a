#pragma once

#include "dock_model/Tile.h"
#include "foundation/Cancellable.h"
#include "settings_store/model/IconOverrides.h"
#include "tiles/DelayTask.h"
#include "tiles/TileDecorations.h"
#include "tiles/TileFaceModels.h"
#include "tiles/TileTooltipPopoverPresenter.h"
#include "tiles/TileViewMetrics.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QUrl>
#include <QVariant>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>
#include <utility>

namespace palvo {

// What a tile's faces read of the settings for that tile: the icon settings of its
// application, the launchpad's and the start menu's icons, the Trash's icons and the
// divider's look. Read with tracking, so the tile redraws when one changes.
struct TileFaceSettings {
    std::optional<QUrl> appIconURL;
    std::optional<AppIconOverride> appIconOverride;
    std::optional<QUrl> iconOverrideURL;
    std::optional<double> iconOverridePaddingFraction;
    std::optional<TrashIconOverride> trashEmptyOverride;
    std::optional<TrashIconOverride> trashFullOverride;
    std::array<std::optional<std::pair<QUrl, bool>>, 3> dividerImages {};
    QColor dividerColor;
    double dividerOpacity = 1;
    double dividerOffset = 0;
    double dividerPaddingFraction = 0.25;
    double dividerImageScale = 1;

    bool operator==(const TileFaceSettings&) const = default;

    static TileFaceSettings read(const TileContent& content);
};

// The view model of one dock tile (`TileView.qml`): which face it shows and where, the
// hover scale and opacity, the press darkening, the drop highlight, the themed
// backgrounds, the running indicator and the badge; and the tile's view state with the
// handlers of its tap, its hover and its delayed surfaces (tooltip, window preview,
// widget expansion).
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
    Q_PROPERTY(QVariant tile READ tileValue WRITE setTileValue NOTIFY tileChanged)
    Q_PROPERTY(QString tileId READ tileId NOTIFY tileChanged)
    // The size the container draws the tile at; below 0 when it gives none.
    Q_PROPERTY(qreal renderedTileSize READ renderedTileSizeValue WRITE setRenderedTileSize NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF frameSize READ frameSize WRITE setFrameSize NOTIFY inputsChanged)
    Q_PROPERTY(bool isDragging READ isDragging WRITE setDragging NOTIFY inputsChanged)
    Q_PROPERTY(bool isDocumentDropTarget READ isDocumentDropTarget WRITE setDocumentDropTarget NOTIFY inputsChanged)
    Q_PROPERTY(bool isAppFolderDropTarget READ isAppFolderDropTarget WRITE setAppFolderDropTarget NOTIFY inputsChanged)
    Q_PROPERTY(bool isTrashDropTarget READ isTrashDropTarget WRITE setTrashDropTarget NOTIFY inputsChanged)
    // The tile's frame in the window (dividers choose their image by it).
    Q_PROPERTY(QRectF windowFrame READ windowFrame WRITE setWindowFrame NOTIFY inputsChanged)

    // ---- The tile ----
    Q_PROPERTY(QString kind READ kind NOTIFY tileChanged)
    // "app", "minimizedWindow", "trash", "divider", "spacer" or "placeholder".
    Q_PROPERTY(QString faceKind READ faceKind NOTIFY tileChanged)
    Q_PROPERTY(QString tooltipText READ tooltipText NOTIFY tileChanged)

    // ---- What it draws ----
    Q_PROPERTY(bool vertical READ vertical NOTIFY appearanceChanged)
    Q_PROPERTY(QRectF faceRect READ faceRect NOTIFY appearanceChanged)
    Q_PROPERTY(qreal faceCornerRadius READ faceCornerRadius NOTIFY appearanceChanged)
    Q_PROPERTY(bool showsDropHighlight READ showsDropHighlight NOTIFY appearanceChanged)
    Q_PROPERTY(QRectF dropHighlightRect READ dropHighlightRect NOTIFY appearanceChanged)
    Q_PROPERTY(qreal dropHighlightRadius READ dropHighlightRadius NOTIFY appearanceChanged)
    Q_PROPERTY(qreal faceScale READ faceScale NOTIFY appearanceChanged)
    Q_PROPERTY(qreal faceOpacity READ faceOpacity NOTIFY appearanceChanged)
    Q_PROPERTY(bool isPressHighlighted READ isPressHighlighted NOTIFY appearanceChanged)
    Q_PROPERTY(bool showsShadow READ showsShadow NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal shadowRadius READ shadowRadius NOTIFY appearanceChanged)
    Q_PROPERTY(bool showsHoverBackground READ showsHoverBackground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor hoverBackgroundColor READ hoverBackgroundColor NOTIFY appearanceChanged)
    Q_PROPERTY(QUrl hoverBackgroundImage READ hoverBackgroundImage NOTIFY appearanceChanged)
    Q_PROPERTY(qreal hoverBackgroundOpacity READ hoverBackgroundOpacity NOTIFY appearanceChanged)
    Q_PROPERTY(qreal hoverBackgroundRadius READ hoverBackgroundRadius NOTIFY appearanceChanged)
    Q_PROPERTY(bool showsActiveBackground READ showsActiveBackground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor activeBackgroundColor READ activeBackgroundColor NOTIFY appearanceChanged)
    Q_PROPERTY(QUrl activeBackgroundImage READ activeBackgroundImage NOTIFY appearanceChanged)
    Q_PROPERTY(qreal activeBackgroundOpacity READ activeBackgroundOpacity NOTIFY appearanceChanged)
    Q_PROPERTY(qreal activeBackgroundRadius READ activeBackgroundRadius NOTIFY appearanceChanged)
    Q_PROPERTY(bool showsIndicator READ showsIndicator NOTIFY appearanceChanged)
    Q_PROPERTY(bool indicatorIsImage READ indicatorIsImage NOTIFY appearanceChanged)
    Q_PROPERTY(QRectF indicatorRect READ indicatorRect NOTIFY appearanceChanged)
    Q_PROPERTY(qreal indicatorRadius READ indicatorRadius NOTIFY appearanceChanged)
    Q_PROPERTY(QColor indicatorColor READ indicatorColor NOTIFY appearanceChanged)
    Q_PROPERTY(QUrl indicatorImage READ indicatorImage NOTIFY appearanceChanged)
    Q_PROPERTY(QSizeF indicatorImageBox READ indicatorImageBox NOTIFY appearanceChanged)
    Q_PROPERTY(qreal indicatorRotation READ indicatorRotation NOTIFY appearanceChanged)
    Q_PROPERTY(bool showsBadge READ showsBadge NOTIFY appearanceChanged)

    // ---- View state ----
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY stateChanged)
    Q_PROPERTY(bool isTooltipPresented READ isTooltipPresented NOTIFY stateChanged)
    Q_PROPERTY(bool isContextMenuPresented READ isContextMenuPresented NOTIFY stateChanged)
    Q_PROPERTY(bool isFolderPopoverPresented READ isFolderPopoverPresented WRITE setFolderPopoverPresented NOTIFY stateChanged)
    Q_PROPERTY(bool isFolderListMenuPresented READ isFolderListMenuPresented WRITE setFolderListMenuPresented NOTIFY stateChanged)
    Q_PROPERTY(bool isAppFolderPopoverPresented READ isAppFolderPopoverPresented WRITE setAppFolderPopoverPresented NOTIFY stateChanged)
    Q_PROPERTY(bool isAppFolderListMenuPresented READ isAppFolderListMenuPresented WRITE setAppFolderListMenuPresented NOTIFY stateChanged)

    // ---- Faces and presenters ----
    Q_PROPERTY(palvo::AppTileViewModel* appFace READ appFace CONSTANT)
    Q_PROPERTY(palvo::MinimizedWindowTileViewModel* minimizedWindowFace READ minimizedWindowFace CONSTANT)
    Q_PROPERTY(palvo::TrashTileViewModel* trashFace READ trashFace CONSTANT)
    Q_PROPERTY(palvo::DividerTileViewModel* dividerFace READ dividerFace CONSTANT)
    Q_PROPERTY(palvo::PlaceholderTileViewModel* placeholderFace READ placeholderFace CONSTANT)
    Q_PROPERTY(palvo::DockBadgeViewModel* badge READ badge CONSTANT)
    Q_PROPERTY(palvo::TileTooltipPopoverPresenter* tooltip READ tooltip CONSTANT)

public:
    // A click within this time after the folder popover closed does nothing.
    static constexpr double folderReopenGuard = 0.25;
    static inline const QString finderBundleIdentifier = QStringLiteral("com.apple.finder");
    static inline const QString launchpadIconBundleIdentifier = QStringLiteral("com.apple.Spotlight");

    explicit TileViewModel(QObject* parent = nullptr);
    ~TileViewModel() override;

    // The engine that creates the view model serves the tiles' images from then on.
    void classBegin() override;
    void componentComplete() override {}

    // ---- Inputs ----
    QString tileId() const { return tile_.id; }
    QVariant tileValue() const;
    // Shows the `Tile` the variant holds; any other value is ignored.
    void setTileValue(const QVariant& value);
    void setTile(const Tile& tile);
    const Tile& tile() const { return tile_; }
    bool hasTile() const { return hasTile_; }
    qreal renderedTileSizeValue() const { return inputs_.renderedTileSize.value_or(-1); }
    void setRenderedTileSize(qreal size);
    QSizeF frameSize() const { return inputs_.frameSize.toQt(); }
    void setFrameSize(QSizeF size);
    bool isDragging() const { return inputs_.isDragging; }
    void setDragging(bool value);
    bool isDocumentDropTarget() const { return inputs_.isDocumentDropTarget; }
    void setDocumentDropTarget(bool value);
    bool isAppFolderDropTarget() const { return inputs_.isAppFolderDropTarget; }
    void setAppFolderDropTarget(bool value);
    bool isTrashDropTarget() const { return inputs_.isTrashDropTarget; }
    void setTrashDropTarget(bool value);
    QRectF windowFrame() const { return windowFrame_.toQt(); }
    void setWindowFrame(QRectF frame);

    // ---- The tile ----
    QString kind() const { return hasTile_ ? tileContentKindName(tile_.content) : QString(); }
    QString faceKind() const;
    QString tooltipText() const { return tileTooltipText(tile_.content).value_or(QString()); }

    // ---- What it draws ----
    const TileViewMetrics& metrics() const { return appearance_.metrics; }
    const TileViewSettings& settings() const { return inputs_.settings; }
    bool vertical() const { return inputs_.settings.vertical(); }
    QRectF faceRect() const { return appearance_.metrics.faceRect.toQt(); }
    qreal faceCornerRadius() const { return appearance_.metrics.faceCornerRadius; }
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
    bool isHovering() const { return isHovering_; }
    bool isTooltipPresented() const { return isTooltipPresented_; }
    bool isContextMenuPresented() const { return isContextMenuPresented_; }
    bool isFolderPopoverPresented() const { return isFolderPopoverPresented_; }
    void setFolderPopoverPresented(bool presented);
    bool isFolderListMenuPresented() const { return isFolderListMenuPresented_; }
    void setFolderListMenuPresented(bool presented);
    bool isAppFolderPopoverPresented() const { return isAppFolderPopoverPresented_; }
    void setAppFolderPopoverPresented(bool presented);
    bool isAppFolderListMenuPresented() const { return isAppFolderListMenuPresented_; }
    void setAppFolderListMenuPresented(bool presented);
    const Rect& globalTileFrame() const { return globalTileFrame_; }
    bool hasPendingWindowPreview() const { return windowPreviewDelayTask_.isPending(); }
    bool hasPendingWidgetExpansion() const { return widgetExpansionTask_.isPending(); }

    AppTileViewModel* appFace() const { return appFace_; }
    MinimizedWindowTileViewModel* minimizedWindowFace() const { return minimizedWindowFace_; }
    TrashTileViewModel* trashFace() const { return trashFace_; }
    DividerTileViewModel* dividerFace() const { return dividerFace_; }
    PlaceholderTileViewModel* placeholderFace() const { return placeholderFace_; }
    DockBadgeViewModel* badge() const { return badge_; }
    TileTooltipPopoverPresenter* tooltip() const { return tooltip_; }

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
    void stateChanged();

private:
    struct Background {
        bool visible = false;
        QColor color;
        QUrl image;
        double opacity = 1;
        double radius = 0;
        bool operator==(const Background&) const = default;
    };
    struct Appearance {
        TileViewMetrics metrics;
        bool showsDropHighlight = false;
        double faceScale = 1;
        double faceOpacity = 1;
        bool isPressHighlighted = false;
        QColor shadowColor;
        double shadowRadius = 0;
        Background hover;
        Background active;
        bool showsIndicator = false;
        RunningIndicatorLayout indicator;
        QColor indicatorColor;
        QUrl indicatorImage;
        std::optional<QString> badgeText;
        Rect badgeSpace;
        bool operator==(const Appearance& other) const;
    };

    void connectServices();
    void observeSettings();
    void readSettings();
    void tileDidChange();
    void recompute();
    void updateFaces();
    IconShadowStyle shadowStyle() const;
    Background background(const TileViewSettings::Background& style, bool shown);

    // Hover and surfaces.
    void setHovering(bool hovering);
    void hoverChanged(bool hovering);
    void refreshTooltip();
    void setTooltipPresented(bool presented);
    void scheduleWindowPreview(bool hovering);
    void updateWidgetExpansion(bool hovering, const Rect& frame);
    void folderPopoverChanged(bool presented);
    void editModeChanged(bool active);
    void springLoadedTileChanged(const std::optional<QString>& tileID);
    void updateTooltipPresenter();
    Rect screenFrame(QPointF qtGlobalTopLeft) const;

    // Taps.
    void closeStartMenuUnlessTargeted();
    void tapAppFolder(const AppFolderTile& folder);
    void tapFolder(const FolderTile& folder);
    void performWidgetPrimaryAction(const WidgetTile& widget);
    bool startMenuOpensFromFinder() const;

    Tile tile_ { QString(), TileContent::spacer() };
    bool hasTile_ = false;
    TileViewInputs inputs_;
    TileFaceSettings faceSettings_;
    Rect windowFrame_;

    // What the services last published.
    std::optional<QString> pressedTileID_;
    std::optional<QString> frontmostBundleIdentifier_;
    QSet<QString> runningBundleIdentifiers_;
    QSet<QString> hiddenBundleIdentifiers_;
    QHash<QString, QString> badges_;
    bool trashIsEmpty_ = true;
    std::optional<QString> activePreviewTileID_;
    QSet<QString> minimizedPreviewIDs_;
    int minimizedPreviewRevision_ = 0;
    bool isEditModeActive_ = false;

    Appearance appearance_;
    // Whether the theme's background and indicator images load, asked once per file
    // until the settings change.
    ImageFileCheck themeImages_;

    // View state.
    bool isHovering_ = false;
    bool isTooltipPresented_ = false;
    bool isFolderPopoverPresented_ = false;
    bool isFolderListMenuPresented_ = false;
    bool isAppFolderPopoverPresented_ = false;
    bool isAppFolderListMenuPresented_ = false;
    bool isContextMenuPresented_ = false;
    bool hasDisappeared_ = false;
    Rect globalTileFrame_;
    double lastFolderPopoverDismissedAt_ = 0;
    Cancellable tooltipDelayTask_;
    DelayTask windowPreviewDelayTask_;
    DelayTask widgetExpansionTask_;

    AppTileViewModel* appFace_;
    MinimizedWindowTileViewModel* minimizedWindowFace_;
    TrashTileViewModel* trashFace_;
    DividerTileViewModel* dividerFace_;
    PlaceholderTileViewModel* placeholderFace_;
    DockBadgeViewModel* badge_;
    TileTooltipPopoverPresenter* tooltip_;

    Cancellable settingsObservation_;
    Cancellable trashObservation_;
    CancellableSet cancellables_;
};

} // namespace palvo

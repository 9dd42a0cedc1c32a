#include "dock_window/TileContainerViewModel.h"

#include "dock_model/DockChromeMetricsService.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/DockMagnificationService.h"
#include "dock_model/IconCacheService.h"
#include "dock_window/DockTileFeed.h"
#include "foundation/ObservationBridge.h"
#include "foundation/QmlBridge.h"
#include "foundation/RunLoop.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"

#include <QPointer>

namespace palvo {

namespace {

QString kindName(DockTileKind kind)
{
    switch (kind) {
    case DockTileKind::app: return QStringLiteral("app");
    case DockTileKind::minimizedWindow: return QStringLiteral("minimizedWindow");
    case DockTileKind::appFolder: return QStringLiteral("appFolder");
    case DockTileKind::launchpad: return QStringLiteral("launchpad");
    case DockTileKind::startMenu: return QStringLiteral("startMenu");
    case DockTileKind::widget: return QStringLiteral("widget");
    case DockTileKind::smartStack: return QStringLiteral("smartStack");
    case DockTileKind::folder: return QStringLiteral("folder");
    case DockTileKind::spacer: return QStringLiteral("spacer");
    case DockTileKind::flexibleSpacer: return QStringLiteral("flexibleSpacer");
    case DockTileKind::divider: return QStringLiteral("divider");
    case DockTileKind::trash: return QStringLiteral("trash");
    }
    return {};
}

bool sameTiles(const std::vector<DockLayoutTile>& a, const std::vector<DockLayoutTile>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id)
            return false;
    return true;
}

} // namespace

TileContainerViewModel::TileContainerViewModel(QObject* parent)
    : QAbstractListModel(parent)
{
    QPointer<TileContainerViewModel> guard(this);
    ObservationBridge::observe([guard] {
        if (guard)
            guard->update();
    }).storeIn(cancellables_);

    auto schedule = [guard] {
        if (guard)
            guard->scheduleUpdate();
    };
    bridgePublishedChanges(this, DockTileFeed::shared().shown().publisher(), [guard] {
        if (!guard)
            return;
        guard->snapshotChanged_ = true;
        guard->scheduleUpdate();
    }).storeIn(cancellables_);
    DockLayoutService& layout = DockLayoutService::shared();
    bridgePublishedChanges(this, layout.contentScale().publisher(), schedule).storeIn(cancellables_);
    bridgePublishedChanges(this, layout.compactsWidgetsForOverflow().publisher(), schedule).storeIn(cancellables_);
    bridgePublishedChanges(this, layout.tileCanvasFrame().publisher(), schedule).storeIn(cancellables_);
}

TileContainerViewModel::~TileContainerViewModel() = default;

void TileContainerViewModel::scheduleUpdate()
{
    if (updatePending_)
        return;
    updatePending_ = true;
    QPointer<TileContainerViewModel> guard(this);
    postToMain([guard] {
        if (!guard)
            return;
        guard->updatePending_ = false;
        guard->update();
    });
}

void TileContainerViewModel::update()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    DockSettingsService& dock = DockSettingsService::shared();
    DockLayoutService& layoutService = DockLayoutService::shared();
    DockMagnificationService& magnification = DockMagnificationService::shared();

    TileContainerMetrics metrics;
    metrics.edge = resolvedDockWindowPosition();
    metrics.contentScale = layoutService.contentScale().get();
    metrics.tileSize = dock.effectiveTileSize();
    metrics.tileSpacing = prefs.effectiveTileSpacing();
    metrics.tileVerticalPadding = prefs.effectiveTileVerticalPadding();
    metrics.compactsWidgets = layoutService.compactsWidgetsForOverflow().get();
    metrics.overflow = prefs.overflowBehavior();
    metrics.axisSizing = prefs.effectiveWindowAxisSizing();
    metrics.showsActivePinnedSeparator = prefs.effectiveShowsActivePinnedSeparator();

    TileMagnificationInputs inputs;
    inputs.magnificationEnabled = dock.magnification.get();
    inputs.largeSize = dock.largeSize.get();
    inputs.systemTileSize = dock.tileSize.get();
    inputs.strength = magnification.strength();
    inputs.pointer = magnification.pointerLocation();
    // Edit mode and the container's own tile drag arrive with dock editing and the tile
    // drag; until then neither is ever on.
    inputs.editModeActive = false;
    inputs.tileDragged = false;

    bool tilesReplaced = false;
    std::vector<int> changedTileRows;
    if (snapshotChanged_ || metrics != structure_.metrics || structureBuilds_ == 0) {
        // The feed's list is the one every part of the dock shows; the model keeps its own
        // copy so that its rows stay whole until it reports the next change.
        const DockShownTiles& shown = DockTileFeed::shared().shown().get();
        tilesReplaced = !sameTiles(shown.layout, structure_.tiles);
        if (tilesReplaced)
            beginResetModel();
        else
            for (int row = 0; row < static_cast<int>(shown.layout.size()); ++row) {
                const Tile* now = shown.tile(shown.layout[row]);
                const Tile* before = shownTiles_.tile(structure_.tiles[row]);
                if (!now || !before || *now != *before)
                    changedTileRows.push_back(row);
            }
        shownTiles_ = shown;
        structure_ = makeTileContainerStructure(shown.layout, metrics);
        snapshotChanged_ = false;
        ++structureBuilds_;
    }

    layoutTileContainer(structure_, layoutService.tileCanvasFrame().get(), inputs, next_);
    ++passes_;
    std::swap(layout_, next_);

    if (tilesReplaced) {
        endResetModel();
        if (structureBuilds_ > 1) {
            setAnimatesTileChanges(true);
            QPointer<TileContainerViewModel> guard(this);
            animationEnd_ = RunLoop::main().schedule(tileMutationAnimationDuration, [guard] {
                if (guard)
                    guard->setAnimatesTileChanges(false);
            });
        }
    } else {
        // The rows whose tile changed in place.
        for (int row : changedTileRows)
            emit dataChanged(index(row), index(row), { TileRole, KindRole, BundleIdentifierRole, IconSourceRole });
        // Only the rows whose frame or size moved.
        const int n = static_cast<int>(layout_.frames.size());
        const bool allChanged = next_.frames.size() != layout_.frames.size();
        int first = -1;
        for (int i = 0; i <= n; ++i) {
            const bool changed = i < n
                && (allChanged || layout_.frames[i] != next_.frames[i] || layout_.renderedSizes[i] != next_.renderedSizes[i]);
            if (changed && first < 0)
                first = i;
            if (!changed && first >= 0) {
                emit dataChanged(index(first), index(i - 1));
                first = -1;
            }
        }
    }
    emit layoutChanged();

    DockChromeMetricsService::shared().reportAlongAxisGrowth(layout_.growth);
}

void TileContainerViewModel::setAnimatesTileChanges(bool value)
{
    if (animatesTileChanges_ == value)
        return;
    animatesTileChanges_ = value;
    emit animatesTileChangesChanged();
}

int TileContainerViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(structure_.tiles.size());
}

Rect TileContainerViewModel::faceRect(const TileContainerStructure& structure, const TileLayoutFrame& frame, double renderedSize)
{
    const TileContainerMetrics& m = structure.metrics;
    const double padding = m.tileVerticalPadding * m.contentScale;
    const double across = std::max(renderedSize, m.scaledTileSize());
    const Size size = frame.frame.size;
    switch (m.edge) {
    case ResolvedDockWindowPosition::left:
        return Rect { padding, 0, across, size.height };
    case ResolvedDockWindowPosition::right:
        return Rect { size.width - padding - across, 0, across, size.height };
    case ResolvedDockWindowPosition::top:
        return Rect { 0, padding, size.width, across };
    case ResolvedDockWindowPosition::bottom:
        break;
    }
    return Rect { 0, size.height - padding - across, size.width, across };
}

double TileContainerViewModel::faceRadius(const Rect& face)
{
    return std::min(face.width(), face.height()) * 0.225;
}

Rect TileContainerViewModel::dividerLine(const TileContainerStructure& structure, const Rect& face)
{
    // 70 % of the face across the dock, centred along it.
    const double thickness = 1;
    if (structure.metrics.vertical()) {
        const double length = face.width() * 0.7;
        return Rect { face.x() + (face.width() - length) / 2, face.y() + (face.height() - thickness) / 2, length, thickness };
    }
    const double length = face.height() * 0.7;
    return Rect { face.x() + (face.width() - thickness) / 2, face.y() + (face.height() - length) / 2, thickness, length };
}

QVariant TileContainerViewModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= static_cast<int>(structure_.tiles.size())
        || row >= static_cast<int>(layout_.frames.size()))
        return {};
    const DockLayoutTile& tile = structure_.tiles[row];
    const TileLayoutFrame& frame = layout_.frames[row];
    switch (role) {
    case TileIdRole:
        return tile.id;
    case TileRole:
        if (const Tile* shown = shownTiles_.tile(tile))
            return QVariant::fromValue(*shown);
        return {};
    case KindRole:
        return kindName(tile.kind);
    case BundleIdentifierRole:
        return tile.bundleIdentifier;
    case FrameRole:
        return frame.frame.toQt();
    case FaceRectRole:
        return faceRect(structure_, frame, layout_.renderedSizes[row]).toQt();
    case RenderedSizeRole:
        return layout_.renderedSizes[row];
    case ZOrderRole:
        return frame.z;
    case FaceRadiusRole:
        return faceRadius(faceRect(structure_, frame, layout_.renderedSizes[row]));
    case DividerLineRole:
        return dividerLine(structure_, faceRect(structure_, frame, layout_.renderedSizes[row])).toQt();
    case ScrollsRole:
        return frame.scrolls;
    case IconSourceRole:
        if (tile.bundleIdentifier.isEmpty())
            return QUrl();
        return QUrl(QStringLiteral("image://palvo-icon/bundle/") + QString::fromUtf8(QUrl::toPercentEncoding(tile.bundleIdentifier)));
    default:
        return {};
    }
}

QHash<int, QByteArray> TileContainerViewModel::roleNames() const
{
    return {
        { TileIdRole, "tileId" },
        { TileRole, "tile" },
        { KindRole, "kind" },
        { BundleIdentifierRole, "bundleIdentifier" },
        { FrameRole, "frame" },
        { FaceRectRole, "faceRect" },
        { RenderedSizeRole, "renderedSize" },
        { ZOrderRole, "zOrder" },
        { FaceRadiusRole, "faceRadius" },
        { DividerLineRole, "dividerLine" },
        { ScrollsRole, "scrolls" },
        { IconSourceRole, "iconSource" },
    };
}

QString TileContainerViewModel::edge() const
{
    switch (structure_.metrics.edge) {
    case ResolvedDockWindowPosition::left: return QStringLiteral("left");
    case ResolvedDockWindowPosition::right: return QStringLiteral("right");
    case ResolvedDockWindowPosition::top: return QStringLiteral("top");
    case ResolvedDockWindowPosition::bottom: break;
    }
    return QStringLiteral("bottom");
}

qreal TileContainerViewModel::scrollEndOffset() const
{
    if (!layout_.scrolling)
        return 0;
    return std::max(0.0, layout_.scrollContentLength - layout_.scrolling->length);
}

int TileContainerViewModel::iconPixelSize() const { return IconCacheService::largestDrawnPixelSize; }

} // namespace palvo

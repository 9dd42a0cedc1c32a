#include "dock_window/TileContainerViewModel.h"

#include "dock_model/DockChromeMetricsService.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/DockMagnificationService.h"
#include "dock_model/IconCacheService.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/TileDragController.h"
#include "foundation/ObservationBridge.h"
#include "foundation/QmlBridge.h"
#include "foundation/RunLoop.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileNeighbours.h"
#include "tiles/TileViewModel.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QQmlProperty>
#include <QQuickItem>

#include <algorithm>
#include <functional>
#include <numeric>
#include <tuple>
#include <utility>

namespace palvo {

namespace {

// For each tile of `next`, the index of the same tile (by id) in `previous`, or -1 for a
// new one. Each previous tile matches once: of repeated ids, the first match the first.
std::vector<int> previousIndices(const std::vector<DockLayoutTile>& previous, const std::vector<DockLayoutTile>& next)
{
    QHash<QString, std::vector<int>> byID;
    for (int i = static_cast<int>(previous.size()) - 1; i >= 0; --i)
        byID[previous[i].id].push_back(i);
    std::vector<int> result;
    result.reserve(next.size());
    for (const DockLayoutTile& tile : next) {
        auto found = byID.find(tile.id);
        if (found == byID.end() || found->empty()) {
            result.push_back(-1);
            continue;
        }
        result.push_back(found->back());
        found->pop_back();
    }
    return result;
}

// The positions of one longest strictly increasing run (not necessarily contiguous) of
// `values`: the rows that can stay where they are while the others move.
std::vector<bool> longestIncreasingRun(const std::vector<int>& values)
{
    const int n = static_cast<int>(values.size());
    std::vector<int> tails;           // position of the smallest tail of each run length
    std::vector<int> before(n, -1);   // the position before each position in its run
    for (int i = 0; i < n; ++i) {
        auto at = std::lower_bound(tails.begin(), tails.end(), values[i], [&values](int position, int value) { return values[position] < value; });
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> result(n, false);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[i])
        result[i] = true;
    return result;
}

} // namespace

TileContainerViewModel::TileContainerViewModel(QObject* parent)
    : QAbstractListModel(parent)
{
    tileDrag_ = new TileDragController(this, this);
    QPointer<TileContainerViewModel> guard(this);
    // Tiles keep their size while one is dragged.
    connect(tileDrag_, &TileDragController::activeChanged, this, [this] { scheduleUpdate(); });
    connect(tileDrag_, &TileDragController::hiddenTilesChanged, this, [this] { reportDragRoles(); });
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
    bridgePublishedChanges(this, TileDockEditing::shared().isEditModeActive().publisher(), schedule).storeIn(cancellables_);
}

TileContainerViewModel::~TileContainerViewModel() = default;

void TileContainerViewModel::scheduleUpdate()
{
    scheduledUpdate_.request();
}

void TileContainerViewModel::update()
{
    ++layoutPasses_;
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

    // What the view binds to, announced when it changed (not at every magnified frame).
    auto bound = [this] {
        return std::tuple(vertical(), hasScrollingSection(), scrollViewport(), scrollContentLength(), tileTransitionOrigin());
    };
    const auto boundBefore = bound();

    TileMagnificationInputs inputs;
    inputs.magnificationEnabled = dock.magnification.get();
    inputs.largeSize = dock.largeSize.get();
    inputs.systemTileSize = dock.tileSize.get();
    // The pointer and the strength only shape a dock that magnifies: read (and so
    // observed) only then, so that a pointer moving over a dock without magnification
    // lays nothing out again.
    if (inputs.magnificationEnabled && inputs.largeSize > inputs.systemTileSize) {
        inputs.strength = magnification.strength();
        inputs.pointer = magnification.pointerLocation();
    }
    // Tiles keep their size while the dock is edited or one of them is dragged.
    inputs.editModeActive = TileDockEditing::shared().isEditModeActive().get();
    inputs.tileDragged = tileDrag_->isActive();

    // A list the feed published since (cheap: the model shares the feed's list until then).
    if (shownTiles_.tiles != DockTileFeed::shared().shown().get().tiles)
        snapshotChanged_ = true;
    const Rect canvas = layoutService.tileCanvasFrame().get();
    if (!snapshotChanged_ && metrics == structure_.metrics && structureBuilds_ > 0) {
        // The same tiles: the pass alone, and the rows whose frame or size moved.
        layoutTileContainer(structure_, canvas, inputs, next_);
        std::swap(layout_, next_);
        reportMovedRows(next_, rows_);
    } else {
        // The feed's list is the one every part of the dock shows; the model keeps its own
        // copy so that its rows stay whole until it reports the next change.
        TileContainerStructure previousStructure = std::move(structure_);
        DockShownTiles previousTiles = std::move(shownTiles_);
        std::swap(layout_, next_); // the previous pass, kept to compare
        shownTiles_ = DockTileFeed::shared().shown().get();
        structure_ = makeTileContainerStructure(shownTiles_.layout, metrics);
        snapshotChanged_ = false;
        ++structureBuilds_;
        layoutTileContainer(structure_, canvas, inputs, layout_);

        const std::vector<int> previous = previousIndices(previousStructure.tiles, structure_.tiles);
        if (structureBuilds_ > 1 && shownTiles_.tiles != previousTiles.tiles) {
            // Kept tiles move to their new places, over the same time as the window.
            setAnimatesTileChanges(true);
            QPointer<TileContainerViewModel> guard(this);
            animationEnd_ = RunLoop::main().schedule(tileMutationAnimationDuration, [guard] {
                if (guard)
                    guard->setAnimatesTileChanges(false);
            });
        }
        moveRows(previous, static_cast<int>(previousStructure.tiles.size()));
        reportMovedRows(next_, previous);
        reportChangedTiles(previousStructure, previousTiles, previous);
        reportDragRoles();
    }
    // Magnified or not, a tile is drawn no larger than this.
    const double largestSide = std::max(metrics.tileSize * metrics.contentScale, inputs.magnificationEnabled ? inputs.largeSize : 0.0);
    const int iconPixelSize = IconCacheService::drawnPixelSize(largestSide, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    if (iconPixelSize != iconPixelSize_) {
        iconPixelSize_ = iconPixelSize;
        emit iconPixelSizeChanged();
    }
    if (inputs.editModeActive != lastEditModeActive_) {
        lastEditModeActive_ = inputs.editModeActive;
        reportDragRoles();
    }
    if (!std::exchange(layoutAnnounced_, true) || bound() != boundBefore)
        emit layoutChanged();

    DockChromeMetricsService::shared().reportAlongAxisGrowth(layout_.growth);
}

void TileContainerViewModel::moveRows(const std::vector<int>& previous, int previousCount)
{
    // Until the rows match the new list, each row stands for the index of its tile in the
    // new list (-1: its tile went away), so that every row reads its tile's new values.
    std::vector<int> rows(static_cast<size_t>(previousCount), -1);
    for (int i = 0; i < static_cast<int>(previous.size()); ++i)
        if (previous[i] >= 0)
            rows[previous[i]] = i;
    rows_ = std::move(rows);

    // The tiles that went away, a run at a time from the end.
    for (int last = static_cast<int>(rows_.size()) - 1; last >= 0;) {
        if (rows_[last] >= 0) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && rows_[first - 1] < 0)
            --first;
        beginRemoveRows({}, first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }

    // The tiles that moved: a longest run already in order stays; each other tile, lowest
    // first, goes right behind the tile that comes before it among those in place.
    const std::vector<bool> stays = longestIncreasingRun(rows_);
    std::vector<bool> settled(structure_.tiles.size(), false);
    std::vector<int> movers;
    for (size_t p = 0; p < rows_.size(); ++p) {
        if (stays[p])
            settled[rows_[p]] = true;
        else
            movers.push_back(rows_[p]);
    }
    std::sort(movers.begin(), movers.end());
    for (int value : movers) {
        const int from = static_cast<int>(std::find(rows_.begin(), rows_.end(), value) - rows_.begin());
        int to = 0;
        for (int p = 0; p < static_cast<int>(rows_.size()); ++p)
            if (p != from && settled[rows_[p]] && rows_[p] < value)
                to = p + 1;
        if (to != from && to != from + 1) {
            beginMoveRows({}, from, from, {}, to);
            rows_.erase(rows_.begin() + from);
            rows_.insert(rows_.begin() + (to > from ? to - 1 : to), value);
            endMoveRows();
        }
        settled[value] = true;
    }

    // The new tiles, a run at a time.
    const int count = static_cast<int>(structure_.tiles.size());
    for (int row = 0, i = 0; i < count;) {
        if (row < static_cast<int>(rows_.size()) && rows_[row] == i) {
            ++row;
            ++i;
            continue;
        }
        const int end = row < static_cast<int>(rows_.size()) ? rows_[row] : count;
        beginInsertRows({}, row, row + end - i - 1);
        std::vector<int> added(static_cast<size_t>(end - i));
        std::iota(added.begin(), added.end(), i);
        rows_.insert(rows_.begin() + row, added.begin(), added.end());
        endInsertRows();
        row += end - i;
        i = end;
    }
}

void TileContainerViewModel::reportMovedRows(const TileContainerLayout& previousLayout, const std::vector<int>& previous)
{
    const int n = static_cast<int>(layout_.frames.size());
    // The previous pass's index of row `i`'s tile, or -1 when it has none to compare with
    // (a new row reads everything when it is made).
    auto before = [&](int i) {
        const int o = previous[i];
        return o >= 0 && o < static_cast<int>(previousLayout.frames.size()) ? o : -1;
    };
    auto moved = [&](int i) {
        const int o = before(i);
        if (o < 0)
            return previous[i] >= 0;
        return previousLayout.frames[o].frame != layout_.frames[i].frame || previousLayout.renderedSizes[o] != layout_.renderedSizes[i];
    };
    // A magnified dock moves its tiles at every frame; their stacking and section rarely
    // change, and each role reported re-evaluates what binds to it.
    auto restacked = [&](int i) {
        const int o = before(i);
        if (o < 0)
            return previous[i] >= 0;
        return previousLayout.frames[o].z != layout_.frames[i].z || previousLayout.frames[o].scrolls != layout_.frames[i].scrolls;
    };
    {
        // Each moved tile takes its frame and its rendered size, then recomputes once.
        TileViewModel::LayoutBatch batch;
        reportRuns(n, restacked, { ZOrderRole, ScrollsRole });
        std::vector<char> reported(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i)
            reported[i] = moved(i) && !placeAttachedView(i);
        reportRuns(n, [&](int i) { return reported[i] != 0; }, { FrameRole, RenderedSizeRole });
    }
    // The tiles moved under the pointer.
    updateHover();
}

void TileContainerViewModel::hoverAt(QPointF scenePosition)
{
    hoverPosition_ = scenePosition;
    updateHover();
}

void TileContainerViewModel::updateHover()
{
    QString under;
    const QQuickItem* underItem = nullptr;
    if (!qIsNaN(hoverPosition_.x()) && !qIsNaN(hoverPosition_.y())) {
        for (auto view = attachedViews_.cbegin(); view != attachedViews_.cend(); ++view) {
            QQuickItem* item = view->item;
            if (!item || !view->viewModel || !item->isVisible() || !item->contains(item->mapFromScene(hoverPosition_)))
                continue;
            // A tile scrolled out of its section's viewport is not under the pointer.
            bool clipped = false;
            for (QQuickItem* ancestor = item->parentItem(); ancestor && !clipped; ancestor = ancestor->parentItem())
                clipped = ancestor->clip() && !ancestor->contains(ancestor->mapFromScene(hoverPosition_));
            if (clipped)
                continue;
            // Tiles overlap only while they move; the one drawn on top takes the hover.
            if (!underItem || item->z() > underItem->z()) {
                under = view.key();
                underItem = item;
            }
        }
    }
    if (under == hoveredTileId_)
        return;
    const QString left = std::exchange(hoveredTileId_, under);
    auto hand = [this](const QString& tileId, bool hovering) {
        auto view = attachedViews_.constFind(tileId);
        if (view == attachedViews_.constEnd() || !view->item || !view->viewModel)
            return;
        view->viewModel->handleHover(hovering, view->item->mapToGlobal(QPointF(0, 0)));
    };
    if (!left.isEmpty())
        hand(left, false);
    if (!under.isEmpty())
        hand(under, true);
}

void TileContainerViewModel::attachTileView(const QString& tileId, QQuickItem* item, TileViewModel* viewModel)
{
    if (!item || !viewModel) {
        attachedViews_.remove(tileId);
        return;
    }
    attachedViews_.insert(tileId, AttachedView { item, viewModel });
    // Tiles come and go (running applications): a view's entry goes with it.
    connect(item, &QObject::destroyed, this, [this, tileId] {
        auto found = attachedViews_.find(tileId);
        if (found != attachedViews_.end() && !found->item)
            attachedViews_.erase(found);
    });
}

bool TileContainerViewModel::placeAttachedView(int row)
{
    if (row < 0 || row >= static_cast<int>(structure_.tiles.size()) || row >= static_cast<int>(layout_.frames.size()))
        return false;
    auto found = attachedViews_.constFind(structure_.tiles[row].id);
    if (found == attachedViews_.constEnd() || !found->item || !found->viewModel)
        return false;
    QQuickItem* item = found->item;
    const QRectF frame = layout_.frames[row].frame.toQt();
    if (animatesTileChanges_) {
        // Through the property system, so that the view's animations of its place run.
        QQmlProperty::write(item, QStringLiteral("x"), frame.x());
        QQmlProperty::write(item, QStringLiteral("y"), frame.y());
    } else {
        item->setPosition(frame.topLeft());
    }
    item->setSize(frame.size());
    found->viewModel->setFrameSize(frame.size());
    found->viewModel->setRenderedTileSize(layout_.renderedSizes[row]);
    return true;
}

void TileContainerViewModel::reportChangedTiles(const TileContainerStructure& previousStructure, const DockShownTiles& previousTiles,
    const std::vector<int>& previous)
{
    const int n = static_cast<int>(structure_.tiles.size());
    auto changed = [&](int i) {
        const int o = previous[i];
        if (o < 0)
            return false;
        const Tile* before = previousTiles.tile(previousStructure.tiles[o]);
        const Tile* now = shownTiles_.tile(structure_.tiles[i]);
        return !before || !now || *before != *now;
    };
    reportRuns(n, changed, { TileRole });
}

void TileContainerViewModel::reportRuns(int count, const std::function<bool(int)>& changed, const QList<int>& roles)
{
    int first = -1;
    for (int i = 0; i <= count; ++i) {
        const bool yes = i < count && changed(i);
        if (yes && first < 0)
            first = i;
        if (!yes && first >= 0) {
            emit dataChanged(index(first), index(i - 1), roles);
            first = -1;
        }
    }
}

int TileContainerViewModel::dragFlags(int row) const
{
    int flags = 0;
    for (int role : { DraggableRole, HiddenWhileDraggingRole, AppFolderDropTargetRole, TrashDropTargetRole })
        flags = flags << 1 | (data(index(row), role).toBool() ? 1 : 0);
    return flags;
}

void TileContainerViewModel::reportDragRoles()
{
    QHash<QString, int> flags;
    flags.reserve(static_cast<qsizetype>(rows_.size()));
    std::vector<int> current(rows_.size());
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        current[row] = dragFlags(row);
        flags.insert(data(index(row), TileIdRole).toString(), current[row]);
    }
    // A new row reads everything when it is made; a kept one is told when its flags moved.
    auto changed = [&](int row) {
        auto reported = reportedDragFlags_.constFind(data(index(row), TileIdRole).toString());
        return reported != reportedDragFlags_.constEnd() && *reported != current[row];
    };
    reportRuns(static_cast<int>(rows_.size()), changed, { DraggableRole, HiddenWhileDraggingRole, AppFolderDropTargetRole, TrashDropTargetRole });
    reportedDragFlags_ = std::move(flags);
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
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TileContainerViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const int row = rows_[index.row()];
    if (row < 0 || row >= static_cast<int>(structure_.tiles.size()) || row >= static_cast<int>(layout_.frames.size()))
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
    case FrameRole:
        return frame.frame.toQt();
    case RenderedSizeRole:
        return layout_.renderedSizes[row];
    case ZOrderRole:
        return frame.z;
    case ScrollsRole:
        return frame.scrolls;
    case DraggableRole: {
        const Tile* shown = shownTiles_.tile(tile);
        return shown && tileDrag_->isDraggable(*shown);
    }
    case HiddenWhileDraggingRole:
        return tileDrag_->isHiddenWhileDragging(tile.id);
    case AppFolderDropTargetRole:
        return tileDrag_->state().appFolderTargetTileID == tile.id;
    case TrashDropTargetRole:
        return tileDrag_->state().trashTargetTileID == tile.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> TileContainerViewModel::roleNames() const
{
    return {
        { TileIdRole, "tileId" },
        { TileRole, "tile" },
        { FrameRole, "frame" },
        { RenderedSizeRole, "renderedSize" },
        { ZOrderRole, "zOrder" },
        { ScrollsRole, "scrolls" },
        { DraggableRole, "draggable" },
        { HiddenWhileDraggingRole, "hiddenWhileDragging" },
        { AppFolderDropTargetRole, "appFolderDropTarget" },
        { TrashDropTargetRole, "trashDropTarget" },
    };
}

int TileContainerViewModel::tileTransitionOrigin() const
{
    switch (structure_.metrics.edge) {
    case ResolvedDockWindowPosition::left: return QQuickItem::Left;
    case ResolvedDockWindowPosition::right: return QQuickItem::Right;
    case ResolvedDockWindowPosition::top: return QQuickItem::Top;
    case ResolvedDockWindowPosition::bottom: break;
    }
    return QQuickItem::Bottom;
}


} // namespace palvo

/*
 * Turns a tile's pointer and key events into a drag and carries its effects to the rest of the
 * dock. A move, a release or a Space press builds a fresh TileDragWorld, lets the plain drag
 * functions alter state_, and hands the state from before to apply(). That compares the two and
 * updates the feed's arrangement, the activity flag, the interaction hold, the keyboard grab, the
 * stacked icons and the floating frame. The tile store is written on release, before the state is
 * cleared.
 */
#include "dock_window/TileDragController.h"

#include "dock_model/DockLayoutService.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/TileContainerViewModel.h"
#include "dock_window/TileDragKeyMonitor.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileDraggable.h"
#include "tiles/TileFaceModels.h"
#include "tiles/TileNeighbours.h"

#include <QKeyEvent>

#include <algorithm>
#include <utility>
#include <cmath>

namespace palvo {

namespace {

bool holds(const QList<Tile>& tiles, const QString& id)
{
    return std::any_of(tiles.begin(), tiles.end(), [&id](const Tile& tile) { return tile.id == id; });
}

} // namespace

StackedPickupIconItem::StackedPickupIconItem(const StackedPickupIcon& icon, double tileSize, QObject* parent)
    : QObject(parent)
    , icon_(icon)
    , face_(new AppTileViewModel(this))
{
    AppTileViewModel::Inputs inputs;
    inputs.bundleIdentifier = icon.bundleIdentifier;
    inputs.clipShape = PalvoPreferences::shared().effectiveTileClipShape();
    // Rounded down to a whole number: a tile size of 64 gives 6, and 50 gives 4.6875, so 4.
    inputs.transparencyCompensationInset = std::floor(tileSize * 3 * 0.03125);
    inputs.offered = Size { tileSize, tileSize };
    face_->update(inputs);
}

TileDragController::TileDragController(TileContainerViewModel* container, QObject* parent)
    : QObject(parent)
    , container_(container)
{
    // Installed once here instead of at each drag's start. Presses outside a drag are turned away
    // in pickUpCandidateTile().
    keyMonitor_ = new TileDragKeyMonitor([this](const QKeyEvent& event) { return handleKeyPress(event); }, this);
    keyMonitor_->installMonitor();
}

TileDragController::~TileDragController()
{
    // A controller destroyed in mid-drag gets no release, so what apply() set in shared objects is
    // undone here.
    if (state_.isActive())
        DockTileFeed::shared().setTileDragArrangement(std::nullopt);
    if (state_.isActive() && SharedInstances::exists<TileDragActivity>())
        TileDragActivity::shared().setDragging(false);
    if (keyboardGrabbed_ && grabKeyboard_)
        grabKeyboard_(false);
}

void TileDragController::setWindowHooks(std::function<QPointF()> windowOrigin, std::function<void(bool)> grabKeyboard)
{
    // Both hooks may be empty, and each use tests for that. Without an origin, positions count
    // from zero.
    windowOrigin_ = std::move(windowOrigin);
    grabKeyboard_ = std::move(grabKeyboard);
}

TileDragWorld TileDragController::world() const
{
    // A snapshot for one event. Without a container the frames stay empty, so no tile has a frame
    // to hit.
    TileDragWorld world;
    const DockTileFeed& feed = DockTileFeed::shared();
    world.tiles = feed.storeTiles();
    world.pinnedTiles = feed.pinnedTiles();
    world.trailingTiles = feed.trailingTiles();
    if (container_)
        world.frames = dropTrackingFrames(container_->structure(), container_->layout(),
            DockLayoutService::shared().tileCanvasFrame().get(), {});
    world.editModeActive = TileDockEditing::shared().isEditModeActive().get();
    world.pinnedItemForTile = [](const Tile& tile) { return TileStore::shared().pinnedItemForTile(tile); };
    world.trailingItemForTile = [](const Tile& tile) { return TileStore::shared().trailingItemForTile(tile); };
    // Must come last: it builds the sections and lookups from the fields set above.
    world.prepare();
    return world;
}

std::optional<Tile> TileDragController::tileNamed(const QString& tileID) const
{
    for (const Tile& tile : DockTileFeed::shared().storeTiles())
        if (tile.id == tileID)
            return tile;
    return std::nullopt;
}

bool TileDragController::isDraggable(const Tile& tile) const
{
    const DockTileFeed& feed = DockTileFeed::shared();
    // The qualifier is needed because this method hides the free function of the same name.
    return palvo::isDraggable(tile, { holds(feed.pinnedTiles(), tile.id), holds(feed.trailingTiles(), tile.id) },
        TileDockEditing::shared().isEditModeActive().get());
}

bool TileDragController::isHiddenWhileDragging(const QString& tileID) const
{
    // The dragged tile is shown by the floating frame and the picked-up ones as stacked icons, so
    // their places in the dock are not drawn as well.
    return (state_.draggedTileID && *state_.draggedTileID == tileID) || state_.additionalTileIDs.contains(tileID);
}

QVariant TileDragController::draggedTileValue() const
{
    // An invalid value without a drag, and also when the dragged tile has left the store's list.
    if (!state_.draggedTileID)
        return {};
    if (std::optional<Tile> tile = tileNamed(*state_.draggedTileID))
        return QVariant::fromValue(*tile);
    return {};
}

void TileDragController::tileDragMoved(const QString& tileID, QPointF scenePosition, QPointF scenePressPosition)
{
    const QPointF origin = windowOrigin_ ? windowOrigin_() : QPointF();
    // Kept from the gesture's first move until its release, in global coordinates because the
    // window may move under the pointer. Pressed at 100 with the origin at 500 it is 600; with the
    // origin now 480 and the pointer at 130, the travel is 10, not 30. The event's location stays
    // in scene coordinates, like the tile frames.
    if (!pressGlobal_)
        pressGlobal_ = scenePressPosition + origin;
    const QPointF travelled = scenePosition + origin - *pressGlobal_;
    changed(tileID, TileDragEvent { Size { travelled.x(), travelled.y() }, Point { scenePosition.x(), scenePosition.y() } });
}

void TileDragController::tileDragReleased(const QString& tileID)
{
    // A release brings no position of its own, so it ends at the last move's.
    ended(tileID, lastEvent_);
}

void TileDragController::changed(const QString& tileID, const TileDragEvent& event)
{
    lastEvent_ = event;
    const std::optional<Tile> tile = tileNamed(tileID);
    if (!tile)
        return;
    const TileDragWorld dragWorld = world();
    // Copied before the state is altered, since apply() works from the difference.
    const TileDragState previous = state_;
    const bool started = tileDragChanged(state_, *tile, isDraggable(*tile), event, dragWorld);
    if (started) {
        // A drag hides the surfaces a hover opened (and opens none while it lasts).
        TileWindowPreviews& previews = TileWindowPreviews::shared();
        if (const std::optional<QString> shown = previews.activeSourceTileID().get())
            previews.dismissPreview(*shown);
        TileWidgetExpansions::shared().dismissExpansion(tile->id);
    }
    apply(previous, started);
}

void TileDragController::ended(const QString& tileID, const TileDragEvent& event)
{
    // Reset even if the tile is gone, or the next gesture would measure its travel from this
    // press.
    pressGlobal_.reset();
    const std::optional<Tile> tile = tileNamed(tileID);
    const TileDragState previous = state_;
    if (tile) {
        const TileDragWorld dragWorld = world();
        const TileDragCommit commit = endTileDrag(state_, *tile, isDraggable(*tile), event, dragWorld);
        applyTileDragCommit(commit, TileStore::shared());
        // The store's new list is shown before the drag lets go of it, so that the dock
        // goes from the drag's picture straight to the stored one.
        if (!commit.calls.empty())
            DockTileFeed::shared().showTileStoreNow();
    }
    // Runs after the commit, which is decided from this state, and also when the tile no longer
    // exists. A release of any tile therefore ends the drag and lets apply() lift the hold and the
    // keyboard grab.
    clearTileDrag(state_);
    apply(previous, false);
}

bool TileDragController::handleKeyPress(const QKeyEvent& event)
{
    if (!isPlainSpacePress(event.key(), event.modifiers(), isCapsLockOn(event)))
        return false;
    return pickUpCandidateTile();
}

bool TileDragController::pickUpCandidateTile()
{
    // Tested first, so that no world is built for a Space press outside a drag.
    if (!state_.isActive())
        return false;
    const TileDragState previous = state_;
    if (!palvo::pickUpCandidateTile(state_, world()))
        return false;
    apply(previous, false);
    return true;
}

void TileDragController::apply(const TileDragState& previous, bool started)
{
    const bool wasActive = previous.isActive();
    const bool active = state_.isActive();
    // Built anew instead of passed in, because a release may just have changed the store and the
    // feed's lists.
    const TileDragWorld dragWorld = world();

    if (!active) {
        // Only a change of the dragged tile, a destination or the picked-up tiles sends a new
        // arrangement. Mere pointer travel does not.
        DockTileFeed::shared().setTileDragArrangement(std::nullopt);
    } else if (previous.draggedTileID != state_.draggedTileID || previous.pinnedDestinationIndex != state_.pinnedDestinationIndex
        || previous.trailingDestinationIndex != state_.trailingDestinationIndex || previous.additionalTileIDs != state_.additionalTileIDs) {
        DockTileFeed::shared().setTileDragArrangement(tileDragArrangement(state_, dragWorld));
    }

    if (active != wasActive)
        TileDragActivity::shared().setDragging(active);
    // Taken only on the change to active, so the many moves of one drag share a single hold.
    if (active && !wasActive)
        interactionHold_ = DockInteractionHolds::shared().beginInteraction();
    else if (!active)
        interactionHold_.cancel();
    // The flag records what the hook was last told. It stays false while there is no hook, so one
    // set during a drag is called at the next event.
    if (active != keyboardGrabbed_ && grabKeyboard_) {
        keyboardGrabbed_ = active;
        grabKeyboard_(active);
    }
    // A changed group or Trash target is announced by this signal too.
    if (previous.draggedTileID != state_.draggedTileID || previous.additionalTileIDs != state_.additionalTileIDs
        || previous.appFolderTargetTileID != state_.appFolderTargetTileID || previous.trashTargetTileID != state_.trashTargetTileID)
        emit hiddenTilesChanged();
    if (previous.additionalTileIDs != state_.additionalTileIDs || previous.draggedTileID != state_.draggedTileID)
        updateStackedIcons(dragWorld);
    // Runs on every call, as the offset changes with the pointer; it emits nothing if the frame is
    // the same.
    updateFloatingFrame(dragWorld);
    // Emitted last, so that listeners find the icons and the frame already up to date.
    if (started || wasActive != active)
        emit activeChanged();
}

void TileDragController::updateFloatingFrame(const TileDragWorld& dragWorld)
{
    QRectF frame;
    const Tile* dragged = state_.draggedTileID ? dragWorld.tile(*state_.draggedTileID) : nullptr;
    if (dragged && container_) {
        const TileContainerMetrics& metrics = container_->structure().metrics;
        const double T = metrics.scaledTileSize();
        const Size size = tileFrameSize(DockTileFeed::layoutTile(*dragged, 0), T, T, metrics.thickness(), metrics.scaledSpacing(),
            metrics.compactsWidgets, metrics.vertical());
        const Rect canvas = DockLayoutService::shared().tileCanvasFrame().get();
        // Moves the frame from window to canvas coordinates: x 340 with the canvas at 40 becomes
        // 300. With no drag or no container the frame stays empty.
        frame = floatingTileFrame(state_, size, metrics.edge).offsetBy(-canvas.x(), -canvas.y()).toQt();
    }
    if (frame == floatingFrame_)
        return;
    floatingFrame_ = frame;
    emit floatingFrameChanged();
}

void TileDragController::updateStackedIcons(const TileDragWorld& dragWorld)
{
    const QStringList bundles = state_.isActive() ? draggedBundleIdentifiers(state_, dragWorld) : QStringList {};
    // Compared by application, so pointer moves and picked-up tiles that add no application keep
    // the icons that exist.
    if (bundles == stackedBundles_)
        return;
    stackedBundles_ = bundles;
    // The views of the old icons go with the change; the icons themselves after that.
    const QList<QObject*> old = std::exchange(stackedIcons_, {});
    const double T = container_ ? container_->structure().metrics.scaledTileSize() : 0;
    for (const StackedPickupIcon& icon : stackedPickupIcons(bundles))
        stackedIcons_.append(new StackedPickupIconItem(icon, T, this));
    emit stackedIconsChanged();
    for (QObject* icon : old)
        icon->deleteLater();
}

} // namespace palvo

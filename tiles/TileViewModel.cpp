/*
 * Feeds one tile's view model: values from the container's setters and from the shared services
 * are stored in state_ and services_, and a change that affects the drawing ends in recompute().
 * Service subscriptions are made once, at construction, and most first copy the current value so
 * that drawing does not wait for a change. The settings observation is set up again for each new
 * tile, because part of what it reads depends on the tile's content. Setters drop unchanged values
 * before they signal or recompute, which keeps repeated layout passes cheap.
 */
#include "tiles/TileViewModel.h"

#include "dock_model/DockBadgeService.h"
#include "dock_model/DockLayoutService.h"
#include "foundation/ObservationBridge.h"
#include "foundation/QmlBridge.h"
#include "foundation/RunLoop.h"
#include "settings_store/DockSettingsService.h"
#include "tiles/TileImages.h"
#include "tiles/TileNeighbours.h"
#include "tiles/TilePressService.h"
#include "tiles/TrashService.h"
#include "tiles/TileViewModelHelpers.h"
#include "workspace/WorkspaceService.h"

#include <QQmlEngine>

namespace palvo {

using tile_view_model::assign;
using tile_view_model::Case;
using tile_view_model::Surface;

// ---- Life ----

TileViewModel::TileViewModel(QObject* parent)
    : QObject(parent)
    , faces_(this)
    , tooltip_(new TileTooltipPopoverPresenter(this))
    , folders_([this](Surface surface, bool presented) { folderSurfaceChanged(surface, presented); })
    , tap_(folders_)
    , hoverDelays_(state_, appearance_)
    , folderPopover_(new FolderPopoverPresenter(this))
    , folderFan_(new FolderFanPresenter(this))
{
    // The service values are copied first, so that a recompute started by the settings closure
    // finds services_ already filled.
    connectServices();
    observeSettings();
}

// A view model that never got a tile, or whose tile is already marked as disappeared, has nothing
// to end here.
TileViewModel::~TileViewModel()
{
    // A tile view that goes away ends what it started, also when nobody told it that its
    // tile disappeared.
    if (state_.hasTile && !state_.hasDisappeared)
        tileDisappeared();
}

// QML calls this before it sets the object's properties, so the image provider is registered
// before a tile can ask for an image. An object created directly in C++ has no engine and skips
// the registration.
void TileViewModel::classBegin()
{
    if (QQmlEngine* engine = qmlEngine(this))
        TileImageProvider::registerWith(*engine);
}

void TileViewModel::connectServices()
{
    // The closures hold a QPointer, which turns null when the object is destroyed; one that is
    // still called afterwards returns without touching members.
    QPointer<TileViewModel> guard(this);

    DockLayoutService& layout = DockLayoutService::shared();
    // Scale and compaction are part of the settings snapshot, so the snapshot has to be read again
    // before recomputing; recompute() alone would draw with the old numbers.
    auto layoutChanged = [guard] {
        if (!guard)
            return;
        guard->readSettings();
        guard->recompute();
    };
    bridgePublishedChanges(this, layout.contentScale().publisher(), layoutChanged).storeIn(cancellables_);
    bridgePublishedChanges(this, layout.compactsWidgetsForOverflow().publisher(), layoutChanged).storeIn(cancellables_);

    WorkspaceService& workspace = WorkspaceService::shared();
    auto runningChanged = [guard] {
        if (!guard)
            return;
        TileServiceState& services = guard->services_;
        // Both sets are rebuilt from the full list, so an application that quit or was unhidden
        // drops out. With A hidden and B visible, running becomes {A, B} and hidden {A}.
        services.runningBundleIdentifiers.clear();
        services.hiddenBundleIdentifiers.clear();
        for (const RunningApp& app : WorkspaceService::shared().runningApps().get()) {
            services.runningBundleIdentifiers.insert(app.bundleIdentifier);
            if (app.isHidden)
                services.hiddenBundleIdentifiers.insert(app.bundleIdentifier);
        }
    };
    // Called directly, this only fills the sets; the recompute belongs to the subscription below.
    runningChanged();
    bridgePublishedChanges(this, workspace.runningApps().publisher(), [guard, runningChanged] {
        runningChanged();
        if (guard)
            guard->recompute();
    }).storeIn(cancellables_);

    services_.frontmostBundleIdentifier = workspace.frontmostBundleIdentifier().get();
    bridgePublishedChanges(this, workspace.frontmostBundleIdentifier().publisher(), [guard] {
        if (!guard)
            return;
        guard->services_.frontmostBundleIdentifier = WorkspaceService::shared().frontmostBundleIdentifier().get();
        guard->recompute();
    }).storeIn(cancellables_);

    auto previewsChanged = [guard] {
        if (!guard)
            return;
        const auto& previews = WorkspaceService::shared().minimizedWindowPreviews().get();
        guard->services_.minimizedPreviewIDs = QSet<QString>(previews.keyBegin(), previews.keyEnd());
        // Only the window IDs are kept, so a new picture for a known window leaves the set equal.
        // The revision still goes up, for example from 3 to 4, and makes that change noticeable.
        ++guard->services_.minimizedPreviewRevision;
    };
    previewsChanged();
    bridgePublishedChanges(this, workspace.minimizedWindowPreviews().publisher(), [guard, previewsChanged] {
        previewsChanged();
        if (guard)
            guard->recompute();
    }).storeIn(cancellables_);

    DockBadgeService& badges = DockBadgeService::shared();
    services_.badges = badges.badgesByBundleID().get();
    bridgePublishedChanges(this, badges.badgesByBundleID().publisher(), [guard] {
        if (!guard)
            return;
        guard->services_.badges = DockBadgeService::shared().badgesByBundleID().get();
        guard->recompute();
    }).storeIn(cancellables_);

    TilePressService& press = TilePressService::shared();
    services_.pressedTileID = press.pressedTileID().get();
    bridgePublishedChanges(this, press.pressedTileID().publisher(), [guard] {
        if (!guard)
            return;
        guard->services_.pressedTileID = TilePressService::shared().pressedTileID().get();
        guard->recompute();
    }).storeIn(cancellables_);

    TileWindowPreviews& previews = TileWindowPreviews::shared();
    // This value is view state and not a drawing input: a change refreshes the tooltip and leaves
    // the faces and metrics alone.
    state_.activePreviewTileID = previews.activeSourceTileID().get();
    bridgePublishedChanges(this, previews.activeSourceTileID().publisher(), [guard] {
        if (!guard)
            return;
        guard->state_.activePreviewTileID = TileWindowPreviews::shared().activeSourceTileID().get();
        guard->refreshTooltip();
    }).storeIn(cancellables_);

    TileDockEditing& editing = TileDockEditing::shared();
    state_.isEditModeActive = editing.isEditModeActive().get();
    bridgePublishedChanges(this, editing.isEditModeActive().publisher(), [guard] {
        if (!guard)
            return;
        const bool active = TileDockEditing::shared().isEditModeActive().get();
        if (active == guard->state_.isEditModeActive)
            return;
        guard->state_.isEditModeActive = active;
        // Entering edit mode closes a widget expansion; leaving it does not bring the expansion
        // back.
        if (active)
            guard->hoverDelays_.dismissWidgetExpansion();
    }).storeIn(cancellables_);
    // The ID is compared when the change arrives, so after a tile change the new tile's ID counts.
    bridgePublishedChanges(this, editing.springLoadedTileID().publisher(), [guard] {
        if (guard && TileDockEditing::shared().springLoadedTileID().get() == guard->state_.tile.id)
            guard->folders_.springLoad(guard->state_.tile.content);
    }).storeIn(cancellables_);
    // "Show All Windows" where the window manager has no exposé: the previews beside this tile.
    bridgePublishedChanges(this, workspace.allWindowsRequest().publisher(), [guard] {
        // The request is read at delivery and may be empty by then; that case, a view model
        // without a tile and a request for another tile are all ignored.
        const auto& request = WorkspaceService::shared().allWindowsRequest().get();
        if (guard && request && guard->state_.hasTile && request->tileID == guard->state_.tile.id)
            guard->hoverDelays_.showAllWindows(request->bundleIdentifier);
    }).storeIn(cancellables_);
}

void TileViewModel::observeSettings()
{
    QPointer<TileViewModel> guard(this);
    settingsObservation_ = ObservationBridge::observe([guard] {
        if (!guard)
            return;
        guard->readSettings();
        guard->recompute();
    });
}

// The face settings depend on state_.tile, so a new tile must be stored before this runs. The
// image check is reset because its remembered answers belong to the previous settings.
void TileViewModel::readSettings()
{
    themeImages_.reset();
    state_.inputs.settings = TileViewSettings::read();
    faceSettings_ = TileFaceSettings::read(state_.tile.content);
}

// ---- Inputs ----

QVariant TileViewModel::tileValue() const
{
    return state_.hasTile ? QVariant::fromValue(state_.tile) : QVariant();
}

void TileViewModel::setTileValue(const QVariant& value)
{
    // The type must match exactly, which is what makes the cast of the raw data valid. An
    // undefined or foreign value leaves the current tile in place.
    if (value.metaType() == QMetaType::fromType<Tile>())
        setTile(*static_cast<const Tile*>(value.constData()));
}

void TileViewModel::setTile(const Tile& tile)
{
    // Without the hasTile test, a first tile equal to the default one would be taken for no
    // change.
    if (state_.hasTile && tile == state_.tile)
        return;
    state_.tile = tile;
    state_.hasTile = true;
    tileDidChange();
}

// Expects state_.tile to hold the new tile already. It makes no recompute call of its own: reading
// the settings and recomputing are in the closure that observeSettings() hands over.
void TileViewModel::tileDidChange()
{
    state_.hasDisappeared = false;
    if (state_.tile.content.is(Case::trash)) {
        // Going from one Trash tile value to another keeps the running subscription instead of
        // adding a second.
        if (!trashObservation_.isActive()) {
            TrashService& trash = TrashService::shared();
            services_.trashIsEmpty = trash.isEmpty().get();
            QPointer<TileViewModel> guard(this);
            trashObservation_ = bridgePublishedChanges(this, trash.isEmpty().publisher(), [guard] {
                if (!guard)
                    return;
                guard->services_.trashIsEmpty = TrashService::shared().isEmpty().get();
                guard->recompute();
            });
        }
    } else {
        trashObservation_.cancel();
    }
    // The faces read the settings of this tile's application: track those from now on.
    observeSettings();
    emit tileChanged();
    updateTooltipPresenter();
}
void TileViewModel::setRenderedTileSize(qreal size)
{
    // Zero counts as a size; negative numbers and NaN mean none. So 48 is stored as 48, while -5
    // is stored as empty and reads back as -1.
    if (!assign(state_.inputs.renderedTileSize, size >= 0 ? std::optional<double>(size) : std::nullopt))
        return;
    emit inputsChanged();
    recomputeAfterSizeChange();
}

void TileViewModel::setFrameSize(QSizeF size)
{
    if (!assign(state_.inputs.frameSize, Size { size.width(), size.height() }))
        return;
    emit inputsChanged();
    // If one layout batch changes both the rendered size and the frame, inputsChanged is emitted
    // twice but the recompute runs once, at the end of the batch.
    recomputeAfterSizeChange();
}

// Unlike the two sizes, the drag and drop flags do not wait for a layout batch and recompute at
// once.
void TileViewModel::setDragging(bool value)
{
    if (!assign(state_.inputs.isDragging, value))
        return;
    emit inputsChanged();
    recompute();
}

void TileViewModel::setDocumentDropTarget(bool value)
{
    if (!assign(state_.inputs.isDocumentDropTarget, value))
        return;
    emit inputsChanged();
    recompute();
}

void TileViewModel::setAppFolderDropTarget(bool value)
{
    if (!assign(state_.inputs.isAppFolderDropTarget, value))
        return;
    emit inputsChanged();
    recompute();
}

void TileViewModel::setTrashDropTarget(bool value)
{
    if (!assign(state_.inputs.isTrashDropTarget, value))
        return;
    emit inputsChanged();
    recompute();
}

// For tiles other than dividers the frame is just stored and announced, so a moving dock costs
// them no recompute here.
void TileViewModel::setWindowFrame(QRectF frame)
{
    if (!assign(state_.windowFrame, Rect::fromQt(frame)))
        return;
    emit inputsChanged();
    // A divider's face reads the frame; a recompute that waits updates the faces anyway.
    if (state_.tile.content.is(Case::divider) && !recomputePending_)
        updateFaces();
}
// Reads the settings again, while services_ keeps what the subscriptions last delivered.
void TileViewModel::refresh()
{
    readSettings();
    recompute();
}

} // namespace palvo

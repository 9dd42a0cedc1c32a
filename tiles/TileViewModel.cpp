#include "tiles/TileViewModel.h"

#include "dock_model/DockBadgeService.h"
#include "dock_model/DockLayoutService.h"
#include "foundation/ObservationBridge.h"
#include "foundation/QmlBridge.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "settings_store/DockSettingsService.h"
#include "tiles/AppFolderSurfaces.h"
#include "tiles/TileImages.h"
#include "tiles/TileNeighbours.h"
#include "tiles/TilePressService.h"
#include "tiles/TrashService.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "workspace/WorkspaceService.h"

#include <QPointer>
#include <QQmlEngine>

#include <utility>
#include <vector>

namespace palvo {

namespace {

using Case = TileContent::Case;
using Surface = TileFolderPresentation::Surface;

// Runs `body` with the shared instance only when it exists (a tile that goes away while
// the world is torn down must not create services).
template <class T, class Body>
void ifInstanceExists(Body body)
{
    if (SharedInstances::exists<T>())
        body(T::shared());
}

} // namespace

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
    connectServices();
    observeSettings();
}

TileViewModel::~TileViewModel()
{
    // A tile view that goes away ends what it started, also when nobody told it that its
    // tile disappeared.
    if (state_.hasTile && !state_.hasDisappeared)
        tileDisappeared();
}

void TileViewModel::classBegin()
{
    if (QQmlEngine* engine = qmlEngine(this))
        TileImageProvider::registerWith(*engine);
}

void TileViewModel::connectServices()
{
    QPointer<TileViewModel> guard(this);

    DockLayoutService& layout = DockLayoutService::shared();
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
        services.runningBundleIdentifiers.clear();
        services.hiddenBundleIdentifiers.clear();
        for (const RunningApp& app : WorkspaceService::shared().runningApps().get()) {
            services.runningBundleIdentifiers.insert(app.bundleIdentifier);
            if (app.isHidden)
                services.hiddenBundleIdentifiers.insert(app.bundleIdentifier);
        }
    };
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
        if (active)
            guard->hoverDelays_.dismissWidgetExpansion();
    }).storeIn(cancellables_);
    bridgePublishedChanges(this, editing.springLoadedTileID().publisher(), [guard] {
        if (guard && TileDockEditing::shared().springLoadedTileID().get() == guard->state_.tile.id)
            guard->folders_.springLoad(guard->state_.tile.content);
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
    if (value.metaType() == QMetaType::fromType<Tile>())
        setTile(*static_cast<const Tile*>(value.constData()));
}

void TileViewModel::setTile(const Tile& tile)
{
    if (state_.hasTile && tile == state_.tile)
        return;
    state_.tile = tile;
    state_.hasTile = true;
    tileDidChange();
}

void TileViewModel::tileDidChange()
{
    state_.hasDisappeared = false;
    if (state_.tile.content.is(Case::trash)) {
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

namespace {

// Stores `next` and tells whether it differed.
template <class T>
bool assign(T& field, const T& next)
{
    if (field == next)
        return false;
    field = next;
    return true;
}

} // namespace

void TileViewModel::setRenderedTileSize(qreal size)
{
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
    recomputeAfterSizeChange();
}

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

void TileViewModel::setWindowFrame(QRectF frame)
{
    if (!assign(state_.windowFrame, Rect::fromQt(frame)))
        return;
    emit inputsChanged();
    // A divider's face reads the frame; a recompute that waits updates the faces anyway.
    if (state_.tile.content.is(Case::divider) && !recomputePending_)
        updateFaces();
}

namespace {

int layoutBatchDepth = 0;
std::vector<QPointer<TileViewModel>>& layoutBatchMembers()
{
    static std::vector<QPointer<TileViewModel>> pending;
    return pending;
}

} // namespace

void TileViewModel::setView(QQuickItem* item)
{
    if (view_ == item)
        return;
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = item;
    if (item) {
        for (auto moved : { &QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged })
            connect(item, moved, this, &TileViewModel::followView);
        connect(item, &QQuickItem::parentChanged, this, &TileViewModel::followView);
        connect(item, &QQuickItem::windowChanged, this, &TileViewModel::followView);
        followView();
    }
    emit viewChanged();
}

void TileViewModel::followView()
{
    if (!view_)
        return;
    // A layout pass moves and resizes the item one side at a time: follow it once, when
    // the pass ends.
    if (layoutBatchDepth > 0) {
        followPending_ = true;
        joinLayoutBatch();
        return;
    }
    QQuickItem* parent = view_->parentItem();
    const QPointF inWindow = parent ? parent->mapToScene(view_->position()) : view_->position();
    setWindowFrame(QRectF(inWindow, view_->size()));
    if (view_->window())
        globalFrameChanged(view_->mapToGlobal(QPointF(0, 0)));
}

void TileViewModel::refresh()
{
    readSettings();
    recompute();
}

// ---- What it draws ----

TileViewModel::LayoutBatch::LayoutBatch()
{
    ++layoutBatchDepth;
}

TileViewModel::LayoutBatch::~LayoutBatch()
{
    if (--layoutBatchDepth > 0)
        return;
    const std::vector<QPointer<TileViewModel>> pending = std::exchange(layoutBatchMembers(), {});
    for (const QPointer<TileViewModel>& view : pending) {
        if (!view)
            continue;
        view->inLayoutBatch_ = false;
        // Its frames first: the faces read them.
        if (std::exchange(view->followPending_, false))
            view->followView();
        if (view && view->recomputePending_)
            view->recompute();
    }
}

void TileViewModel::joinLayoutBatch()
{
    if (inLayoutBatch_)
        return;
    inLayoutBatch_ = true;
    layoutBatchMembers().emplace_back(this);
}

void TileViewModel::recomputeAfterSizeChange()
{
    if (layoutBatchDepth == 0) {
        recompute();
        return;
    }
    recomputePending_ = true;
    joinLayoutBatch();
}

void TileViewModel::recompute()
{
    recomputePending_ = false;
    state_.inputs.tile = state_.tile;
    TileAppearance next = TileAppearance::compute(state_.inputs, state_.isHovering, services_, themeImages_);
    const bool faceMoved = !next.sameFaceGeometry(appearance_);
    const bool indicatorMoved = !next.sameIndicatorGeometry(appearance_);
    const bool backgroundsReshaped = !next.sameBackgroundGeometry(appearance_);
    const bool lookChanged = !next.sameLook(appearance_);
    appearance_ = std::move(next);
    updateFaces();
    if (faceMoved)
        emit geometryChanged();
    if (indicatorMoved)
        emit indicatorGeometryChanged();
    if (backgroundsReshaped)
        emit backgroundGeometryChanged();
    if (lookChanged)
        emit appearanceChanged();
    // A hidden tooltip takes the tile's size and title when it is presented.
    if (state_.isTooltipPresented)
        updateTooltipPresenter();
}

void TileViewModel::updateFaces()
{
    faces_.update({ &state_.tile, &state_.inputs, &appearance_, &faceSettings_, &services_, state_.windowFrame,
        folders_.isPresented(Surface::folderPopover) });
}

// ---- Hover and the tooltip ----

void TileViewModel::setHovering(bool hovering)
{
    if (!assign(state_.isHovering, hovering))
        return;
    emit stateChanged();
    recompute();
}

bool TileViewModel::isFolderSurfaceBlockingPreview() const
{
    return folders_.isPresented(Surface::appFolderPopover) || folders_.isPresented(Surface::appFolderListMenu);
}

void TileViewModel::handleHover(bool hovering, QPointF globalTopLeft)
{
    if (!qIsNaN(globalTopLeft.x()) && !qIsNaN(globalTopLeft.y()))
        state_.globalTileFrame = screenFrame(globalTopLeft);
    const bool changed = hovering != state_.isHovering;
    setHovering(hovering);
    refreshTooltip();
    hoverDelays_.scheduleWindowPreview(hovering, isFolderSurfaceBlockingPreview());
    if (changed) {
        TilePressService::shared().setHovered(state_.tile.id, hovering);
        hoverDelays_.updateWidgetExpansion(hovering);
    }
}

void TileViewModel::globalFrameChanged(QPointF globalTopLeft)
{
    if (!assign(state_.globalTileFrame, screenFrame(globalTopLeft)))
        return;
    // A hidden tooltip takes the frame when it is presented.
    if (state_.isTooltipPresented)
        updateTooltipPresenter();
}

Rect TileViewModel::screenFrame(QPointF qtGlobalTopLeft) const
{
    return Rect(Point { qtGlobalTopLeft.x(), qtGlobalTopLeft.y() }, state_.inputs.frameSize).flipped(firstScreenHeight());
}

void TileViewModel::refreshTooltip()
{
    setTooltipPresented(TileTooltip::shouldPresent(state_, folders_.anyPresented()));
}

void TileViewModel::setTooltipPresented(bool presented)
{
    if (!assign(state_.isTooltipPresented, presented))
        return;
    emit stateChanged();
    updateTooltipPresenter();
}

void TileViewModel::updateTooltipPresenter()
{
    tooltip_.updatePresenter(state_, appearance_.metrics.tileSize);
}

void TileViewModel::contextMenuPresentationChanged(bool presented)
{
    if (assign(state_.isContextMenuPresented, presented))
        emit stateChanged();
    refreshTooltip();
    if (presented)
        hoverDelays_.dismissForContextMenu();
}

// ---- Folder surfaces ----

void TileViewModel::setFolderPopoverPresented(bool presented)
{
    folders_.setPresented(Surface::folderPopover, presented);
}

void TileViewModel::setFolderListMenuPresented(bool presented)
{
    folders_.setPresented(Surface::folderListMenu, presented);
}

void TileViewModel::setAppFolderPopoverPresented(bool presented)
{
    folders_.setPresented(Surface::appFolderPopover, presented);
}

void TileViewModel::setAppFolderListMenuPresented(bool presented)
{
    folders_.setPresented(Surface::appFolderListMenu, presented);
}

void TileViewModel::folderSurfaceChanged(Surface surface, bool presented)
{
    if (surface == Surface::folderListMenu && presented)
        postToMain([guard = QPointer<TileViewModel>(this)] {
            if (guard)
                guard->presentFolderListMenu();
        });
    if (surface == Surface::folderPopover) {
        updateFaces();
        if (presented)
            postToMain([guard = QPointer<TileViewModel>(this)] {
                if (guard)
                    guard->presentFolderSurface();
            });
        else
            dismissFolderSurface(true);
    }
    if (surface == Surface::appFolderPopover || surface == Surface::appFolderListMenu)
        appFolderSurfaceChanged(surface, presented);
    emit stateChanged();
    // The application folder's popover leaves the tooltip as it is until the next hover.
    if (surface != Surface::appFolderPopover)
        refreshTooltip();
}

void TileViewModel::appFolderSurfaceChanged(Surface surface, bool presented)
{
    TileAppFolderSurfaces& surfaces = TileAppFolderSurfaces::shared();
    const QString tileID = state_.tile.id;
    const bool popover = surface == Surface::appFolderPopover;
    if (!presented) {
        if (popover)
            surfaces.dismissPopover(tileID);
        else
            surfaces.dismissListMenu(tileID);
        return;
    }
    // Without a surface to show (none installed, or no folder) the flag stays set, so a
    // later tap clears it, as a surface that cannot show yet would leave it.
    const AppFolderTile* folder = state_.tile.content.appFolder();
    if (!folder || state_.hasDisappeared)
        return;
    TileAppFolderSurfaces::Request request;
    request.tileID = tileID;
    request.folder = *folder;
    request.anchorFrame = state_.globalTileFrame;
    request.preferredEdge = ContextMenuPresenter::preferredEdge(resolvedDockWindowPosition());
    // The surface closed by itself: the flag follows on a later turn, never inside the
    // surface's own call.
    request.onClosed = [guard = QPointer<TileViewModel>(this), surface] {
        postToMain([guard, surface] {
            if (guard)
                guard->folders_.setPresented(surface, false);
        });
    };
    if (popover)
        surfaces.presentPopover(std::move(request));
    else
        surfaces.presentListMenu(std::move(request));
}

// ---- The tile goes away ----

void TileViewModel::tileDisappeared()
{
    state_.hasDisappeared = true;
    const bool stateWasShown = state_.isHovering || state_.isTooltipPresented || state_.isContextMenuPresented || folders_.anyPresented();
    state_.isHovering = false;
    state_.isTooltipPresented = false;
    state_.isContextMenuPresented = false;
    if (folders_.isPresented(Surface::appFolderPopover))
        TileAppFolderSurfaces::shared().dismissPopover(state_.tile.id);
    if (folders_.isPresented(Surface::appFolderListMenu))
        TileAppFolderSurfaces::shared().dismissListMenu(state_.tile.id);
    folders_.reset();
    dismissFolderSurface(false);
    hoverDelays_.tileDisappeared();
    const QString id = state_.tile.id;
    ifInstanceExists<TilePressService>([&id](TilePressService& press) { press.tileDidDisappear(id); });
    // Whatever a surface of this tile still holds ends with the tile: a presenter torn
    // down with its tile would otherwise keep an autohiding dock shown for good.
    ifInstanceExists<DockInteractionHolds>([&id](DockInteractionHolds& holds) { holds.endInteractions(id); });
    if (stateWasShown) {
        emit stateChanged();
        updateTooltipPresenter();
    }
}

// ---- Taps ----

void TileViewModel::handleTap()
{
    hoverDelays_.cancelWindowPreview();
    TileWindowPreviews::shared().dismissPreview(state_.tile.id);
    const Case kind = state_.tile.content.kindCase();
    if (kind != Case::spacer && kind != Case::flexibleSpacer && kind != Case::divider)
        setTooltipPresented(false);
    tap_.perform(state_.tile, state_.inputs.settings);
}

} // namespace palvo

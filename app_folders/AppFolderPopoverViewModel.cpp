/*
 * Turns one folder tile and an optional drag state into the cells, sizes and icons a popover view
 * draws, and turns the view's gestures into calls on shared services. Data runs in a loop: an edit
 * goes to TileStore, whose published list comes back through the subscription made in setFolder to
 * folderChanged, which replaces the tile, recomputes the cell frames and emits changed(). The tile
 * and the drag state together decide the frames, so code that alters either must call
 * refreshCellFrames before it emits. Views address cells by folder index, and cellApp checks that
 * index on every entry. Work posted to the main loop holds a QPointer, because the view model may
 * be destroyed before it runs.
 */
#include "app_folders/AppFolderPopoverViewModel.h"

#include "actions/MenuCatalogService.h"
#include "dock_editor/DockDragService.h"
#include "dock_model/TileStore.h"
#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileImages.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "tiles/menus/TileContextMenus.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

#include <QPointer>
#include <QUuid>
#include <QVariantMap>

#include <algorithm>

namespace palvo {

namespace {

// The dragged cell is made invisible rather than taken out of the list, since the floating icon is
// drawn in its place.
constexpr double kDraggedOpacity = 0;
constexpr double kReorderModeOpacity = 0.85;

} // namespace

AppFolderPopoverViewModel::AppFolderPopoverViewModel(QObject* parent)
    : QObject(parent)
{
}

AppFolderPopoverViewModel::~AppFolderPopoverViewModel() = default;

void AppFolderPopoverViewModel::setFolder(const QString& tileID, const AppFolderTile& tile)
{
    // Showing the same folder again keeps the existing subscription and only passes on the new
    // tile.
    if (tileID != tileID_) {
        tileID_ = tileID;
        QPointer<AppFolderPopoverViewModel> guard(this);
        // The store tells before it stores: the value given is the new list.
        storeSubscription_ = TileStore::shared().tiles().publisher().dropFirst().sink([guard](const QList<Tile>& tiles) {
            if (!guard)
                return;
            // The folder is looked up by the identifier held when the list arrives. A tile that is
            // still there but no longer has app folder content counts as gone.
            const auto found = std::find_if(tiles.begin(), tiles.end(), [&guard](const Tile& t) { return t.id == guard->tileID_; });
            if (found == tiles.end() || !found->content.appFolder()) {
                guard->requestClose();
                return;
            }
            guard->folderChanged(*found->content.appFolder());
        });
    }
    // Applied directly because dropFirst skips the first value the publisher delivers, so the
    // subscription would bring nothing until the next change.
    folderChanged(tile);
}

void AppFolderPopoverViewModel::folderChanged(const AppFolderTile& tile)
{
    // The store publishes its whole list, so changes to other tiles arrive here too and are
    // dropped as equal. The test for empty frames lets the first call through even when the given
    // tile equals the default one.
    if (tile == tile_ && !cellFrames_.isEmpty())
        return;
    // Must be compared before tile_ is overwritten. A rename or a reorder keeps the count and so
    // reports no new size.
    const bool countChanged = tile.apps.size() != tile_.apps.size();
    tile_ = tile;
    refreshCellFrames();
    emit changed();
    if (countChanged && isPresented_)
        emit preferredSizeChanged(contentSize());
}

void AppFolderPopoverViewModel::refreshCellFrames()
{
    // displayedApps applies the drag state, so during a drag the frames follow the prospective
    // order and not the stored one.
    cellFrames_ = AppFolderPopoverLayout::cellFrames(displayedApps());
}

void AppFolderPopoverViewModel::setPresented(bool presented)
{
    if (presented == isPresented_)
        return;
    isPresented_ = presented;
    if (!presented) {
        isReorderMode_ = false;
        // A drag the toolkit abandoned without an end would leave its cell hidden and
        // its floating icon shown the next time.
        dragState_.reset();
        // Needed after the drag state is dropped, otherwise the frames would keep the order of the
        // abandoned drag.
        refreshCellFrames();
    }
    emit changed();
    if (presented)
        emit preferredSizeChanged(contentSize());
}

void AppFolderPopoverViewModel::requestClose()
{
    // Only asks: isPresented_ stays true until setPresented(false) is called, so a second request
    // before then emits again.
    if (isPresented_)
        emit closeRequested();
}

void AppFolderPopoverViewModel::close()
{
    requestClose();
}

// ---- Title ----

void AppFolderPopoverViewModel::setEditingTitle(const QString& text)
{
    if (text == editingTitle_)
        return;
    editingTitle_ = text;
    emit changed();
}

void AppFolderPopoverViewModel::setTitleHovered(bool hovered)
{
    if (hovered == isTitleHovered_)
        return;
    isTitleHovered_ = hovered;
    emit changed();
}

void AppFolderPopoverViewModel::beginRename()
{
    // The field starts from the stored name, which discards text left over from an earlier edit.
    editingTitle_ = tile_.displayName;
    isEditingTitle_ = true;
    emit changed();
    QPointer<AppFolderPopoverViewModel> guard(this);
    // Posted so that the view can react to changed() and show the field before focus is asked for.
    // An edit that ended in the meantime gets no focus request.
    postToMain([guard] {
        if (guard && guard->isEditingTitle_)
            emit guard->focusTitleFieldRequested();
    });
}

void AppFolderPopoverViewModel::commitRename()
{
    // A blank name is never stored: "  Work " becomes "Work", while spaces alone end the edit and
    // leave the folder's name as it was.
    const QString name = text::trimmingWhitespaceAndNewlines(editingTitle_);
    // Cleared first, so the focus change that follows commits nothing again.
    isEditingTitle_ = false;
    if (!name.isEmpty() && name != tile_.displayName)
        TileStore::shared().setAppFolderName(tileID_, name);
    emit changed();
}

void AppFolderPopoverViewModel::cancelRename()
{
    if (!isEditingTitle_)
        return;
    // Cleared before changed() is emitted, so when the field then loses focus titleFocusChanged
    // finds no edit and does not commit the cancelled text.
    isEditingTitle_ = false;
    emit changed();
}

void AppFolderPopoverViewModel::titleFocusChanged(bool focused)
{
    if (!focused && isEditingTitle_)
        commitRename();
}

QString AppFolderPopoverViewModel::reorderButtonTitle() const
{
    return isReorderMode_ ? localized("Done") : localized("Reorder");
}

QString AppFolderPopoverViewModel::reorderButtonTooltip() const
{
    return isReorderMode_ ? localized("Stop rearranging icons") : localized("Drag icons to rearrange them");
}

QString AppFolderPopoverViewModel::renameTooltip() const
{
    return localized("Click to rename");
}

QString AppFolderPopoverViewModel::titlePlaceholder() const
{
    return localized("Folder");
}

void AppFolderPopoverViewModel::toggleReorderMode()
{
    isReorderMode_ = !isReorderMode_;
    // Leaving reorder mode in the middle of a drag abandons it: the store is not told, and the
    // cells return to their stored order.
    if (!isReorderMode_ && dragState_) {
        dragState_.reset();
        refreshCellFrames();
    }
    emit changed();
}

// ---- Layout ----

QSizeF AppFolderPopoverViewModel::contentSize() const
{
    // Depends on the number of applications alone, so a reorder drag never resizes the popover.
    return AppFolderPopoverLayout::preferredSize(tile_.apps.size()).toQt();
}

qreal AppFolderPopoverViewModel::gridHeight() const
{
    return AppFolderPopoverLayout::gridHeight(tile_.apps.size());
}

QUrl AppFolderPopoverViewModel::iconSource(const QString& bundleIdentifier) const
{
    TileImageRequest request;
    // A custom icon is loaded from its file; without one the image request names the application
    // by its bundle identifier.
    if (const std::optional<QUrl> url = PalvoPreferences::shared().appIconURL(bundleIdentifier)) {
        request.source = TileImageRequest::Source::file;
        request.payload = url->toLocalFile();
    } else {
        request.source = TileImageRequest::Source::app;
        request.payload = bundleIdentifier;
    }
    return request.url();
}

double AppFolderPopoverViewModel::iconInset(const QString& bundleIdentifier, double size) const
{
    const PalvoPreferences& prefs = PalvoPreferences::shared();
    // Padding counts only together with a custom icon. The result scales with the size: a fraction
    // of 0.1 at size 96 gives 9.6.
    if (!prefs.appIconURL(bundleIdentifier))
        return 0;
    const std::optional<AppIconOverride> override = prefs.appIconOverride(bundleIdentifier);
    return override && override->paddingFraction ? size * *override->paddingFraction : 0;
}

qint64 AppFolderPopoverViewModel::shownPosition(qint64 index) const
{
    if (!dragState_)
        return index;
    // The dragged application can leave the folder during the drag. Its position is then unknown,
    // and every cell keeps its folder index.
    const auto found = std::find_if(tile_.apps.begin(), tile_.apps.end(), [this](const AppTile& app) { return app.bundleIdentifier == dragState_->bundleIdentifier; });
    if (found == tile_.apps.end())
        return index;
    const qint64 origin = found - tile_.apps.begin();
    // The upper bound is valid because an application was found, so the list has at least one
    // entry.
    const qint64 target = std::clamp<qint64>(dragState_->targetIndex, 0, tile_.apps.size() - 1);
    if (index == origin)
        return target;
    // First closes the gap the dragged cell leaves, then opens one at the target. With four
    // applications and a drag from 0 to 2, index 0 goes to 2, index 1 to 0, index 2 to 1, and
    // index 3 is shortened to 2 and pushed back to 3.
    const qint64 shortened = index > origin ? index - 1 : index;
    return shortened >= target ? shortened + 1 : shortened;
}

QVariantList AppFolderPopoverViewModel::cells() const
{
    // In folder order, so a view's cell stays the same application (and keeps its
    // gesture) while a reorder drag moves it; each frame is its place in the shown order.
    QVariantList result;
    for (qsizetype i = 0; i < tile_.apps.size(); ++i) {
        const AppTile& app = tile_.apps[i];
        double opacity = 1;
        // Tested before reorder mode, because both hold during a drag and the dragged cell has to
        // be hidden, not just dimmed.
        if (dragState_ && dragState_->bundleIdentifier == app.bundleIdentifier)
            opacity = kDraggedOpacity;
        else if (isReorderMode_)
            opacity = kReorderModeOpacity;
        result.append(QVariantMap {
            { QStringLiteral("bundleIdentifier"), app.bundleIdentifier },
            { QStringLiteral("displayName"), app.displayName },
            { QStringLiteral("iconSource"), iconSource(app.bundleIdentifier) },
            { QStringLiteral("frame"), AppFolderPopoverLayout::cellFrame(shownPosition(i)).toQt() },
            { QStringLiteral("inset"), iconInset(app.bundleIdentifier, AppFolderPopoverLayout::iconSide) },
            { QStringLiteral("opacity"), opacity },
        });
    }
    return result;
}

bool AppFolderPopoverViewModel::showsFloatingIcon() const
{
    // A drag state alone is not enough, since the application may have been removed from the
    // folder while it was dragged. The other floating icon methods rely on this test before they
    // dereference dragState_.
    return dragState_ && std::any_of(tile_.apps.begin(), tile_.apps.end(), [this](const AppTile& app) { return app.bundleIdentifier == dragState_->bundleIdentifier; });
}

QUrl AppFolderPopoverViewModel::floatingIconSource() const
{
    return showsFloatingIcon() ? iconSource(dragState_->bundleIdentifier) : QUrl();
}

QRectF AppFolderPopoverViewModel::floatingIconRect() const
{
    if (!showsFloatingIcon())
        return {};
    const double side = AppFolderPopoverLayout::iconSide;
    // Centres the icon on the pointer and grows it by the inset on each side. With a side of 96,
    // an inset of 9.6 and the pointer at (200, 150), the rectangle starts at (142.4, 92.4) and
    // measures 115.2 each way.
    const double inset = iconInset(dragState_->bundleIdentifier, side);
    const Point& at = dragState_->location;
    // The inset lies outside the 96-point frame, as in the grid.
    return { at.x - side / 2 - inset, at.y - side / 2 - inset, side + 2 * inset, side + 2 * inset };
}

std::optional<AppTile> AppFolderPopoverViewModel::cellApp(int cell) const
{
    // The view may still hold an index from before the folder shrank. Callers get nothing for it,
    // and otherwise a copy that stays valid when tile_ is replaced.
    if (cell < 0 || cell >= tile_.apps.size())
        return std::nullopt;
    return tile_.apps[cell];
}

// ---- Opening ----

void AppFolderPopoverViewModel::openApp(int cell)
{
    if (const auto app = cellApp(cell))
        openApp(*app);
}

void AppFolderPopoverViewModel::openApp(const AppTile& app)
{
    // In reorder mode a click must not launch anything or close the popover.
    if (isReorderMode_)
        return;
    WorkspaceService::shared().activateApplication(app.bundleIdentifier);
    requestClose();
}

// ---- Reordering ----

qint64 AppFolderPopoverViewModel::reorderTargetIndex(const QString& bundleIdentifier, Point point) const
{
    return AppFolderPopoverLayout::reorderTargetIndex(tile_.apps, cellFrames_, bundleIdentifier, point);
}

void AppFolderPopoverViewModel::updateReorderDrag(int cell, qreal x, qreal y)
{
    if (const auto app = cellApp(cell))
        updateReorderDrag(*app, Point { x, y });
}

void AppFolderPopoverViewModel::endReorderDrag(int cell)
{
    // When the cell no longer exists there is nothing to move, but the drag state still has to go,
    // or the floating icon and the shifted frames would remain.
    if (const auto app = cellApp(cell))
        endReorderDrag(*app);
    else if (dragState_) {
        dragState_.reset();
        refreshCellFrames();
        emit changed();
    }
}

void AppFolderPopoverViewModel::updateReorderDrag(const AppTile& app, Point location)
{
    // The first update only records where the drag starts, with origin and target equal. A drag
    // that ends after this single update therefore moves nothing.
    if (!dragState_) {
        const auto found = std::find_if(tile_.apps.begin(), tile_.apps.end(), [&app](const AppTile& a) { return a.bundleIdentifier == app.bundleIdentifier; });
        if (found == tile_.apps.end())
            return;
        const qint64 index = found - tile_.apps.begin();
        dragState_ = AppFolderReorderDragState { app.bundleIdentifier, index, index, location };
    } else {
        // The target is measured against the frames of the previous update, because they are
        // refreshed only afterwards. The origin is carried over unchanged so that the end of the
        // drag can tell whether anything moved.
        dragState_ = AppFolderReorderDragState { dragState_->bundleIdentifier, dragState_->originIndex,
            reorderTargetIndex(app.bundleIdentifier, location), location };
    }
    // The cells as now drawn, in the prospective order.
    refreshCellFrames();
    emit changed();
}

void AppFolderPopoverViewModel::endReorderDrag(const AppTile& app)
{
    // The store is called only for a real move of the application that was being dragged; letting
    // it go at its origin writes nothing. The target is read here, before the state is reset
    // below.
    if (dragState_ && dragState_->bundleIdentifier == app.bundleIdentifier && dragState_->originIndex != dragState_->targetIndex)
        TileStore::shared().moveAppInFolder(tileID_, app.bundleIdentifier, dragState_->targetIndex);
    dragState_.reset();
    refreshCellFrames();
    emit changed();
}

// ---- Dragging out and dropping in ----

QString AppFolderPopoverViewModel::beginDragOut(int cell)
{
    const auto app = cellApp(cell);
    // An empty string tells the view there is no drag to start. In reorder mode, dragging moves
    // cells inside the folder instead.
    if (!app || isReorderMode_)
        return {};
    const std::optional<QUrl> url = dragOutItemProvider(*app);
    return url ? url->toString() : QString();
}

std::optional<QUrl> AppFolderPopoverViewModel::dragOutItemProvider(const AppTile& app)
{
    // Stays empty when there is no workspace or it does not know the application. The source
    // folder is recorded and polling starts even then; only the drag kind is left unset.
    std::optional<QUrl> url;
    if (const auto workspace = Platform::find<Workspace>())
        url = workspace->urlForApplication(app.bundleIdentifier);
    DockDragService& drags = DockDragService::shared();
    // Recording the source folder is also what lets handleDroppedFiles recognise this drag if it
    // is let go over a cell.
    drags.setSourceFolderTileID(tileID_);
    drags.setSourceFolderBundleIdentifier(app.bundleIdentifier);
    if (url)
        drags.setKind(DockDragService::AppDrag { *url, app });
    drags.startMouseReleasePolling();
    return url;
}

bool AppFolderPopoverViewModel::acceptsDrop(const QList<QUrl>& urls) const
{
    // One local file among the URLs is enough to accept; handleDroppedFiles leaves out the others.
    return !isReorderMode_ && std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

void AppFolderPopoverViewModel::dropFiles(int cell, const QList<QUrl>& urls)
{
    if (isReorderMode_)
        return;
    if (const auto app = cellApp(cell))
        handleDroppedFiles(urls, *app);
}

void AppFolderPopoverViewModel::handleDroppedFiles(const QList<QUrl>& items, const AppTile& app)
{
    DockDragService& drags = DockDragService::shared();
    // An application dragged out of a folder and let go over a cell opens nothing.
    if (drags.sourceFolderTileID().get()) {
        drags.endDrag();
        return;
    }
    QList<QUrl> urls;
    for (const QUrl& item : items)
        if (item.isLocalFile())
            urls.append(item);
    QPointer<AppFolderPopoverViewModel> guard(this);
    // The files are opened after the drop handler has returned. URLs and identifier are captured
    // by value, so the files open and the drag ends even if the view model is gone by then; only
    // the close request needs it. The drag is ended also when no local file was left.
    postToMain([guard, urls, bundleIdentifier = app.bundleIdentifier] {
        if (!urls.isEmpty()) {
            WorkspaceService::shared().openDroppedFiles(urls, bundleIdentifier);
            if (guard)
                guard->requestClose();
        }
        DockDragService::shared().endDrag();
    });
}

// ---- The item menu ----

QList<ContextAction> AppFolderPopoverViewModel::itemMenuActions(const AppTile& app, quint64 modifierFlags) const
{
    // The menu catalogue takes a tile, and an application inside a folder has none of its own, so
    // it is wrapped in a temporary one with a fresh identifier.
    const Tile probe { QUuid::createUuid().toString(QUuid::WithoutBraces), TileContent(app) };
    // Without catalogue actions the list starts empty, and the menu still offers any window
    // actions and the removal.
    QList<ContextAction> catalog = MenuCatalogService::shared().contextActions(probe, modifierFlags).value_or(QList<ContextAction> {});
    QList<ContextAction> actions = TileMenus::prependWindowActions(WindowRegistry::shared().windowsForBundleIdentifier(app.bundleIdentifier), std::move(catalog));
    TileMenus::appendDividerIfNeeded(actions);
    // Copied so that the removal action holds its own strings and does not depend on this view
    // model when it is chosen.
    const QString tileID = tileID_;
    const QString bundleIdentifier = app.bundleIdentifier;
    actions << ContextAction::makeAction(localized("Remove from Folder"),
        [tileID, bundleIdentifier] { TileStore::shared().removeAppFromFolder(tileID, bundleIdentifier); },
        symbolImage(QStringLiteral("folder.badge.minus")));
    return actions;
}

void AppFolderPopoverViewModel::showItemMenu(int cell, QPointF globalPosition, int modifiers)
{
    const auto app = cellApp(cell);
    if (!app)
        return;
    ContextMenuPresenter::Request request;
    request.actions = itemMenuActions(*app, modifierFlags(Qt::KeyboardModifiers(modifiers)));
    // The menu is anchored to a rectangle of one by one at the click, not to the cell's frame.
    request.anchor = QRect(globalPosition.toPoint(), QSize(1, 1));
    request.preferredEdge = RectEdge::maxY;
    request.ownerTileID = tileID_;
    ContextMenuPresenter::shared().present(std::move(request));
}

} // namespace palvo

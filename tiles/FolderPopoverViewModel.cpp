/*
 * Holds what a folder popover shows: the current folder, the trail of folders behind it, the
 * sorted entries and the selection. start() sets the folder, appear() begins watching it and
 * disappear() stops. Navigation replaces current_, then rebuilds the entries with updateItems()
 * and repairs the selection with ensureSelection(), in that order, since each reads what the step
 * before wrote. Two signals report back: changed, when the state shown may differ, and
 * closeRequested, which asks the owner to close the popover.
 */
#include "tiles/FolderPopoverViewModel.h"

#include "actions/AppleScriptService.h"
#include "dock_editor/DockDragService.h"
#include "folders/FolderDrop.h"
#include "folders/FolderListing.h"
#include "foundation/Localization.h"
#include "foundation/ObservationBridge.h"
#include "platform/DesktopNames.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "tiles/FolderQuickLookController.h"
#include "tiles/FolderTileViewModel.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "tiles/menus/FileMenus.h"

#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {
// Gives each model its own number, so that two popovers on the same folder watch it under
// different owner names.
quint64 nextPopoverSerial = 1;
} // namespace

FolderPopoverViewModel::FolderPopoverViewModel(QObject* parent)
    : QObject(parent)
    , serial_(nextPopoverSerial++)
{
}

FolderPopoverViewModel::~FolderPopoverViewModel()
{
    // A model destroyed while on screen releases its watch here; after disappear() watchedURL_ is
    // already empty. The service is used only if it still exists.
    observation_.cancel();
    if (watchedURL_ && SharedInstances::exists<FolderAccessService>())
        FolderAccessService::shared().unwatch(*watchedURL_, watcherOwnerID());
}

void FolderPopoverViewModel::start(const FolderTile& tile, const FolderContentsSnapshot& initialSnapshot)
{
    springLoad_.cancel();
    springLoadingItemID_.reset();
    // Call start() only while off screen: watcherOwnerID() is built from tile_.url, so changing
    // the tile under a live watch would make the later unwatch use another name. The presenter
    // keeps to this by ignoring present() until close() has run disappear().
    tile_ = tile;
    current_ = { tile.url, tile.displayName, initialSnapshot };
    history_.clear();
    updateItems();
    selectedItemID_.reset();
    ensureSelection();
    emit changed();
}

QString FolderPopoverViewModel::watcherOwnerID() const
{
    return QStringLiteral("folder-popover:%1#%2").arg(FolderAccessService::standardized(tile_.url).toLocalFile()).arg(serial_);
}

void FolderPopoverViewModel::appear()
{
    // Must be set first: updateWatchedFolder() does nothing while this is false.
    isOnScreen_ = true;
    updateWatchedFolder();
    observe();
}

void FolderPopoverViewModel::disappear()
{
    isOnScreen_ = false;
    observation_.cancel();
    springLoad_.cancel();
    springLoadingItemID_.reset();
    stopWatching();
}

// Every change of a watched folder lists again (from the cache when this folder did not
// change).
void FolderPopoverViewModel::observe()
{
    observation_ = ObservationBridge::observe([guard = QPointer<FolderPopoverViewModel>(this)] {
        if (!guard)
            return;
        (void)FolderAccessService::shared().changeToken();
        // Which folder changed is not looked at, as reload() asks for the contents of the shown
        // folder and of the whole trail.
        guard->reload();
    });
}

void FolderPopoverViewModel::reload()
{
    FolderAccessService& folders = FolderAccessService::shared();
    updateWatchedFolder();
    current_.snapshot = folders.contents(current_.url);
    for (FolderPopoverEntry& entry : history_)
        entry.snapshot = folders.contents(entry.url);
    updateItems();
    ensureSelection();
    emit changed();
}

void FolderPopoverViewModel::updateWatchedFolder()
{
    if (!isOnScreen_)
        return;
    FolderAccessService& folders = FolderAccessService::shared();
    const QUrl shown = FolderAccessService::standardized(current_.url);
    // Only the shown folder stays watched. Those in the trail are not, so goBack() lists again
    // instead of relying on their stored snapshots.
    if (watchedURL_ && *watchedURL_ != shown)
        folders.unwatch(*watchedURL_, watcherOwnerID());
    watchedURL_ = shown;
    folders.watch(shown, watcherOwnerID());
}

void FolderPopoverViewModel::stopWatching()
{
    if (!watchedURL_)
        return;
    FolderAccessService::shared().unwatch(*watchedURL_, watcherOwnerID());
    watchedURL_.reset();
}

QString FolderPopoverViewModel::contentState() const
{
    if (current_.snapshot.isUnreadable())
        return QStringLiteral("unreadable");
    return current_.snapshot.items.isEmpty() ? QStringLiteral("empty") : QStringLiteral("grid");
}

QString FolderPopoverViewModel::message() const
{
    if (current_.snapshot.isUnreadable())
        return localized("Can't read folder contents");
    return current_.snapshot.items.isEmpty() ? localized("No visible items") : QString();
}

QUrl FolderPopoverViewModel::folderIconSource() const
{
    // Before a folder is shown there is nothing to draw.
    if (current_.url.isEmpty())
        return {};
    return TileImageRequest { TileImageRequest::Source::fileIcon, current_.url.toLocalFile() }.url();
}

void FolderPopoverViewModel::updateItems()
{
    items_.clear();
    itemsValue_.clear();
    const QList<QUrl> sorted = FolderAccessService::sortedURLs(current_.snapshot.items, tile_.sortMode);
    items_.reserve(sorted.size() + 1);
    // The encoded URL used as id stays the same across listings, which lets the selection survive
    // a reload.
    for (const QUrl& url : sorted)
        items_.append({ url.toString(QUrl::FullyEncoded), url });
    // Added even for an empty folder, so items_ always ends up with an entry, while itemsValue_ is
    // filled only for the grid: three files give four entries in both, no files give one and zero.
    items_.append({ openInFinderID, {} });
    if (contentState() != QStringLiteral("grid"))
        return;
    itemsValue_.reserve(items_.size());
    for (const FolderPopoverItem& item : items_) {
        QVariantMap map;
        map.insert(QStringLiteral("id"), item.id);
        map.insert(QStringLiteral("isAction"), item.isAction());
        if (item.isAction()) {
            map.insert(QStringLiteral("title"), withDesktopNames(QStringLiteral("Open in {fileManager}")));
            map.insert(QStringLiteral("isFolder"), false);
        } else {
            map.insert(QStringLiteral("title"), FolderAccessService::displayName(item.url));
            map.insert(QStringLiteral("source"), TileImageRequest { TileImageRequest::Source::item, item.url.toLocalFile() }.url());
            map.insert(QStringLiteral("isFolder"), isBrowsableFolder(item.url));
        }
        itemsValue_.append(map);
    }
}

int FolderPopoverViewModel::columnCount() const
{
    return std::min(maxGridColumnCount, std::max(static_cast<int>(items().size()), 1));
}

int FolderPopoverViewModel::rowCount() const
{
    const int n = static_cast<int>(items().size());
    // Rounds up: 9 entries in 4 columns give (9 + 3) / 4 = 3 rows.
    return std::max(1, (n + columnCount() - 1) / columnCount());
}

QSizeF FolderPopoverViewModel::gridSize(int itemCount)
{
    // Counts below 1 are laid out as one cell. The width needs no upper bound because the columns
    // are capped; the rows are not, so the height is cut at maxGridHeight.
    const int c = std::min(std::max(itemCount, 1), maxGridColumnCount);
    const int r = std::max(1, (itemCount + c - 1) / c);
    const double w = 2 * contentPadding + std::max(c - 1, 0) * gridItemSpacing + c * gridItemWidth;
    const double h = 2 * contentPadding + std::max(r - 1, 0) * gridItemSpacing + r * gridItemHeight + headerHeight + 16;
    return { std::max(w, minGridWidth), std::min(std::max(h, minGridHeight), maxGridHeight) };
}

QSizeF FolderPopoverViewModel::preferredSize() const
{
    if (current_.snapshot.isUnreadable())
        return { 360, 258 };
    if (current_.snapshot.items.isEmpty())
        return { 320, 218 };
    // The extra one is the entry that opens the folder in the file manager. The presenter asks for
    // this size on each changed signal.
    return gridSize(static_cast<int>(current_.snapshot.items.size()) + 1);
}

bool FolderPopoverViewModel::isBrowsableFolder(const QUrl& url)
{
    const QString path = url.toLocalFile();
    // Bundles ("app", "bundle") are opened, not entered; the name decides before the disk.
    const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
    // The suffix runs from the last dot of the whole path, so a dot in a parent folder does not
    // count: /a.app/docs gives "app/docs". Without a dot section() returns the entire path, hence
    // the contains() test.
    if (path.contains(QLatin1Char('.')) && (suffix == QLatin1String("app") || suffix == QLatin1String("bundle")))
        return false;
    // An item of a fresh listing was looked at when it was listed.
    if (const FolderItemAttributes* listed = FolderAccessService::shared().listedAttributes(url))
        return listed->isDirectory;
    return QFileInfo(path).isDir();
}

std::optional<QUrl> FolderPopoverViewModel::urlForID(const QString& id) const
{
    for (const FolderPopoverItem& item : items_)
        if (item.id == id && !item.isAction())
            return item.url;
    return std::nullopt;
}

std::optional<QUrl> FolderPopoverViewModel::selectedURL() const
{
    if (!selectedItemID_)
        return std::nullopt;
    return urlForID(*selectedItemID_);
}

void FolderPopoverViewModel::ensureSelection()
{
    const QList<FolderPopoverItem>& list = items_;
    // Keeps a selection that is still listed; otherwise takes the first file, or the action entry
    // in an empty folder. Entering a folder normally selects its first item, as the entered
    // folder's id is not in the new list.
    if (selectedItemID_ && std::any_of(list.begin(), list.end(), [this](const FolderPopoverItem& item) { return item.id == *selectedItemID_; }))
        return;
    const auto firstURL = std::find_if(list.begin(), list.end(), [](const FolderPopoverItem& item) { return !item.isAction(); });
    if (firstURL != list.end())
        selectedItemID_ = firstURL->id;
    else if (!list.isEmpty())
        selectedItemID_ = list.first().id;
    else
        selectedItemID_.reset();
}

void FolderPopoverViewModel::hoverChanged(bool inside, const QString& id)
{
    // Leaving an item keeps it selected, so Space still previews the item last pointed at.
    if (!inside || selectedItemID_ == id)
        return;
    selectedItemID_ = id;
    emit changed();
}

void FolderPopoverViewModel::activate(const QString& id)
{
    if (id == openInFinderID) {
        performFinderCommand(false, current_.url);
        return;
    }
    const std::optional<QUrl> url = urlForID(id);
    if (!url)
        return;
    selectedItemID_ = id;
    open(*url);
}

void FolderPopoverViewModel::open(const QUrl& url)
{
    if (!isBrowsableFolder(url)) {
        auto workspace = Platform::find<Workspace>();
        if (workspace && workspace->openURL(url))
            emit closeRequested();
        return;
    }
    history_.append(current_);
    current_ = { url, FolderAccessService::displayName(url), FolderAccessService::shared().contents(url) };
    updateItems();
    ensureSelection();
    updateWatchedFolder();
    emit changed();
}

void FolderPopoverViewModel::goBack()
{
    if (history_.isEmpty())
        return;
    current_ = history_.takeLast();
    updateItems();
    ensureSelection();
    // Refreshes the stored snapshot, moves the watch back and emits changed, which is why no
    // signal is sent above.
    reload();
}

bool FolderPopoverViewModel::handleKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeModifiers, const QString& text)
{
    // Caps Lock is the X11 lock mask; it shows only in the native state.
    constexpr quint32 capsLockMask = 0x2;
    const Qt::KeyboardModifiers any = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier
        | Qt::KeypadModifier | Qt::GroupSwitchModifier;
    if (key != Qt::Key_Space || (modifiers & any) || (nativeModifiers & capsLockMask) || text != QStringLiteral(" "))
        return false;
    const std::optional<QUrl> url = selectedURL();
    // The action entry has no file to preview, so the key stays unconsumed.
    if (!url)
        return false;
    FolderQuickLookController::shared().preview(*url);
    return true;
}

void FolderPopoverViewModel::beginSpringLoad(const QString& id)
{
    if (springLoadingItemID_ == id)
        return;
    const std::optional<QUrl> url = urlForID(id);
    if (!url || !isBrowsableFolder(*url))
        return;
    springLoadingItemID_ = id;
    springLoad_.start(subfolderSpringLoadDwell, [this, id, url = *url] {
        // A dwell that ends after its id was replaced or cancelled opens nothing.
        if (springLoadingItemID_ != id)
            return;
        springLoadingItemID_.reset();
        open(url);
    });
    emit changed();
}

void FolderPopoverViewModel::cancelSpringLoad(const QString& id)
{
    // Leaving the old item may be reported after entering the new one, and must not stop the new
    // one's dwell.
    if (springLoadingItemID_ != id)
        return;
    springLoad_.cancel();
    springLoadingItemID_.reset();
    emit changed();
}

void FolderPopoverViewModel::drop(const QList<QUrl>& urls, const QString& id)
{
    // Drops on the background, on a file or on the action entry go to the shown folder; only a
    // browsable folder takes the drop itself.
    QUrl destination = current_.url;
    if (!id.isEmpty()) {
        cancelSpringLoad(id);
        if (const std::optional<QUrl> folder = urlForID(id); folder && isBrowsableFolder(*folder))
            destination = *folder;
    }
    FolderDrop::moveDroppedFilesInBackground(urls, destination);
    // Asked for before the drag ends: the presenter's close() cancels its drag-end subscription,
    // so endDrag() starts no delayed close. The move is not waited for.
    emit closeRequested();
    DockDragService::shared().endDrag();
}

QList<QUrl> FolderPopoverViewModel::dragURLs(const QString& id) const
{
    if (const std::optional<QUrl> url = urlForID(id))
        return { *url };
    return {};
}

void FolderPopoverViewModel::itemDragStarted(const QString& id)
{
    if (urlForID(id))
        emit closeRequested();
}

void FolderPopoverViewModel::performFinderCommand(bool reveal, const QUrl& url)
{
    const FinderCommand command = reveal ? FinderCommand::reveal(url) : FinderCommand::openFolder(url);
    // The answer may come after the model is gone, hence the guard; on failure the popover stays
    // up.
    AppleScriptService::runFinderCommand(command, [guard = QPointer<FolderPopoverViewModel>(this)](bool succeeded) {
        if (guard && succeeded)
            emit guard->closeRequested();
    });
}

QList<ContextAction> FolderPopoverViewModel::contextActions(const QUrl& url)
{
    QPointer<FolderPopoverViewModel> guard(this);
    const auto finder = [guard, url](bool reveal) {
        return [guard, url, reveal] {
            if (guard)
                guard->performFinderCommand(reveal, url);
        };
    };
    if (isBrowsableFolder(url))
        return {
            ContextAction::makeAction(desktopText("Reveal in {fileManager}"), finder(true), symbolImage(QStringLiteral("rectangle.stack.badge.plus"))),
            ContextAction::makeAction(desktopText("Open in {fileManager}"), finder(false), symbolImage(QStringLiteral("folder"))),
        };
    // The file's actions hold one "Reveal in" entry already: it is the popover's own here,
    // which closes the popover once the file manager answered. A second one below would
    // say the same twice.
    QList<ContextAction> actions = FileMenus::fileActionsMenu(url);
    // Entries are matched by title, so this text must equal the one FileMenus gives its entry;
    // with any other, that entry would keep its own handler and not close the popover through
    // performFinderCommand().
    const QString reveal = desktopText("Reveal in {fileManager}");
    for (ContextAction& action : actions)
        if (action.kind == ContextAction::Kind::action && action.title == reveal)
            action.handler = finder(true);
    return actions;
}

void FolderPopoverViewModel::showContextMenu(const QString& id, QPointF globalPosition)
{
    const std::optional<QUrl> url = urlForID(id);
    if (!url)
        return;
    ContextMenuPresenter::Request request;
    request.actions = contextActions(*url);
    request.anchor = QRect(globalPosition.toPoint(), QSize(1, 1));
    request.preferredEdge = RectEdge::minY;
    // The popover's presenter already holds the dock while the popover is up.
    request.holdsDock = false;
    ContextMenuPresenter::shared().present(std::move(request));
}

} // namespace palvo

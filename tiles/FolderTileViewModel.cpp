#include "tiles/FolderTileViewModel.h"

#include "dock_model/IconCacheService.h"
#include "folders/FolderAccessService.h"
#include "foundation/ObservationBridge.h"
#include "settings_store/PalvoPreferences.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace palvo {

namespace {
quint64 nextFaceSerial = 1;
} // namespace

FolderTileViewModel::FolderTileViewModel(QObject* parent)
    : QObject(parent)
    , ownerID_(QStringLiteral("folder-tile:%1").arg(nextFaceSerial++))
{
}

FolderTileViewModel::~FolderTileViewModel()
{
    observation_.cancel();
    if (watchedURL_ && SharedInstances::exists<FolderAccessService>())
        FolderAccessService::shared().unwatch(*watchedURL_, ownerID_);
    // The face goes with the tile's view, and this model first among its parts, while the
    // views of the stack's pictures, which the face's repeater owns, still read their
    // entries: the entries go on a later turn, after the views that show them.
    for (QObject* entry : std::as_const(stackEntries_)) {
        entry->setParent(nullptr);
        entry->deleteLater();
    }
}

void FolderTileViewModel::update(const Inputs& inputs)
{
    if (hasInputs_ && inputs == inputs_)
        return;
    const bool listingChanged = !hasInputs_ || inputs.tile.url != inputs_.tile.url || inputs.tile.sortMode != inputs_.tile.sortMode;
    // A magnified tile changes only its size, at every frame: what the face shows stays.
    const bool resizedOnly = hasInputs_ && inputs.tile == inputs_.tile && inputs.isOpen == inputs_.isOpen;
    inputs_ = inputs;
    hasInputs_ = true;
    if (listingChanged) {
        updateWatch();
        observe();
    }
    announce(!resizedOnly);
}

void FolderTileViewModel::setOnScreen(bool onScreen)
{
    if (onScreen_ == onScreen)
        return;
    onScreen_ = onScreen;
    updateWatch();
    announce(true);
}

void FolderTileViewModel::updateWatch()
{
    FolderAccessService& folders = FolderAccessService::shared();
    const std::optional<QUrl> wanted = onScreen_ && hasInputs_ ? std::optional(FolderAccessService::standardized(inputs_.tile.url)) : std::nullopt;
    if (wanted == watchedURL_)
        return;
    if (watchedURL_)
        folders.unwatch(*watchedURL_, ownerID_);
    watchedURL_ = wanted;
    if (watchedURL_)
        folders.watch(*watchedURL_, ownerID_);
}

// Lists again whenever the service's change token moves; the listing itself comes from
// the service's cache while nothing changed.
void FolderTileViewModel::observe()
{
    observation_ = ObservationBridge::observe([guard = QPointer<FolderTileViewModel>(this)] {
        if (guard)
            guard->reload();
    });
}

void FolderTileViewModel::reload()
{
    FolderAccessService& folders = FolderAccessService::shared();
    (void)folders.changeToken();
    // The user's icon for the folder redraws the face too.
    (void)PalvoPreferences::shared().folderIconOverrides();
    const FolderContentsSnapshot snapshot = folders.contents(inputs_.tile.url);
    QList<QUrl> items = FolderAccessService::sortedURLs(snapshot.items, inputs_.tile.sortMode);
    if (items.size() > maxStackItems)
        items.resize(maxStackItems);
    preview_ = std::move(items);
    // A file may have changed what it is without changing its name.
    stackImages_.reset();
    announce(true);
}

void FolderTileViewModel::announce(bool lookMayChange)
{
    const QList<FolderStackImage> images = stack();
    QList<QObject*> removed;
    while (stackEntries_.size() > images.size())
        removed.append(stackEntries_.takeLast());
    const bool added = stackEntries_.size() < images.size();
    while (stackEntries_.size() < images.size())
        stackEntries_.append(new FolderStackEntry(this));
    for (qsizetype i = 0; i < images.size(); ++i)
        static_cast<FolderStackEntry*>(stackEntries_[i])->set(images[i]);
    if (added || !removed.isEmpty())
        emit stackEntriesChanged();
    // The views of the removed pictures go with the list they were made from.
    for (QObject* entry : removed)
        entry->deleteLater();
    // The folder's icon is looked up on disk: not at every frame of a magnified tile.
    if (lookMayChange || !announcedLook_) {
        const auto look = std::tuple(face(), folderIconSource(), onScreen_);
        if (look != announcedLook_) {
            announcedLook_ = look;
            emit changed();
        }
    }
    const auto geometry = std::pair(iconPadding(), openPlateRect());
    if (geometry != announcedGeometry_) {
        announcedGeometry_ = geometry;
        emit geometryChanged();
    }
}

QString FolderTileViewModel::face() const
{
    if (inputs_.isOpen)
        return QStringLiteral("open");
    return inputs_.tile.displayMode == FolderTileDisplayMode::folder ? QStringLiteral("folder") : QStringLiteral("contents");
}

TileImageRequest FolderTileViewModel::itemImage(const QUrl& url)
{
    const QString path = IconCacheService::fileSystemPath(url);
    if (IconCacheService::isImageFile(url) && IconCacheService::shared().imageFromFile(url))
        return { TileImageRequest::Source::file, path };
    return { TileImageRequest::Source::fileIcon, path };
}

TileImageRequest FolderTileViewModel::folderIcon() const
{
    const auto override = PalvoPreferences::shared().folderIconOverride(inputs_.tile.url.toLocalFile());
    if (override) {
        if (const auto iconURL = override->iconURL(); iconURL && IconCacheService::shared().imageFromFile(*iconURL))
            return { TileImageRequest::Source::file, iconURL->toLocalFile() };
    }
    return itemImage(inputs_.tile.url);
}

qreal FolderTileViewModel::iconPadding() const
{
    const auto override = PalvoPreferences::shared().folderIconOverride(inputs_.tile.url.toLocalFile());
    if (!override || !override->iconURL())
        return 0;
    return std::min(inputs_.size.width, inputs_.size.height) * override->paddingFraction.value_or(0);
}

QList<FolderStackImage> FolderTileViewModel::stackLayout(const QList<QUrl>& items, const TileImageRequest& folderIcon, Size size)
{
    return stackLayout(stackItemImages(items), folderIcon, size);
}

QList<TileImageRequest> FolderTileViewModel::stackItemImages(const QList<QUrl>& items)
{
    QList<TileImageRequest> images;
    const qsizetype n = std::min<qsizetype>(items.size(), maxStackItems);
    images.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        images.append(itemImage(items[i]));
    return images;
}

QList<FolderStackImage> FolderTileViewModel::stackLayout(const QList<TileImageRequest>& items, const TileImageRequest& folderIcon, Size size)
{
    const double side = std::min(size.width, size.height);
    QList<FolderStackImage> stack;
    const auto centred = [&size](double itemSide, double dy) {
        return Rect((size.width - itemSide) / 2, (size.height - itemSide) / 2 + dy, itemSide, itemSide);
    };
    if (items.isEmpty()) {
        // Three copies of the folder's icon, the lower one in front.
        const double offsets[] = { -4, 0, 4 };
        for (int i = 0; i < 3; ++i)
            stack.append({ folderIcon, centred(0.8 * side, offsets[i]), i == 1 ? 1.0 : 0.55, i == 1 ? 1.0 : 0.92, i });
        return stack;
    }
    const int n = static_cast<int>(std::min<qsizetype>(items.size(), maxStackItems));
    // Item 0 lowest and in front; each later one 4 points higher and further back.
    for (int i = 0; i < n; ++i)
        stack.append({ items[i], centred(0.82 * side, 4 * ((n - 1) / 2.0 - i)), 1 - 0.12 * i, 1, n - i });
    return stack;
}

QList<FolderStackImage> FolderTileViewModel::stack() const
{
    if (!stackImages_ || stackImages_->items != preview_ || stackImages_->folder != inputs_.tile.url) {
        stackImages_ = StackImages { preview_, inputs_.tile.url, stackItemImages(preview_), itemImage(inputs_.tile.url) };
    }
    return stackLayout(stackImages_->images, stackImages_->folderImage, inputs_.size);
}

FolderStackEntry::FolderStackEntry(QObject* parent)
    : QObject(parent)
{
}

void FolderStackEntry::set(const FolderStackImage& image)
{
    if (image == image_ && !source_.isEmpty())
        return;
    const bool first = source_.isEmpty();
    const bool moved = image.rect != image_.rect;
    FolderStackImage look = image;
    look.rect = image_.rect;
    const bool restyled = first || look != image_;
    if (first || image.image != image_.image)
        source_ = image.image.url();
    image_ = image;
    if (restyled)
        emit changed();
    if (first || moved)
        emit rectChanged();
}

QRectF FolderTileViewModel::openPlateRect() const
{
    return QRectF(openPlateInset, openPlateInset, std::max(0.0, inputs_.size.width - 2 * openPlateInset),
        std::max(0.0, inputs_.size.height - 2 * openPlateInset));
}

} // namespace palvo

#include "folders/FolderAccessService.h"

#include "folders/FolderItemKinds.h"
#include "folders/FolderListing.h"
#include "foundation/RunLoop.h"
#include "platform/FileDisplayName.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <vector>

namespace palvo {

struct FolderAccessService::Listing {
    QList<QUrl> items;
    std::vector<QString> names;
    std::vector<FolderItemAttributes> attributes;
    // Built when an item is looked up on its own: path → position.
    mutable std::optional<QHash<QString, qsizetype>> positions;
    // The orders already given out, by mode: the face, the popover and the menus of one
    // folder sort one listing.
    mutable std::array<std::optional<QList<QUrl>>, 6> sorted;
};

namespace {

using Attributes = FolderItemAttributes;
constexpr qint64 distantPast = FolderItemAttributes::distantPast;

QString keyOf(const QUrl& url)
{
    return FolderAccessService::standardized(url).toLocalFile();
}

// Names as the file manager orders them: case-insensitive, runs of digits by value.
const QCollator& nameCollator()
{
    thread_local QCollator collator = [] {
        QLocale locale = QLocale::system();
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator made(locale);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    return collator;
}

// The name an item of a listing shows; only bundles and desktop entries are not their
// file name.
QString displayNameOf(const QString& fileName, const QUrl& url)
{
    if (fileName.endsWith(QLatin1StringView(".app"), Qt::CaseInsensitive) || fileName.endsWith(QLatin1StringView(".desktop")))
        return displayNameAtPath(url.toLocalFile());
    return fileName;
}

// What one item is sorted by, worked out once per sort (collation keys included), so a
// comparison compares keys and numbers.
struct SortEntry {
    qsizetype position = 0;
    std::optional<QCollatorSortKey> nameKey;
    qint64 modified = distantPast;
    qint64 created = distantPast;
    qint64 added = distantPast;
    qint64 size = 0;
    int kindRank = 0;

    SortEntry(qsizetype at, const QString& displayName, const Attributes& a)
        : position(at)
        , nameKey(nameCollator().sortKey(displayName))
    {
        if (!a.exists)
            return;
        modified = a.modified;
        // The file systems here keep no "added" date: the birth time where the file system
        // records one, else the last change of the item's entry (a move into the folder
        // changes it).
        created = a.created;
        added = a.created != distantPast ? a.created : a.changed;
        size = a.size;
    }
};

// Newest (largest) first.
int compareDescending(qint64 a, qint64 b) { return a > b ? -1 : (a < b ? 1 : 0); }

class SortOrder {
public:
    SortOrder(const QList<QUrl>& urls, FolderTileSortMode mode)
        : urls_(urls)
        , mode_(mode)
    {
    }

    bool operator()(const SortEntry& a, const SortEntry& b) const
    {
        int c = 0;
        switch (mode_) {
        case FolderTileSortMode::name:
            c = a.nameKey->compare(*b.nameKey);
            if (c == 0)
                c = compareDescending(a.modified, b.modified);
            break;
        case FolderTileSortMode::dateModified: c = compareDescending(a.modified, b.modified); break;
        case FolderTileSortMode::dateCreated: c = compareDescending(a.created, b.created); break;
        case FolderTileSortMode::dateAdded: c = compareDescending(a.added, b.added); break;
        case FolderTileSortMode::kind: c = a.kindRank < b.kindRank ? -1 : (a.kindRank > b.kindRank ? 1 : 0); break;
        case FolderTileSortMode::size: c = compareDescending(a.size, b.size); break;
        }
        if (c == 0 && mode_ != FolderTileSortMode::name)
            c = a.nameKey->compare(*b.nameKey);
        if (c == 0)
            c = comparePaths(a, b);
        return c < 0;
    }

private:
    int comparePaths(const SortEntry& a, const SortEntry& b) const
    {
        const QString x = urls_.at(a.position).toLocalFile();
        const QString y = urls_.at(b.position).toLocalFile();
        if (x == y)
            return 0;
        const QString nx = x.normalized(QString::NormalizationForm_D);
        const QString ny = y.normalized(QString::NormalizationForm_D);
        return nx < ny ? -1 : (ny < nx ? 1 : 0);
    }

    const QList<QUrl>& urls_;
    FolderTileSortMode mode_;
};

// Every entry's rank among the distinct kinds in collation order (equal kinds, equal
// ranks): one collation key per kind rather than per item.
void rankKinds(std::vector<SortEntry>& entries, const std::vector<QString>& kinds)
{
    QHash<QString, int> distinct;
    for (const QString& kind : kinds)
        distinct.insert(kind, 0);
    struct Kind {
        QString text;
        QCollatorSortKey key;
    };
    std::vector<Kind> ordered;
    ordered.reserve(static_cast<size_t>(distinct.size()));
    for (auto it = distinct.cbegin(); it != distinct.cend(); ++it)
        ordered.push_back({ it.key(), nameCollator().sortKey(it.key()) });
    std::sort(ordered.begin(), ordered.end(), [](const Kind& a, const Kind& b) { return a.key.compare(b.key) < 0; });
    int rank = 0;
    for (size_t i = 0; i < ordered.size(); ++i) {
        if (i > 0 && ordered[i - 1].key.compare(ordered[i].key) != 0)
            ++rank;
        distinct[ordered[i].text] = rank;
    }
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].kindRank = distinct.value(kinds[i]);
}

} // namespace

FolderAccessService::FolderAccessService()
    : watcher_(std::make_unique<QFileSystemWatcher>())
{
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, [this](const QString& path) {
        folderDidChange(QUrl::fromLocalFile(path));
    });
}

FolderAccessService::~FolderAccessService() = default;

QUrl FolderAccessService::standardized(const QUrl& url)
{
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    if (path.isEmpty())
        return {};
    path = QDir::cleanPath(path);
    return QUrl::fromLocalFile(path);
}

QString FolderAccessService::displayName(const QUrl& url)
{
    const QString path = url.toLocalFile();
    const QString name = displayNameAtPath(path);
    return name.isEmpty() ? QFileInfo(path).fileName() : name;
}

FolderContentsSnapshot FolderAccessService::contents(const QUrl& folder)
{
    const QString key = keyOf(folder);
    if (const CacheEntry* cached = freshEntry(key))
        return FolderContentsSnapshot::loaded(cached->listing->items);
    std::optional<std::vector<ListedFolderItem>> read = FolderReader::list(key);
    if (!read)
        return FolderContentsSnapshot::unreadable();
    std::vector<ListedFolderItem>& items = *read;
    std::vector<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&items](qsizetype a, qsizetype b) {
        return items[size_t(a)].attributes.modified > items[size_t(b)].attributes.modified;
    });
    auto listing = std::make_shared<Listing>();
    listing->items.reserve(static_cast<qsizetype>(items.size()));
    listing->names.reserve(items.size());
    listing->attributes.reserve(items.size());
    const QString prefix = key.endsWith(QLatin1Char('/')) ? key : key + QLatin1Char('/');
    for (const qsizetype at : order) {
        ListedFolderItem& item = items[size_t(at)];
        listing->items.append(QUrl::fromLocalFile(prefix + item.name));
        listing->names.push_back(std::move(item.name));
        listing->attributes.push_back(item.attributes);
    }
    cache_.insert(key, { RunLoop::main().now(), listing });
    return FolderContentsSnapshot::loaded(listing->items);
}

QList<QUrl> FolderAccessService::sortedURLs(const QList<QUrl>& urls, FolderTileSortMode mode)
{
    // The items of a fresh listing are sorted by what was read with them, and each order
    // of it is worked out once.
    const FolderAccessService* service = SharedInstances::exists<FolderAccessService>() && RunLoop::main().isMainThread()
        ? &FolderAccessService::shared() : nullptr;
    const Listing* listing = service ? service->freshListingOf(urls) : nullptr;
    const auto modeIndex = static_cast<size_t>(mode);
    if (listing && modeIndex < listing->sorted.size() && listing->sorted[modeIndex])
        return *listing->sorted[modeIndex];

    std::vector<SortEntry> entries;
    entries.reserve(static_cast<size_t>(urls.size()));
    std::vector<QString> kinds;
    FolderItemKinds kindOf;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const QUrl& url = urls.at(i);
        QString fileName;
        Attributes attributes;
        if (listing) {
            fileName = listing->names[size_t(i)];
            attributes = listing->attributes[size_t(i)];
            entries.emplace_back(i, displayNameOf(fileName, url), attributes);
        } else {
            const QString path = url.toLocalFile();
            fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            const Attributes* listed = service ? service->listedAttributes(url) : nullptr;
            attributes = listed ? *listed : Attributes::ofPath(path);
            entries.emplace_back(i, displayNameAtPath(path), attributes);
        }
        // An item whose attributes cannot be read has no kind, whatever its name says.
        if (mode == FolderTileSortMode::kind)
            kinds.push_back(attributes.exists ? kindOf.kindOf(fileName, attributes.isDirectory) : QString());
    }
    if (mode == FolderTileSortMode::kind)
        rankKinds(entries, kinds);
    std::stable_sort(entries.begin(), entries.end(), SortOrder(urls, mode));
    QList<QUrl> sorted;
    sorted.reserve(urls.size());
    for (const SortEntry& entry : entries)
        sorted.append(urls.at(entry.position));
    if (listing && modeIndex < listing->sorted.size())
        listing->sorted[modeIndex] = sorted;
    return sorted;
}

void FolderAccessService::watch(const QUrl& folder, const QString& ownerID)
{
    const QString key = keyOf(folder);
    if (key.isEmpty())
        return;
    if (auto found = owners_.find(key); found != owners_.end()) {
        found->insert(ownerID);
        return;
    }
    // A folder that cannot be watched is left unwatched; the next watch tries again. One
    // the user may not read is not even tried: the kernel refuses to watch it, and Qt
    // would say so in the log, where an unreadable folder leaves no line.
    const QFileInfo info(key);
    if (!info.isDir() || !info.isReadable() || !watcher_->addPath(key))
        return;
    owners_.insert(key, { ownerID });
}

void FolderAccessService::unwatch(const QUrl& folder, const QString& ownerID)
{
    const QString key = keyOf(folder);
    auto found = owners_.find(key);
    if (found == owners_.end())
        return;
    found->remove(ownerID);
    if (!found->isEmpty())
        return;
    owners_.erase(found);
    watcher_->removePath(key);
}

void FolderAccessService::folderDidChange(const QUrl& folder)
{
    const QString key = keyOf(folder);
    if (!owners_.contains(key))
        return;
    cache_.remove(key);
    changeToken_.set(changeToken_.peek() + 1);
}

QSet<QString> FolderAccessService::watchOwners(const QUrl& folder) const
{
    return owners_.value(keyOf(folder));
}

const FolderAccessService::CacheEntry* FolderAccessService::freshEntry(const QString& key) const
{
    const auto entry = cache_.constFind(key);
    if (entry == cache_.cend() || RunLoop::main().now() - entry->storedAt >= staleAfter)
        return nullptr;
    return &*entry;
}

const FolderAccessService::Listing* FolderAccessService::freshListingOf(const QList<QUrl>& urls) const
{
    if (urls.isEmpty())
        return nullptr;
    const QString path = urls.first().toLocalFile();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return nullptr;
    const CacheEntry* entry = freshEntry(slash == 0 ? QStringLiteral("/") : path.left(slash));
    // The very list the listing gave out (shared, not rebuilt): same items, same order.
    if (!entry || entry->listing->items.constData() != urls.constData() || entry->listing->items.size() != urls.size())
        return nullptr;
    return entry->listing.get();
}

const FolderItemAttributes* FolderAccessService::listedAttributes(const QUrl& item) const
{
    const QString path = item.toLocalFile();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return nullptr;
    const CacheEntry* entry = freshEntry(slash == 0 ? QStringLiteral("/") : path.left(slash));
    if (!entry)
        return nullptr;
    const Listing& listing = *entry->listing;
    if (!listing.positions) {
        QHash<QString, qsizetype> positions;
        positions.reserve(listing.items.size());
        for (qsizetype i = 0; i < listing.items.size(); ++i)
            positions.insert(listing.items.at(i).toLocalFile(), i);
        listing.positions = std::move(positions);
    }
    const auto found = listing.positions->constFind(path);
    return found == listing.positions->cend() ? nullptr : &listing.attributes[size_t(*found)];
}

bool FolderAccessService::hasCachedListing(const QUrl& folder) const
{
    return cache_.contains(keyOf(folder));
}

} // namespace palvo

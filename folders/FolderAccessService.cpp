#include "folders/FolderAccessService.h"

#include "foundation/RunLoop.h"
#include "platform/FileDisplayName.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QMimeDatabase>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace palvo {

namespace {

constexpr qint64 distantPast = std::numeric_limits<qint64>::min();

QString keyOf(const QUrl& url)
{
    return FolderAccessService::standardized(url).toLocalFile();
}

qint64 msecs(const QDateTime& date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : distantPast;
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

// The attributes of one item, read once per sort.
struct SortEntry {
    QUrl url;
    QString path;
    QString displayName;
    std::optional<QCollatorSortKey> nameKey;
    qint64 modified = distantPast;
    qint64 created = distantPast;
    qint64 added = distantPast;
    QString kind;
    std::optional<QCollatorSortKey> kindKey;
    qint64 size = 0;

    SortEntry(const QUrl& itemURL, FolderTileSortMode mode)
        : url(itemURL)
        , path(itemURL.toLocalFile())
    {
        const QFileInfo info(path);
        displayName = FolderAccessService::displayName(itemURL);
        nameKey = nameCollator().sortKey(displayName);
        if (!info.exists() && !info.isSymLink())
            return;
        modified = msecs(info.lastModified());
        // The file systems here keep no creation or "added" dates of their own: the
        // birth time where the file system records one; for "added", the last change of
        // the item's entry (a move into the folder changes it) otherwise.
        created = msecs(info.birthTime());
        added = info.birthTime().isValid() ? created : msecs(info.metadataChangeTime());
        size = info.isDir() ? 0 : info.size();
        if (mode == FolderTileSortMode::kind) {
            static const QMimeDatabase mimes;
            kind = info.isDir() ? mimes.mimeTypeForName(QStringLiteral("inode/directory")).comment()
                                : mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
            kindKey = nameCollator().sortKey(kind);
        }
    }
};

int compareNames(const SortEntry& a, const SortEntry& b) { return a.nameKey->compare(*b.nameKey); }

int comparePaths(const SortEntry& a, const SortEntry& b)
{
    const QString x = a.path.normalized(QString::NormalizationForm_D);
    const QString y = b.path.normalized(QString::NormalizationForm_D);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Newest (largest) first.
int compareDescending(qint64 a, qint64 b) { return a > b ? -1 : (a < b ? 1 : 0); }

bool ordered(const SortEntry& a, const SortEntry& b, FolderTileSortMode mode)
{
    int c = 0;
    switch (mode) {
    case FolderTileSortMode::name:
        c = compareNames(a, b);
        if (c == 0)
            c = compareDescending(a.modified, b.modified);
        break;
    case FolderTileSortMode::dateModified: c = compareDescending(a.modified, b.modified); break;
    case FolderTileSortMode::dateCreated: c = compareDescending(a.created, b.created); break;
    case FolderTileSortMode::dateAdded: c = compareDescending(a.added, b.added); break;
    case FolderTileSortMode::kind: c = a.kindKey->compare(*b.kindKey); break;
    case FolderTileSortMode::size: c = compareDescending(a.size, b.size); break;
    }
    if (c == 0 && mode != FolderTileSortMode::name)
        c = compareNames(a, b);
    if (c == 0)
        c = comparePaths(a, b);
    return c < 0;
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
    const double now = RunLoop::main().now();
    if (const auto cached = cache_.constFind(key); cached != cache_.cend() && now - cached->storedAt < staleAfter)
        return FolderContentsSnapshot::loaded(cached->items);
    const QFileInfo info(key);
    if (key.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        return FolderContentsSnapshot::unreadable();
    QDir dir(key);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    // The directory may have gone between the check and the read.
    if (entries.isEmpty() && !QFileInfo::exists(key))
        return FolderContentsSnapshot::unreadable();
    struct Listed {
        qint64 modified;
        QUrl url;
    };
    std::vector<Listed> listed;
    listed.reserve(entries.size());
    for (const QFileInfo& entry : entries)
        listed.push_back({ msecs(entry.lastModified()), QUrl::fromLocalFile(entry.filePath()) });
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.modified > b.modified; });
    QList<QUrl> items;
    items.reserve(static_cast<qsizetype>(listed.size()));
    for (Listed& entry : listed)
        items.append(std::move(entry.url));
    cache_.insert(key, { now, items });
    return FolderContentsSnapshot::loaded(std::move(items));
}

QList<QUrl> FolderAccessService::sortedURLs(const QList<QUrl>& urls, FolderTileSortMode mode)
{
    std::vector<SortEntry> entries;
    entries.reserve(static_cast<size_t>(urls.size()));
    for (const QUrl& url : urls)
        entries.emplace_back(url, mode);
    std::stable_sort(entries.begin(), entries.end(), [mode](const SortEntry& a, const SortEntry& b) { return ordered(a, b, mode); });
    QList<QUrl> sorted;
    sorted.reserve(urls.size());
    for (SortEntry& entry : entries)
        sorted.append(std::move(entry.url));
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
    // A folder that cannot be watched is left unwatched; the next watch tries again.
    if (!QFileInfo(key).isDir() || !watcher_->addPath(key))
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

bool FolderAccessService::hasCachedListing(const QUrl& folder) const
{
    return cache_.contains(keyOf(folder));
}

} // namespace palvo

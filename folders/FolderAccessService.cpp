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

#include <fcntl.h>
#include <sys/stat.h>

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

// The attributes of one path in one system call (times in ms since the epoch). Qt's
// file information converts every time into local time, which costs more than the
// call itself on large folders.
} // namespace

struct FolderItemAttributes {
    bool exists = false;
    bool isDirectory = false;
    qint64 modified = distantPast;
    qint64 created = distantPast;
    qint64 changed = distantPast;
    qint64 size = 0;
};

namespace {

using Attributes = FolderItemAttributes;

qint64 msecs(const struct statx_timestamp& t) { return t.tv_sec * 1000 + t.tv_nsec / 1000000; }

Attributes attributes(const QString& path)
{
    Attributes a;
    struct statx st {};
    const QByteArray encoded = QFile::encodeName(path);
    if (::statx(AT_FDCWD, encoded.constData(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_MTIME | STATX_CTIME | STATX_BTIME | STATX_SIZE, &st) != 0)
        return a;
    a.exists = true;
    a.isDirectory = S_ISDIR(st.stx_mode);
    a.modified = msecs(st.stx_mtime);
    a.changed = msecs(st.stx_ctime);
    if (st.stx_mask & STATX_BTIME)
        a.created = msecs(st.stx_btime);
    a.size = a.isDirectory ? 0 : static_cast<qint64>(st.stx_size);
    return a;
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

    SortEntry(const QUrl& itemURL, FolderTileSortMode mode, const Attributes* listed)
        : url(itemURL)
        , path(itemURL.toLocalFile())
    {
        displayName = displayNameAtPath(path);
        nameKey = nameCollator().sortKey(displayName);
        const Attributes a = listed ? *listed : attributes(path);
        if (mode == FolderTileSortMode::kind) {
            static const QMimeDatabase mimes;
            kind = a.isDirectory ? mimes.mimeTypeForName(QStringLiteral("inode/directory")).comment()
                                 : mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).comment();
            kindKey = nameCollator().sortKey(kind);
        }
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

int compareNames(const SortEntry& a, const SortEntry& b) { return a.nameKey->compare(*b.nameKey); }

int comparePaths(const SortEntry& a, const SortEntry& b)
{
    if (a.path == b.path)
        return 0;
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
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    // The directory may have gone between the check and the read.
    if (names.isEmpty() && !QFileInfo::exists(key))
        return FolderContentsSnapshot::unreadable();
    struct Listed {
        qint64 modified;
        QUrl url;
    };
    std::vector<Listed> listed;
    listed.reserve(names.size());
    CacheEntry entry;
    entry.storedAt = now;
    entry.attributes = std::make_shared<QHash<QString, Attributes>>();
    entry.attributes->reserve(names.size());
    const QString prefix = key.endsWith(QLatin1Char('/')) ? key : key + QLatin1Char('/');
    for (const QString& name : names) {
        const QString path = prefix + name;
        const Attributes a = attributes(path);
        entry.attributes->insert(path, a);
        listed.push_back({ a.modified, QUrl::fromLocalFile(path) });
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.modified > b.modified; });
    QList<QUrl> items;
    items.reserve(static_cast<qsizetype>(listed.size()));
    for (Listed& entry : listed)
        items.append(std::move(entry.url));
    entry.items = items;
    cache_.insert(key, std::move(entry));
    return FolderContentsSnapshot::loaded(std::move(items));
}

QList<QUrl> FolderAccessService::sortedURLs(const QList<QUrl>& urls, FolderTileSortMode mode)
{
    // Items of a fresh listing are sorted by the attributes read with it.
    const FolderAccessService* service = SharedInstances::exists<FolderAccessService>() && RunLoop::main().isMainThread()
        ? &FolderAccessService::shared() : nullptr;
    std::vector<SortEntry> entries;
    entries.reserve(static_cast<size_t>(urls.size()));
    for (const QUrl& url : urls) {
        const Attributes* listed = service ? service->listedAttributes(url) : nullptr;
        entries.emplace_back(url, mode, listed);
    }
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

const FolderItemAttributes* FolderAccessService::listedAttributes(const QUrl& item) const
{
    const QString path = item.toLocalFile();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return nullptr;
    const auto entry = cache_.constFind(slash == 0 ? QStringLiteral("/") : path.left(slash));
    if (entry == cache_.cend() || !entry->attributes || RunLoop::main().now() - entry->storedAt >= staleAfter)
        return nullptr;
    const auto found = entry->attributes->constFind(path);
    return found == entry->attributes->cend() ? nullptr : &*found;
}

bool FolderAccessService::hasCachedListing(const QUrl& folder) const
{
    return cache_.contains(keyOf(folder));
}

} // namespace palvo

#include "folders/FolderListing.h"

#include <QFile>
#include <QUtf8StringView>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace palvo {

namespace {

constexpr unsigned attributeMask = STATX_TYPE | STATX_MTIME | STATX_CTIME | STATX_BTIME | STATX_SIZE;
// No automount is set off by listing a folder that holds a mount point, and a network
// file system answers from what it has.
constexpr int attributeFlags = AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT;

qint64 msecs(const struct statx_timestamp& t) { return t.tv_sec * 1000 + t.tv_nsec / 1000000; }

FolderItemAttributes attributesFrom(const struct statx& st)
{
    FolderItemAttributes a;
    a.exists = true;
    a.isDirectory = S_ISDIR(st.stx_mode);
    a.modified = msecs(st.stx_mtime);
    a.changed = msecs(st.stx_ctime);
    if (st.stx_mask & STATX_BTIME)
        a.created = msecs(st.stx_btime);
    a.size = a.isDirectory ? 0 : static_cast<qint64>(st.stx_size);
    return a;
}

} // namespace

FolderItemAttributes FolderItemAttributes::ofPath(const QString& path)
{
    struct statx st {};
    const QByteArray encoded = QFile::encodeName(path);
    if (::statx(AT_FDCWD, encoded.constData(), attributeFlags, attributeMask, &st) != 0)
        return {};
    return attributesFrom(st);
}

std::optional<FolderReader> FolderReader::open(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Reading the names is not enough: the items' attributes need the search right too.
    if (::faccessat(fd, ".", R_OK | X_OK, 0) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    DIR* directory = ::fdopendir(fd);
    if (!directory) {
        ::close(fd);
        return std::nullopt;
    }
    return FolderReader(directory);
}

FolderReader::FolderReader(FolderReader&& other) noexcept
    : directory_(std::exchange(other.directory_, nullptr))
{
}

FolderReader::~FolderReader()
{
    if (directory_)
        ::closedir(directory_);
}

std::optional<std::vector<FolderReader::Entry>> FolderReader::readEntries()
{
    std::vector<Entry> entries;
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(directory_);
        if (!entry)
            break;
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue;
        const qsizetype length = static_cast<qsizetype>(std::strlen(name));
        if (!QUtf8StringView(name, length).isValidUtf8())
            continue;
        entries.push_back({ QByteArray(name, length), static_cast<quint64>(entry->d_ino) });
    }
    if (errno != 0)
        return std::nullopt;
    return entries;
}

std::vector<ListedFolderItem> FolderReader::attributesOf(const std::vector<Entry>& entries) const
{
    const int fd = ::dirfd(directory_);
    // Visited in inode order, which is close to the order the file system keeps them in:
    // the calls then touch far less memory of the kernel's than in the directory's order.
    std::vector<size_t> visits(entries.size());
    std::iota(visits.begin(), visits.end(), 0);
    std::sort(visits.begin(), visits.end(), [&entries](size_t a, size_t b) { return entries[a].inode < entries[b].inode; });
    std::vector<std::optional<FolderItemAttributes>> read(entries.size());
    for (const size_t at : visits) {
        const char* name = entries[at].name.constData();
        struct statx st {};
        if (::statx(fd, name, attributeFlags, attributeMask, &st) == 0)
            read[at] = attributesFrom(st);
        // The entry itself may still be there (a link to nothing, a loop of links): it is
        // an item without attributes. One that has gone since the read is no item.
        else if (::statx(fd, name, attributeFlags | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) == 0)
            read[at] = FolderItemAttributes {};
    }
    std::vector<ListedFolderItem> items;
    items.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (read[i])
            items.push_back({ QString::fromUtf8(entries[i].name), *read[i] });
    return items;
}

std::optional<std::vector<ListedFolderItem>> FolderReader::list(const QString& path)
{
    std::optional<FolderReader> reader = open(path);
    if (!reader)
        return std::nullopt;
    std::optional<std::vector<Entry>> names = reader->readEntries();
    if (!names)
        return std::nullopt;
    // A folder removed while it was open reads as empty: it is gone, not empty.
    if (names->empty() && ::access(QFile::encodeName(path).constData(), F_OK) != 0)
        return std::nullopt;
    return reader->attributesOf(*names);
}

} // namespace palvo

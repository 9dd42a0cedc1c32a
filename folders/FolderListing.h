#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>
#include <vector>

#include <dirent.h>

namespace palvo {

// What the folder views sort by, read from one item in one system call (times in ms
// since the epoch; a time the file system does not keep is the distant past). Links are
// followed: a link to a folder is a folder.
struct FolderItemAttributes {
    static constexpr qint64 distantPast = std::numeric_limits<qint64>::min();

    bool exists = false;
    bool isDirectory = false;
    qint64 modified = distantPast;
    qint64 created = distantPast;
    qint64 changed = distantPast;
    qint64 size = 0;

    // The attributes of the item at `path`; `exists` false when it cannot be read.
    static FolderItemAttributes ofPath(const QString& path);
};

// One visible item of a folder as the listing read it.
struct ListedFolderItem {
    QString name;
    FolderItemAttributes attributes;
};

// A folder opened for listing. Entries are read from the folder's own descriptor and
// every item is looked at relative to it, so a listing costs one directory read and one
// attribute call per item, however deep the folder lies.
class FolderReader final {
public:
    // Opens a folder that can be listed: a folder (or a link to one) that this process
    // may read and search. None for anything else.
    static std::optional<FolderReader> open(const QString& path);

    FolderReader(FolderReader&& other) noexcept;
    FolderReader& operator=(FolderReader&& other) = delete;
    FolderReader(const FolderReader&) = delete;
    ~FolderReader();

    // One directory entry: its name's bytes and its inode number. (Its type is not taken
    // from the entry: the attributes call that follows links gives it, with the times.)
    struct Entry {
        QByteArray name;
        quint64 inode = 0;
    };

    // The visible entries: no "." or "..", no hidden names (a leading dot) and no names
    // that are not UTF-8 (a path could not name them). None when reading fails.
    std::optional<std::vector<Entry>> readEntries();

    // The entries with their attributes, in the same order. An entry that has gone since
    // it was read is left out; a link whose target is missing stays, without attributes.
    std::vector<ListedFolderItem> attributesOf(const std::vector<Entry>& entries) const;

    // Both steps: the folder's visible items; none when the folder cannot be read.
    static std::optional<std::vector<ListedFolderItem>> list(const QString& path);

private:
    explicit FolderReader(DIR* directory) : directory_(directory) { }

    DIR* directory_ = nullptr;
};

} // namespace palvo

#pragma once

#include "foundation/Cancellable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace palvo {

// One application found in an application folder.
struct FoundApplication {
    // The entry's last path component (a name beginning with "." is a hidden entry).
    QString fileName;
    // The application's identity; empty when the entry names none (not an application).
    QString bundleIdentifier;
    // The name the file manager shows, in the user's language.
    QString displayName;
    // Invalid when they cannot be read.
    QDateTime created;
    QDateTime modified;
    // The entry claims its identity but is not to be shown (an entry that hides an
    // application, or one kept out of this desktop's menus). A hidden entry listed
    // first hides every later one with the same identity.
    bool hidden = false;
};

// A direct entry of an application folder: an application, or a sub-folder with the
// applications found anywhere inside it (never inside another application).
struct ApplicationFolderEntry {
    enum class Kind { application, subfolder };
    Kind kind = Kind::application;
    // The entry's last path component.
    QString fileName;
    // kind application
    FoundApplication application;
    // kind subfolder: its display name, and its applications in enumeration order,
    // at any depth (hidden items included: `fileName` tells them).
    QString displayName;
    QList<FoundApplication> applications;
};

struct ApplicationFolderListing {
    enum class Status {
        listed,
        // No folder at that path: nothing installed there.
        missing,
        // The folder, or part of it, exists but could not be read: what it holds is unknown.
        unreadable,
    };
    Status status = Status::missing;
    // The direct entries in listing order (partial when unreadable).
    QList<ApplicationFolderEntry> entries;
};

// The folders that hold the desktop's installed applications. Listing is safe from
// any thread; watching is main-thread only.
class ApplicationFolders {
public:
    virtual ~ApplicationFolders() = default;

    // The application folders, in the order they are scanned (earlier ones win).
    virtual QStringList folderPaths() const = 0;
    virtual ApplicationFolderListing list(const QString& folderPath) const = 0;
    // Calls `changed` on the main thread after the folder's direct contents change.
    // An empty token when the folder cannot be watched (it does not exist).
    [[nodiscard]] virtual Cancellable watch(const QString& folderPath, std::function<void()> changed) = 0;
};

} // namespace palvo

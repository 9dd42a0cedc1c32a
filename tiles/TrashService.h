#pragma once

#include "foundation/Published.h"
#include "foundation/Shared.h"

#include <QString>
#include <QStringList>

#include <memory>

class QFileSystemWatcher;

namespace palvo {

// Whether the desktop's Trash holds anything, kept current by a watcher on the Trash's
// "files" folder. The Trash tile shows the full or the empty icon from it.
//
// The watcher is set up again after every change it reports: a folder that was moved,
// deleted or created anew is watched at its path from then on. While the folder does
// not exist (a desktop that never trashed anything has none), its nearest existing
// parent is watched, so the folder's creation is noticed. Main thread only.
class TrashService {
    PALVO_SHARED_INSTANCE(TrashService)

public:
    virtual ~TrashService();

    // True when the folder holds no visible item, cannot be listed or does not exist.
    // Published each time it is computed, changed or not. Starts true.
    const Published<bool>& isEmpty() const { return isEmpty_; }
    const QString& trashPath() const { return trashPath_; }

    // A folder that cannot be listed counts as empty; hidden files do not count.
    static bool isFolderEmpty(const QString& path);

    // What the watcher reports: counts again, publishes, and watches the folder (or its
    // nearest existing parent) anew.
    void trashDidChange();

    // The folders watched right now (the Trash folder, or the parent waiting for it).
    QStringList watchedPaths() const;

protected:
    // A Trash somewhere else (tests install one with SharedInstances::install).
    explicit TrashService(QString trashPath);

private:
    TrashService();

    void rearm();
    // The Trash folder, else its nearest parent that exists; empty when none does.
    QString nearestExistingFolder() const;

    QString trashPath_;
    Published<bool> isEmpty_ { true };
    std::unique_ptr<QFileSystemWatcher> watcher_;
};

} // namespace palvo

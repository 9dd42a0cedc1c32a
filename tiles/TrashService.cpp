#include "tiles/TrashService.h"

#include "foundation/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace palvo {

TrashService::TrashService()
    : TrashService(paths::trashFilesDirectory())
{
}

TrashService::TrashService(QString trashPath)
    : trashPath_(QDir::cleanPath(std::move(trashPath)))
    , watcher_(std::make_unique<QFileSystemWatcher>())
{
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(), [this](const QString&) { trashDidChange(); });
    isEmpty_.set(isFolderEmpty(trashPath_));
    rearm();
}

TrashService::~TrashService() = default;

bool TrashService::isFolderEmpty(const QString& path)
{
    QDir folder(path);
    if (!folder.exists() || !folder.isReadable())
        return true;
    // Without QDir::Hidden, dot files are skipped; "." and ".." never count.
    return folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

void TrashService::trashDidChange()
{
    // Watch first, then look: what arrives after the look is reported by the new watch.
    rearm();
    isEmpty_.set(isFolderEmpty(trashPath_));
}

QString TrashService::nearestExistingFolder() const
{
    QString target = trashPath_;
    while (!QFileInfo(target).isDir()) {
        const QString parent = QFileInfo(target).path();
        if (parent == target)
            return {};
        target = parent;
    }
    return target;
}

void TrashService::rearm()
{
    // Watch the folder itself, else the nearest parent that exists. A folder on the way
    // can be made between the look and the watch (a program emptying the Trash by making
    // its folder anew): the parent's watch never hears of it, so look again once watched.
    QString target = nearestExistingFolder();
    for (int attempt = 0; attempt < 8 && !target.isEmpty(); ++attempt) {
        // Always a fresh watch: the folder at the path may not be the one watched before
        // (moved away and another created in its place).
        const QStringList watched = watcher_->directories();
        if (!watched.isEmpty())
            watcher_->removePaths(watched);
        watcher_->addPath(target);
        const QString now = nearestExistingFolder();
        if (now == target)
            return;
        target = now;
    }
}

QStringList TrashService::watchedPaths() const { return watcher_->directories(); }

} // namespace palvo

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
    isEmpty_.set(isFolderEmpty(trashPath_));
    rearm();
}

void TrashService::rearm()
{
    // Find what to watch: the folder itself, else the nearest parent that exists.
    QString target = trashPath_;
    while (!QFileInfo(target).isDir()) {
        const QString parent = QFileInfo(target).path();
        if (parent == target)
            return;
        target = parent;
    }
    // Always a fresh watch: the folder at the path may not be the one watched before
    // (moved away and another created in its place).
    const QStringList watched = watcher_->directories();
    if (!watched.isEmpty())
        watcher_->removePaths(watched);
    watcher_->addPath(target);
}

QStringList TrashService::watchedPaths() const { return watcher_->directories(); }

} // namespace palvo

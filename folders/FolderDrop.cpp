#include "folders/FolderDrop.h"

#include "foundation/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace palvo::FolderDrop {

namespace {

enum class RenameResult { done, crossDevice, exists, failed };

// rename(2) replaces an existing file silently; ask the kernel not to, and fall back
// to a check where the file system cannot (the window between check and rename is
// the only unguarded moment).
RenameResult renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return RenameResult::done;
    if (errno == EXDEV)
        return RenameResult::crossDevice;
    if (errno == EEXIST)
        return RenameResult::exists;
    if (errno == EINVAL || errno == ENOSYS) {
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
            return RenameResult::exists;
        if (::rename(a.constData(), b.constData()) == 0)
            return RenameResult::done;
        return errno == EXDEV ? RenameResult::crossDevice : RenameResult::failed;
    }
    return RenameResult::failed;
}

bool copyTree(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    if (info.isSymLink())
        return QFile::link(info.symLinkTarget(), to);
    if (!info.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkdir(to))
        return false;
    const QDir source(from);
    const QFileInfoList children = source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& child : children)
        if (!copyTree(child.filePath(), to + QLatin1Char('/') + child.fileName()))
            return false;
    return true;
}

void removeTree(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// Copies beside the target under a temporary name, then puts it in place without
// replacing anything: a failure at any step leaves no partial item.
Outcome copyInto(const QString& from, const QString& to)
{
    const QString staging = QFileInfo(to).dir().filePath(
        QStringLiteral(".palvo-drop-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    if (!copyTree(from, staging)) {
        removeTree(staging);
        return Outcome::failed;
    }
    switch (renameNoReplace(staging, to)) {
    case RenameResult::done: return Outcome::copied;
    case RenameResult::exists: removeTree(staging); return Outcome::nameTaken;
    default: removeTree(staging); return Outcome::failed;
    }
}

bool isInside(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

Result place(const QUrl& url, const QString& destination)
{
    Result result { url, {}, Outcome::failed };
    const QString source = QDir::cleanPath(url.toLocalFile());
    const QFileInfo sourceInfo(source);
    const QString name = sourceInfo.fileName();
    if (name.isEmpty())
        return result;
    const QString target = destination + QLatin1Char('/') + name;
    result.target = QUrl::fromLocalFile(target);
    if (target == source) {
        result.outcome = Outcome::alreadyThere;
        return result;
    }
    if (!sourceInfo.exists() && !sourceInfo.isSymLink())
        return result;
    // A folder dropped on itself or on one of its subfolders (links resolved, so a
    // link to the folder inside it counts too).
    const QString resolvedDestination = QFileInfo(destination).canonicalFilePath();
    const QString resolvedSource = sourceInfo.isSymLink() ? source : sourceInfo.canonicalFilePath();
    if (sourceInfo.isDir() && isInside(resolvedDestination, resolvedSource)) {
        result.outcome = Outcome::refusedIntoItself;
        return result;
    }
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        result.outcome = Outcome::nameTaken;
        return result;
    }
    if (isApplication(source)) {
        result.outcome = copyInto(source, target);
        return result;
    }
    switch (renameNoReplace(source, target)) {
    case RenameResult::done: result.outcome = Outcome::moved; break;
    case RenameResult::exists: result.outcome = Outcome::nameTaken; break;
    case RenameResult::crossDevice: result.outcome = copyInto(source, target); break;
    case RenameResult::failed: result.outcome = Outcome::failed; break;
    }
    return result;
}

} // namespace

bool isApplication(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return info.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0;
    return info.suffix() == QLatin1String("desktop");
}

QList<Result> moveDroppedFiles(const QList<QUrl>& urls, const QUrl& destinationFolder)
{
    QList<Result> results;
    const QString destination = QDir::cleanPath(destinationFolder.toLocalFile());
    if (destination.isEmpty() || !QFileInfo(destination).isDir())
        return results;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const Result result = place(url, destination);
        if (result.outcome == Outcome::failed || result.outcome == Outcome::nameTaken || result.outcome == Outcome::refusedIntoItself)
            Logger(QStringLiteral("FolderDrop")).error(QStringLiteral("Drop into %1 left %2 where it was: %3")
                .arg(destination, url.toLocalFile(), outcomeName(result.outcome)));
        results.append(result);
    }
    return results;
}

QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::moved: return QStringLiteral("moved");
    case Outcome::copied: return QStringLiteral("copied");
    case Outcome::alreadyThere: return QStringLiteral("alreadyThere");
    case Outcome::refusedIntoItself: return QStringLiteral("refusedIntoItself");
    case Outcome::nameTaken: return QStringLiteral("nameTaken");
    case Outcome::failed: return QStringLiteral("failed");
    }
    return {};
}

} // namespace palvo::FolderDrop

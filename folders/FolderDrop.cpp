#include "folders/FolderDrop.h"

#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"
#include "foundation/RunLoop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>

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

std::optional<QString> copyFile(const QString& from, const QString& to)
{
    // Opened without waiting and only as a regular file: a pipe inside a dropped folder
    // would hold the copy forever. Any size: the user's own files.
    QFile source;
    QString error;
    if (!outside_files::open(source, from, std::numeric_limits<qint64>::max(), &error))
        return error;
    // Unbuffered, and each block written to its end: a disk that fills up takes part of
    // a block, and only the next write says why (Qt reports the short one without a
    // reason, as "Unknown error").
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return QStringLiteral("%1: %2").arg(to, target.errorString());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 count = source.read(buffer.data(), buffer.size());
        if (count < 0)
            return QStringLiteral("%1: %2").arg(from, source.errorString());
        if (count == 0)
            break;
        for (qint64 written = 0; written < count;) {
            const qint64 more = target.write(buffer.constData() + written, count - written);
            if (more < 0)
                return QStringLiteral("%1: %2").arg(to, target.errorString());
            if (more == 0)
                return QStringLiteral("%1: the disk took no more bytes").arg(to);
            written += more;
        }
    }
    target.setPermissions(source.permissions());
    return std::nullopt;
}

// The names in a folder; none, with the reason, when it cannot be listed (an unreadable
// folder must not pass for an empty one).
std::optional<QStringList> folderEntries(const QString& path, QString* error)
{
    DIR* folder = ::opendir(QFile::encodeName(path).constData());
    if (!folder) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    QStringList names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << QFile::decodeName(name);
    }
    const int readError = errno;
    ::closedir(folder);
    if (readError != 0) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(readError)));
        return std::nullopt;
    }
    return names;
}

// Copies the item at `from` to `to` whole: on failure, the item that could not be
// copied and why.
std::optional<QString> copyTree(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    if (info.isSymLink()) {
        if (QFile::link(info.symLinkTarget(), to))
            return std::nullopt;
        return QStringLiteral("%1: the link could not be made").arg(to);
    }
    if (!info.isDir())
        return copyFile(from, to);
    QString error;
    const std::optional<QStringList> names = folderEntries(from, &error);
    if (!names)
        return error;
    if (!QDir().mkdir(to))
        return QStringLiteral("%1: the folder could not be made").arg(to);
    for (const QString& name : *names)
        if (std::optional<QString> failure = copyTree(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return failure;
    return std::nullopt;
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
// replacing anything: a failure at any step leaves no partial item, and says why.
Outcome copyInto(const QString& from, const QString& to, QString* failure)
{
    const QString staging = QFileInfo(to).dir().filePath(
        QStringLiteral(".palvo-drop-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    if (std::optional<QString> problem = copyTree(from, staging)) {
        removeTree(staging);
        *failure = problem->replace(staging, to);
        return Outcome::failed;
    }
    switch (renameNoReplace(staging, to)) {
    case RenameResult::done: return Outcome::copied;
    case RenameResult::exists: removeTree(staging); return Outcome::nameTaken;
    default:
        removeTree(staging);
        *failure = QStringLiteral("%1: the copy could not be put in place").arg(to);
        return Outcome::failed;
    }
}

bool isInside(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

Result place(const QUrl& url, const QString& destination)
{
    Result result { url, {}, Outcome::failed, {} };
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
        result.outcome = copyInto(source, target, &result.failure);
        return result;
    }
    switch (renameNoReplace(source, target)) {
    case RenameResult::done: result.outcome = Outcome::moved; break;
    case RenameResult::exists: result.outcome = Outcome::nameTaken; break;
    case RenameResult::crossDevice: result.outcome = copyInto(source, target, &result.failure); break;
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
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            results.append(place(url, destination));
    return results;
}

void moveDroppedFilesInBackground(const QList<QUrl>& urls, const QUrl& destinationFolder, std::function<void(QList<Result>)> completion)
{
    static const SerialQueue queue(QStringLiteral("palvo.folder.drop"));
    queue.async([urls, destinationFolder] { return moveDroppedFiles(urls, destinationFolder); },
        [destinationFolder, completion = std::move(completion)](QList<Result> results) {
            for (const Result& result : std::as_const(results)) {
                if (result.outcome != Outcome::failed && result.outcome != Outcome::nameTaken && result.outcome != Outcome::refusedIntoItself)
                    continue;
                QString line = QStringLiteral("Drop into %1 left %2 where it was: %3")
                                   .arg(destinationFolder.toLocalFile(), result.source.toLocalFile(), outcomeName(result.outcome));
                if (!result.failure.isEmpty())
                    line += QStringLiteral(" (%1)").arg(result.failure);
                Logger(QStringLiteral("FolderDrop")).error(line);
            }
            if (completion)
                completion(std::move(results));
        });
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

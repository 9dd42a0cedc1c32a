/*
 * Puts a file or folder in the Trash by renaming it into the Trash directory beside a matching
 * information file, and turns to Qt's own trash call when that does not work. The caller gets no
 * value on success and an error text on failure.
 */
#include "platform/sim/SimTrash.h"

#include "foundation/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace palvo {

namespace {

// Moves the item into a desktop Trash: a unique name, the information file written
// first and removed again when the move fails.
bool moveIntoTrash(const QString& absolutePath, const QString& trashFiles)
{
    const QDir files(trashFiles);
    const QDir info(QFileInfo(trashFiles).dir().filePath(QStringLiteral("info")));
    if (!QDir().mkpath(files.path()) || !QDir().mkpath(info.path()))
        return false;
    const QFileInfo item(absolutePath);
    const QString base = item.fileName();
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1.%2").arg(base).arg(n);
        QFile infoFile(info.filePath(name + QStringLiteral(".trashinfo")));
        // NewOnly makes the open fail when the information file already exists, so a name taken in
        // either directory is passed over: a second "a.txt" becomes "a.txt.2".
        if (files.exists(name) || !infoFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(absolutePath, "/") + "\nDeletionDate="
            + QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toUtf8() + "\n";
        const bool written = infoFile.write(text) == text.size();
        infoFile.close();
        if (written && QFile::rename(absolutePath, files.filePath(name)))
            return true;
        infoFile.remove();
        return false;
    }
    return false;
}

} // namespace

std::optional<QString> SimTrash::trashItem(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so the second test is what lets a
    // broken symbolic link be trashed.
    if (!info.exists() && !info.isSymLink())
        return QStringLiteral("The item doesn't exist.");
    if (moveIntoTrash(info.absoluteFilePath(), paths::trashFilesDirectory()))
        return std::nullopt;
    QFile file(path);
    if (!file.moveToTrash())
        return file.errorString();
    return std::nullopt;
}

} // namespace palvo

#include "foundation/AtomicFile.h"

#include "foundation/OutsideFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace palvo {

std::optional<QString> followSymbolicLinks(const QString& path, QString* error)
{
    // As many links as the kernel follows in one lookup before it gives up.
    constexpr int kMostLinks = 40;
    QString current = QFileInfo(path).absoluteFilePath();
    for (int followed = 0; followed <= kMostLinks; ++followed) {
        const QByteArray encoded = QFile::encodeName(current);
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t length = ::readlink(encoded.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0 || length >= target.size())
            return current; // not a link (or none there yet): this is the file
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        current = QDir::cleanPath(QDir::isAbsolutePath(next) ? next : QFileInfo(current).absolutePath() + u'/' + next);
    }
    if (error)
        *error = QStringLiteral("too many levels of symbolic links");
    return std::nullopt;
}

AtomicFileWriter::AtomicFileWriter(QString path)
    : path_(std::move(path))
{
    if (auto target = followSymbolicLinks(path_, &error_))
        path_ = outside_files::specialFile(*target) ? QFileInfo(path_).absoluteFilePath() : std::move(*target);
    else
        path_.clear();
    temporaryPath_ = path_.isEmpty() ? QString() : path_ + QStringLiteral(".tmp-%1").arg(::getpid());
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (pending_)
        QFile::remove(temporaryPath_);
}

bool AtomicFileWriter::writeTemporary(const QByteArray& bytes)
{
    if (path_.isEmpty())
        return false; // the links could not be followed; the reason is set
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(temporaryPath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = file.errorString();
        return false;
    }
    pending_ = true;
    // Only a regular file gives its mode: a pipe or a device in its place (through a link
    // here or not) is no file whose permissions the user chose.
    struct stat existing {};
    std::optional<unsigned> mode = newFileMode_;
    if (::lstat(QFile::encodeName(path_).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 0777;
    if (mode && ::fchmod(file.handle(), *mode) != 0) {
        error_ = QStringLiteral("cannot keep the file's permissions: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        error_ = file.errorString();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        error_ = QStringLiteral("fsync failed");
        return false;
    }
    file.close();
    return true;
}

bool AtomicFileWriter::commit()
{
    if (!pending_) {
        error_ = QStringLiteral("nothing to commit");
        return false;
    }
    if (std::rename(QFile::encodeName(temporaryPath_).constData(), QFile::encodeName(path_).constData()) != 0) {
        error_ = QStringLiteral("rename failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    pending_ = false;
    // The rename lives in the folder's entry: flush the folder too, so that after a power
    // cut the file is the new one for good, not the old one coming back. A folder that
    // cannot be flushed leaves the write done, only less durable.
    const QByteArray folder = QFile::encodeName(QFileInfo(path_).absolutePath());
    if (const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
    return true;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    AtomicFileWriter writer(path);
    if (writer.writeTemporary(bytes) && writer.commit())
        return true;
    if (error)
        *error = writer.errorString();
    return false;
}

} // namespace palvo

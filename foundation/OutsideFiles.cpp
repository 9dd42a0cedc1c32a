#include "foundation/OutsideFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace palvo::outside_files {

namespace {

bool failed(QString* error, Failure* failure, Failure kind, const QString& reason)
{
    if (error)
        *error = reason;
    if (failure)
        *failure = kind;
    return false;
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// What a file that is not a regular one is, in a few words.
QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    return QStringLiteral("not a file");
}

QString notRegular(const QString& path, mode_t mode)
{
    return QStringLiteral("%1 is not a regular file (%2)").arg(path, kindOf(mode));
}

QString tooLarge(const QString& path, qint64 maximumBytes) { return QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maximumBytes); }

} // namespace

bool isRegularFile(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<QString> specialFile(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return std::nullopt;
    return notRegular(path, info.st_mode);
}

int openDescriptor(const QString& path, qint64 maximumBytes, QString* error, Failure* failure)
{
    if (failure)
        *failure = Failure::none;
    const QByteArray encoded = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a pipe waits for a writer and a device may wait for
    // its hardware; with it the open returns at once and the check below refuses them.
    int descriptor = -1;
    do
        descriptor = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        const int code = errno;
        // A socket cannot be opened at all: it is refused as what it is, not as a fault.
        if (std::optional<QString> refusal = code == ENOENT ? std::nullopt : specialFile(path)) {
            failed(error, failure, Failure::notRegularFile, *refusal);
            return -1;
        }
        failed(error, failure, code == ENOENT || code == ENOTDIR ? Failure::missing : Failure::unreadable,
            QStringLiteral("%1: %2").arg(path, systemError(code)));
        return -1;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        const int code = errno;
        ::close(descriptor);
        failed(error, failure, Failure::unreadable, QStringLiteral("%1: %2").arg(path, systemError(code)));
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor);
        failed(error, failure, Failure::notRegularFile, notRegular(path, info.st_mode));
        return -1;
    }
    if (info.st_size > maximumBytes) {
        ::close(descriptor);
        failed(error, failure, Failure::tooLarge, tooLarge(path, maximumBytes));
        return -1;
    }
    // Reads of a regular file never wait; the flag only served the open.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

bool open(QFile& file, const QString& path, qint64 maximumBytes, QString* error, Failure* failure)
{
    file.close();
    const int descriptor = openDescriptor(path, maximumBytes, error, failure);
    if (descriptor < 0)
        return false;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return failed(error, failure, Failure::unreadable, QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    return true;
}

std::optional<QByteArray> read(const QString& path, qint64 maximumBytes, QString* error, Failure* failure)
{
    QFile file;
    if (!open(file, path, maximumBytes, error, failure))
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(file.size(), maximumBytes)));
    char chunk[1 << 16];
    for (;;) {
        const qint64 count = file.read(chunk, sizeof chunk);
        if (count < 0) {
            failed(error, failure, Failure::unreadable, QStringLiteral("%1: %2").arg(path, file.errorString()));
            return std::nullopt;
        }
        if (count == 0)
            break;
        // A file that grew beyond the bound since the open is refused too.
        if (bytes.size() + count > maximumBytes) {
            failed(error, failure, Failure::tooLarge, tooLarge(path, maximumBytes));
            return std::nullopt;
        }
        bytes.append(chunk, qsizetype(count));
    }
    return bytes;
}

} // namespace palvo::outside_files

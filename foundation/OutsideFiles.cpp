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

bool failed(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool isRegularFile(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool open(QFile& file, const QString& path, qint64 maximumBytes, QString* error)
{
    file.close();
    const QByteArray encoded = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a pipe waits for a writer and a device may wait for
    // its hardware; with it the open returns at once and the check below refuses them.
    int descriptor = -1;
    do
        descriptor = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return failed(error, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return failed(error, QStringLiteral("%1 is not a regular file").arg(path));
    }
    if (info.st_size > maximumBytes) {
        ::close(descriptor);
        return failed(error, QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maximumBytes));
    }
    // Reads of a regular file never wait; the flag only served the open.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return failed(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    return true;
}

std::optional<QByteArray> read(const QString& path, qint64 maximumBytes, QString* error)
{
    QFile file;
    if (!open(file, path, maximumBytes, error))
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(file.size(), maximumBytes)));
    char chunk[1 << 16];
    for (;;) {
        const qint64 count = file.read(chunk, sizeof chunk);
        if (count < 0) {
            failed(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
            return std::nullopt;
        }
        if (count == 0)
            break;
        // A file that grew beyond the bound since the open is refused too.
        if (bytes.size() + count > maximumBytes) {
            failed(error, QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maximumBytes));
            return std::nullopt;
        }
        bytes.append(chunk, qsizetype(count));
    }
    return bytes;
}

} // namespace palvo::outside_files

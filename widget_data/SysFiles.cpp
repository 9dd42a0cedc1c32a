/*
 * Reads small files whole and offers them as bytes, trimmed text or an integer, each form built on
 * the one before. A failure at one level passes up as an absent value.
 */
#include "widget_data/SysFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace palvo::sys_files {

std::optional<QByteArray> read(const QString& path)
{
    const QByteArray encoded = path.toLocal8Bit();
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray contents;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A signal may interrupt the read before any data arrives, so it is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (count == 0)
            break;
        contents.append(buffer, count);
        // Reading ends once more than 1 MiB is held, and the truncated contents count as a
        // success. This bounds memory for a file without an end.
        if (contents.size() > 1 << 20)
            break;
    }
    ::close(fd);
    return contents;
}

std::optional<QString> readText(const QString& path)
{
    const auto contents = read(path);
    if (!contents)
        return std::nullopt;
    QString text = QString::fromUtf8(*contents).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<long long> readInteger(const QString& path)
{
    const auto text = readText(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const long long value = text->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString join(const QString& root, const char* relative)
{
    QString path = root;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QLatin1String(relative);
}

} // namespace palvo::sys_files

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace palvo::test {

// Creates a file (and its folders) holding `contents`; returns its path. A file that
// cannot be written fails the test.
inline QString writeFile(const QString& path, const QByteArray& contents = QByteArray("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// The bytes of the file at `path`; empty when there is none.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates a named pipe (and its folders) at `path`; returns its path. Opening it for
// reading waits for a writer, which never comes: a reader that opens it blindly hangs.
inline QString makeNamedPipe(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        ADD_FAILURE() << "cannot make the pipe " << path.toStdString();
    return path;
}

// Creates a socket file (and its folders) at `path`, bound by a socket that is closed at
// once: the file stays, and nothing listens on it. Opening it for reading fails; a reader
// must still not take it for a file.
inline QString makeSocketFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (encoded.size() >= qsizetype(sizeof address.sun_path) || descriptor < 0) {
        ADD_FAILURE() << "cannot make the socket " << path.toStdString();
        if (descriptor >= 0)
            ::close(descriptor);
        return path;
    }
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ADD_FAILURE() << "cannot bind the socket " << path.toStdString();
    ::close(descriptor);
    return path;
}

// A device that never ends (reads as endless zeros), for writers that must never follow
// a link to it. As root, a node of the test's own in `folder`, so that a writer that does
// follow it replaces no device of the machine; otherwise the machine's /dev/zero (which
// such a writer may not replace).
inline QString endlessDevice(const QString& folder)
{
    if (::geteuid() != 0)
        return QStringLiteral("/dev/zero");
    const QString path = QDir(folder).filePath(QStringLiteral("zero-device"));
    QDir().mkpath(folder);
    if (!QFileInfo::exists(path) && ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
        ADD_FAILURE() << "cannot make the device " << path.toStdString();
    return path;
}

} // namespace palvo::test

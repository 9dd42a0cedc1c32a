#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>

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

} // namespace palvo::test

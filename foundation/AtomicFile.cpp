#include "foundation/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace palvo {

AtomicFileWriter::AtomicFileWriter(QString path)
    : path_(std::move(path))
{
    temporaryPath_ = path_ + QStringLiteral(".tmp-%1").arg(::getpid());
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (pending_)
        QFile::remove(temporaryPath_);
}

bool AtomicFileWriter::writeTemporary(const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(temporaryPath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = file.errorString();
        return false;
    }
    pending_ = true;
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
        error_ = QStringLiteral("rename failed");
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

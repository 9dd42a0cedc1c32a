#include "foundation/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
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

#pragma once

#include <QByteArray>
#include <QString>

namespace palvo {

// Replaces a file so that a crash at any moment leaves either the old or the new
// content, never a torn file: the bytes go to a temporary file beside the target,
// are flushed to disk, and the temporary file is renamed over the target.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(QString path);
    ~AtomicFileWriter(); // removes a temporary file that was never committed

    // Step 1: write and flush the temporary file. The target is untouched.
    bool writeTemporary(const QByteArray& bytes);
    // Step 2: rename the temporary file over the target.
    bool commit();

    const QString& temporaryPath() const { return temporaryPath_; }
    const QString& errorString() const { return error_; }

private:
    QString path_;
    QString temporaryPath_;
    QString error_;
    bool pending_ = false;
};

// Both steps; returns false (with a reason) when the file could not be replaced.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace palvo

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace palvo {

// The file `path` names once every symbolic link on the way is followed (relative links
// from their own folder), whether or not that file exists yet; `path` itself, made
// absolute, when it is no link. None (with a reason) for a loop of links.
std::optional<QString> followSymbolicLinks(const QString& path, QString* error = nullptr);

// Replaces a file so that a crash at any moment leaves either the old or the new
// content, never a torn file: the bytes go to a temporary file beside the target,
// are flushed to disk, and the temporary file is renamed over the target.
// A path that is a symbolic link (a dotfiles folder, a synced folder) is written through:
// the file the link names is replaced in its own folder and the link stays as it is. A
// link to a named pipe, a socket or a device is not followed: the path itself is replaced,
// so that nothing is ever written beside a device or renamed over it. The new file keeps
// the mode of the regular file it replaces (a private file stays private).
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(QString path);
    ~AtomicFileWriter(); // removes a temporary file that was never committed

    // The mode the new file takes where no regular file gives it one (the file it
    // replaces was moved away earlier); otherwise the process's default.
    void setModeForNewFile(unsigned mode) { newFileMode_ = mode; }

    // Step 1: write and flush the temporary file. The target is untouched.
    bool writeTemporary(const QByteArray& bytes);
    // Step 2: rename the temporary file over the target.
    bool commit();

    const QString& temporaryPath() const { return temporaryPath_; }
    const QString& errorString() const { return error_; }

private:
    QString path_; // the file replaced: the given path with its links followed
    QString temporaryPath_;
    QString error_;
    std::optional<unsigned> newFileMode_;
    bool pending_ = false;
};

// Both steps; returns false (with a reason) when the file could not be replaced.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace palvo

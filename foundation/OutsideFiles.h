#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace palvo::outside_files {

// Files that someone else named or may have replaced: a preferences file, a lock file, a
// desktop entry's icon, a theme package handed over by a later start, a dropped file, a
// plug-in's manifest, a player's artwork, the state file another process left. Such a
// path may lead to a named pipe, a device or a socket, whose open or read waits forever
// or never ends. Only regular files are opened; the open itself never waits, so a file
// swapped for a pipe after a check cannot hang the caller either; and no more than a
// bound is ever read. Each kind of file has its bound, named where its reader lives.

// The largest picture file that is read: icons, theme pictures, covers, chosen images.
inline constexpr qint64 maximumPictureBytes = 64 * 1024 * 1024;
// The largest text file of the desktop that is read: desktop entries, key files, lists of
// the desktop's settings and its recent files, a text shown in a preview.
inline constexpr qint64 maximumDesktopFileBytes = 16 * 1024 * 1024;

// Why a file was not read.
enum class Failure {
    none,
    missing, // nothing at the path, or a link to nothing
    notRegularFile, // a named pipe, socket, device or folder, itself or at the end of its links
    tooLarge, // more than the bound
    unreadable, // no access, a loop of links, an error while reading
};

// Whether a failure is a refusal (what lies there is no regular file, or too large), as
// opposed to nothing there or a read error: what a reader says in its log.
inline bool isRefusal(Failure failure) { return failure == Failure::notRegularFile || failure == Failure::tooLarge; }

// Whether `path` (links followed) is a regular file.
bool isRegularFile(const QString& path);

// Why what lies at `path` (links followed) must not be opened at all: it is a named pipe,
// a socket or a device, whose open or read may wait forever or never end ("<path> is not
// a regular file (a named pipe)"). None for a regular file, a folder or nothing. For files
// that others open after this check (a lock file); a reader of its own opens with `open`.
std::optional<QString> specialFile(const QString& path);

// Opens the regular file at `path` for reading into `file`. False, with the reason in
// `error` (which names the path) and its kind in `failure`, when `path` is anything else,
// holds more than `maximumBytes` or cannot be opened. The opened file has no name: a
// reader that goes by the suffix (an image reader's format) is given it by the caller.
bool open(QFile& file, const QString& path, qint64 maximumBytes, QString* error = nullptr, Failure* failure = nullptr);

// The content of the regular file at `path`; absent, with the reason in `error`, when
// it cannot be opened as above or holds more than `maximumBytes` by the end of the read.
std::optional<QByteArray> read(const QString& path, qint64 maximumBytes, QString* error = nullptr, Failure* failure = nullptr);

// The open descriptor of the regular file at `path` (close-on-exec, reads never wait),
// for readers that take a descriptor (an archive reader); -1 as `open` fails. The caller
// closes it.
int openDescriptor(const QString& path, qint64 maximumBytes, QString* error = nullptr, Failure* failure = nullptr);

} // namespace palvo::outside_files

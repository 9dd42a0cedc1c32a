#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace palvo::outside_files {

// Files that someone else named: a desktop entry's icon, a theme's pictures, a plug-in's
// manifest, a player's artwork, the state file another process left. Such a path may
// lead to a named pipe, a device or a socket, whose open or read waits forever or never
// ends. Only regular files are opened; the open itself never waits, so a file swapped
// for a pipe after a check cannot hang the caller either; and no more than a bound is
// ever read.

// The largest picture file that is read: icons, theme pictures, covers, chosen images.
inline constexpr qint64 maximumPictureBytes = 64 * 1024 * 1024;

// Whether `path` (links followed) is a regular file.
bool isRegularFile(const QString& path);

// Opens the regular file at `path` for reading into `file`. False, with the reason in
// `error`, when `path` is anything else, holds more than `maximumBytes` or cannot be
// opened. The opened file has no name: a reader that goes by the suffix (an image
// reader's format) is given it by the caller.
bool open(QFile& file, const QString& path, qint64 maximumBytes, QString* error = nullptr);

// The content of the regular file at `path`; absent, with the reason in `error`, when
// it cannot be opened as above or holds more than `maximumBytes` by the end of the read.
std::optional<QByteArray> read(const QString& path, qint64 maximumBytes, QString* error = nullptr);

} // namespace palvo::outside_files

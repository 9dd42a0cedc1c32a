#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace palvo {

// Zip archives through libarchive. Archives come from outside, so unpacking checks every
// entry before anything is written, and writing never follows a link.

struct ZipUnpackLimits {
    // Bytes actually unpacked, over all entries (not what the archive claims).
    qint64 maxTotalBytes = 64 * 1024 * 1024;
    int maxEntries = 4096;
    // The archive file itself: twice what it may unpack to leaves room for any headers.
    qint64 maxArchiveBytes = 128 * 1024 * 1024;
};

// Unpacks the zip archive at `archivePath` into the existing folder `destination`. The
// archive is opened without waiting and only as a regular file of at most the limit: a
// pipe, a socket or a device under an archive's name (a later start may hand over any
// path) is refused at once, before anything is read.
// Only plain files and folders are accepted, at relative paths without ".." components;
// an absolute path, a symbolic or hard link, a device, pipe or socket, more entries or
// more unpacked bytes than the limits allow refuse the archive. Returns none on success,
// else a description of what was wrong; what was unpacked before the refusal stays in
// `destination` (which the caller removes), and nothing is ever written outside it.
std::optional<QString> unpackZip(const QString& archivePath, const QString& destination, const ZipUnpackLimits& limits = {});

// Writes a zip archive of `folder` to `output`: the folder itself as the one top-level
// entry (named after it), then its folders and plain files, in name order. Symbolic
// links and anything else that is neither a plain file nor a folder are left out; a file
// larger than an archive may unpack to (ZipUnpackLimits) fails the archive.
// Returns none on success, else a description of the failure.
std::optional<QString> writeZipOfFolder(const QString& folder, QIODevice& output);

} // namespace palvo

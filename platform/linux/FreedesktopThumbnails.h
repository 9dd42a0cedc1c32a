#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace palvo {

// The thumbnails file managers keep under <XDG cache home>/thumbnails, as the desktop's
// thumbnailers name them: a PNG named by the MD5 of the file's URI, in a
// folder per size (normal 128, large 256, x-large 512, xx-large 1024 pixels), which
// records the URI and the file's modification time it was made from. Reads the disk:
// call it off the main thread. Safe from any thread.
namespace FreedesktopThumbnails {

// The session's thumbnail cache folder.
QString cacheFolder();
// The file's URI as thumbnailers write it.
QByteArray fileURI(const QString& path);
// The file name of a URI's thumbnail ("<md5 in hex>.png").
QString thumbnailName(const QByteArray& uri);

// The cached thumbnail of the file at `path`: from the smallest size folder whose
// pictures have at least `pixelSize` pixels, else the next smaller; only a thumbnail
// made from this file as it is now (its URI and modification time), never one of an
// older version. None when there is no such thumbnail.
std::optional<QImage> cached(const QString& path, int pixelSize, const QString& folder = cacheFolder());

} // namespace FreedesktopThumbnails

} // namespace palvo

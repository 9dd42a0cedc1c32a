#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace palvo {

// Thumbnails of files as a file manager shows them: the one the desktop's thumbnail
// cache holds for the file as it is now, else one made without an outside previewer: an
// image file scaled down from its own picture (read at the thumbnail's size, not decoded
// whole), a text file as a page with its first lines. Safe on any thread; the menus make
// them on a background queue.
namespace FileThumbnails {

// Fits `box` (pixels); a null image for files of other kinds or that cannot be read.
QImage make(const QString& path, QSize box);

} // namespace FileThumbnails

} // namespace palvo

#pragma once

#include "foundation/OutsideFiles.h"

#include <QFile>
#include <QImageReader>

#include <memory>

namespace palvo {

// A picture file that someone else named (an icon, a theme's picture), opened for
// reading as `outside_files::open` opens it, with its reader.
//
// The reader takes the handler of the format the file's extension names, and goes by
// the content only where that handler cannot read the file (a picture named for another
// format, or for none). A reader left to guess asks every image plugin first, which
// loads each one with the libraries it links.
struct PictureFile {
    QFile file;
    QImageReader reader;

    // Null where `path` is not a regular file of at most `maximumBytes` or cannot be opened.
    static std::unique_ptr<PictureFile> open(const QString& path, qint64 maximumBytes = outside_files::maximumPictureBytes);

    // Whether the picture is a drawing (SVG), drawn at any size asked for.
    bool isDrawing() const;

    // The picture, as `reader` reads it with the size and options set on it.
    //
    // A drawing (SVG) is drawn on a thread that ends with the drawing: the fonts its text
    // loads stay in the font cache of the thread that draws, for as long as that thread
    // lives (for one icon with a line of text: a face, its tables and shaping data, about
    // half a megabyte), and go with it. Where no thread can be started, it is drawn here.
    QImage read();
};

} // namespace palvo

/*
 * Opens an image with the decoder its suffix names, or one found by content, and decodes it on
 * request. The reader only borrows a pointer to the file, so both live in one heap object.
 */
#include "platform/PictureFiles.h"

#include <QFileInfo>

#include <system_error>
#include <thread>

namespace palvo {

std::unique_ptr<PictureFile> PictureFile::open(const QString& path, qint64 maximumBytes)
{
    auto picture = std::make_unique<PictureFile>();
    if (!outside_files::open(picture->file, path, maximumBytes))
        return nullptr;
    QImageReader& reader = picture->reader;
    reader.setDevice(&picture->file);
    // Lower-cased, so "ICON.PNG" is tried as "png".
    reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead()) {
        // Set again, the device drops the handler that could not read it; without a
        // format, the reader goes by the content.
        picture->file.seek(0);
        reader.setDevice(&picture->file);
        reader.setFormat({});
        reader.setAutoDetectImageFormat(true);
    }
    return picture;
}

bool PictureFile::isDrawing() const
{
    const QByteArray format = reader.format();
    return format == "svg" || format == "svgz";
}

QImage PictureFile::read()
{
    if (!isDrawing())
        return reader.read();
    QImage image;
    try {
        // Joined at once: the thread writes to a local, and the reader is never used by two
        // threads together.
        std::thread([this, &image] { image = reader.read(); }).join();
    } catch (const std::system_error&) {
        // A failed start throws before the lambda runs, so the reader has consumed nothing.
        return reader.read();
    }
    return image;
}

} // namespace palvo

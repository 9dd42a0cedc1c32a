/*
 * Sorts a previewed item into image, text or icon once, in preview(), and stores that choice with
 * the title and text that the getters return. State is complete before changed() goes out, and
 * previewRequested() follows last, so its listeners find the new item already in place.
 * imageSource() and contentSize() work from the stored kind and URL on each call.
 */
#include "tiles/FolderQuickLookController.h"

#include "dock_model/IconCacheService.h"
#include "folders/FolderAccessService.h"
#include "platform/PictureFiles.h"
#include "tiles/TileImages.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>

#include <limits>
#include <memory>

namespace palvo {

bool FolderQuickLookController::isTextFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    static const QMimeDatabase mimes;
    // Subtypes count too: C++ source, for instance, inherits text/plain.
    return mimes.mimeTypeForFile(info).inherits(QStringLiteral("text/plain"));
}

void FolderQuickLookController::preview(const QUrl& url)
{
    previewURL_ = url;
    const QString path = url.toLocalFile();
    title_ = FolderAccessService::displayName(url);
    // Without this, text from an earlier preview would stay behind an image or icon.
    text_.clear();
    // The item may be a pipe or a device under any name: it is looked into only as a
    // regular file, and never waited on.
    const std::unique_ptr<PictureFile> picture = IconCacheService::isImageFile(url) ? PictureFile::open(path) : nullptr;
    // An image that cannot be decoded falls through to the text and icon cases.
    if (picture && picture->reader.canRead()) {
        kind_ = QStringLiteral("image");
    } else if (isTextFile(path)) {
        kind_ = QStringLiteral("text");
        QFile file;
        if (outside_files::open(file, path, std::numeric_limits<qint64>::max())) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            // The cut is by bytes and may split a UTF-8 character; the decoder holds back the
            // incomplete tail.
            text_ = decoder(file.read(textPreviewBytes));
        }
    } else {
        kind_ = QStringLiteral("icon");
    }
    isPresented_ = true;
    emit changed();
    emit previewRequested();
}

void FolderQuickLookController::close()
{
    if (!isPresented_)
        return;
    isPresented_ = false;
    emit changed();
}

QUrl FolderQuickLookController::imageSource() const
{
    if (!previewURL_)
        return {};
    if (kind_ == QStringLiteral("image"))
        return *previewURL_;
    return TileImageRequest { TileImageRequest::Source::preview, previewURL_->toLocalFile() }.url();
}

QSizeF FolderQuickLookController::contentSize() const
{
    if (kind_ == QStringLiteral("image") && previewURL_) {
        const std::unique_ptr<PictureFile> picture = PictureFile::open(previewURL_->toLocalFile());
        QSizeF size = picture ? QSizeF(picture->reader.size()) : QSizeF();
        if (size.isEmpty())
            return { 480, 360 };
        if (size.width() > 720 || size.height() > 540)
            size.scale(QSizeF(720, 540), Qt::KeepAspectRatio);
        // A 2000 x 100 image scales to 720 x 36, then grows to 720 x 160.
        return size.expandedTo(QSizeF(240, 160));
    }
    if (kind_ == QStringLiteral("text"))
        return { 560, 420 };
    return { 320, 260 };
}

} // namespace palvo

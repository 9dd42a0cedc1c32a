#include "tiles/FolderQuickLookController.h"

#include "dock_model/IconCacheService.h"
#include "folders/FolderAccessService.h"
#include "tiles/TileImages.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

namespace palvo {

bool FolderQuickLookController::isTextFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    static const QMimeDatabase mimes;
    return mimes.mimeTypeForFile(info).inherits(QStringLiteral("text/plain"));
}

void FolderQuickLookController::preview(const QUrl& url)
{
    previewURL_ = url;
    const QString path = url.toLocalFile();
    title_ = FolderAccessService::displayName(url);
    text_.clear();
    if (IconCacheService::isImageFile(url) && QImageReader(path).canRead()) {
        kind_ = QStringLiteral("image");
    } else if (isTextFile(path)) {
        kind_ = QStringLiteral("text");
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QStringDecoder decoder(QStringDecoder::Utf8);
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
        QSizeF size = QImageReader(previewURL_->toLocalFile()).size();
        if (size.isEmpty())
            return { 480, 360 };
        if (size.width() > 720 || size.height() > 540)
            size.scale(QSizeF(720, 540), Qt::KeepAspectRatio);
        return size.expandedTo(QSizeF(240, 160));
    }
    if (kind_ == QStringLiteral("text"))
        return { 560, 420 };
    return { 320, 260 };
}

} // namespace palvo

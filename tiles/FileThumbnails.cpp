#include "tiles/FileThumbnails.h"

#include "platform/DesktopIcons.h"
#include "platform/PictureFiles.h"
#include "platform/Platform.h"
#include "tiles/FolderQuickLookController.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>

#include <limits>
#include <memory>

namespace palvo::FileThumbnails {

namespace {

QImage fitted(QImage image, QSize box)
{
    return image.width() > box.width() || image.height() > box.height() ? image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                                                        : image;
}

QImage imageThumbnail(const QString& path, QSize box)
{
    // Only a regular file within the picture bound: a pipe under a picture's name would
    // hold the thumbnail's thread for good.
    const std::unique_ptr<PictureFile> picture = PictureFile::open(path);
    if (!picture)
        return {};
    QImageReader& reader = picture->reader;
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    QSize size = reader.size();
    if (size.isValid() && (size.width() > box.width() || size.height() > box.height())) {
        size.scale(box, Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    QImage image = picture->read();
    if (image.isNull())
        return {};
    return fitted(std::move(image), box);
}

// A portrait page holding the first lines of the text.
QImage textThumbnail(const QString& path, QSize box)
{
    QFile file;
    if (!outside_files::open(file, path, std::numeric_limits<qint64>::max()))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.read(4096));
    QSize page(box.height() * 3 / 4, box.height());
    if (page.width() > box.width())
        page = QSize(box.width(), box.width() * 4 / 3);
    if (page.isEmpty())
        return {};
    QImage image(page, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.addRoundedRect(QRectF(0.5, 0.5, page.width() - 1, page.height() - 1), page.width() * 0.04, page.width() * 0.04);
    painter.fillPath(sheet, Qt::white);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawPath(sheet);
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(std::max(4, page.height() / 22));
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    const int margin = std::max(3, page.width() / 12);
    painter.drawText(QRect(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, text);
    painter.end();
    return image;
}

} // namespace

QImage make(const QString& path, QSize box)
{
    // Only plain files have pictures made of them: reading a named pipe waits for a
    // writer that may never come.
    if (box.isEmpty() || !QFileInfo(path).isFile())
        return {};
    // The desktop's file manager may have made one already (of a video, a document, a
    // large photo): reading it is cheaper than making it again.
    if (const auto desktop = Platform::find<DesktopIcons>())
        if (std::optional<QImage> cached = desktop->thumbnail(path, std::max(box.width(), box.height())))
            return fitted(std::move(*cached), box);
    if (QImage image = imageThumbnail(path, box); !image.isNull())
        return image;
    if (FolderQuickLookController::isTextFile(path))
        return textThumbnail(path, box);
    return {};
}

} // namespace palvo::FileThumbnails

#include <gio/gio.h>

#include "platform/linux/FreedesktopThumbnails.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

namespace palvo::FreedesktopThumbnails {

namespace {

struct SizeFolder {
    const char* name;
    int pixels;
};
constexpr SizeFolder kSizes[] = { { "normal", 128 }, { "large", 256 }, { "x-large", 512 }, { "xx-large", 1024 } };

} // namespace

QString cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

QByteArray fileURI(const QString& path)
{
    // GLib escapes a path as every thumbnailer of this desktop does; the name must match
    // byte for byte.
    const QByteArray absolute = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    char* uri = g_filename_to_uri(absolute.constData(), nullptr, nullptr);
    if (!uri)
        return {};
    QByteArray result(uri);
    g_free(uri);
    return result;
}

QString thumbnailName(const QByteArray& uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
}

std::optional<QImage> cached(const QString& path, int pixelSize, const QString& folder)
{
    const QFileInfo info(path);
    if (!info.isFile() || folder.isEmpty())
        return std::nullopt;
    const QByteArray uri = fileURI(path);
    if (uri.isEmpty())
        return std::nullopt;
    const QString name = thumbnailName(uri);
    const qint64 modified = info.lastModified().toSecsSinceEpoch();
    // The first size large enough, then the smaller ones from the largest down, then the
    // larger ones.
    QList<const SizeFolder*> order;
    for (const auto& size : kSizes)
        if (size.pixels >= pixelSize)
            order.append(&size);
    QList<const SizeFolder*> smaller;
    for (const auto& size : kSizes)
        if (size.pixels < pixelSize)
            smaller.prepend(&size);
    order = order.mid(0, 1) + smaller + order.mid(1);
    for (const SizeFolder* size : order) {
        const QString file = folder + u'/' + QLatin1String(size->name) + u'/' + name;
        if (!QFileInfo::exists(file))
            continue;
        // The recorded keys hold colons, which the reader's own text lookup cannot take:
        // the picture's texts are read with it.
        QImage image(file, "png");
        if (image.isNull())
            continue;
        // A thumbnail of another file (a collision) or of an older version is not this file's.
        if (image.text(QStringLiteral("Thumb::URI")).toUtf8() != uri)
            continue;
        bool ok = false;
        const auto recorded = static_cast<qint64>(image.text(QStringLiteral("Thumb::MTime")).toDouble(&ok));
        if (ok && recorded == modified)
            return image;
    }
    return std::nullopt;
}

} // namespace palvo::FreedesktopThumbnails

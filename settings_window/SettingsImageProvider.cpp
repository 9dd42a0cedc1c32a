/*
 * Serves the icons that QML asks for by URL and also builds those URLs, so requestImage() and the
 * two static functions must agree on the path layout. Keys are percent-encoded going out and
 * decoded coming in. An unknown prefix or row kind yields a null image.
 */
#include "settings_window/SettingsImageProvider.h"

#include "settings_window/AppIconsPane.h"
#include "settings_window/AppSettingsEntries.h"

namespace palvo {

SettingsImageProvider::SettingsImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage SettingsImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QImage image;
    if (id.startsWith(QStringLiteral("app/")))
        image = settingsAppIcon(QUrl::fromPercentEncoding(id.mid(4).toUtf8()));
    if (id.startsWith(QStringLiteral("override/"))) {
        // The key comes last: a folder path may hold slashes.
        const QString kind = id.section(QLatin1Char('/'), 1, 1);
        const QString key = id.section(QLatin1Char('/'), 3);
        if (const auto rowKind = iconOverrideRowKind(kind))
            image = iconOverridePreview(*rowKind, QUrl::fromPercentEncoding(key.toUtf8()));
    }
    // Fits the image inside the requested box: 128x128 asked for at 32x64 comes out as 32x32.
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

QUrl SettingsImageProvider::appIconSource(const QString& bundleIdentifier)
{
    return QUrl(QStringLiteral("image://%1/app/%2").arg(QLatin1StringView(kName), QString::fromUtf8(QUrl::toPercentEncoding(bundleIdentifier))));
}

QUrl SettingsImageProvider::overridePreviewSource(const QString& kind, const QString& key, quint64 revision)
{
    // One arg() call fills all markers in a single pass, so an encoded slash, "%2F", in the key is
    // not mistaken for "%2".
    return QUrl(QStringLiteral("image://%1/override/%2/%3/%4")
                    .arg(QLatin1StringView(kName), kind, QString::number(revision), QString::fromUtf8(QUrl::toPercentEncoding(key))));
}

} // namespace palvo

#include "settings_window/SettingsImageProvider.h"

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

} // namespace palvo

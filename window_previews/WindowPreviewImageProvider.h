#pragma once

#include <QQuickImageProvider>

namespace palvo {

// Serves the cached window pictures to QML as "image://windowpreview/<preview id>/<n>",
// `n` being a generation the view model bumps when the caches change so bindings reload.
// An open window's picture, or a minimized window's (its open picture when it has no
// other); an empty image when the caches hold none. "image://windowpreview/app/<bundle
// identifier>" is the application's icon, which a card without a picture shows.
class WindowPreviewImageProvider final : public QQuickImageProvider {
public:
    static constexpr const char* providerID = "windowpreview";

    WindowPreviewImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    static QString source(const QString& previewIdentifier, bool minimized, quint64 generation);
    static QString appIconSource(const QString& bundleIdentifier);
};

} // namespace palvo

#pragma once

#include <QQuickImageProvider>
#include <QUrl>

namespace palvo {

// Images of the settings panes under "image://palvo-settings/": "app/<bundle identifier>"
// is the application's icon from the shared icon cache; "override/<row kind>/<revision>/<key>"
// is the preview of an icon override row (the revision makes a changed row load again).
class SettingsImageProvider final : public QQuickImageProvider {
public:
    static constexpr const char* kName = "palvo-settings";

    SettingsImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    static QUrl appIconSource(const QString& bundleIdentifier);
    static QUrl overridePreviewSource(const QString& kind, const QString& key, quint64 revision);
};

} // namespace palvo

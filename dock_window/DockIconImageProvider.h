#pragma once

#include <QQuickImageProvider>

namespace palvo {

// Serves "image://palvo-icon/bundle/<bundle identifier>": an application's icon from the
// shared icon cache (fetched from the workspace and cached on first use). Icons are
// kept at the largest size a tile is drawn, so the scene graph only ever scales them
// down; nothing is decoded again when a tile changes size.
class DockIconImageProvider final : public QQuickImageProvider {
public:
    static constexpr const char* providerID = "palvo-icon";

    DockIconImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace palvo

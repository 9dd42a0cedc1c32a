#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace palvo {

// The view that draws the faces of tiles carrying widgets (widget tiles, applications
// showing a widget, smart stacks). The widget views install theirs; without one such
// tiles keep their plain placeholder face. The view is given `tileId`, `tile` (the
// `Tile`), `cornerRadius` and `renderedSpan`.
class TileWidgetFace : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl source READ source CONSTANT)

public:
    static void setSource(const QUrl& source);
    static QUrl source();
};

} // namespace palvo

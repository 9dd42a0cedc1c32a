#pragma once

#include "settings_store/DockSettingsService.h"

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The dock background's context menu for the dock's root view: a secondary click (or a
// Control-click) on the dock's background opens the dock's own menu at the pointer,
// outside the chrome on the side facing away from the dock's screen edge. Main thread only.
class DockBackgroundMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DockBackgroundMenuModel(QObject* parent = nullptr);

    // A click of `button` with the keyboard modifiers at the point in Qt's global
    // coordinates; true when it opened the menu.
    // `chrome` is the chrome's frame in the same coordinates.
    Q_INVOKABLE bool open(int button, int modifiers, QPointF globalPoint, QRectF chrome = QRectF());

    // What the menu pops against: the chrome's breadth at the click, so that the menu
    // stands beside the chrome, never over it. A chrome without a size leaves the point.
    static QRect anchor(QPointF globalPoint, const QRectF& chrome, ResolvedDockWindowPosition edge);

    static bool isSecondaryClick(int button, int modifiers);
};

} // namespace palvo

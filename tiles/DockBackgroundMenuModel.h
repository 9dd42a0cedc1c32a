#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The dock background's context menu for the dock's root view: a secondary click (or a
// Control-click) on the dock's background opens the dock's own menu at the pointer,
// against the edge facing away from the dock's screen edge. Main thread only.
class DockBackgroundMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DockBackgroundMenuModel(QObject* parent = nullptr);

    // A click of `button` with the keyboard modifiers at the point in Qt's global
    // coordinates; true when it opened the menu.
    Q_INVOKABLE bool open(int button, int modifiers, QPointF globalPoint);

    static bool isSecondaryClick(int button, int modifiers);
};

} // namespace palvo

#pragma once

#include "dock_model/model/ContextAction.h"
#include "tiles/TileNeighbours.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace palvo {

// The small round "more actions" button of the window previews and the switcher: a plain
// click opens the owner's menu against the button's edge. The owner (in C++) gives the
// entries as a function of the modifier keys held at the click. Main thread only.
class MoreActionsButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString help READ help CONSTANT)
    Q_PROPERTY(int triggerCount READ triggerCount NOTIFY triggerCountChanged)

public:
    using ActionProvider = std::function<QList<ContextAction>(quint64 modifierFlags)>;

    explicit MoreActionsButtonModel(QObject* parent = nullptr);

    QString help() const;
    int triggerCount() const { return triggerCount_; }

    void setActionProvider(ActionProvider provider) { actionProvider_ = std::move(provider); }
    void setPreferredEdge(RectEdge edge) { preferredEdge_ = edge; }
    void setOnPresentationChanged(std::function<void(bool)> callback) { onPresentationChanged_ = std::move(callback); }
    // Whether the menu holds the dock shown: only a button inside the dock window does.
    void setHoldsDock(bool holds) { holdsDock_ = holds; }

    // A click on the button, its rectangle in Qt's global coordinates: one menu, with the
    // modifier keys held now. False when it opened none (no entries, or no window).
    Q_INVOKABLE bool click(QPointF globalTopLeft, QSizeF size, bool inWindow = true);
    // The same with the modifier keys given (tests).
    bool click(QPointF globalTopLeft, QSizeF size, bool inWindow, Qt::KeyboardModifiers modifiers);

signals:
    void triggerCountChanged();

private:
    ActionProvider actionProvider_;
    RectEdge preferredEdge_ = RectEdge::maxY;
    std::function<void(bool)> onPresentationChanged_;
    bool holdsDock_ = false;
    int triggerCount_ = 0;
};

} // namespace palvo

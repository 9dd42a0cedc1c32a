#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace palvo {

// Whether a pointer button is down or a touch is on the screen, anywhere in the
// application. The items holding a tile's tap and drag handlers (and the dock
// background's) are enabled only then: for every move of a hovering pointer the scene
// asks each handler of every enabled item whether it wants the point (its bounds, how far
// the point travelled, the platform's drag distance), which cost more than the rest of a
// hover move together, for gestures that all begin with a press. The state turns on as a
// press or touch arrives, before any item sees it, and off once the release has been
// delivered.
class TilePointerButtons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool down READ down NOTIFY downChanged)

public:
    // The one instance, shared by every engine; it watches the application's events from
    // its first use.
    static TilePointerButtons& shared();
    static TilePointerButtons* create(QQmlEngine* engine, QJSEngine*);

    bool down() const { return down_; }

signals:
    void downChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TilePointerButtons();
    void setDown(bool value);
    // After the release in hand has reached its items.
    void settleAfterRelease();

    bool down_ = false;
    bool mouseDown_ = false;
    bool touchDown_ = false;
};

} // namespace palvo

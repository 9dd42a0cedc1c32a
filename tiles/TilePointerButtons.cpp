#include "tiles/TilePointerButtons.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

namespace palvo {

TilePointerButtons& TilePointerButtons::shared()
{
    static QPointer<TilePointerButtons> instance;
    if (!instance)
        instance = new TilePointerButtons;
    return *instance;
}

TilePointerButtons* TilePointerButtons::create(QQmlEngine*, QJSEngine*)
{
    TilePointerButtons& instance = shared();
    // Every engine shares it; none may delete it.
    QQmlEngine::setObjectOwnership(&instance, QQmlEngine::CppOwnership);
    return &instance;
}

TilePointerButtons::TilePointerButtons()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        // Gone with the application, which outlives every view.
        setParent(app);
    }
}

bool TilePointerButtons::eventFilter(QObject* watched, QEvent* event)
{
    // A window receives each press and release first; the copies it hands to its items
    // tell nothing new.
    if (!watched->isWindowType())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        mouseDown_ = true;
        setDown(true);
        break;
    case QEvent::MouseMove:
        // A move with no button down: a press it knew of ended outside the application.
        mouseDown_ = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        if (mouseDown_ || !touchDown_)
            setDown(mouseDown_ || touchDown_);
        break;
    case QEvent::MouseButtonRelease:
        mouseDown_ = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        settleAfterRelease();
        break;
    case QEvent::TouchBegin:
        touchDown_ = true;
        setDown(true);
        break;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touchDown_ = false;
        settleAfterRelease();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TilePointerButtons::settleAfterRelease()
{
    // The release still has to reach the handlers that took the press.
    QTimer::singleShot(0, this, [this] { setDown(mouseDown_ || touchDown_); });
}

void TilePointerButtons::setDown(bool value)
{
    if (down_ == value)
        return;
    down_ = value;
    emit downChanged();
}

} // namespace palvo

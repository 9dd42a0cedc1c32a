#include "dock_window/TileDragKeyMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace palvo {

TileDragKeyMonitor::TileDragKeyMonitor(Handler handler, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
{
}

TileDragKeyMonitor::~TileDragKeyMonitor() { removeMonitor(); }

void TileDragKeyMonitor::installMonitor()
{
    if (installedOn_)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    application->installEventFilter(this);
    installedOn_ = application;
}

void TileDragKeyMonitor::removeMonitor()
{
    if (!installedOn_)
        return;
    installedOn_->removeEventFilter(this);
    installedOn_ = nullptr;
}

bool TileDragKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // The application sees each key press once for every object it is sent to (the
    // window, then the item with the focus): only the window's copy counts.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() && handler_)
        return handler_(static_cast<const QKeyEvent&>(*event));
    return QObject::eventFilter(watched, event);
}

bool isPlainSpacePress(int key, Qt::KeyboardModifiers modifiers, bool capsLock)
{
    const Qt::KeyboardModifiers any = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier
        | Qt::KeypadModifier | Qt::GroupSwitchModifier;
    return key == Qt::Key_Space && !(modifiers & any) && !capsLock;
}

bool isCapsLockOn(const QKeyEvent& event)
{
    // X11 and xkb both keep the lock modifier in the second bit of the state.
    constexpr quint32 lockMask = 0x2;
    return (event.nativeModifiers() & lockMask) != 0;
}

} // namespace palvo

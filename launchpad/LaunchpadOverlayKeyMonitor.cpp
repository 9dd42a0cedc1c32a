/*
 * Watches the events of the whole application and offers the key presses addressed to one window
 * to a handler, whose answer decides whether a press travels on. The filter sits on the
 * application object from start() to stop(), so it sees events for other objects too and lets them
 * through.
 */
#include "launchpad/LaunchpadOverlayKeyMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace palvo {

LaunchpadOverlayKeyMonitor::LaunchpadOverlayKeyMonitor(QWindow* window, KeyDownHandler handler)
    : window_(window)
    , handler_(std::move(handler))
{
}

LaunchpadOverlayKeyMonitor::~LaunchpadOverlayKeyMonitor() { stop(); }

void LaunchpadOverlayKeyMonitor::start()
{
    // Without an application object installed_ stays false, so a later start() can still install
    // the filter.
    if (installed_ || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
}

void LaunchpadOverlayKeyMonitor::stop()
{
    if (!installed_)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    installed_ = false;
}

bool LaunchpadOverlayKeyMonitor::isMeantForLaunchpad(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Left goes to the launchpad, Shift+Left to the text field. KeypadModifier is not in the
        // mask, so an arrow that carries it still counts as plain.
        return !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    default:
        return true;
    }
}

bool LaunchpadOverlayKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // A press reaches the window first and is then passed to its focused item; the
    // monitor answers it at the window, once.
    if (event->type() != QEvent::KeyPress || !window_ || watched != window_.data() || !handler_)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!isMeantForLaunchpad(key->key(), key->modifiers()))
        return false;
    return handler_(*key);
}

} // namespace palvo

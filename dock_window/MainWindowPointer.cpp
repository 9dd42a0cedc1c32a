// The dock window's visibility, and the pointer over it: the chrome band, magnification
// tracking, and the window's own events.

#include "dock_window/MainWindow.h"

#include "dock_model/DockLayoutService.h"
#include "dock_model/DockMagnificationService.h"
#include "dock_window/DockDropTarget.h"
#include "dock_window/DockVisibility.h"
#include "dock_window/MainWindowViewModel.h"
#include "foundation/HeapTrim.h"
#include "settings_store/DockSettingsService.h"
#include "tiles/TileNeighbours.h"

#include <QEnterEvent>
#include <QMouseEvent>

namespace palvo {

// ---- Visibility ----

MainWindow::VisibilityState MainWindow::visibilityState() const { return visibility_->state(); }

void MainWindow::setVisibilityState(VisibilityState state, bool animated) { visibility_->setVisibilityState(state, animated); }

bool MainWindow::isAutohideActive() const { return visibility_->isAutohideActive(); }

void MainWindow::scheduleAutohide() { visibility_->scheduleAutohide(); }

void MainWindow::beginInteraction(quint64 holder) { visibility_->beginInteraction(holder); }

void MainWindow::endInteraction(quint64 holder) { visibility_->endInteraction(holder); }

int MainWindow::activeInteractionCount() const { return visibility_->activeInteractionCount(); }

void MainWindow::pointerEntered() { visibility_->pointerEntered(); }

void MainWindow::pointerExited() { visibility_->pointerExited(); }

// ---- Pointer ----

namespace {

// What the pointer or the keyboard does next (a press aside) comes after the move waiting
// for the scene, which sees them in the order they happened.
bool followsHeldMove(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Leave:
    case QEvent::DragEnter:
    case QEvent::Hide:
        return true;
    default:
        return false;
    }
}

} // namespace

bool MainWindow::isPointInsideChromeBand(Point hostPoint, Size hostSize) const
{
    const Size chrome = DockLayoutService::shared().chromeSize().get();
    if (!(chrome.width > 0) || !(chrome.height > 0))
        return true;
    switch (resolvedDockWindowPosition()) {
    case ResolvedDockWindowPosition::left:
        return hostPoint.x <= chrome.width;
    case ResolvedDockWindowPosition::right:
        return hostPoint.x >= hostSize.width - chrome.width;
    case ResolvedDockWindowPosition::top:
    case ResolvedDockWindowPosition::bottom:
        break;
    }
    return hostPoint.y >= hostSize.height - chrome.height;
}

void MainWindow::trackMagnification(QPointF windowPoint)
{
    const Rect host = viewModel_->hostArea();
    const Point inHost { windowPoint.x() - host.x(), windowPoint.y() - host.y() };
    // The pointer is kept in window coordinates, the space of the tile canvas frame.
    DockMagnificationService::shared().pointerMoved(Point { windowPoint.x(), windowPoint.y() },
        isPointInsideChromeBand(inHost, host.size));
}

bool MainWindow::event(QEvent* event)
{
    // A press comes without the move waiting before it: by now the pointer's device stands
    // pressed, and a buttonless move handed to the scene's pointer handlers then would
    // leave them half in a gesture. The press carries the pointer's place itself.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        movePacing_.drop();
    else if (followsHeldMove(event->type()))
        movePacing_.flush();
    switch (event->type()) {
    case QEvent::Expose:
        // Shown by the window manager (it manages the window by now): it takes its desktops.
        if (isExposed() && !wasExposed_) {
            applyCollectionBehavior();
            // The band can be reserved once the window exists on the display.
            updateScreenReservation();
        }
        wasExposed_ = isExposed();
        break;
    case QEvent::Enter:
        pointerEntered();
        trackMagnification(static_cast<QEnterEvent*>(event)->position());
        break;
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        trackMagnification(move->position());
        if (localPointerMonitor_)
            followPointerScreen();
        if (movePacing_.hold(*move))
            return true;
        break;
    }
    case QEvent::Leave:
        pointerExited();
        DockMagnificationService::shared().pointerExited();
        // Hovering allocates (tooltips, magnified frames); what it left behind goes back.
        HeapTrimmer::shared().trimSoon();
        break;
    // A drag from another application reaching the dock (its strip, when hidden) shows it
    // for as long as the drag stays over it.
    case QEvent::DragEnter:
        pointerEntered();
        visibility_->setDraggingIn(true);
        if (dropTarget_)
            return dropTarget_->handleDragEvent(event);
        break;
    case QEvent::DragMove:
        if (dropTarget_)
            return dropTarget_->handleDragEvent(event);
        break;
    case QEvent::DragLeave:
    case QEvent::Drop:
        pointerExited();
        visibility_->setDraggingIn(false);
        if (dropTarget_)
            return dropTarget_->handleDragEvent(event);
        break;
    default:
        break;
    }
    return QQuickView::event(event);
}

} // namespace palvo

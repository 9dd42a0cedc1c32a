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
    case QEvent::MouseMove:
        trackMagnification(static_cast<QMouseEvent*>(event)->position());
        if (localPointerMonitor_)
            followPointerScreen();
        break;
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

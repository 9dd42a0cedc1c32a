// Where the dock window stands: its screen, its frame and how it moves there, the space
// it reserves, the covered edge that reveals it, and the region that takes the pointer.

#include "dock_window/MainWindow.h"

#include "dock_model/DockLayoutService.h"
#include "dock_model/DockMagnificationService.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/DockVisibility.h"
#include "dock_window/MainWindowViewModel.h"
#include "dock_window/TileContainerViewModel.h"
#include "dock_window/TileDragController.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/PointerMonitor.h"
#include "platform/ScreenSpaceReservation.h"
#include "platform/WindowLayering.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileNeighbours.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

#include <cmath>

namespace palvo {

// ---- Frame ----

std::optional<Point> MainWindow::pointerLocation() const
{
    if (auto monitor = Platform::find<PointerMonitor>())
        return monitor->pointerLocation();
    const QPoint global = QCursor::pos();
    return Point { double(global.x()), firstScreenHeight() - global.y() };
}

std::optional<Screen> MainWindow::currentScreen() const
{
    // The screen the frame was last computed for (not `lastPointerScreenFrame_`, which a
    // change of the display target forgets and the pointer moves ahead of the frame).
    auto screens = Platform::find<Screens>();
    const Rect standing = computation_.screenFrame;
    if (!screens || standing.isEmpty())
        return std::nullopt;
    for (const Screen& screen : screens->screens())
        if (screen.frame == standing)
            return screen;
    return std::nullopt;
}

std::optional<Screen> MainWindow::targetScreen() const
{
    auto screens = Platform::find<Screens>();
    if (!screens)
        return std::nullopt;
    const DockWindowDisplayTarget target = PalvoPreferences::shared().windowDisplayTarget();
    return dockTargetScreen(screens->screens(), target,
        target == DockWindowDisplayTarget::displayContainingPointer ? pointerLocation() : std::nullopt, currentScreen(),
        screens->mainScreen());
}

void MainWindow::updateFrame(bool animated, std::optional<double> duration)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    DockSettingsService& dock = DockSettingsService::shared();

    DockFrameInputs in;
    in.screen = targetScreen();
    if (!in.screen)
        in.screen = currentScreen();
    if (!in.screen)
        if (auto screens = Platform::find<Screens>())
            in.screen = screens->mainScreen();
    in.edge = resolvedDockWindowPosition();
    in.axisSizing = prefs.effectiveWindowAxisSizing();
    in.overflow = prefs.overflowBehavior();
    in.insetTop = prefs.effectiveWindowContentInsetTop();
    in.insetLeading = prefs.effectiveWindowContentInsetLeading();
    in.insetBottom = prefs.effectiveWindowContentInsetBottom();
    in.insetTrailing = prefs.effectiveWindowContentInsetTrailing();
    in.tileSize = dock.effectiveTileSize();
    in.tileVerticalPadding = prefs.effectiveTileVerticalPadding();
    in.tileSpacing = prefs.effectiveTileSpacing();
    in.systemTileSize = dock.tileSize.get();
    in.largeSize = dock.largeSize.get();
    in.magnification = dock.magnification.get();
    // The tiles the container shows, the theme's insertions included, so that the chrome
    // is as long as its content; drop previews join with the drags.
    in.tiles = DockTileFeed::shared().shown().get().layout;
    in.hidden = visibility_->isHidden();
    in.statusBarThickness = in.screen ? screenStatusBarThickness(*in.screen) : 0;
    in.minimumWidth = minimumWidth;
    in.hiddenRevealThickness = hiddenRevealThickness;

    computation_ = computeDockFrame(in);
    lastPointerScreenFrame_ = computation_.screenFrame;

    DockLayoutService& layout = DockLayoutService::shared();
    layout.updateContentScale(computation_.contentScale);
    layout.setCompactsWidgetsForOverflow(computation_.compactsWidgets);
    layout.updateChromeSize(computation_.chromeSize);

    applyFrame(animated, duration, computation_.frame);
    updateScreenReservation();
    updateCoveredEdgeMonitor();
}

void MainWindow::updateCoveredEdgeMonitor()
{
    // A full-screen window stands above the dock's layer: shown over one, the dock leaves it.
    if (auto layering = Platform::find<WindowLayering>()) {
        const bool overFullScreen = visibility_->isHiddenByCoveringWindow() && visibility_->coveringWindows().fullscreen;
        if (overFullScreen || standsAboveFullScreen_) {
            standsAboveFullScreen_ = overFullScreen;
            layering->setAboveFullScreenWindows(*this, overFullScreen);
        }
    }
    if (!visibility_->isHiddenByCoveringWindow()) {
        coveredEdgeMonitor_.cancel();
        coveredEdgeMonitor_ = Cancellable();
        pointerAtCoveredEdge_ = false;
        return;
    }
    if (coveredEdgeMonitor_.isActive())
        return;
    auto monitor = Platform::find<PointerMonitor>();
    if (!monitor)
        return;
    QPointer<MainWindow> guard(this);
    coveredEdgeMonitor_ = monitor->monitorPointer([guard](Point location) {
        if (guard)
            guard->followPointerAtCoveredEdge(location);
    });
}

void MainWindow::followPointerAtCoveredEdge(Point location)
{
    // The part of the window on its screen: the strip of a hidden dock, or all of a shown one.
    Rect onScreen = frame_;
    if (!computation_.screenFrame.isEmpty())
        onScreen = frame_.intersection(computation_.screenFrame);
    const bool inside = !onScreen.isEmpty() && onScreen.contains(location);
    if (inside == pointerAtCoveredEdge_)
        return;
    pointerAtCoveredEdge_ = inside;
    // The window's own events may have told it already (where nothing lies above the strip).
    if (inside && !visibility_->isPointerInside())
        pointerEntered();
    else if (!inside && visibility_->isPointerInside())
        pointerExited();
}

void MainWindow::updateScreenReservation()
{
    auto reservation = Platform::find<ScreenSpaceReservation>();
    if (!reservation)
        return;
    // Read so that a change of the behaviour recomputes the frame and lands here.
    const bool resizesWindows = PalvoPreferences::shared().maximizedWindowBehavior() == MaximizedWindowBehavior::resizeWindow;
    // Where the window manager keeps reserved space free, the dock's band is kept free
    // so: maximized windows end at the dock and stay maximized. Elsewhere the window
    // reservation service moves them out of the way.
    if (!resizesWindows || visibility_->isHidden() || !reservation->isHonoured()) {
        reservesBand_ = false;
        reservation->release(*this);
        return;
    }
    ReservedScreenEdge edge = ReservedScreenEdge::bottom;
    switch (resolvedDockWindowPosition()) {
    case ResolvedDockWindowPosition::left:
        edge = ReservedScreenEdge::left;
        break;
    case ResolvedDockWindowPosition::right:
        edge = ReservedScreenEdge::right;
        break;
    case ResolvedDockWindowPosition::top:
    case ResolvedDockWindowPosition::bottom:
        break;
    }
    // Whether the window manager keeps the band free holds from now on, before the
    // window exists on the display to carry its strut.
    reservesBand_ = reservation->canReserve(edge, frame_);
    reservation->reserve(*this, edge, frame_);
}

void MainWindow::applyFrame(bool animated, std::optional<double> duration, const Rect& frame)
{
    frame_ = frame;
    if (animated && hasResolvedInitialFrame_) {
        const double seconds = dockFrameAnimationDuration(duration, DockSettingsService::shared().autohideTimeModifier.peek());
        frameAnimation_.stop();
        frameAnimation_.setDuration(static_cast<int>(std::lround(seconds * 1000)));
        animationFrom_ = standing_.isEmpty() ? geometry() : standing_;
        animationTo_ = frame.flipped(firstScreenHeight()).toQt().toRect();
        frameAnimation_.start();
        viewModel_->setWindowSize(frame.size);
        return;
    }
    const QRect target = frame.flipped(firstScreenHeight()).toQt().toRect();
    if (frameAnimation_.state() == QAbstractAnimation::Running && animationTo_ == target)
        return; // already on its way there: re-applying the same frame does not cut it short
    frameAnimation_.stop();
    applyGeometry(frame);
    if (!hasResolvedInitialFrame_) {
        hasResolvedInitialFrame_ = true;
        setOpacity(1);
    }
}

void MainWindow::applyGeometry(const Rect& frame)
{
    applyQtGeometry(frame.flipped(firstScreenHeight()).toQt().toRect());
    viewModel_->setWindowSize(frame.size);
}

void MainWindow::applyQtGeometry(const QRect& geometry)
{
    standing_ = geometry;
    setGeometry(geometry);
    // Sliding across an edge another screen lies beyond, the part on that screen stays cut
    // away at every step.
    if (cutToOwnScreen_ || partOnOwnScreen(geometry))
        updateInputRegion(false);
}

QRect MainWindow::slidingGeometry(const QRect& from, const QRect& to, double progress)
{
    const auto between = [progress](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * progress)); };
    return QRect(between(from.x(), to.x()), between(from.y(), to.y()), between(from.width(), to.width()), between(from.height(), to.height()));
}

std::optional<QRect> MainWindow::partOnOwnScreen(const QRect& geometry) const
{
    auto screens = Platform::find<Screens>();
    const Rect standing = computation_.screenFrame;
    if (!screens || standing.isEmpty() || geometry.isEmpty())
        return std::nullopt;
    const double flip = firstScreenHeight();
    const QRect own = standing.flipped(flip).toQt().toRect();
    bool reachesAnother = false;
    for (const Screen& screen : screens->screens())
        if (!(screen.frame == standing) && screen.frame.flipped(flip).toQt().toRect().intersects(geometry))
            reachesAnother = true;
    if (!reachesAnother)
        return std::nullopt;
    return geometry.intersected(own).translated(-geometry.topLeft());
}

void MainWindow::windowResized()
{
    viewModel_->setWindowSize(Size { double(width()), double(height()) });
}

Rect MainWindow::chromeInWindow() const
{
    return viewModel_->chromeArea().offsetBy(viewModel_->hostArea().x(), viewModel_->hostArea().y());
}

void MainWindow::updateInputRegion(bool keepPrevious)
{
    // Outside its chrome the window is clear, and a clear part of it must not take the
    // clicks meant for the windows behind it: the window is shaped to its chrome. The
    // compositor clips drawing to the same shape. A hidden dock keeps its whole
    // rectangle (its strip left on screen must take the pointer), and so does a dock
    // moving in or out (the pointer that revealed it stays inside while the window slides
    // under it) or one whose tile is dragged (the floating copy follows the pointer past
    // the chrome's ends).
    const Rect chrome = chromeInWindow();
    // The window's size it has or is animating to.
    const QRect window = QRectF(0, 0, frame_.width(), frame_.height()).toAlignedRect();
    QRect shape = chrome.toQt().toAlignedRect().intersected(window);
    const ResolvedDockWindowPosition edge = resolvedDockWindowPosition();
    // The shape reaches the screen edge: a pointer pressed against the edge, below the
    // chrome's inset, is over the dock.
    if (!shape.isEmpty()) {
        switch (edge) {
        case ResolvedDockWindowPosition::left:
            shape.setLeft(window.left());
            break;
        case ResolvedDockWindowPosition::right:
            shape.setRight(window.right());
            break;
        case ResolvedDockWindowPosition::top:
        case ResolvedDockWindowPosition::bottom:
            shape.setBottom(window.bottom());
            break;
        }
    }
    const bool moving = slidesForVisibility_ && frameAnimation_.state() == QAbstractAnimation::Running;
    QRegion region;
    // The strength eases in and out whenever the pointer crosses the chrome; only with
    // magnification on do tiles grow out of the chrome while it does.
    const bool magnified = DockSettingsService::shared().magnification.peek() && DockMagnificationService::shared().strength() > 0;
    const bool dragging = containerModel_ && containerModel_->tileDrag()->isActive();
    const bool shaped = !visibility_->isHidden() && !moving && !dragging && !shape.isEmpty();
    if (shaped && magnified && containerModel_) {
        // Magnified tiles grow out of the chrome, across to the window's far side and past
        // the chrome's ends: the window is drawn across its whole thickness, along the
        // chrome and as far past its ends as the magnified dock reaches. The pointer
        // sliding along the edge stays over the dock while it magnifies a tile; farther
        // on it leaves the dock to the windows there, as at rest.
        const MagnifiedReach reach = magnifiedReach(containerModel_->structure().metrics, DockSettingsService::shared().largeSize.peek());
        auto reaching = [&](double past) {
            QRect band = shape;
            const int along = static_cast<int>(std::ceil(past));
            if (isVerticalEdge(edge))
                band = QRect(window.left(), band.top() - along, window.width(), band.height() + 2 * along);
            else
                band = QRect(band.left() - along, window.top(), band.width() + 2 * along, window.height());
            return band.intersected(window);
        };
        // The shape holds while the chrome grows and shrinks under the pointer: only a
        // chrome that moved beyond it (a tile came or went) gives it a new place.
        const QRect needed = reaching(reach.pointerReach);
        if (inputRegion_.rectCount() == 1 && inputRegion_.boundingRect().contains(needed))
            region = inputRegion_;
        else if (const QRect drawn = reaching(reach.drawnReach); drawn != window)
            region = QRegion(drawn);
    } else if (shaped && shape != window) {
        region = QRegion(shape);
        // A chrome that shrinks animates from its old rectangle: keep both until it settled.
        if (keepPrevious && viewModel_->animatesChromeResize() && !inputRegion_.isEmpty()) {
            region |= inputRegion_;
            QPointer<MainWindow> guard(this);
            inputRegionSettle_ = RunLoop::main().schedule(MainWindowViewModel::chromeResizeAnimationDuration, [guard] {
                if (guard)
                    guard->updateInputRegion(false);
            });
        }
    }
    // A dock pushed across its edge onto a neighbouring screen shows, and takes the
    // pointer, only on its own screen: there it is hidden beyond the edge as elsewhere.
    const std::optional<QRect> own = partOnOwnScreen(standing_.isEmpty() ? frame_.flipped(firstScreenHeight()).toQt().toRect() : standing_);
    cutToOwnScreen_ = own.has_value();
    if (own) {
        const QRegion cut = region.isEmpty() ? QRegion(*own) : region.intersected(*own);
        region = cut.isEmpty() ? QRegion(*own) : cut;
    }
    if (region == inputRegion_) {
        stopAwaitingPopup();
        return;
    }
    // A compositor told of a new shape while a menu holds the pointer may leave the part
    // the shape gave up unpainted, black (xcompmgr does): the window keeps its shape until
    // the menus are closed.
    if (QWindow* popup = openPopupWindow()) {
        awaitPopupClosing(*popup);
        return;
    }
    stopAwaitingPopup();
    inputRegion_ = region;
    // Only the windowing systems that shape windows are asked to (others would warn).
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        setMask(region);
}

QWindow* MainWindow::openPopupWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->type() == Qt::Popup && window->isVisible())
            return window;
    return nullptr;
}

void MainWindow::awaitPopupClosing(QWindow& popup)
{
    if (awaitedPopup_ == &popup)
        return;
    stopAwaitingPopup();
    awaitedPopup_ = &popup;
    QPointer<MainWindow> guard(this);
    // Hidden or gone, the shape is the one wanted then (or another menu is awaited).
    const auto closed = [guard] {
        RunLoop::main().post([guard] {
            if (guard)
                guard->updateInputRegion(false);
        });
    };
    awaitedPopupConnections_ << connect(&popup, &QWindow::visibleChanged, this, [closed](bool visible) {
        if (!visible)
            closed();
    });
    awaitedPopupConnections_ << connect(&popup, &QObject::destroyed, this, closed);
}

void MainWindow::stopAwaitingPopup()
{
    for (const QMetaObject::Connection& connection : std::as_const(awaitedPopupConnections_))
        disconnect(connection);
    awaitedPopupConnections_.clear();
    awaitedPopup_.clear();
}

std::optional<Rect> MainWindow::chromeScreenFrame() const
{
    return dockChromeScreenFrame(frame_, DockLayoutService::shared().chromeSize().get(), resolvedDockWindowPosition());
}

void MainWindow::followPointerScreen()
{
    if (PalvoPreferences::shared().windowDisplayTarget.peek() != DockWindowDisplayTarget::displayContainingPointer)
        return;
    const std::optional<Screen> screen = targetScreen();
    if (screen) {
        if (lastPointerScreenFrame_ && *lastPointerScreenFrame_ == screen->frame)
            return;
        lastPointerScreenFrame_ = screen->frame;
    } else {
        if (!lastPointerScreenFrame_)
            return;
        lastPointerScreenFrame_.reset();
    }
    QPointer<MainWindow> guard(this);
    postToMain([guard] {
        if (!guard)
            return;
        guard->updateFrame(false);
        guard->visibility_->recheckCoveringWindows(true);
    });
}

} // namespace palvo

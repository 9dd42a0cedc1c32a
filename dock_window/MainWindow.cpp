#include "dock_window/MainWindow.h"

#include "app/services/PermissionsService.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/DockMagnificationService.h"
#include "dock_window/DockDropTarget.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/DockVisibility.h"
#include "dock_window/MainWindowViewModel.h"
#include "dock_window/TileContainerViewModel.h"
#include "dock_window/TileDragController.h"
#include "dock_window/WindowBlur.h"
#include "dock_window/WindowSpaces.h"
#include "foundation/HeapTrim.h"
#include "foundation/SharedQmlEngine.h"
#include "foundation/Log.h"
#include "foundation/ObservationBridge.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/PointerMonitor.h"
#include "platform/ScreenSpaceReservation.h"
#include "platform/WindowLayering.h"
#include "platform/Workspace.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileNeighbours.h"

#include <QCursor>
#include <QDropEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlError>
#include <QSurfaceFormat>

#include <cmath>

namespace palvo {

bool dockWindowCanBecomeKey = false;

namespace {

const QUrl kMainWindowViewSource(QStringLiteral("qrc:/Palvo/DockWindow/MainWindowView.qml"));

// The X11 window type "dock" (the xcb platform reads this property when it creates the
// native window): above ordinary windows, on every desktop, out of the task switcher.
constexpr int kXcbDockWindowType = 0x000004;

// The window's place in the screen space as the window reservation service reads it.
class MainWindowGeometry final : public DockWindowGeometry {
public:
    explicit MainWindowGeometry(MainWindow& window)
        : window_(window)
    {
    }
    Rect frame() const override { return window_.dockFrame(); }
    std::optional<Screen> screen() const override { return window_.currentScreen(); }
    VisibilityState visibilityState() const override { return window_.visibilityState(); }

private:
    MainWindow& window_;
};

// Quick windows take their alpha buffer from this process-wide default when they are
// created: the dock is transparent outside its chrome.
QWindow* withAlphaBuffer(QWindow* parent)
{
    QQuickWindow::setDefaultAlphaBuffer(true);
    return parent;
}

} // namespace

MainWindow::MainWindow(QWindow* parent)
    : QQuickView(sharedQmlEngine(), withAlphaBuffer(parent))
{
    setProperty("_q_xcb_wm_window_type", kXcbDockWindowType);
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    setFormat(surface);
    setColor(Qt::transparent);
    setTitle(QStringLiteral("Palvo"));
    setResizeMode(QQuickView::SizeRootObjectToView);
    frameAnimation_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&frameAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setGeometry(value.toRect());
    });
    // Once the window arrived where it was moving, it takes the pointer on its chrome again.
    connect(&frameAnimation_, &QAbstractAnimation::finished, this, [this] {
        slidesForVisibility_ = false;
        updateInputRegion(false);
    });
    connect(this, &QWindow::widthChanged, this, [this] { windowResized(); });
    connect(this, &QWindow::heightChanged, this, [this] { windowResized(); });
    setUp();
}

namespace {

// The window the tiles' holds reach, while it lives.
const MainWindow* holdsConnectedTo = nullptr;

} // namespace

MainWindow::~MainWindow()
{
    // The tiles' surfaces go with the window's items, after this part of the window is
    // gone: the holds they end then must no longer reach it.
    if (holdsConnectedTo == this) {
        DockInteractionHolds::shared().connect({}, {});
        holdsConnectedTo = nullptr;
    }
    cancellables_.clear();
    frameAnimation_.stop();
}

void MainWindow::setUp()
{
    if (hasCompletedSetup_)
        return;
    hasCompletedSetup_ = true;

    viewModel_ = new MainWindowViewModel(this);
    // The compositor's blur (where there is one) lies behind the chrome only.
    for (auto changed : { &MainWindowViewModel::changed, &MainWindowViewModel::hostRectChanged, &MainWindowViewModel::chromeRectChanged })
        connect(viewModel_, changed, this, [this] {
            updateWindowBlur(*this, chromeInWindow(), backgroundBlurRadius);
            updateInputRegion(true);
        });
    containerModel_ = new TileContainerViewModel(this);
    dropTarget_ = new DockDropTarget(containerModel_, this);
    {
        QPointer<MainWindow> window(this);
        // The dock never takes the focus: while a tile is dragged it takes the keyboard,
        // so that Space reaches the drag rather than the focused application.
        containerModel_->tileDrag()->setWindowHooks([window] { return window ? QPointF(window->position()) : QPointF(); },
            [window](bool grab) {
                // Only the windowing systems that grab are asked to (others would warn).
                if (window && QGuiApplication::platformName() == QLatin1String("xcb"))
                    window->setKeyboardGrabEnabled(grab);
            });
    }
    setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(viewModel_) },
        { QStringLiteral("containerModel"), QVariant::fromValue(containerModel_) } });
    setSource(kMainWindowViewSource);
    if (status() == QQuickView::Error)
        for (const QQmlError& error : errors())
            Logger(QStringLiteral("MainWindow")).error(error.toString());

    // Transparent until the first frame is applied.
    setOpacity(0);
    applyCollectionBehavior();

    QPointer<MainWindow> guard(this);
    // An autohiding dock starts hidden: its first frame is already the hidden one.
    DockVisibility::Hooks hooks;
    hooks.applyState = [guard](bool animated) {
        if (!guard)
            return;
        guard->slidesForVisibility_ = animated;
        guard->updateFrame(animated);
        guard->updateInputRegion(false);
    };
    hooks.targetScreen = [guard]() -> std::optional<Screen> { return guard ? guard->targetScreen() : std::nullopt; };
    visibility_ = new DockVisibility(std::move(hooks), this);

    subscribeToLayoutSources();
    subscribeToSystemNotifications();
    subscribeToScreenSources();
    visibility_->start();
    // The tiles' surfaces (tooltips, popovers, menus) hold the dock shown, each hold once.
    holdsConnectedTo = this;
    DockInteractionHolds::shared().connect(
        [guard](quint64 hold) {
            if (guard)
                guard->beginInteraction(hold);
        },
        [guard](quint64 hold) {
            if (guard)
                guard->endInteraction(hold);
        });
    // Magnified tiles grow out of the chrome: while they do, the whole window is drawn.
    ObservationBridge::observe([guard] {
        DockMagnificationService::shared().strength();
        if (guard)
            guard->updateInputRegion(false);
    }).storeIn(cancellables_);

    geometry_ = std::make_unique<MainWindowGeometry>(*this);
    announcement_ = DockWindowGeometry::announce(*geometry_);
}

// ---- Subscriptions ----

void MainWindow::subscribeToLayoutSources()
{
    QPointer<MainWindow> guard(this);
    // Every setting the frame computation reads (it reads them all as it runs).
    ObservationBridge::observe([guard] {
        if (guard)
            guard->updateFrame(true, tileMutationAnimationDuration);
    }).storeIn(cancellables_);

    DockTileFeed::shared().shown().publisher().removeDuplicates().dropFirst().receiveOnMain().sink(
        [guard](const DockShownTiles&) {
            if (guard)
                guard->updateFrame(true, tileMutationAnimationDuration);
        }).storeIn(cancellables_);
}

void MainWindow::subscribeToSystemNotifications()
{
    QPointer<MainWindow> guard(this);
    if (auto screens = Platform::find<Screens>())
        screens->observeScreenParameters([guard] {
            if (!guard)
                return;
            guard->updateFrame(false);
            guard->visibility_->screenParametersChanged();
        }).storeIn(cancellables_);
    if (auto workspace = Platform::find<Workspace>())
        workspace->addObserver(WorkspaceNotification::activeSpaceDidChange, [guard](const WorkspaceEvent&) {
            if (!guard)
                return;
            guard->updateFrame(false);
            guard->visibility_->activeSpaceChanged();
        }).storeIn(cancellables_);
}

void MainWindow::subscribeToScreenSources()
{
    QPointer<MainWindow> guard(this);
    ObservationBridge::observe([guard] {
        PalvoPreferences::shared().windowSpaceBehavior();
        if (guard)
            guard->applyCollectionBehavior();
    }).storeIn(cancellables_);
    ObservationBridge::observe([guard] {
        PalvoPreferences::shared().windowDisplayTarget();
        if (!guard)
            return;
        guard->lastPointerScreenFrame_.reset();
        guard->installPointerMonitors();
        guard->visibility_->recheckCoveringWindows(true);
    }).storeIn(cancellables_);
    PermissionsService::shared().accessibility().publisher().removeDuplicates().receiveOnMain().sink(
        [guard](const PermissionStatus&) {
            if (!guard)
                return;
            guard->lastPointerScreenFrame_.reset();
            guard->installPointerMonitors();
        }).storeIn(cancellables_);
}

void MainWindow::applyCollectionBehavior()
{
    collectionBehavior_ = PalvoPreferences::shared().windowSpaceBehavior.peek() == DockWindowSpaceBehavior::allSpaces
        ? allSpacesCollectionBehavior
        : activeSpaceCollectionBehavior;
    applyWindowDesktops(*this, collectionBehavior_ == allSpacesCollectionBehavior);
}

void MainWindow::installPointerMonitors()
{
    localPointerMonitor_ = false;
    globalPointerMonitor_.cancel();
    if (PalvoPreferences::shared().windowDisplayTarget.peek() != DockWindowDisplayTarget::displayContainingPointer)
        return;
    // The local monitor is the window's own pointer events (see `event`); the global one
    // watches the pointer over other applications, which needs Accessibility.
    localPointerMonitor_ = true;
    if (!PermissionsService::shared().isAccessibilityGranted())
        return;
    if (auto monitor = Platform::find<PointerMonitor>()) {
        QPointer<MainWindow> guard(this);
        globalPointerMonitor_ = monitor->monitorPointer([guard](Point) {
            if (guard)
                guard->followPointerScreen();
        });
    }
}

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
    auto screens = Platform::find<Screens>();
    if (!screens || !lastPointerScreenFrame_)
        return std::nullopt;
    for (const Screen& screen : screens->screens())
        if (screen.frame == *lastPointerScreenFrame_)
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
    if (lastPointerScreenFrame_)
        onScreen = frame_.intersection(*lastPointerScreenFrame_);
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
    reservation->reserve(*this, edge, frame_);
}

void MainWindow::applyFrame(bool animated, std::optional<double> duration, const Rect& frame)
{
    frame_ = frame;
    if (animated && hasResolvedInitialFrame_) {
        const double seconds = dockFrameAnimationDuration(duration, DockSettingsService::shared().autohideTimeModifier.peek());
        frameAnimation_.stop();
        frameAnimation_.setDuration(static_cast<int>(std::lround(seconds * 1000)));
        frameAnimation_.setStartValue(geometry());
        frameAnimation_.setEndValue(frame.flipped(firstScreenHeight()).toQt().toRect());
        frameAnimation_.start();
        viewModel_->setWindowSize(frame.size);
        return;
    }
    const QRect target = frame.flipped(firstScreenHeight()).toQt().toRect();
    if (frameAnimation_.state() == QAbstractAnimation::Running && frameAnimation_.endValue().toRect() == target)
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
    setGeometry(frame.flipped(firstScreenHeight()).toQt().toRect());
    viewModel_->setWindowSize(frame.size);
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
    // compositor clips drawing to the same shape, so while tiles are magnified (they grow
    // out of the chrome) the window keeps its whole rectangle; so does a hidden dock, whose
    // strip left on screen must take the pointer, and a dock moving in or out (the pointer
    // that revealed it stays inside while the window slides under it).
    const Rect chrome = chromeInWindow();
    // The window's size it has or is animating to.
    const QRect window = QRectF(0, 0, frame_.width(), frame_.height()).toAlignedRect();
    QRect shape = chrome.toQt().toAlignedRect().intersected(window);
    // The shape reaches the screen edge: a pointer pressed against the edge, below the
    // chrome's inset, is over the dock.
    if (!shape.isEmpty()) {
        switch (resolvedDockWindowPosition()) {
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
    const bool shaped = !visibility_->isHidden() && !moving && !magnified;
    if (shaped && !shape.isEmpty() && shape != window) {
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
    if (region == inputRegion_)
        return;
    inputRegion_ = region;
    // Only the windowing systems that shape windows are asked to (others would warn).
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        setMask(region);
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

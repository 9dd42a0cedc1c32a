#include "dock_window/MainWindow.h"

#include "app/services/PermissionsService.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/DockMagnificationService.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindowViewModel.h"
#include "dock_window/TileContainerViewModel.h"
#include "dock_window/WindowBlur.h"
#include "foundation/Log.h"
#include "foundation/ObservationBridge.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"

#include <QCursor>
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

const QUrl kViewSource(QStringLiteral("qrc:/Palvo/DockWindow/MainWindowView.qml"));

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
    : QQuickView(withAlphaBuffer(parent))
{
    // The dock starts shown even when it autohides: nothing reveals a hidden dock yet, and a
    // dock that starts hidden with no way back would leave the user with none.
    visibilityState_ = VisibilityState::visible;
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
    connect(this, &QWindow::widthChanged, this, [this] { windowResized(); });
    connect(this, &QWindow::heightChanged, this, [this] { windowResized(); });
    setUp();
}

MainWindow::~MainWindow()
{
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
    connect(viewModel_, &MainWindowViewModel::changed, this, [this] {
        updateWindowBlur(*this, chromeInWindow(), backgroundBlurRadius);
        updateInputRegion(true);
    });
    containerModel_ = new TileContainerViewModel(this);
    setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(viewModel_) },
        { QStringLiteral("containerModel"), QVariant::fromValue(containerModel_) } });
    setSource(kViewSource);
    if (status() == QQuickView::Error)
        for (const QQmlError& error : errors())
            Logger(QStringLiteral("MainWindow")).error(error.toString());

    // Transparent until the first frame is applied.
    setOpacity(0);
    applyCollectionBehavior();

    subscribeToLayoutSources();
    subscribeToSystemNotifications();
    subscribeToScreenSources();
    // Magnified tiles grow out of the chrome: while they do, the whole window is drawn.
    QPointer<MainWindow> guard(this);
    ObservationBridge::observe([guard] {
        DockMagnificationService::shared().strength();
        if (guard)
            guard->updateInputRegion(false);
    }).storeIn(cancellables_);
    // The dock stays where its visibility state puts it: nothing here moves it out.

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

    // Drags from outside, palette drags and edit mode (frame updates and showing the dock
    // while they last) join here with dock editing and the outside drag service.
}

void MainWindow::subscribeToSystemNotifications()
{
    QPointer<MainWindow> guard(this);
    if (auto screens = Platform::find<Screens>())
        screens->observeScreenParameters([guard] {
            if (guard)
                guard->updateFrame(false);
        }).storeIn(cancellables_);
    if (auto workspace = Platform::find<Workspace>())
        workspace->addObserver(WorkspaceNotification::activeSpaceDidChange, [guard](const WorkspaceEvent&) {
            if (guard)
                guard->updateFrame(false);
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
}

void MainWindow::installPointerMonitors()
{
    localPointerMonitor_ = false;
    globalPointerMonitor_ = false;
    if (PalvoPreferences::shared().windowDisplayTarget.peek() != DockWindowDisplayTarget::displayContainingPointer)
        return;
    // The local monitor is the window's own pointer events (see `event`); a global one
    // would watch the pointer over other applications, which needs Accessibility.
    globalPointerMonitor_ = PermissionsService::shared().isAccessibilityGranted();
    localPointerMonitor_ = true;
}

// ---- Frame ----

double MainWindow::firstScreenHeight() const
{
    if (auto screens = Platform::find<Screens>()) {
        const QList<Screen> list = screens->screens();
        if (!list.isEmpty())
            return list.front().frame.height();
    }
    return 0;
}

std::optional<Point> MainWindow::pointerLocation() const
{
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
    in.hidden = visibilityState_ == VisibilityState::hidden;
    in.minimumWidth = minimumWidth;
    in.hiddenRevealThickness = hiddenRevealThickness;

    computation_ = computeDockFrame(in);
    lastPointerScreenFrame_ = computation_.screenFrame;

    DockLayoutService& layout = DockLayoutService::shared();
    layout.updateContentScale(computation_.contentScale);
    layout.setCompactsWidgetsForOverflow(computation_.compactsWidgets);
    layout.updateChromeSize(computation_.chromeSize);

    applyFrame(animated, duration, computation_.frame);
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
    // strip left on screen must take the pointer.
    const Rect chrome = chromeInWindow();
    // The window's size it has or is animating to.
    const QRect window = QRectF(0, 0, frame_.width(), frame_.height()).toAlignedRect();
    const QRect shape = chrome.toQt().toAlignedRect().intersected(window);
    QRegion region;
    const bool shaped = visibilityState_ == VisibilityState::visible && DockMagnificationService::shared().strength() <= 0;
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
        if (guard)
            guard->updateFrame(false);
    });
}

// ---- Visibility ----

void MainWindow::setVisibilityState(VisibilityState state, bool animated)
{
    const bool changed = visibilityState_ != state;
    visibilityState_ = state;
    updateFrame(animated && changed);
    updateInputRegion(false);
}

void MainWindow::beginInteraction() { ++activeInteractionCount_; }

void MainWindow::endInteraction() { activeInteractionCount_ = std::max(0, activeInteractionCount_ - 1); }

void MainWindow::pointerEntered() { isPointerInsideWindow_ = true; }

void MainWindow::pointerExited() { isPointerInsideWindow_ = false; }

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
        break;
    default:
        break;
    }
    return QQuickView::event(event);
}

} // namespace palvo

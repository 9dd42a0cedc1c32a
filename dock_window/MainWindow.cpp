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
#include "foundation/SharedQmlEngine.h"
#include "foundation/Log.h"
#include "foundation/ObservationBridge.h"
#include "platform/Platform.h"
#include "platform/PointerMonitor.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileNeighbours.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlError>
#include <QSurfaceFormat>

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
    bool keepsBandFreeThroughWindowManager() const override { return window_.reservesBandThroughWindowManager(); }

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
    // The animation runs a progress from 0 to 1; the frame at each step is worked out from
    // it (see `slidingGeometry`). Values it gives while it does not run (it re-emits its
    // end value when that is set while it stands at its end) move nothing.
    frameAnimation_.setStartValue(0.0);
    frameAnimation_.setEndValue(1.0);
    connect(&frameAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (frameAnimation_.state() == QAbstractAnimation::Running)
            applyQtGeometry(slidingGeometry(animationFrom_, animationTo_, value.toDouble()));
    });
    // Once the window arrived where it was moving, it takes the pointer on its chrome again.
    connect(&frameAnimation_, &QAbstractAnimation::finished, this, [this] {
        if (standing_ != animationTo_)
            applyQtGeometry(animationTo_);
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
    connect(containerModel_->tileDrag(), &TileDragController::activeChanged, this, [this] { updateInputRegion(false); });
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
    // Windows count on the screen the dock stands on, which is the target screen once the
    // dock followed the pointer there (a move of the pointer alone changes nothing here).
    hooks.dockScreen = [guard]() -> std::optional<Screen> {
        if (!guard)
            return std::nullopt;
        if (auto standing = guard->currentScreen())
            return standing;
        return guard->targetScreen();
    };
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

} // namespace palvo

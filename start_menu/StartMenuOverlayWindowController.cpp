#include "start_menu/StartMenuOverlayWindowController.h"

#include "foundation/RunLoop.h"
#include "foundation/SharedQmlEngine.h"
#include "launchpad/LaunchpadIconProvider.h"
#include "start_menu/StartMenuPlacement.h"
#include "start_menu/StartMenuService.h"
#include "start_menu/StartMenuViewModel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickView>
#include <QSurfaceFormat>

namespace palvo {

StartMenuOverlayWindowController::StartMenuOverlayWindowController(StartMenuDockWindowLink dock, Fader fader)
    : dock_(std::move(dock))
    , fader_(std::move(fader))
{
    QPointer<StartMenuOverlayWindowController> self(this);
    StartMenuService::shared().isPresented().publisher().receiveOnMain().sink([self](const bool& presented) {
        if (!self)
            return;
        if (presented)
            self->present();
        else
            self->hide();
    }).storeIn(cancellables_);

    if (QWindow* dockWindow = dock_.window) {
        followWindowFrame(*dockWindow, this, [self] {
            if (self && StartMenuService::shared().isPresented().get())
                self->updatePanelFrame();
        });
    }
    // Input timestamps are watched from the start, so that the monitors know which
    // presses came before them.
    qApp->installEventFilter(this);
    // Palvo stopped being active (a click in another application): close the menu.
    activationLoss_ = new ActivationLossWatch([self] {
        if (self && self->monitorsInstalled_)
            self->scheduleDismissal();
    }, this);
}

StartMenuOverlayWindowController::~StartMenuOverlayWindowController()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (fade_)
        fade_->stop();
    endInterruptingMainWindow();
}

void StartMenuOverlayWindowController::ensureWindow()
{
    if (window_)
        return;
    window_ = std::make_unique<QQuickView>(sharedQmlEngine(), nullptr);
    // The icons of its applications, files and folders.
    LaunchpadIconProvider::registerWith(*window_->engine());
    window_->setObjectName(QStringLiteral("startMenuPanel"));
    window_->setTitle(QStringLiteral("Start Menu"));
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Only the two columns are drawn: the rest of the panel stays see-through.
    QSurfaceFormat format = window_->format();
    format.setAlphaBufferSize(8);
    window_->setFormat(format);
    window_->setColor(Qt::transparent);
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    viewModel_ = new StartMenuViewModel(window_.get());
    window_->setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(viewModel_)) } });
    window_->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/StartMenu/StartMenuView.qml")));
    window_->resize(int(StartMenuPlacement::panelWidth), int(StartMenuPlacement::panelHeight));
    window_->setOpacity(0);

    fade_ = std::make_unique<OverlayWindowFade>(*window_, animationDuration, std::move(fader_));
}

QQuickView* StartMenuOverlayWindowController::window()
{
    ensureWindow();
    return window_.get();
}

StartMenuViewModel* StartMenuOverlayWindowController::viewModel()
{
    ensureWindow();
    return viewModel_;
}

void StartMenuOverlayWindowController::present()
{
    // Without the dock there is nothing to stand beside: the menu does not claim to be
    // shown while nothing is.
    if (!dock_.window) {
        StartMenuService::shared().close();
        return;
    }
    ensureWindow();
    updatePanelFrame();
    beginInterruptingMainWindow();
    if (!isAttachedToParent_) {
        window_->setTransientParent(dock_.window);
        isAttachedToParent_ = true;
    }
    window_->show();
    window_->raise();
    window_->requestActivate();
    installDismissMonitors();
    fade_->fadeIn();
}

void StartMenuOverlayWindowController::hide()
{
    removeDismissMonitors();
    // Never shown: nothing to fade or hide.
    if (!window_)
        return;
    // Until the fade-out ends, a later presentation may take the panel over, shown,
    // attached and holding.
    fade_->fadeOut([this] { finishHiding(); });
}

void StartMenuOverlayWindowController::finishHiding()
{
    if (isAttachedToParent_) {
        window_->setTransientParent(nullptr);
        isAttachedToParent_ = false;
    }
    window_->hide();
    endInterruptingMainWindow();
}

void StartMenuOverlayWindowController::updatePanelFrame()
{
    if (!dock_.window || !dock_.anchor)
        return;
    const std::optional<StartMenuAnchor> anchor = dock_.anchor();
    if (!anchor)
        return;
    panelFrame_ = StartMenuPlacement::panelFrame(anchor->edge, anchor->anchor, anchor->visibleFrame);
    if (window_)
        window_->setGeometry(panelFrame_.flipped(anchor->firstScreenHeight).toQt().toRect());
}

void StartMenuOverlayWindowController::installDismissMonitors()
{
    if (monitorsInstalled_)
        return;
    monitorsInstalled_ = true;
    dismissMonitorsInstalledAt_ = lastInputTimestamp_;
    if (window_)
        activationLoss_->arm(*window_);
}

void StartMenuOverlayWindowController::removeDismissMonitors()
{
    monitorsInstalled_ = false;
    activationLoss_->disarm();
}

void StartMenuOverlayWindowController::scheduleDismissal()
{
    // The event in hand finishes first.
    postToMain([] { StartMenuService::shared().close(); });
}

bool StartMenuOverlayWindowController::handleMouseDown(quint64 timestamp, bool insidePanel, bool onDockWindow)
{
    // The dock's tiles decide about presses on the dock themselves.
    if (!monitorsInstalled_ || timestamp <= dismissMonitorsInstalledAt_ || onDockWindow || insidePanel)
        return false;
    scheduleDismissal();
    return true;
}

bool StartMenuOverlayWindowController::handleKeyDown(int key)
{
    if (!monitorsInstalled_ || key != Qt::Key_Escape)
        return false;
    scheduleDismissal();
    return true;
}

bool StartMenuOverlayWindowController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
        return false;
    // Each event reaches the filter once per receiver; the window's delivery is the one.
    QWindow* window = qobject_cast<QWindow*>(watched);
    if (!window)
        return false;
    const auto* input = static_cast<QInputEvent*>(event);
    const quint64 timestamp = input->timestamp();
    lastInputTimestamp_ = std::max(lastInputTimestamp_, timestamp);
    if (!monitorsInstalled_ || !window_)
        return false;
    if (type == QEvent::KeyPress)
        return window == window_.get() && handleKeyDown(static_cast<QKeyEvent*>(event)->key());
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
        return false;
    // Anywhere within the panel's frame counts as inside, also where the view draws nothing.
    const bool insidePanel = window == window_.get() || window_->geometry().contains(mouse->globalPosition().toPoint());
    handleMouseDown(timestamp, insidePanel, window == dock_.window.data());
    return false;
}

void StartMenuOverlayWindowController::beginInterruptingMainWindow()
{
    if (isInterruptingMainWindow_)
        return;
    if (dock_.beginHold)
        dock_.beginHold();
    isInterruptingMainWindow_ = true;
}

void StartMenuOverlayWindowController::endInterruptingMainWindow()
{
    if (!isInterruptingMainWindow_)
        return;
    if (dock_.endHold)
        dock_.endHold();
    isInterruptingMainWindow_ = false;
}

} // namespace palvo

#include "launchpad/LaunchpadOverlayWindowController.h"

#include "foundation/SharedQmlEngine.h"
#include "launchpad/LaunchpadIconProvider.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "launchpad/LaunchpadOverlayViewModel.h"
#include "platform/DesktopPictures.h"
#include "platform/Platform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickView>

namespace palvo {

LaunchpadOverlayWindowController::LaunchpadOverlayWindowController(LaunchpadDockWindowLink dock, Fader fader)
    : dock_(std::move(dock))
    , fader_(std::move(fader))
{
    QPointer<LaunchpadOverlayWindowController> self(this);
    LaunchpadOverlayService::shared().isPresented().publisher().receiveOnMain().sink([self](const bool& presented) {
        if (self)
            self->handlePresentationChange(presented);
    }).storeIn(cancellables_);

    if (QWindow* dockWindow = dock_.window) {
        followWindowFrame(*dockWindow, this, [self] {
            if (self)
                self->updateWindowFrame();
        });
    }
    activationLoss_ = new ActivationLossWatch([] {
        LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
        if (overlay.isPresented().get())
            overlay.setPresented(false);
    }, this);
}

void LaunchpadOverlayWindowController::ensureWindow()
{
    if (window_)
        return;
    window_ = std::make_unique<QQuickView>(sharedQmlEngine(), nullptr);
    window_->setObjectName(QStringLiteral("launchpadOverlay"));
    window_->setTitle(QStringLiteral("Launchpad"));
    window_->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window_->setColor(Qt::transparent);
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    LaunchpadIconProvider::registerWith(*window_->engine());
    viewModel_ = new LaunchpadOverlayViewModel(window_.get());
    window_->setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(viewModel_)) } });
    window_->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/Launchpad/LaunchpadOverlayView.qml")));
    updateWindowFrame();
    window_->setOpacity(0);

    LaunchpadOverlayViewModel* model = viewModel_;
    keyMonitor_ = std::make_unique<LaunchpadOverlayKeyMonitor>(window_.get(),
        [model](const QKeyEvent& event) { return model->handleKeyDown(event.key(), event.modifiers()); });

    fade_ = std::make_unique<OverlayWindowFade>(*window_, animationDuration, std::move(fader_));
}

QQuickView* LaunchpadOverlayWindowController::window()
{
    ensureWindow();
    return window_.get();
}

LaunchpadOverlayViewModel* LaunchpadOverlayWindowController::viewModel()
{
    ensureWindow();
    return viewModel_;
}

LaunchpadOverlayKeyMonitor& LaunchpadOverlayWindowController::keyMonitor()
{
    ensureWindow();
    return *keyMonitor_;
}

LaunchpadOverlayWindowController::~LaunchpadOverlayWindowController()
{
    if (fade_)
        fade_->stop();
    if (keyMonitor_)
        keyMonitor_->stop();
    endInterruptingMainWindow();
}

void LaunchpadOverlayWindowController::handlePresentationChange(bool presented)
{
    if (presented)
        showOverlay();
    else
        hideOverlay();
}

void LaunchpadOverlayWindowController::showOverlay()
{
    anchoredScreen_ = targetScreen();
    refreshWallpaperURL(anchoredScreen_);
    ensureWindow();
    updateWindowFrame();
    beginInterruptingMainWindow();
    window_->show();
    window_->raise();
    window_->requestActivate();
    keyMonitor_->start();
    activationLoss_->arm(*window_);
    viewModel_->presentationBegan();
    fade_->fadeIn();
}

void LaunchpadOverlayWindowController::hideOverlay()
{
    activationLoss_->disarm();
    // Never shown: nothing to fade or hide.
    if (!window_) {
        endInterruptingMainWindow();
        return;
    }
    // Until the fade-out ends, a later presentation may take the window over, shown and
    // listening.
    fade_->fadeOut([this] {
        window_->hide();
        keyMonitor_->stop();
    });
    endInterruptingMainWindow();
}

QScreen* LaunchpadOverlayWindowController::targetScreen() const
{
    if (QScreen* underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    if (dock_.window && dock_.window->screen())
        return dock_.window->screen();
    return QGuiApplication::primaryScreen();
}

void LaunchpadOverlayWindowController::updateWindowFrame()
{
    // A window not made yet is fitted when it is made.
    if (!window_)
        return;
    QScreen* screen = anchoredScreen_;
    if (!screen && dock_.window)
        screen = dock_.window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect frame = screen ? screen->geometry() : QRect();
    if (!frame.isEmpty() && window_->geometry() != frame) {
        if (window_->screen() != screen)
            window_->setScreen(screen);
        window_->setGeometry(frame);
    }
}

void LaunchpadOverlayWindowController::refreshWallpaperURL(QScreen* screen)
{
    std::optional<QUrl> url;
    if (screen)
        if (auto pictures = Platform::find<DesktopPictures>())
            url = pictures->desktopImageURL(screen->name());
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    if (overlay.wallpaperURL().get() != url)
        overlay.setWallpaperURL(url);
}

void LaunchpadOverlayWindowController::applicationStateChanged(Qt::ApplicationState state) { activationLoss_->applicationStateChanged(state); }

void LaunchpadOverlayWindowController::beginInterruptingMainWindow()
{
    if (isInterruptingMainWindow_)
        return;
    if (dock_.window && dock_.beginHold)
        dock_.beginHold();
    isInterruptingMainWindow_ = true;
}

void LaunchpadOverlayWindowController::endInterruptingMainWindow()
{
    if (!isInterruptingMainWindow_)
        return;
    if (dock_.window && dock_.endHold)
        dock_.endHold();
    isInterruptingMainWindow_ = false;
}

} // namespace palvo

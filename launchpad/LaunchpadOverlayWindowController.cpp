/*
 * Shows, fits and hides the launchpad's window as the overlay service's `isPresented` changes. The
 * constructor subscribes to that state; showing picks a screen, refreshes the wallpaper's URL and
 * presents the panel, whose callbacks build the view, fit it, prepare its backdrop and run the key
 * monitor. `anchoredScreen_` carries the chosen screen to `updateWindowFrame`, so it is set before
 * the panel is presented. `viewModel_` and `keyMonitor_` stay null until the panel has set up its
 * view. A dismissal asked for by the panel goes back through the service, which keeps state and
 * window in step.
 */
#include "launchpad/LaunchpadOverlayWindowController.h"

#include "launchpad/LaunchpadIconProvider.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "launchpad/LaunchpadOverlayViewModel.h"
#include "platform/DesktopPictures.h"
#include "platform/Platform.h"
#include "platform/PointerMonitor.h"
#include "themes/GlassBackdrop.h"
#include "themes/PalvoGlass.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>

namespace palvo {

LaunchpadOverlayWindowController::LaunchpadOverlayWindowController(LaunchpadDockWindowLink dock, Fader fader)
    : dock_(std::move(dock))
    , panel_(panelOptions(std::move(fader)))
{
    // Guards the callbacks below, which may be delivered once the controller is gone.
    QPointer<LaunchpadOverlayWindowController> self(this);
    LaunchpadOverlayService::shared().isPresented().publisher().receiveOnMain().sink([self](const bool& presented) {
        if (self)
            self->handlePresentationChange(presented);
    }).storeIn(cancellables_);

    // The launchpad may be fitted to the dock's screen, so it is fitted again whenever the dock
    // window's frame changes.
    if (QWindow* dockWindow = dock_.window) {
        followWindowFrame(*dockWindow, this, [self] {
            if (self)
                self->updateWindowFrame();
        });
    }
}

OverlayPanel::Options LaunchpadOverlayWindowController::panelOptions(Fader fader)
{
    OverlayPanel::Options options;
    options.objectName = QStringLiteral("launchpadOverlay");
    options.title = QStringLiteral("Launchpad");
    options.flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    options.setUp = [this](QQuickView& view) {
        // The icon provider is registered before the QML is loaded, as the view may ask for icons
        // while it is being created.
        LaunchpadIconProvider::registerWith(*view.engine());
        // The view is the parent and deletes the view model with itself; `viewModel_` only points
        // to it.
        viewModel_ = new LaunchpadOverlayViewModel(&view);
        // Initial properties take effect when the root object is created, so they must be set
        // before the source.
        view.setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(viewModel_)) } });
        view.setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/Launchpad/LaunchpadOverlayView.qml")));
        LaunchpadOverlayViewModel* model = viewModel_;
        keyMonitor_ = std::make_unique<LaunchpadOverlayKeyMonitor>(&view,
            [model](const QKeyEvent& event) { return model->handleKeyDown(event.key(), event.modifiers()); });
    };
    options.place = [this](QQuickView&) { updateWindowFrame(); };
    options.fadeDuration = animationDuration;
    options.fader = std::move(fader);
    options.dockWindow = dock_.window;
    options.holdDock(dock_.window, dock_.beginHold, dock_.endHold);
    // The dock may hide again while the launchpad fades out.
    options.holdRelease = OverlayPanel::HoldRelease::atDismissal;
    options.dismissesOnActivationLoss = true;
    options.requestDismissal = [] {
        LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
        // Asks only while presented, so losing activation after a dismissal does not set the state
        // again.
        if (overlay.isPresented().get())
            overlay.setPresented(false);
    };
    options.aboutToShow = [this](QQuickView& view) { updateCapturedBackdrop(view); };
    options.presented = [this] {
        // The window server's blur behind the whole window, asked at every presentation.
        requestGlassWindowBlur(*panel_.view(), backgroundBlurRadius);
        keyMonitor_->start();
        viewModel_->presentationBegan();
    };
    // Runs once the window is hidden: the keys are no longer listened to, and the captured picture
    // and its luminance are dropped, so the next presentation starts without them.
    options.hidden = [this] {
        keyMonitor_->stop();
        GlassBackdrops::shared().forget(*panel_.view());
        viewModel_->setCapturedBackdropLuminance(std::nullopt);
    };
    return options;
}

QQuickView* LaunchpadOverlayWindowController::window() { return panel_.window(); }

LaunchpadOverlayViewModel* LaunchpadOverlayWindowController::viewModel()
{
    // Asking for the window makes it if needed, and the set-up run then fills `viewModel_`.
    // `keyMonitor()` relies on the same step before it dereferences its pointer.
    panel_.window();
    return viewModel_;
}

LaunchpadOverlayKeyMonitor& LaunchpadOverlayWindowController::keyMonitor()
{
    panel_.window();
    return *keyMonitor_;
}

LaunchpadOverlayWindowController::~LaunchpadOverlayWindowController()
{
    // Null if the window was never made. Stopping here happens while the panel still exists, as
    // members are destroyed only after this body.
    if (keyMonitor_)
        keyMonitor_->stop();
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
    // Chosen on every show, so the launchpad follows the pointer from one screen to another
    // between presentations.
    anchoredScreen_ = targetScreen();
    refreshWallpaperURL(anchoredScreen_);
    panel_.present();
}

void LaunchpadOverlayWindowController::hideOverlay() { panel_.hide(); }

std::optional<Screen> LaunchpadOverlayWindowController::dockScreen() const
{
    // The hook is called only while the dock window lives.
    if (dock_.window && dock_.dockScreen)
        return dock_.dockScreen();
    return std::nullopt;
}

std::optional<Screen> LaunchpadOverlayWindowController::targetScreen() const
{
    auto screens = Platform::find<Screens>();
    const QList<Screen> all = screens ? screens->screens() : QList<Screen> {};
    std::optional<Point> pointer;
    if (auto monitor = Platform::find<PointerMonitor>())
        pointer = monitor->pointerLocation();
    else if (!all.isEmpty())
        pointer = Point { double(QCursor::pos().x()), all.front().frame.height() - QCursor::pos().y() };
    if (pointer)
        for (const Screen& screen : all)
            if (screen.frame.contains(*pointer))
                return screen;
    if (auto dock = dockScreen())
        return dock;
    if (!all.isEmpty())
        return all.front();
    return std::nullopt;
}

void LaunchpadOverlayWindowController::updateWindowFrame()
{
    // A window not made yet is fitted when it is made.
    QQuickView* window = panel_.view();
    if (!window)
        return;
    auto screens = Platform::find<Screens>();
    const QList<Screen> all = screens ? screens->screens() : QList<Screen> {};
    // The anchored screen as it is now (it may have moved, or gone), else the dock's.
    std::optional<Screen> screen;
    if (anchoredScreen_)
        for (const Screen& each : all)
            if (each.identifier == anchoredScreen_->identifier)
                screen = each;
    if (!screen)
        screen = dockScreen();
    if (!screen && !all.isEmpty())
        screen = all.front();
    if (!screen || screen->frame.isEmpty())
        return;
    // The whole screen, the reserved bands of panels and the dock included.
    const QRect frame = screen->frame.flipped(firstScreenHeight()).toQt().toRect();
    if (window->geometry() == frame)
        return;
    // Qt's screen is matched by name and switched before the geometry is set, so the geometry has
    // the last word on where the window stands.
    for (QScreen* qtScreen : QGuiApplication::screens())
        if (qtScreen->name() == screen->identifier && window->screen() != qtScreen)
            window->setScreen(qtScreen);
    window->setGeometry(frame);
}

void LaunchpadOverlayWindowController::refreshWallpaperURL(const std::optional<Screen>& screen)
{
    std::optional<QUrl> url;
    if (screen)
        if (auto pictures = Platform::find<DesktopPictures>())
            url = pictures->desktopImageURL(screen->identifier);
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    // Written only when it differs. Without a screen or a source of pictures the URL becomes none,
    // which clears that of an earlier screen.
    if (overlay.wallpaperURL().get() != url)
        overlay.setWallpaperURL(url);
}

void LaunchpadOverlayWindowController::updateCapturedBackdrop(QQuickView& view)
{
    // Where no picture is drawn and the window server blurs nothing, the launchpad stands
    // in for the blur: it pictures the screen it covers once, before it shows, and stands
    // on that picture blurred, so that the grid never stands on live windows.
    GlassBackdrops& backdrops = GlassBackdrops::shared();
    // The capture comes last in the condition, so the screen is pictured only when both cheaper
    // checks call for it. A failed capture falls through to the clearing below.
    if (LaunchpadOverlayViewModel::backdropPicturePath().isEmpty() && !GlassBackdrops::windowServerBlurs()
        && backdrops.capture(view, view.geometry(), backgroundBlurRadius)) {
        viewModel_->setCapturedBackdropLuminance(backdrops.picture(&view)->luminance);
        return;
    }
    // Drops a picture left from an earlier presentation, so that the view model never keeps a
    // luminance without its picture.
    backdrops.forget(view);
    viewModel_->setCapturedBackdropLuminance(std::nullopt);
}

void LaunchpadOverlayWindowController::applicationStateChanged(Qt::ApplicationState state) { panel_.applicationStateChanged(state); }

} // namespace palvo

#include "start_menu/StartMenuOverlayWindowController.h"

#include "foundation/RunLoop.h"
#include "launchpad/LaunchpadIconProvider.h"
#include "start_menu/StartMenuPlacement.h"
#include "start_menu/StartMenuService.h"
#include "start_menu/StartMenuViewModel.h"
#include "themes/GlassBackdrop.h"
#include "themes/PalvoGlass.h"

#include <QQuickView>

namespace palvo {

StartMenuOverlayWindowController::StartMenuOverlayWindowController(StartMenuDockWindowLink dock, Fader fader)
    : dock_(std::move(dock))
    , panel_(panelOptions(std::move(fader)))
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
}

StartMenuOverlayWindowController::~StartMenuOverlayWindowController() = default;

OverlayPanel::Options StartMenuOverlayWindowController::panelOptions(Fader fader)
{
    OverlayPanel::Options options;
    options.objectName = QStringLiteral("startMenuPanel");
    options.title = QStringLiteral("Start Menu");
    // Only the two columns are drawn: the rest of the panel stays see-through.
    options.alphaBuffer = true;
    options.setUp = [this](QQuickView& view) {
        // The icons of its applications, files and folders.
        LaunchpadIconProvider::registerWith(*view.engine());
        viewModel_ = new StartMenuViewModel(&view);
        view.setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(viewModel_)) } });
        view.setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/StartMenu/StartMenuView.qml")));
        view.resize(int(StartMenuPlacement::panelWidth), int(StartMenuPlacement::panelHeight));
    };
    options.place = [this](QQuickView&) { updatePanelFrame(); };
    options.fadeDuration = animationDuration;
    options.fader = std::move(fader);
    options.dockWindow = dock_.window;
    options.attachesToDock = true;
    options.holdDock(dock_.window, dock_.beginHold, dock_.endHold);
    options.dismissesOnOutsidePress = true;
    options.dismissesOnEscape = true;
    // Palvo stopped being active (a click in another application) as well.
    options.dismissesOnActivationLoss = true;
    // The event in hand finishes first.
    options.requestDismissal = [] { postToMain([] { StartMenuService::shared().close(); }); };
    // The columns' glass asks no window server for its blur: it stands on a blurred
    // picture of the screen behind the menu, taken as the menu opens, where there is a
    // way to take one.
    options.aboutToShow = [](QQuickView& view) { GlassBackdrops::shared().capture(view, view.geometry(), kGlassFallbackBlurRadius); };
    options.hidden = [this] { GlassBackdrops::shared().forget(*panel_.view()); };
    options.presented = [this] {
        if (viewModel_)
            viewModel_->focusSearchField();
    };
    return options;
}

QQuickView* StartMenuOverlayWindowController::window() { return panel_.window(); }

StartMenuViewModel* StartMenuOverlayWindowController::viewModel()
{
    panel_.window();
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
    panel_.present();
}

void StartMenuOverlayWindowController::hide() { panel_.hide(); }

void StartMenuOverlayWindowController::updatePanelFrame()
{
    if (!dock_.window || !dock_.anchor)
        return;
    const std::optional<StartMenuAnchor> anchor = dock_.anchor();
    if (!anchor)
        return;
    panelFrame_ = StartMenuPlacement::panelFrame(anchor->edge, anchor->anchor, anchor->visibleFrame);
    if (QQuickView* view = panel_.view())
        view->setGeometry(panelFrame_.flipped(anchor->firstScreenHeight).toQt().toRect());
}

} // namespace palvo

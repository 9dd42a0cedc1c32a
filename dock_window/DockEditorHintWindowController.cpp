#include "dock_window/DockEditorHintWindowController.h"

#include "dock_editor/DockEditModeService.h"
#include "dock_editor/DockEditorGeometry.h"
#include "dock_window/MainWindow.h"
#include "dock_window/WindowSpaces.h"
#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/QmlBridge.h"
#include "foundation/RunLoop.h"
#include "platform/OverlayWindow.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "platform/WindowLayering.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileNeighbours.h"

#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>

namespace palvo {

namespace {

const QUrl kHintChipViewSource(QStringLiteral("qrc:/Palvo/DockWindow/DockEditorHintChipView.qml"));

} // namespace

DockEditorHintChipViewModel::DockEditorHintChipViewModel(QObject* parent)
    : QObject(parent)
{
}

QString DockEditorHintChipViewModel::text() const { return localized("Right-click the dividers to edit your dock and add widgets"); }

void DockEditorHintChipViewModel::setAlpha(double alpha)
{
    if (alpha == alpha_)
        return;
    alpha_ = alpha;
    emit alphaChanged();
}

int DockEditorHintChipViewModel::fadeMilliseconds() const { return static_cast<int>(DockEditorHintWindowController::animationDuration * 1000); }

void DockEditorHintChipViewModel::dismiss()
{
    if (onDismiss)
        onDismiss();
}

DockEditorHintWindowController::DockEditorHintWindowController(MainWindow* mainWindow)
    : mainWindow_(mainWindow)
    , panel_(panelOptions())
{
    viewModel_ = new DockEditorHintChipViewModel(this);
    QPointer<DockEditorHintWindowController> guard(this);
    viewModel_->onDismiss = [guard] {
        if (guard)
            guard->dismissHint();
    };
    DockEditModeService::shared().isActive().publisher().receiveOnMain().sink([guard](const bool& active) {
        if (!guard || !active)
            return;
        guard->presentationWorkItem_.cancel();
        guard->dismissHint();
    }).storeIn(cancellables_);
    if (mainWindow_)
        followWindowFrame(*mainWindow_, this, [this] { updateFrame(); });
}

OverlayPanel::Options DockEditorHintWindowController::panelOptions()
{
    OverlayPanel::Options options;
    options.title = QStringLiteral("Palvo Edit Hint");
    options.flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    options.setUp = [this](QQuickView& view) {
        // The tooltips and previews of the tiles stand outside the window manager's
        // stacking where it has one: so does the chip, which stands above them.
        if (auto layering = Platform::find<WindowLayering>())
            layering->leaveWindowManagerStacking(view);
        // The window manager keeps a window outside its stacking on every desktop: under
        // the active-space behaviour the chip hides itself while another desktop is shown.
        followDockSpaceBehavior(this, view, [this](bool allDesktops) {
            onAllDesktops_ = allDesktops;
            // Turned to the active space while up, the chip stays on the desktop shown now.
            if (isPresented_)
                desktop_ = currentVirtualDesktop();
            standOnItsDesktops();
        }).storeIn(cancellables_);
        observeCurrentVirtualDesktop(this, [this] { standOnItsDesktops(); }).storeIn(cancellables_);
        view.setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(viewModel_) } });
        view.setSource(kHintChipViewSource);
        if (view.status() == QQuickView::Error)
            for (const QQmlError& error : view.errors())
                Logger(QStringLiteral("DockEditorHint")).error(error.toString());
    };
    options.place = [this](QQuickView&) { updateFrame(); };
    // The chip's view fades itself, following the view model's alpha.
    options.fadeDuration = animationDuration;
    options.fader = [this](double target, std::function<void()> completion) { animateAlpha(target, std::move(completion)); };
    options.fadesWindowOpacity = false;
    // The hold keeps the dock shown, revealing an autohidden one, until it ends.
    options.beginHold = [this] { hold_ = DockInteractionHolds::shared().beginInteraction(); };
    options.endHold = [this] { hold_.cancel(); };
    options.activates = false;
    // Above the tiles' tooltips and previews while it is up, also those shown after it.
    options.presented = [this] {
        QQuickView* view = panel_.view();
        if (!view)
            return;
        abovePopups_ = keepAbovePopups(*view);
        // It comes up on the desktop shown now, or on every one.
        isPresented_ = true;
        desktop_ = currentVirtualDesktop();
        applyWindowDesktops(*view, onAllDesktops_);
    };
    options.hidden = [this] {
        isPresented_ = false;
        abovePopups_.cancel();
    };
    return options;
}

DockEditorHintWindowController::~DockEditorHintWindowController()
{
    presentationWorkItem_.cancel();
    animation_.cancel();
    hold_.cancel();
    abovePopups_.cancel();
}

void DockEditorHintWindowController::schedulePresentation()
{
    if (PalvoPreferences::shared().hasSeenDockEditorHint.peek() || DockEditModeService::shared().isActive().get())
        return;
    presentationWorkItem_.cancel();
    QPointer<DockEditorHintWindowController> guard(this);
    presentationWorkItem_ = RunLoop::main().schedule(initialDelay, [guard] {
        if (guard)
            guard->presentIfNeeded();
    });
}

void DockEditorHintWindowController::presentIfNeeded()
{
    presentationWorkItem_.cancel();
    if (PalvoPreferences::shared().hasSeenDockEditorHint.peek() || DockEditModeService::shared().isActive().get())
        return;
    if (!mainWindow_ || !mainWindow_->isVisible())
        return;
    // Seen once shown: quitting while it is up still means it never comes again.
    PalvoPreferences::shared().hasSeenDockEditorHint.set(true);
    panel_.present();
}

void DockEditorHintWindowController::dismissHint() { panel_.hide(); }

void DockEditorHintWindowController::animateAlpha(double alpha, std::function<void()> completion)
{
    // The same fade asked for again while it runs (a second click on the chip as it
    // fades out): it runs to its end as it was, and ends with the newer completion.
    if (isFading_ && animationTarget_ == alpha) {
        if (completion)
            animationCompletion_ = std::move(completion);
        return;
    }
    animation_.cancel();
    isFading_ = false;
    animationCompletion_ = nullptr;
    // Already there (dismissed before it came up): nothing to wait for.
    if (!completion || viewModel_->alpha() == alpha) {
        viewModel_->setAlpha(alpha);
        if (completion)
            completion();
        return;
    }
    viewModel_->setAlpha(alpha);
    animationTarget_ = alpha;
    animationCompletion_ = std::move(completion);
    isFading_ = true;
    animation_ = RunLoop::main().schedule(animationDuration, [this] {
        isFading_ = false;
        if (auto done = std::exchange(animationCompletion_, nullptr))
            done();
    });
}

void DockEditorHintWindowController::standOnItsDesktops()
{
    QQuickView* view = panel_.view();
    if (!view || !isPresented_)
        return;
    const std::optional<std::uint32_t> current = currentVirtualDesktop();
    const bool away = !onAllDesktops_ && desktop_ && current && *current != *desktop_;
    if (away && view->isVisible())
        view->hide();
    else if (!away && !view->isVisible())
        view->show();
}

void DockEditorHintWindowController::updateFrame()
{
    QQuickView* window = panel_.view();
    if (!mainWindow_ || !window)
        return;
    const QQuickItem* root = window->rootObject();
    const Size fitting { root ? root->implicitWidth() : 0, root ? root->implicitHeight() : 0 };
    std::optional<Screen> screen = mainWindow_->currentScreen();
    if (!screen)
        if (auto screens = Platform::find<Screens>(); screens && !screens->screens().isEmpty())
            screen = screens->screens().front();
    if (!screen)
        return;
    const std::optional<Rect> chip = dockEditorHintChipFrame(fitting, screen->visibleFrame, resolvedDockWindowPosition(), mainWindow_->dockFrame());
    if (!chip)
        return;
    frame_ = *chip;
    window->setGeometry(frame_.flipped(firstScreenHeight()).toQt().toRect());
}

} // namespace palvo

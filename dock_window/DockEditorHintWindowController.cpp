#include "dock_window/DockEditorHintWindowController.h"

#include "dock_editor/DockEditModeService.h"
#include "dock_editor/DockEditorGeometry.h"
#include "dock_window/MainWindow.h"
#include "dock_window/WindowSpaces.h"
#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/QmlBridge.h"
#include "foundation/RunLoop.h"
#include "foundation/SharedQmlEngine.h"
#include "platform/OverlayWindow.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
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
{
    window_ = std::make_unique<QQuickView>(sharedQmlEngine(), nullptr);
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    window_->setColor(Qt::transparent);
    window_->setTitle(QStringLiteral("Palvo Edit Hint"));
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    viewModel_ = new DockEditorHintChipViewModel(this);
    QPointer<DockEditorHintWindowController> guard(this);
    viewModel_->onDismiss = [guard] {
        if (guard)
            guard->dismissHint();
    };
    window_->setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(viewModel_) } });
    window_->setSource(kHintChipViewSource);
    if (window_->status() == QQuickView::Error)
        for (const QQmlError& error : window_->errors())
            Logger(QStringLiteral("DockEditorHint")).error(error.toString());
    updateFrame();

    DockEditModeService::shared().isActive().publisher().receiveOnMain().sink([guard](const bool& active) {
        if (!guard || !active)
            return;
        guard->presentationWorkItem_.cancel();
        guard->dismissHint();
    }).storeIn(cancellables_);
    if (mainWindow_)
        followWindowFrame(*mainWindow_, this, [this] { updateFrame(); });
    followDockSpaceBehavior(this, *window_, [this](bool allDesktops) { onAllDesktops_ = allDesktops; }).storeIn(cancellables_);
}

DockEditorHintWindowController::~DockEditorHintWindowController()
{
    presentationWorkItem_.cancel();
    animation_.cancel();
    hold_.cancel();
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
    updateFrame();
    beginInterruptingMainWindow();
    window_->show();
    window_->raise();
    animateAlpha(1, nullptr);
}

void DockEditorHintWindowController::dismissHint()
{
    if (viewModel_->alpha() > 0.001) {
        QPointer<DockEditorHintWindowController> guard(this);
        animateAlpha(0, [guard] {
            if (!guard)
                return;
            guard->window_->hide();
            guard->endInterruptingMainWindow();
        });
        return;
    }
    endInterruptingMainWindow();
}

void DockEditorHintWindowController::beginInterruptingMainWindow()
{
    if (hold_.isActive())
        return;
    // The hold keeps the dock shown, revealing an autohidden one, until it ends.
    hold_ = DockInteractionHolds::shared().beginInteraction();
}

void DockEditorHintWindowController::endInterruptingMainWindow()
{
    if (!hold_.isActive())
        return;
    hold_.cancel();
}

void DockEditorHintWindowController::animateAlpha(double alpha, std::function<void()> completion)
{
    animation_.cancel();
    viewModel_->setAlpha(alpha);
    if (!completion)
        return;
    animation_ = RunLoop::main().schedule(animationDuration, std::move(completion));
}

void DockEditorHintWindowController::updateFrame()
{
    if (!mainWindow_)
        return;
    const QQuickItem* root = window_->rootObject();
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
    window_->setGeometry(frame_.flipped(firstScreenHeight()).toQt().toRect());
}

} // namespace palvo

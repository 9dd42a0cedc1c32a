#include "app_folders/SmartOrganizeProgressChip.h"

#include "folders/SmartOrganizeProgressService.h"
#include "foundation/QmlBridge.h"
#include "foundation/SharedQmlEngine.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

namespace palvo {

SmartOrganizeProgressChipViewModel::SmartOrganizeProgressChipViewModel(QObject* parent)
    : QObject(parent)
{
    SmartOrganizeProgressService& progress = SmartOrganizeProgressService::shared();
    bridgePublishedChanges(this, progress.message().publisher(), [this] { emit changed(); }).storeIn(cancellables_);
    bridgePublishedChanges(this, progress.isPresented().publisher(), [this] { emit changed(); }).storeIn(cancellables_);
}

QString SmartOrganizeProgressChipViewModel::message() const
{
    return SmartOrganizeProgressService::shared().message().get();
}

bool SmartOrganizeProgressChipViewModel::isPresented() const
{
    return SmartOrganizeProgressService::shared().isPresented().get();
}

SmartOrganizeProgressChipWindowController::SmartOrganizeProgressChipWindowController(SmartOrganizeChipDockLink dock, Fader fader)
    : dock_(std::move(dock))
    , fader_(std::move(fader))
    , viewModel_(new SmartOrganizeProgressChipViewModel(this))
{
    QPointer<SmartOrganizeProgressChipWindowController> guard(this);
    SmartOrganizeProgressService& progress = SmartOrganizeProgressService::shared();
    progress.isPresented().publisher().receiveOnMain().sink([guard](const bool& presented) {
        if (guard)
            guard->updatePresentation(presented);
    }).storeIn(cancellables_);
    progress.message().publisher().receiveOnMain().sink([guard](const QString&) {
        if (guard)
            guard->updateWindowFrame();
    }).storeIn(cancellables_);
    if (QWindow* dockWindow = dock_.window)
        dockConnections_ = followWindowFrame(*dockWindow, this, [this] { updateWindowFrame(); });
    bridgeTrackedChanges(this, [] { resolvedDockWindowPosition(); }, [this] { updateWindowFrame(); }).storeIn(cancellables_);
    bridgeTrackedChanges(this, [] { PalvoPreferences::shared().windowSpaceBehavior(); }, [this] { applySpaces(); }).storeIn(cancellables_);
}

void SmartOrganizeProgressChipWindowController::ensureWindow()
{
    if (window_)
        return;
    window_ = std::make_unique<QQuickView>(sharedQmlEngine(), nullptr);
    window_->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    window_->setColor(Qt::transparent);
    window_->setTitle(QStringLiteral("Palvo Progress"));
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    window_->setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(viewModel_)) } });
    window_->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/AppFolders/SmartOrganizeProgressChipView.qml")));
    window_->setOpacity(0);
    fade_ = std::make_unique<OverlayWindowFade>(*window_, animationDuration, std::move(fader_));
    updateWindowFrame();

    if (QQuickItem* root = window_->rootObject()) {
        connect(root, &QQuickItem::implicitWidthChanged, this, [this] { updateWindowFrame(); });
        connect(root, &QQuickItem::implicitHeightChanged, this, [this] { updateWindowFrame(); });
    }
    applySpaces();
}

QQuickView* SmartOrganizeProgressChipWindowController::window()
{
    ensureWindow();
    return window_.get();
}

void SmartOrganizeProgressChipWindowController::applySpaces()
{
    if (dock_.applySpaces && window_)
        dock_.applySpaces(*window_, PalvoPreferences::shared().windowSpaceBehavior.peek() == DockWindowSpaceBehavior::allSpaces);
}

SmartOrganizeProgressChipWindowController::~SmartOrganizeProgressChipWindowController()
{
    for (const auto& connection : dockConnections_)
        disconnect(connection);
    cancellables_.clear();
    if (fade_)
        fade_->stop();
    endMainWindowInterruption();
}

void SmartOrganizeProgressChipWindowController::updateWindowFrame()
{
    QWindow* dockWindow = dock_.window;
    if (!window_ || !dockWindow)
        return;
    QQuickItem* root = window_->rootObject();
    const Size fitting = root ? Size { root->implicitWidth(), root->implicitHeight() } : Size {};
    const Size chip = SmartOrganizeChipPlacement::chipSize(fitting);
    QScreen* screen = dockWindow->screen() ? dockWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Placement works with y up; flipping both rects by the same height keeps them in step.
    const double flip = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : screen->geometry().height();
    const Rect dock = Rect::fromQt(QRectF(dockWindow->geometry())).flipped(flip);
    const Rect visible = Rect::fromQt(QRectF(screen->availableGeometry())).flipped(flip);
    const std::optional<Rect> frame = SmartOrganizeChipPlacement::frame(chip, dock, resolvedDockWindowPosition(), visible);
    if (!frame)
        return;
    window_->setGeometry(frame->flipped(flip).toQt().toAlignedRect());
}

void SmartOrganizeProgressChipWindowController::updatePresentation(bool isPresented)
{
    if (isPresented) {
        ensureWindow();
        updateWindowFrame();
        beginMainWindowInterruption();
        window_->show();
        window_->raise();
        animateAlpha(1, {});
        return;
    }
    QPointer<SmartOrganizeProgressChipWindowController> guard(this);
    animateAlpha(0, [guard] {
        if (!guard)
            return;
        guard->endMainWindowInterruption();
        // A window manager without a compositor draws a transparent window opaque: the
        // faded chip leaves the screen.
        if (guard->window_ && !SmartOrganizeProgressService::shared().isPresented().get())
            guard->window_->hide();
    });
}

void SmartOrganizeProgressChipWindowController::beginMainWindowInterruption()
{
    if (isInterruptingMainWindow_)
        return;
    if (dock_.window && dock_.beginHold)
        dock_.beginHold();
    isInterruptingMainWindow_ = true;
}

void SmartOrganizeProgressChipWindowController::endMainWindowInterruption()
{
    if (!isInterruptingMainWindow_)
        return;
    if (dock_.window && dock_.endHold)
        dock_.endHold();
    isInterruptingMainWindow_ = false;
}

void SmartOrganizeProgressChipWindowController::animateAlpha(double target, std::function<void()> completion)
{
    if (!window_) {
        if (completion)
            completion();
        return;
    }
    fade_->fadeTo(target, std::move(completion));
}

} // namespace palvo

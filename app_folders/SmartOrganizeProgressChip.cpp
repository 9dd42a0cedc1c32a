/*
 * Keeps a small progress window beside the dock in step with a shared progress service. The view
 * model stores no values of its own: it turns the service's changes into one signal for QML and
 * reads the service on each call. The controller follows the same service, showing or hiding the
 * panel with the presented state. New messages, content size changes, dock window changes and a
 * changed dock position all lead to one function that recomputes the frame from scratch.
 */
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
    // Both values share the `changed` signal, so a change in one makes QML read both properties
    // again.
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
    , viewModel_(new SmartOrganizeProgressChipViewModel(this))
    , panel_(panelOptions(std::move(fader)))
{
    // Deliveries are passed to the main loop and may arrive after the controller is gone, hence
    // the weak pointer.
    QPointer<SmartOrganizeProgressChipWindowController> guard(this);
    SmartOrganizeProgressService& progress = SmartOrganizeProgressService::shared();
    progress.isPresented().publisher().receiveOnMain().sink([guard](const bool& presented) {
        if (guard)
            guard->updatePresentation(presented);
    }).storeIn(cancellables_);
    // The text itself is not needed here; a new message can change the chip's size, so the frame
    // is worked out again.
    progress.message().publisher().receiveOnMain().sink([guard](const QString&) {
        if (guard)
            guard->updateWindowFrame();
    }).storeIn(cancellables_);
    if (QWindow* dockWindow = dock_.window)
        dockConnections_ = followWindowFrame(*dockWindow, this, [this] { updateWindowFrame(); });
    // The first function just reads the value, which tells the tracking what to watch; the second
    // runs when it changes.
    bridgeTrackedChanges(this, [] { resolvedDockWindowPosition(); }, [this] { updateWindowFrame(); }).storeIn(cancellables_);
    bridgeTrackedChanges(this, [] { PalvoPreferences::shared().windowSpaceBehavior(); }, [this] { applySpaces(); }).storeIn(cancellables_);
}

OverlayPanel::Options SmartOrganizeProgressChipWindowController::panelOptions(Fader fader)
{
    OverlayPanel::Options options;
    options.title = QStringLiteral("Palvo Progress");
    options.flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus;
    options.setUp = [this](QQuickView& view) {
        // Must precede `setSource`, because initial properties are applied while the root object
        // is created.
        view.setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(viewModel_)) } });
        view.setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/AppFolders/SmartOrganizeProgressChipView.qml")));
        // The root is null when the QML fails to load. Its implicit size can change after loading,
        // and each change moves the window to fit.
        if (QQuickItem* root = view.rootObject()) {
            connect(root, &QQuickItem::implicitWidthChanged, this, [this] { updateWindowFrame(); });
            connect(root, &QQuickItem::implicitHeightChanged, this, [this] { updateWindowFrame(); });
        }
        // The setting as it stands now; its changes come through the tracking.
        if (dock_.applySpaces)
            dock_.applySpaces(view, PalvoPreferences::shared().windowSpaceBehavior.peek() == DockWindowSpaceBehavior::allSpaces);
    };
    options.place = [this](QQuickView&) { updateWindowFrame(); };
    options.fadeDuration = animationDuration;
    options.fader = std::move(fader);
    // The hold reveals an autohidden dock; a dock window that is gone holds nothing.
    options.holdDock(dock_.window, dock_.beginHold, dock_.endHold);
    options.activates = false;
    return options;
}

void SmartOrganizeProgressChipWindowController::applySpaces()
{
    // Before the window is made there is nothing to apply; `setUp` reads the setting when the view
    // is created.
    if (dock_.applySpaces && panel_.view())
        dock_.applySpaces(*panel_.view(), PalvoPreferences::shared().windowSpaceBehavior.peek() == DockWindowSpaceBehavior::allSpaces);
}

SmartOrganizeProgressChipWindowController::~SmartOrganizeProgressChipWindowController()
{
    // This runs before any member is destroyed, so a dock signal or a service change cannot reach
    // `updateWindowFrame` while the panel is being torn down.
    for (const auto& connection : dockConnections_)
        disconnect(connection);
    cancellables_.clear();
}

void SmartOrganizeProgressChipWindowController::updateWindowFrame()
{
    QWindow* dockWindow = dock_.window;
    // `view()` is used rather than `window()`, which would make the window on first use; a message
    // or a dock move must not do that.
    QQuickView* window = panel_.view();
    if (!window || !dockWindow)
        return;
    QQuickItem* root = window->rootObject();
    const Size fitting = root ? Size { root->implicitWidth(), root->implicitHeight() } : Size {};
    const Size chip = SmartOrganizeChipPlacement::chipSize(fitting);
    // The dock's own screen decides the bounds; the primary screen stands in when the dock window
    // has none.
    QScreen* screen = dockWindow->screen() ? dockWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Placement works with y up; flipping both rects by the same height keeps them in step.
    const double flip = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : screen->geometry().height();
    // With a flip height of 1080, a dock at y 1000 and 80 high lands at 1080 - 1000 - 80 = 0, the
    // bottom in y-up space. A chip placed at y 90 and 30 high goes back to 1080 - 90 - 30 = 960.
    const Rect dock = Rect::fromQt(QRectF(dockWindow->geometry())).flipped(flip);
    const Rect visible = Rect::fromQt(QRectF(screen->availableGeometry())).flipped(flip);
    const std::optional<Rect> frame = SmartOrganizeChipPlacement::frame(chip, dock, resolvedDockWindowPosition(), visible);
    // Without a placement the window keeps the geometry it had.
    if (!frame)
        return;
    window->setGeometry(frame->flipped(flip).toQt().toAlignedRect());
}

void SmartOrganizeProgressChipWindowController::updatePresentation(bool isPresented)
{
    // A window manager without a compositor draws a transparent window opaque: the faded
    // chip leaves the screen, and lets the dock go then.
    if (isPresented)
        panel_.present();
    else
        panel_.hide();
}

} // namespace palvo

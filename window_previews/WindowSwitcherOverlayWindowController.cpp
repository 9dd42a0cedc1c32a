/*
 * Shows and hides the window switcher as the switcher service's presented flag changes, and closes
 * the loop when the shortcut's modifiers are let go. The panel's setup creates the view model,
 * whose size then decides the centred geometry. While the switcher is up, a repeating timer asks a
 * probe whether the modifiers are still held and tells the view model when they are not. Without a
 * probe there is no timer, and releasing the keys is not noticed here.
 */
#include "window_previews/WindowSwitcherOverlayWindowController.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "settings_store/PalvoPreferences.h"
#include "window_previews/WindowPreviewImageProvider.h"
#include "window_previews/WindowSwitcherService.h"
#include "window_previews/WindowSwitcherViewModel.h"
#include "workspace/DockWindowGeometry.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>

namespace palvo {

WindowSwitcherOverlayWindowController::ModifierProbe WindowSwitcherOverlayWindowController::defaultModifierProbe()
{
    // An empty probe on other platforms makes present skip the polling.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return [] {
        // Read on each call, so a changed shortcut counts at the next poll. Option and Shift, for
        // example, become Alt and Shift, and both must be down: releasing either gives false,
        // while an extra modifier makes no difference. A shortcut without modifiers gives false
        // from the first poll.
        const KeyboardShortcut shortcut = PalvoPreferences::shared().windowSwitcherShortcut.peek();
        Qt::KeyboardModifiers wanted;
        const auto flags = shortcut.modifierFlagsRawValue;
        if (flags & KeyboardShortcut::optionFlag)
            wanted |= Qt::AltModifier;
        if (flags & KeyboardShortcut::commandFlag)
            wanted |= Qt::MetaModifier;
        if (flags & KeyboardShortcut::controlFlag)
            wanted |= Qt::ControlModifier;
        if (flags & KeyboardShortcut::shiftFlag)
            wanted |= Qt::ShiftModifier;
        // Asks the X server, so a release that happened while another window had the
        // keyboard counts as well.
        return wanted != Qt::NoModifier && (QGuiApplication::queryKeyboardModifiers() & wanted) == wanted;
    };
}

WindowSwitcherOverlayWindowController::WindowSwitcherOverlayWindowController(QWindow* mainWindow, ModifierProbe probe)
    : mainWindow_(mainWindow)
    , probe_(std::move(probe))
    , panel_(panelOptions())
{
    // The subscription delivers through the main loop, so the guarded pointer is checked in case
    // the controller has been destroyed in the meantime.
    QPointer<WindowSwitcherOverlayWindowController> self(this);
    WindowSwitcherService::shared().isPresented().publisher().receiveOnMain().sink([self](const bool& presented) {
        if (!self)
            return;
        if (presented)
            self->present();
        else
            self->hide();
    }).storeIn(cancellables_);
}

WindowSwitcherOverlayWindowController::~WindowSwitcherOverlayWindowController()
{
    cancellables_.clear();
}

OverlayPanel::Options WindowSwitcherOverlayWindowController::panelOptions()
{
    OverlayPanel::Options options;
    options.objectName = QStringLiteral("windowSwitcher");
    options.title = QStringLiteral("Window Switcher");
    options.alphaBuffer = true;
    options.setUp = [this](QQuickView& view) {
        if (!view.engine()->imageProvider(QLatin1String(WindowPreviewImageProvider::providerID)))
            view.engine()->addImageProvider(QLatin1String(WindowPreviewImageProvider::providerID), new WindowPreviewImageProvider);
        // Owned by the view, so it is deleted along with it. It must exist before the initial
        // properties below pass it to the QML root.
        viewModel_ = new WindowSwitcherViewModel(&view);
        view.setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject*>(viewModel_)) } });
        view.setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/WindowPreviews/WindowSwitcherView.qml")));
        if (view.status() == QQuickView::Error)
            qWarning("WindowSwitcherOverlayWindowController: the switcher view could not be loaded");
    };
    // Centred on the dock's screen, as large as the switcher's cards need.
    options.place = [this](QQuickView& view) {
        // The size comes from the view model, which does not exist until setup has run.
        if (!viewModel_)
            return;
        const QSize size(viewModel_->panelWidth(), viewModel_->panelHeight());
        const QRect area = screenArea();
        // Centres by whole pixels. In an area of 1920 x 1080 at the origin, Qt's centre is (959,
        // 539), so an 800 x 400 panel starts at (559, 339).
        view.setGeometry(QRect(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(), size.height()));
    };
    return options;
}

QRect WindowSwitcherOverlayWindowController::screenArea() const
{
    // The desktop's screens (bottom-left space): the one the dock stands on (a hidden
    // dock's window may lie mostly on the neighbouring one), else the first; flipped into
    // Qt's top-left space.
    auto screens = Platform::find<Screens>();
    const QList<Screen> list = screens ? screens->screens() : QList<Screen> {};
    if (!list.isEmpty()) {
        const double firstScreenHeight = list.front().frame.height();
        Rect chosen = list.front().visibleFrame;
        // The dock is asked only when there is a main window; if it reports no screen, the first
        // screen's area chosen above stands.
        if (DockWindowGeometry* dock = mainWindow_ ? DockWindowGeometry::current() : nullptr)
            if (const std::optional<Screen> standing = dock->screen())
                chosen = standing->visibleFrame;
        return chosen.flipped(firstScreenHeight).toQt().toRect();
    }
    // Reached when the platform lists no screens. Qt's own geometry already has its origin at the
    // top left, so it is not flipped; without any screen the result is an empty rectangle.
    QScreen* screen = mainWindow_ ? mainWindow_->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void WindowSwitcherOverlayWindowController::present()
{
    panel_.present();
    if (probe_) {
        // Keeps running until hide cancels it, so modifiersReleased can be called at several polls
        // in a row if the switcher stays up after the release.
        modifierPoll_ = RunLoop::main().scheduleRepeating(modifierPollInterval, [this] {
            if (probe_ && !probe_() && viewModel_)
                viewModel_->modifiersReleased();
        });
    }
}

void WindowSwitcherOverlayWindowController::hide()
{
    // Stopped before the panel is hidden, so no further poll reports a release for a switcher that
    // is already closing.
    modifierPoll_.cancel();
    panel_.hide();
}

} // namespace palvo

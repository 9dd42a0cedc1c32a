/*
 * Takes one overlay window, described by its options, from creation on first use through present()
 * and hide(), with an optional fade on either side. Once it is presented, the application event
 * filter, the pointer monitor and the activation watch feed dismissalRequested(), which only calls
 * the owner's callback: the window stays until hide() is called. Input timestamps separate presses
 * made before the presentation from later ones. A hold spans the presentation and is released at
 * dismissal or when hiding ends.
 */
#include "platform/OverlayPanel.h"

#include "foundation/RunLoop.h"
#include "foundation/SharedQmlEngine.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "platform/WindowInputShape.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickView>
#include <QSurfaceFormat>

#include <algorithm>
#include <cmath>
#include <utility>

namespace palvo {

OverlayPanel::OverlayPanel(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
{
    // Input timestamps are watched from the start, so that the monitors know which
    // presses came before them.
    filtersInput_ = options_.dismissesOnOutsidePress || options_.dismissesOnEscape || bool(options_.clearPartPressed);
    if (filtersInput_ && qApp)
        qApp->installEventFilter(this);
    if (options_.dismissesOnActivationLoss)
        activationLoss_ = new ActivationLossWatch([this] { activationLost(); }, this);
}

OverlayPanel::~OverlayPanel()
{
    if (filtersInput_ && qApp)
        qApp->removeEventFilter(this);
    // The fade-out callback captures this panel, so the fade is stopped before the members go.
    if (fade_)
        fade_->stop();
    // Releases the hold of a panel destroyed while still presented.
    endHold();
}

void OverlayPanel::ensureWindow()
{
    if (window_)
        return;
    window_ = std::make_unique<QQuickView>(sharedQmlEngine(), nullptr);
    if (!options_.objectName.isEmpty())
        window_->setObjectName(options_.objectName);
    window_->setTitle(options_.title);
    window_->setFlags(options_.flags);
    // The format has to be set before the native window is created; a change after that has no
    // effect.
    if (options_.alphaBuffer) {
        QSurfaceFormat format = window_->format();
        format.setAlphaBufferSize(8);
        window_->setFormat(format);
    }
    if (options_.transparent)
        window_->setColor(Qt::transparent);
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    if (options_.setUp)
        options_.setUp(*window_);
    place();
    if (options_.fadeDuration > 0 || options_.fader) {
        // Nothing shows before the first fade-in.
        if (options_.fadesWindowOpacity)
            window_->setOpacity(0);
        // The fader is moved out of the options, which works because the early return above lets
        // this run only once.
        fade_ = std::make_unique<OverlayWindowFade>(*window_, options_.fadeDuration, std::move(options_.fader));
    }
}

// Builds the window if need be, without showing it, so the result is not null even before the
// first present().
QQuickView* OverlayPanel::window()
{
    ensureWindow();
    return window_.get();
}

void OverlayPanel::place()
{
    if (window_ && options_.place)
        options_.place(*window_);
}

void OverlayPanel::present()
{
    ensureWindow();
    // The window is kept between presentations, so its place is worked out again each time.
    place();
    // A window still fading out is visible, so presenting it again skips this callback.
    if (options_.aboutToShow && !window_->isVisible())
        options_.aboutToShow(*window_);
    beginHold();
    if (options_.attachesToDock && !attached_ && options_.dockWindow) {
        window_->setTransientParent(options_.dockWindow);
        attached_ = true;
    }
    window_->show();
    if (options_.raises)
        window_->raise();
    if (options_.activates)
        window_->requestActivate();
    installDismissMonitors();
    if (options_.presented)
        options_.presented();
    if (fade_)
        fade_->fadeIn();
}

void OverlayPanel::hide()
{
    // The monitors go first, so that input during the fade-out cannot request a second dismissal.
    removeDismissMonitors();
    // Never shown: nothing to fade or hide.
    if (!window_) {
        endHold();
        return;
    }
    // Until the fade-out ends, a later presentation may take the window over, shown,
    // attached and holding.
    if (fade_)
        fade_->fadeOut([this] { finishHiding(); });
    else
        finishHiding();
    // Here the hold ends while the window may still be fading; finishHiding() then finds nothing
    // left to release.
    if (options_.holdRelease == HoldRelease::atDismissal)
        endHold();
}

void OverlayPanel::finishHiding()
{
    if (attached_) {
        window_->setTransientParent(nullptr);
        attached_ = false;
    }
    window_->hide();
    if (options_.hidden)
        options_.hidden();
    endHold();
}

void OverlayPanel::installDismissMonitors()
{
    if (monitorsInstalled_)
        return;
    monitorsInstalled_ = true;
    // Only later timestamps count: if the newest input seen was at 5000, the press at 5000 that
    // opened the panel is ignored and one at 5001 is judged.
    monitorsInstalledAt_ = lastInputTimestamp_;
    if (activationLoss_)
        activationLoss_->arm(*window_);
    // Presses in other applications' windows reach Palvo only through the pointer monitor.
    if (options_.dismissesOnOutsidePress || options_.clearPartPressed)
        if (auto pointer = Platform::find<PointerMonitor>())
            pressMonitor_ = pointer->monitorPresses([this](const PointerPress& press) { handleDesktopPress(press); });
}

void OverlayPanel::removeDismissMonitors()
{
    monitorsInstalled_ = false;
    if (activationLoss_)
        activationLoss_->disarm();
    pressMonitor_.cancel();
}

void OverlayPanel::dismissalRequested()
{
    if (options_.requestDismissal)
        options_.requestDismissal();
}

std::optional<QPoint> OverlayPanel::pointerPosition()
{
    auto pointer = Platform::find<PointerMonitor>();
    const std::optional<Point> location = pointer ? pointer->pointerLocation() : std::nullopt;
    if (!location)
        return std::nullopt;
    // The monitor's y grows upward and Qt's downward: with a first screen 900 high, y 880.5
    // becomes floor(19.5), 19. Rounding down also holds left of the origin, where x -0.5 gives -1
    // and a plain cast would give 0.
    return QPoint(int(std::floor(location->x)), int(std::floor(firstScreenHeight() - location->y)));
}

void OverlayPanel::activationLost()
{
    // The click that took the activation away landed within the frame, on a part of the
    // window that lets the pointer through: it dismisses nothing, and a later loss (once
    // the window was active again) is told again.
    if (options_.dismissesOnOutsidePress && window_ && activationLoss_) {
        // When the pointer's position cannot be told, the loss counts as a real one and requests
        // dismissal.
        if (const std::optional<QPoint> pointer = pointerPosition(); pointer && window_->geometry().contains(*pointer)) {
            activationLoss_->arm(*window_);
            return;
        }
    }
    dismissalRequested();
}

void OverlayPanel::handleDesktopPress(const PointerPress& press)
{
    // The press time is compared with a time taken from Qt input events, so both must come from
    // the same clock.
    if (!monitorsInstalled_ || !window_ || press.timestamp <= monitorsInstalledAt_)
        return;
    const QPoint position(int(std::floor(press.location.x)), int(std::floor(firstScreenHeight() - press.location.y)));
    // A press one of Palvo's windows takes reaches the input filter as that window's
    // event, and is judged there.
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (windowTakesPointerAt(*window, position))
            return;
    const bool withinFrame = window_->geometry().contains(position);
    if (!withinFrame && options_.dismissesOnOutsidePress && (press.button == 1 || press.button == 2)) {
        dismissalRequested();
        return;
    }
    // The callback runs later from the main queue, when the panel may already be destroyed; the
    // guard and the second test cover that.
    if (withinFrame && press.button == 1 && options_.clearPartPressed)
        postToMain([guard = QPointer<OverlayPanel>(this)] {
            if (guard && guard->options_.clearPartPressed)
                guard->options_.clearPartPressed();
        });
}

// Returns whether the press requested dismissal. Presses on the dock window or inside the panel
// never do.
bool OverlayPanel::handleMouseDown(quint64 timestamp, bool insidePanel, bool onDockWindow)
{
    if (!options_.dismissesOnOutsidePress || !monitorsInstalled_ || timestamp <= monitorsInstalledAt_ || onDockWindow || insidePanel)
        return false;
    dismissalRequested();
    return true;
}

// Unlike a press, Escape is not compared with the installation time, so it counts as soon as the
// monitors are in place.
bool OverlayPanel::handleKeyDown(int key)
{
    if (!options_.dismissesOnEscape || !monitorsInstalled_ || key != Qt::Key_Escape)
        return false;
    dismissalRequested();
    return true;
}

void OverlayPanel::applicationStateChanged(Qt::ApplicationState state)
{
    if (activationLoss_)
        activationLoss_->applicationStateChanged(state);
}

bool OverlayPanel::eventFilter(QObject* watched, QEvent* event)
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
    // Recorded even while no monitors are installed, because installDismissMonitors() takes this
    // value as its starting point. The maximum keeps an event delivered late from moving it back.
    lastInputTimestamp_ = std::max(lastInputTimestamp_, timestamp);
    if (!monitorsInstalled_ || !window_)
        return false;
    // Only keys delivered to the panel's own window count, and an Escape that requests dismissal
    // is consumed here.
    if (type == QEvent::KeyPress)
        return window == window_.get() && handleKeyDown(static_cast<QKeyEvent*>(event)->key());
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
        return false;
    // Anywhere within the window's frame counts as inside, also where the view draws nothing.
    const bool insidePanel = window == window_.get() || window_->geometry().contains(mouse->globalPosition().toPoint());
    // The result is dropped on purpose of delivery: the press still reaches the window it was
    // aimed at.
    handleMouseDown(timestamp, insidePanel, window == options_.dockWindow.data());
    return false;
}

void OverlayPanel::beginHold()
{
    // Presenting an already presented panel must not begin a second hold, since only one release
    // follows.
    if (holding_)
        return;
    if (options_.beginHold)
        options_.beginHold();
    holding_ = true;
}

void OverlayPanel::endHold()
{
    // Reached from hide(), finishHiding() and the destructor; the flag makes the later calls do
    // nothing.
    if (!holding_)
        return;
    if (options_.endHold)
        options_.endHold();
    holding_ = false;
}

} // namespace palvo

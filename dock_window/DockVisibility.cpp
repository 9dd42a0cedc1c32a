/*
 * Decides whether the dock is shown or hidden and tells its owner through the applyState hook and
 * stateChanged. Autohide is active by the user's setting or because a covering window calls for
 * it; the pointer, open interactions, edit mode and a drag each hold the dock visible against it.
 * Events update those flags first and then either show the dock at once or start the hide delay,
 * which checks the holds again when it ends. Changes of windows, screens and spaces lead to a new
 * look at the covering windows, which can hide the dock without that delay.
 */
#include "dock_window/DockVisibility.h"

#include "foundation/Observation.h"
#include "foundation/ObservationBridge.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileNeighbours.h"
#include "workspace/WindowRegistry.h"

#include <QPointer>

namespace palvo {

DockVisibility::DockVisibility(Hooks hooks, QObject* parent)
    : QObject(parent)
    , hooks_(std::move(hooks))
{
    // An autohiding dock starts beyond its edge, so that its first frame is the hidden one.
    state_ = PalvoPreferences::shared().autohidesWindow.peek() ? State::hidden : State::visible;
}

DockVisibility::~DockVisibility()
{
    cancellables_.clear();
    recheckWorkItem_.cancel();
    revealWorkItem_.cancel();
    // A pending hide goes with its owner too: nothing is left to move.
    hideWorkItem_.cancel();
}

void DockVisibility::start()
{
    // A second call would subscribe to everything again and answer each event twice.
    if (started_)
        return;
    started_ = true;
    QPointer<DockVisibility> guard(this);

    // Edit mode shows the dock while it lasts, whether or not it autohides.
    TileDockEditing::shared().isEditModeActive().publisher().receiveOnMain().sink([guard](const bool& active) {
        if (!guard)
            return;
        // The flag is set first, because showForEditOrDrag(false) leads to scheduleAutohide(),
        // which reads it through isHeldVisible().
        guard->isEditing_ = active;
        guard->showForEditOrDrag(active);
    }).storeIn(cancellables_);

    if (auto workspace = Platform::find<Workspace>())
        workspace->addObserver(WorkspaceNotification::didActivateApplication, [guard](const WorkspaceEvent&) {
            if (guard)
                guard->recheckCoveringWindows(true);
        }).storeIn(cancellables_);
    // The list as it is now is read by the first check below; what follows is a burst of
    // changes as windows open, move and close, answered once it settled.
    WindowRegistry::shared().windows().publisher().dropFirst().debounce(windowListDebounce).sink(
        [guard](const QList<AppWindow>&) {
            if (guard)
                guard->recheckCoveringWindows(true);
        }).storeIn(cancellables_);

    // The first look sets the fields directly instead of going through recheckCoveringWindows(),
    // so a dock that starts under a covering window takes its state without an animation or a
    // delay.
    covering_ = detectCoveringWindows();
    hidesForCoveringWindow_ = isHiddenByCoveringWindow();
    if (hidesForCoveringWindow_)
        setVisibilityState(isHeldVisible() ? State::visible : State::hidden, false);

    // Each answers its settings only: what the answer reads (the window's frame, the
    // magnification's strength) is no change of them.
    ObservationBridge::observe([guard] {
        // This read, whose result is dropped, is what registers the setting for tracking.
        PalvoPreferences::shared().autohidesWindow();
        withoutObservationTracking([guard] {
            if (guard)
                guard->autohideSettingChanged();
        });
    }).storeIn(cancellables_);
    ObservationBridge::observe([guard] {
        PalvoPreferences& prefs = PalvoPreferences::shared();
        prefs.maximizedWindowBehavior();
        prefs.hidesDuringFullscreen();
        withoutObservationTracking([guard] {
            if (guard)
                guard->recheckCoveringWindows(true);
        });
    }).storeIn(cancellables_);
}

// ---- Predicates ----

bool DockVisibility::isHiddenByCoveringWindow() const
{
    // Each kind of covering window counts with its own setting: a maximized window hides the dock
    // when the behavior is hidePalvo, whatever the full-screen setting says.
    const PalvoPreferences& prefs = PalvoPreferences::shared();
    return (covering_.fullscreen && prefs.hidesDuringFullscreen.peek())
        || (covering_.maximized && prefs.maximizedWindowBehavior.peek() == MaximizedWindowBehavior::hidePalvo);
}

bool DockVisibility::isAutohideActive() const
{
    return PalvoPreferences::shared().autohidesWindow.peek() || isHiddenByCoveringWindow();
}

bool DockVisibility::isHeldVisible() const
{
    return isPointerInside_ || !holders_.isEmpty() || isEditing_ || isDraggingIn_;
}

DockVisibility::State DockVisibility::stateForSettings() const
{
    // With autohide on and nothing holding the dock this gives hidden; an open interaction alone
    // turns it to visible. Without autohide it is always visible.
    return isAutohideActive() && !isHeldVisible() ? State::hidden : State::visible;
}

// ---- State ----

void DockVisibility::setVisibilityState(State state, bool animated)
{
    // Once the dock is shown, a reveal still waiting has nothing left to do.
    if (state == State::visible)
        revealWorkItem_.cancel();
    // The hook runs even when the state stays the same, without animation, so the owner can place
    // the dock again after a change such as a new screen layout. No signal is sent, as nothing
    // changed for listeners.
    if (state == state_) {
        if (hooks_.applyState)
            hooks_.applyState(false);
        return;
    }
    state_ = state;
    if (hooks_.applyState)
        hooks_.applyState(animated);
    emit stateChanged();
}

void DockVisibility::scheduleAutohide()
{
    // Cancelling first restarts the delay in full, and also drops a pending hide when the dock is
    // now held or autohide is off.
    hideWorkItem_.cancel();
    if (!isAutohideActive() || isHeldVisible())
        return;
    QPointer<DockVisibility> guard(this);
    // Even a delay of 0 runs on a later turn of the main queue.
    hideWorkItem_ = RunLoop::main().schedule(PalvoPreferences::shared().autohideWindowDelay.peek(), [guard] {
        if (guard)
            guard->hideAfterDelay();
    });
}

void DockVisibility::hideAfterDelay()
{
    hideWorkItem_ = Cancellable();
    // Something may have taken hold of the dock during the delay. The hide is then dropped, and
    // the end of that hold schedules a new one.
    if (isHeldVisible())
        return;
    setVisibilityState(State::hidden, true);
}

void DockVisibility::autohideSettingChanged()
{
    hideWorkItem_.cancel();
    setVisibilityState(stateForSettings(), true);
    // Sent even if the state stayed the same, because the answer of isAutohideActive() may have
    // changed.
    emit stateChanged();
}

// ---- Holds ----

void DockVisibility::beginInteraction(Holder holder)
{
    // A holder counts once however often it begins, so a single endInteraction() releases it.
    if (holders_.contains(holder))
        return;
    holders_.insert(holder);
    hideWorkItem_.cancel();
    if (isAutohideActive())
        setVisibilityState(State::visible, true);
}

void DockVisibility::endInteraction(Holder holder)
{
    // Ending a hold that was not there must not restart a hide delay already running.
    if (!holders_.remove(holder))
        return;
    scheduleAutohide();
}

// ---- Pointer, drags and edit mode ----

void DockVisibility::pointerEntered()
{
    // Noted even while autohide is off, so that turning it on under the pointer does not hide the
    // dock.
    isPointerInside_ = true;
    hideWorkItem_.cancel();
    if (!isAutohideActive())
        return;
    // The reveal delay applies to a dock hidden while a covering window is in force. With a delay
    // of 0, or with plain autohide, the dock shows at once.
    if (isHiddenByCoveringWindow() && state_ == State::hidden && PalvoPreferences::shared().fullscreenRevealDelay.peek() > 0) {
        scheduleFullscreenReveal();
        return;
    }
    setVisibilityState(State::visible, true);
}

void DockVisibility::pointerExited()
{
    isPointerInside_ = false;
    // Leaving before the reveal delay ends cancels it, so a pointer that merely brushes the edge
    // does not bring the dock out.
    revealWorkItem_.cancel();
    scheduleAutohide();
}

void DockVisibility::scheduleFullscreenReveal()
{
    revealWorkItem_.cancel();
    QPointer<DockVisibility> guard(this);
    revealWorkItem_ = RunLoop::main().schedule(PalvoPreferences::shared().fullscreenRevealDelay.peek(), [guard] {
        if (guard)
            guard->revealAfterDelay();
    });
}

void DockVisibility::revealAfterDelay()
{
    revealWorkItem_ = Cancellable();
    // Both conditions are read again, since they may have changed while the delay ran.
    if (isPointerInside_ && isAutohideActive())
        setVisibilityState(State::visible, true);
}

void DockVisibility::setDraggingIn(bool dragging)
{
    if (dragging == isDraggingIn_)
        return;
    isDraggingIn_ = dragging;
    showForEditOrDrag(dragging);
}

void DockVisibility::showForEditOrDrag(bool on)
{
    if (on) {
        hideWorkItem_.cancel();
        setVisibilityState(State::visible, true);
        return;
    }
    // Letting go does not hide by itself: scheduleAutohide() does nothing while another hold
    // remains.
    scheduleAutohide();
}

// ---- Covering windows ----

CoveringWindows DockVisibility::detectCoveringWindows() const
{
    const std::optional<Screen> target = hooks_.dockScreen ? hooks_.dockScreen() : std::nullopt;
    // Without a screen or the platform services the result is empty, which counts as no covering
    // window.
    if (!target)
        return {};
    auto screens = Platform::find<Screens>();
    auto server = Platform::find<WindowServer>();
    if (!screens || !server)
        return {};
    const QList<Screen> list = screens->screens();
    if (list.isEmpty())
        return {};
    std::optional<std::int32_t> ownProcess;
    if (auto workspace = Platform::find<Workspace>())
        ownProcess = workspace->currentProcessIdentifier();
    // The namespace is spelled out because the member function of the same name would otherwise
    // hide the free one.
    return palvo::detectCoveringWindows(server->windowList(windowListOnScreenOnly | windowListExcludeDesktopElements, 0), ownProcess,
        target->frame.standardized(), target->visibleFrame.standardized(), list.front().frame.height());
}

void DockVisibility::recheckCoveringWindows(bool animated)
{
    const CoveringWindows found = detectCoveringWindows();
    const CoveringWindows before = covering_;
    covering_ = found;
    // A setting that makes the same windows count differently (turning full-screen
    // hiding on over a full-screen window) changes the outcome as much as a new window.
    const bool hides = isHiddenByCoveringWindow();
    // Returning before the cancel below lets a pending hide run on when window changes make no
    // difference.
    if (found == before && hides == hidesForCoveringWindow_)
        return;
    hidesForCoveringWindow_ = hides;
    hideWorkItem_.cancel();
    setVisibilityState(stateForSettings(), animated);
    emit stateChanged(); // whether autohide is active may have changed with it
}

void DockVisibility::scheduleCoveringWindowRecheck()
{
    // Several space changes in a row end in one later check, timed from the last.
    recheckWorkItem_.cancel();
    QPointer<DockVisibility> guard(this);
    recheckWorkItem_ = RunLoop::main().schedule(spaceChangeRecheckDelay, [guard] {
        if (!guard)
            return;
        guard->recheckWorkItem_ = Cancellable();
        guard->recheckCoveringWindows(true);
    });
}

// The dock takes its new state without animation, as the screens themselves have just changed.
void DockVisibility::screenParametersChanged() { recheckCoveringWindows(false); }

void DockVisibility::activeSpaceChanged()
{
    // Checks at once for a quick answer, then again after a delay for windows that the list shows
    // correctly only later.
    recheckCoveringWindows(true);
    scheduleCoveringWindowRecheck();
}

} // namespace palvo

#pragma once

#include "dock_window/CoveringWindows.h"
#include "foundation/Cancellable.h"
#include "platform/Screens.h"
#include "workspace/DockWindowGeometry.h"

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace palvo {

// Whether the dock stands on its edge or hides beyond it, and when that changes: the
// autohide setting, a full-screen or maximized window of another application on the
// dock's screen, the pointer entering and leaving the dock, drags into it, edit mode,
// and the holds of transient surfaces (menus, popovers, overlays) that keep it shown
// while they are open.
//
// The dock window owns one and moves its frame when `applyState` is called. What decides
// the state is watched from here, except the screens and the active Space: the window
// follows those with its frame first and then tells this object. Delays run on the main
// run loop: a hide
// always happens on a later turn, never inside the call that asked for it. At most one
// hide, one reveal and one covering-window recheck are pending at any time.
// Main thread only.
class DockVisibility final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dock window owns its visibility.")
    Q_PROPERTY(bool hidden READ isHidden NOTIFY stateChanged)
    Q_PROPERTY(bool autohideActive READ isAutohideActive NOTIFY stateChanged)

public:
    using State = DockWindowGeometry::VisibilityState;
    // Who holds the dock shown: any value unique to the holder (a hold's number, an
    // object's address). One holder counts once however often it begins.
    using Holder = quint64;

    // A recheck after a change of the active Space, once the system settled.
    static constexpr double spaceChangeRecheckDelay = 0.85;
    // Changes of the window list are answered once they stopped for this long.
    static constexpr double windowListDebounce = 0.08;

    struct Hooks {
        // Moves the window to where the current state puts it (animated or at once).
        std::function<void(bool animated)> applyState;
        // The screen the dock stands on (where its frame was last placed, else where it is
        // to go); none without screens. Covering windows count on it alone.
        std::function<std::optional<Screen>()> dockScreen;
    };

    explicit DockVisibility(Hooks hooks, QObject* parent = nullptr);
    ~DockVisibility() override;

    // The first state (hidden when autohide is on), the first covering-window check and
    // the subscriptions to the settings, edit mode, activations and the window list.
    // Runs once; the frame is applied through the hooks as the state settles.
    void start();

    State state() const { return state_; }
    bool isHidden() const { return state_ == State::hidden; }

    // Autohide on, or the dock's screen covered by a window the settings hide for.
    bool isAutohideActive() const;
    bool isHiddenByCoveringWindow() const;
    // The pointer over the dock, a hold, edit mode or a drag into the dock.
    bool isHeldVisible() const;

    // Stores the state and applies it (animated as asked when it changed, at once when
    // not). Showing cancels a pending full-screen reveal.
    void setVisibilityState(State state, bool animated);
    // Restarts the hide delay when autohide is active and nothing holds the dock.
    void scheduleAutohide();

    void beginInteraction(Holder holder);
    void endInteraction(Holder holder);
    int activeInteractionCount() const { return static_cast<int>(holders_.size()); }

    // The pointer (or a drag) reached the dock's window, or left it.
    void pointerEntered();
    void pointerExited();
    bool isPointerInside() const { return isPointerInside_; }

    // Something is dragged into the dock from another application (held shown while it lasts).
    void setDraggingIn(bool dragging);
    bool isDraggingIn() const { return isDraggingIn_; }
    // Edit mode or a drag began (shows the dock) or ended (schedules the hide).
    void showForEditOrDrag(bool on);

    // What covers the dock's screen now, read from the window server.
    CoveringWindows detectCoveringWindows() const;
    CoveringWindows coveringWindows() const { return covering_; }
    // Detects again; on a change, hides or shows as the settings say.
    void recheckCoveringWindows(bool animated);
    void scheduleCoveringWindowRecheck();
    // The screens changed (after the frame followed them): recheck without animation.
    void screenParametersChanged();
    // The active Space changed (after the frame followed it): recheck now and once more later.
    void activeSpaceChanged();

    bool hasPendingHide() const { return hideWorkItem_.isActive(); }
    bool hasPendingReveal() const { return revealWorkItem_.isActive(); }
    bool hasPendingRecheck() const { return recheckWorkItem_.isActive(); }

signals:
    void stateChanged();

private:
    void hideAfterDelay();
    void revealAfterDelay();
    void scheduleFullscreenReveal();
    void autohideSettingChanged();
    State stateForSettings() const;

    Hooks hooks_;
    State state_ = State::visible;
    bool started_ = false;
    bool isPointerInside_ = false;
    bool isDraggingIn_ = false;
    bool isEditing_ = false;
    QSet<Holder> holders_;
    CoveringWindows covering_;
    bool hidesForCoveringWindow_ = false; // what the settings made of `covering_` last time
    Cancellable hideWorkItem_;
    Cancellable revealWorkItem_;
    Cancellable recheckWorkItem_;
    CancellableSet cancellables_;
};

} // namespace palvo

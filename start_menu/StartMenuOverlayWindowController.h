#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "platform/OverlayPanel.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

class QQuickView;

namespace palvo {

class StartMenuViewModel;

// Where the dock stands, as the start menu needs it for its placement (screen space).
struct StartMenuAnchor {
    ResolvedDockWindowPosition edge = ResolvedDockWindowPosition::bottom;
    // The dock's visible chrome, or the dock window's frame while it has none.
    Rect anchor;
    Rect visibleFrame;
    // For the flip into Qt's top-left window coordinates.
    double firstScreenHeight = 0;
};

// What the start menu asks of the dock window. The window is held weakly; each hook
// does nothing once it is gone.
struct StartMenuDockWindowLink {
    QPointer<QWindow> window;
    std::function<std::optional<StartMenuAnchor>()> anchor;
    // Adds a hold that keeps the dock shown (revealing an autohidden dock) and removes it.
    std::function<void()> beginHold;
    std::function<void()> endHold;
};

// Owns the start menu's panel: a frameless window beside the dock hosting
// `StartMenuView.qml`, made hidden the first time the menu opens (many sessions never
// open it) and never closed. It follows the service's
// `isPresented`: true places the panel, holds the dock shown, attaches the panel to the
// dock window, brings it forward with the keyboard focus, installs the dismiss monitors
// and fades in; false removes the monitors and fades out, and only a fade-out that is
// still the latest transition when it ends hides and detaches the panel and releases
// the dock. A press outside the panel (not on the dock, whose tiles decide), in Palvo's
// windows or another application's, Escape, or Palvo losing the active state closes the
// menu; presses stamped at or before the monitors' installation (the one that opened the
// menu) are ignored. Only the drawn columns take the pointer: a click on the panel's
// clear rest reaches the window below and, being within the panel's frame, closes
// nothing (the active state it takes away included). Main thread only.
class StartMenuOverlayWindowController final : public QObject {
public:
    static constexpr double animationDuration = 0.16;

    using Fader = OverlayWindowFade::Fader;

    explicit StartMenuOverlayWindowController(StartMenuDockWindowLink dock, Fader fader = {});
    ~StartMenuOverlayWindowController() override;

    // The panel and its view model are made on first use.
    QQuickView* window();
    StartMenuViewModel* viewModel();
    bool hasWindow() const { return panel_.hasWindow(); }
    bool isInterruptingMainWindow() const { return panel_.isHolding(); }
    bool isAttachedToParent() const { return panel_.isAttachedToDock(); }
    bool hasDismissMonitors() const { return panel_.hasDismissMonitors(); }
    // The timestamp (of input events) at or before which presses are ignored.
    quint64 dismissMonitorsInstalledAt() const { return panel_.dismissMonitorsInstalledAt(); }
    // The panel's frame in the screen space, as last placed.
    Rect panelFrame() const { return panelFrame_; }

    void present();
    void hide();
    void updatePanelFrame();
    // Input as the monitors see it: a left or right press, whether it landed within the
    // panel's frame or on the dock window. Returns whether it dismisses.
    bool handleMouseDown(quint64 timestamp, bool insidePanel, bool onDockWindow) { return panel_.handleMouseDown(timestamp, insidePanel, onDockWindow); }
    // A key press; true when it was Escape (which is swallowed and dismisses).
    bool handleKeyDown(int key) { return panel_.handleKeyDown(key); }

private:
    OverlayPanel::Options panelOptions(Fader fader);

    StartMenuDockWindowLink dock_;
    StartMenuViewModel* viewModel_ = nullptr;
    Rect panelFrame_;
    // After the link, whose hold it may end as it goes.
    OverlayPanel panel_;
    CancellableSet cancellables_;
};

} // namespace palvo

#pragma once

#include "foundation/Cancellable.h"
#include "launchpad/LaunchpadOverlayKeyMonitor.h"
#include "platform/OverlayPanel.h"
#include "platform/Screens.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

class QQuickView;

namespace palvo {

class LaunchpadOverlayViewModel;

// What the launchpad asks of the dock window while it is open. The dock window itself
// is held weakly; each hook does nothing once it is gone.
struct LaunchpadDockWindowLink {
    QPointer<QWindow> window;
    // Adds a hold that keeps the dock shown (revealing an autohidden dock) and removes it.
    std::function<void()> beginHold;
    std::function<void()> endHold;
    // The screen the dock stands on; none when it is gone or stands on none.
    std::function<std::optional<Screen>()> dockScreen;
};

// Owns the launchpad's window: one frameless window over a whole screen hosting
// `LaunchpadOverlayView.qml`, made hidden the first time it is needed (most sessions
// never open the launchpad) and never closed. It follows the overlay
// service's `isPresented`: true picks the screen under the pointer, fits the window to
// it, refreshes the desktop picture, holds the dock shown, brings the window to the
// front with the keyboard focus, starts the key monitor and fades in; false releases
// the dock at once and fades out, and only a fade-out that is still the latest
// transition when it ends hides the window and stops the key monitor (the launchpad may
// have been shown again meanwhile). It ends the presentation itself when Palvo stops
// being the active application. Main thread only.
class LaunchpadOverlayWindowController final : public QObject {
public:
    static constexpr double animationDuration = 0.18;
    // The window server's blur of what lies behind the window.
    static constexpr int backgroundBlurRadius = 40;

    using Fader = OverlayWindowFade::Fader;

    explicit LaunchpadOverlayWindowController(LaunchpadDockWindowLink dock, Fader fader = {});
    ~LaunchpadOverlayWindowController() override;

    // The window, its view model and its key monitor are made on first use.
    QQuickView* window();
    LaunchpadOverlayViewModel* viewModel();
    LaunchpadOverlayKeyMonitor& keyMonitor();
    bool hasWindow() const { return panel_.hasWindow(); }
    bool isInterruptingMainWindow() const { return panel_.isHolding(); }
    // The screen the launchpad covers (chosen again on every show).
    std::optional<Screen> anchoredScreen() const { return anchoredScreen_; }

    void handlePresentationChange(bool presented);
    void showOverlay();
    void hideOverlay();
    // The screen under the pointer, else the dock's, else the first screen.
    std::optional<Screen> targetScreen() const;
    // Fits the window to the whole anchored screen (else the dock's, else the first one).
    void updateWindowFrame();
    // Palvo's application state changed: anything but active, once the window has been
    // active, ends the presentation.
    void applicationStateChanged(Qt::ApplicationState state);

private:
    OverlayPanel::Options panelOptions(Fader fader);
    void refreshWallpaperURL(const std::optional<Screen>& screen);
    std::optional<Screen> dockScreen() const;
    void updateCapturedBackdrop(QQuickView& view);

    LaunchpadDockWindowLink dock_;
    LaunchpadOverlayViewModel* viewModel_ = nullptr;
    std::optional<Screen> anchoredScreen_;
    // After the link, whose hold it may end as it goes.
    OverlayPanel panel_;
    // After the panel: it listens to the panel's window.
    std::unique_ptr<LaunchpadOverlayKeyMonitor> keyMonitor_;
    CancellableSet cancellables_;
};

} // namespace palvo

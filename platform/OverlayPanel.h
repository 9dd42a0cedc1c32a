#pragma once

#include "foundation/Cancellable.h"
#include "platform/OverlayWindow.h"
#include "platform/PointerMonitor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>
#include <memory>

class QQuickView;

namespace palvo {

// The life cycle an overlay of the dock shares with every other: a transparent frameless
// view in the shared QML engine, made hidden the first time it is needed (most sessions
// never open most overlays) and kept; placed by its owner; while presented it can hold
// the dock shown, be attached to the dock window, fade in and out and be dismissed by a
// press elsewhere, Escape or Palvo losing the active state. A presentation places the
// window, takes the hold, attaches, shows, installs the dismiss monitors and fades in;
// a dismissal removes the monitors at once and fades out, and only a fade-out that is
// still the latest transition when it ends hides and detaches the window and releases the
// hold (the overlay may have been presented again meanwhile). What is an overlay's own
// (its view model, its QML, its placement rule, its timings) comes in the options.
// Main thread only.
class OverlayPanel final : public QObject {
public:
    // When a dismissal lets go of the dock: as it starts (the dock may hide while the
    // overlay fades) or once the overlay is hidden.
    enum class HoldRelease { atDismissal, whenHidden };

    struct Options {
        QString objectName;
        QString title;
        Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
        // Off for a titled window that draws its own background.
        bool transparent = true;
        // See-through where the view draws nothing, also under a compositor.
        bool alphaBuffer = false;
        // Gives the new view its content: view model, image providers, source.
        std::function<void(QQuickView&)> setUp;
        // Frames the window; called when it is made and at each presentation.
        std::function<void(QQuickView&)> place;

        // Seconds of each fade; with neither a duration nor a fader the window shows and
        // hides at once.
        double fadeDuration = 0;
        OverlayWindowFade::Fader fader;
        // Off for a view that fades its own content: the window itself stays opaque.
        bool fadesWindowOpacity = true;

        // The dock window, held weakly: presses on it dismiss nothing (its tiles decide).
        QPointer<QWindow> dockWindow;
        // Made a child of the dock window while shown.
        bool attachesToDock = false;
        // Keeps the dock shown while the overlay is up.
        std::function<void()> beginHold;
        std::function<void()> endHold;
        HoldRelease holdRelease = HoldRelease::whenHidden;
        // The hold through a dock window held weakly: neither call does anything once the
        // window is gone.
        void holdDock(const QPointer<QWindow>& window, std::function<void()> begin, std::function<void()> end)
        {
            beginHold = [window, begin = std::move(begin)] {
                if (window && begin)
                    begin();
            };
            endHold = [window, end = std::move(end)] {
                if (window && end)
                    end();
            };
        }

        bool raises = true;
        bool activates = true;

        // What dismisses: a left or right press outside the window's frame and off the
        // dock, stamped after the presentation, in Palvo's windows or (where the
        // platform's pointer monitor tells of them) in another application's; Escape in
        // the window (swallowed); Palvo no longer the active application after the window
        // was active. A window dismissed by outside presses stays when Palvo loses the
        // active state while the pointer is within its frame: a click on a clear part of
        // it went through to the window below, and clicks within the frame dismiss nothing.
        bool dismissesOnOutsidePress = false;
        bool dismissesOnEscape = false;
        bool dismissesOnActivationLoss = false;
        // Asked to end the presentation when a dismiss rule applies.
        std::function<void()> requestDismissal;
        // A left press within the window's frame that none of Palvo's windows took (it
        // went through a clear part of the window to the one below), stamped after the
        // presentation; called on a later turn of the main queue.
        std::function<void()> clearPartPressed;

        // Placed and about to show after being hidden (not when presented again while
        // still on the screen): the last moment the screen behind it can be pictured.
        std::function<void(QQuickView&)> aboutToShow;
        // Shown, with the monitors installed, just before the fade-in.
        std::function<void()> presented;
        // Hidden at the end of a dismissal.
        std::function<void()> hidden;
    };

    explicit OverlayPanel(Options options, QObject* parent = nullptr);
    ~OverlayPanel() override;

    // Made on first use.
    QQuickView* window();
    // Null until made.
    QQuickView* view() const { return window_.get(); }
    bool hasWindow() const { return window_ != nullptr; }
    bool isHolding() const { return holding_; }
    bool isAttachedToDock() const { return attached_; }
    bool hasDismissMonitors() const { return monitorsInstalled_; }
    // The input timestamp at or before which presses are ignored (the opening press).
    quint64 dismissMonitorsInstalledAt() const { return monitorsInstalledAt_; }

    void present();
    void hide();
    // Frames the window again, when it is made.
    void place();

    // Input as the monitors see it. Returns whether the press dismisses.
    bool handleMouseDown(quint64 timestamp, bool insidePanel, bool onDockWindow);
    // A press anywhere on the desktop, as the platform's pointer monitor tells it.
    void handleDesktopPress(const PointerPress& press);
    // Whether a press monitor is installed now.
    bool hasPressMonitor() const { return pressMonitor_.isActive(); }
    // Returns whether the key was Escape while the monitors are installed.
    bool handleKeyDown(int key);
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureWindow();
    void finishHiding();
    void installDismissMonitors();
    void removeDismissMonitors();
    void beginHold();
    void endHold();
    void dismissalRequested();
    void activationLost();
    // The pointer's place in Qt's screen coordinates, when the platform tells it.
    static std::optional<QPoint> pointerPosition();

    Options options_;
    // Declared before the fade, which animates it and goes first.
    std::unique_ptr<QQuickView> window_;
    std::unique_ptr<OverlayWindowFade> fade_;
    ActivationLossWatch* activationLoss_ = nullptr;
    bool holding_ = false;
    bool attached_ = false;
    bool monitorsInstalled_ = false;
    bool filtersInput_ = false;
    quint64 monitorsInstalledAt_ = 0;
    // The newest input timestamp seen since the panel was made.
    quint64 lastInputTimestamp_ = 0;
    Cancellable pressMonitor_;
};

} // namespace palvo

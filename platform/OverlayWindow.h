#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

class QWindow;

namespace palvo {

// The fade of an overlay window that is created hidden and shown and hidden again many
// times: each presentation and each dismissal is a new transition, and only a fade-out
// that is still the latest transition when it ends runs what hides the window, since the
// overlay may have been presented again meanwhile. Main thread only.
class OverlayWindowFade final : public QObject {
public:
    // Animates the window's opacity to `target`, replacing a running fade from where it
    // stands; `completion` runs when that fade ends (not when it is replaced).
    using Fader = std::function<void(double target, std::function<void()> completion)>;

    // Without a fader, the window's opacity is animated over `duration` seconds.
    OverlayWindowFade(QWindow& window, double duration, Fader fader = {});
    ~OverlayWindowFade() override;

    // A presentation: fades in.
    void fadeIn();
    // A dismissal: fades out; `hidden` runs once the fade has ended, unless a later
    // transition came first.
    void fadeOut(std::function<void()> hidden);
    // Fades to `target` outside the transitions: `completion` runs when this fade ends,
    // whatever came meanwhile.
    void fadeTo(double target, std::function<void()> completion);
    // Stops a running fade without its completion.
    void stop();

private:
    void defaultFade(double target, std::function<void()> completion);

    QWindow& window_;
    Fader fader_;
    // Bumped by every transition; a fade-out's completion acts only while it is current.
    quint64 generation_ = 0;
    QVariantAnimation animation_;
    std::function<void()> completion_;
};

// Tells an overlay that Palvo stopped being the active application while the overlay was
// up: a click into another application. Only a loss after the overlay's own window has
// been active during the presentation counts: the window system hands the activation
// from window to window with a delay, and a loss it reports late for a window closed
// before this one was shown dismisses nothing. Nor does a loss that the window system,
// asked as it is told (InputFocus, where one is installed), no longer holds: the focus is
// back in one of Palvo's windows. Main thread only.
class ActivationLossWatch final : public QObject {
public:
    explicit ActivationLossWatch(std::function<void()> lost, QObject* parent = nullptr);

    // The overlay's window is shown: from now on a loss after the window became active
    // calls `lost`, once.
    void arm(QWindow& window);
    // The overlay is gone: nothing is told.
    void disarm();
    bool isArmed() const { return armed_; }
    // What the application's state changes are (the window system, or a test).
    void applicationStateChanged(Qt::ApplicationState state);

private:
    void windowActiveChanged();

    std::function<void()> lost_;
    QPointer<QWindow> window_;
    QMetaObject::Connection windowConnection_;
    bool armed_ = false;
    bool windowWasActive_ = false;
};

// Calls `changed` whenever `window` moves, resizes or changes screen, while `context`
// lives. Returns the connections, for a caller that lets go of the window earlier.
QList<QMetaObject::Connection> followWindowFrame(QWindow& window, QObject* context, std::function<void()> changed);

} // namespace palvo

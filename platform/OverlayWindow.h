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

// Calls `changed` whenever `window` moves, resizes or changes screen, while `context`
// lives. Returns the connections, for a caller that lets go of the window earlier.
QList<QMetaObject::Connection> followWindowFrame(QWindow& window, QObject* context, std::function<void()> changed);

} // namespace palvo

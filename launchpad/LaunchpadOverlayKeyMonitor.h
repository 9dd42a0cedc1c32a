#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

class QKeyEvent;

namespace palvo {

// Gives the launchpad every key press made in its window before the focused control
// sees it (arrows move the selection while the search field has the focus, Return
// opens, Escape closes), and swallows the presses its handler uses. Keys that went to
// another of Palvo's windows pass untouched, as do arrows with a modifier, which
// belong to the text field (selection, word moves). Key releases never reach the
// handler. Main thread only.
class LaunchpadOverlayKeyMonitor final : public QObject {
public:
    // True: the launchpad used the press and it is not delivered further.
    using KeyDownHandler = std::function<bool(const QKeyEvent&)>;

    LaunchpadOverlayKeyMonitor(QWindow* window, KeyDownHandler handler);
    ~LaunchpadOverlayKeyMonitor() override;

    // Installs the monitor once; a second start does nothing.
    void start();
    // Removes it; without a monitor, nothing.
    void stop();
    bool isInstalled() const { return installed_; }
    // The next press reaches the new handler, without reinstalling.
    void setKeyDownHandler(KeyDownHandler handler) { handler_ = std::move(handler); }

    // Whether a press in the launchpad's window is offered to the launchpad.
    static bool isMeantForLaunchpad(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> window_;
    KeyDownHandler handler_;
    bool installed_ = false;
};

} // namespace palvo

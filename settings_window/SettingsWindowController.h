#pragma once

#include <QQuickView>

#include <functional>
#include <memory>

namespace palvo {

class SettingsRootViewModel;

// The settings window: an ordinary window titled "Settings" that hosts the root view,
// 820 × 540 when it opens, centred, never smaller than 720 × 480. Being a normal window,
// it stands in the task list while it is open (the dock's own windows never do).
class SettingsWindow final : public QQuickView {
    Q_OBJECT

public:
    explicit SettingsWindow(SettingsRootViewModel* model);

    std::function<void()> onClose;

protected:
    bool event(QEvent* event) override;
};

// Owns the settings window and its root view model with the navigation history, for as
// long as the window is open. `onClose` runs when the user closes the window; the owner
// then lets the controller go, and the next opening starts again at "Profiles".
class SettingsWindowController {
public:
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 540;
    static constexpr int kMinimumWidth = 720;
    static constexpr int kMinimumHeight = 480;

    SettingsWindowController();
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    std::function<void()> onClose;

    // Shows the window (centred the first time), raises it and gives it the focus, then
    // takes a pane that is pending.
    void showWindow();

    SettingsWindow* window() const { return window_.get(); }
    SettingsRootViewModel* model() const { return model_.get(); }

private:
    std::unique_ptr<SettingsRootViewModel> model_;
    std::unique_ptr<SettingsWindow> window_;
    bool shownOnce_ = false;
};

// The application's settings window: created on demand, one at a time, released when
// the user closes it. Installing it makes it the presenter of `SettingsNavigator`.
class SettingsWindowHost {
public:
    SettingsWindowHost();
    ~SettingsWindowHost();
    SettingsWindowHost(const SettingsWindowHost&) = delete;
    SettingsWindowHost& operator=(const SettingsWindowHost&) = delete;

    // Creates the window when none is open, then shows it in front. False when its view
    // does not load.
    bool show();
    // The open window's controller; none once the user closed it.
    SettingsWindowController* controller() const { return closing_ ? nullptr : controller_.get(); }
    // Called with true when a window opens and false when it closes (the application
    // follows with its presence in the task list).
    std::function<void(bool open)> onOpenChanged;

private:
    std::unique_ptr<SettingsWindowController> controller_;
    bool closing_ = false;
    std::shared_ptr<SettingsWindowHost*> self_;
};

} // namespace palvo

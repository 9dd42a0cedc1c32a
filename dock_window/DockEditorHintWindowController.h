#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "platform/OverlayPanel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QQuickView;

namespace palvo {

class MainWindow;

// The model of DockEditorHintChipView.qml: its text, its opacity and the click that
// dismisses it.
class DockEditorHintChipViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the edit-mode hint's window controller")
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(double alpha READ alpha NOTIFY alphaChanged)
    Q_PROPERTY(int fadeMilliseconds READ fadeMilliseconds CONSTANT)

public:
    explicit DockEditorHintChipViewModel(QObject* parent = nullptr);

    QString text() const;
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    int fadeMilliseconds() const;

    Q_INVOKABLE void dismiss();
    std::function<void()> onDismiss;

signals:
    void alphaChanged();

private:
    double alpha_ = 0;
};

// The chip that tells a new user, once, how to reach edit mode. Each showing of the dock
// window schedules it 1.2 s later unless it was ever shown or edit mode is on; it is
// marked as seen when it comes up, stands beside the dock on the screen's side, holds the
// dock shown while it is up, and fades out on a click or when edit mode starts. Main
// thread only.
class DockEditorHintWindowController : public QObject {
    Q_OBJECT

public:
    static constexpr double animationDuration = 0.16;
    static constexpr double initialDelay = 1.2;

    explicit DockEditorHintWindowController(MainWindow* mainWindow);
    ~DockEditorHintWindowController() override;

    // The chip's view, made on first use: the hint comes up once, so after the first run
    // the dock never loads it.
    QQuickView* window() { return panel_.window(); }
    DockEditorHintChipViewModel* viewModel() const { return viewModel_; }
    bool isInterruptingMainWindow() const { return hold_.isActive(); }
    bool isPresentationPending() const { return presentationWorkItem_.isActive(); }
    // The chip's frame as last set (screen space, y up).
    Rect frame() const { return frame_; }
    bool isOnAllDesktops() const { return onAllDesktops_; }

    void schedulePresentation();
    void presentIfNeeded();
    void dismissHint();
    void updateFrame();

private:
    OverlayPanel::Options panelOptions();
    void animateAlpha(double alpha, std::function<void()> completion);
    // Shown while up on a desktop it belongs to, hidden while another one is shown.
    void standOnItsDesktops();

    QPointer<MainWindow> mainWindow_;
    DockEditorHintChipViewModel* viewModel_ = nullptr;
    Cancellable presentationWorkItem_;
    Cancellable hold_;
    Cancellable animation_;
    bool isFading_ = false;
    double animationTarget_ = 0;
    std::function<void()> animationCompletion_;
    Cancellable abovePopups_;
    Rect frame_;
    bool onAllDesktops_ = false;
    // From its presentation until it is hidden; the desktop it came up on.
    bool isPresented_ = false;
    std::optional<std::uint32_t> desktop_;
    // After the hold, which it may end as it goes; before the cancellables, which keep
    // what follows its window and go first.
    OverlayPanel panel_;
    CancellableSet cancellables_;
};

} // namespace palvo

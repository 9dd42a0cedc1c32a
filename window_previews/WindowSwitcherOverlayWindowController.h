#pragma once

#include "foundation/Cancellable.h"
#include "platform/OverlayPanel.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>

class QQuickView;

namespace palvo {

class WindowSwitcherViewModel;

// Owns the switcher's overlay: a frameless window centred on the dock's screen, made
// the first time the switcher opens and hidden when it closes. Its creation brings the
// switcher service (and its hot key) up. The dock window is kept weakly (`mainWindow`).
// While open, the keys go to the view model, and the shortcut's modifiers are watched:
// once they are let go the selection is focused. Main thread only.
class WindowSwitcherOverlayWindowController final : public QObject {
public:
    // Whether the switcher shortcut's modifiers are still held; empty when this desktop
    // cannot tell (then Return, a click or Escape ends the switcher).
    using ModifierProbe = std::function<bool()>;
    static constexpr double modifierPollInterval = 0.05;

    explicit WindowSwitcherOverlayWindowController(QWindow* mainWindow, ModifierProbe probe = defaultModifierProbe());
    ~WindowSwitcherOverlayWindowController() override;

    QWindow* mainWindow() const { return mainWindow_; }
    QQuickView* window() const { return panel_.view(); }
    WindowSwitcherViewModel* viewModel() const { return viewModel_; }

    static ModifierProbe defaultModifierProbe();

private:
    void present();
    void hide();
    OverlayPanel::Options panelOptions();
    // Where the overlay is centred, in Qt's top-left space.
    QRect screenArea() const;

    QPointer<QWindow> mainWindow_;
    ModifierProbe probe_;
    WindowSwitcherViewModel* viewModel_ = nullptr;
    OverlayPanel panel_;
    Cancellable modifierPoll_;
    CancellableSet cancellables_;
};

} // namespace palvo

#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "workspace/AppWindow.h"

#include <QImage>
#include <QList>

#include <cstdint>
#include <memory>
#include <optional>

namespace palvo {

// The keyboard window switcher: its global shortcut (registered while the switcher is
// on, following the settings; a shortcut the desktop refuses is logged, published as
// refused and leaves no hot key), the windows it lists (the registry's, most recently focused first, minimized
// ones when the settings include them), the selection and what the keys do. The first
// press opens it on the next window; each further press moves on. Releasing the
// shortcut's modifiers (or Return, or a click) focuses the selection; Escape closes
// without focusing. The action keys minimize, close or zoom the selected window while it
// is open. With the focus preview on, the selected window's live picture is published.
// Main thread only.
class WindowSwitcherService final {
    PALVO_SHARED_INSTANCE(WindowSwitcherService)

public:
    enum class Action { minimize, close, zoom };

    ~WindowSwitcherService();

    const Published<bool>& isPresented() const { return isPresented_; }
    const Published<QList<AppWindow>>& entries() const { return entries_; }
    const Published<int>& selectedIndex() const { return selectedIndex_; }
    // The selected window's picture (live while the focus preview runs); null when none.
    const Published<QImage>& focusPreview() const { return focusPreview_; }
    bool isHotKeyRegistered() const { return hotKey_.isActive(); }
    // Whether the desktop refused the shortcut the settings hold (it keeps the keys for
    // itself, or another program holds them): the switcher is on but has no hot key.
    const Published<bool>& isShortcutRefused() const { return isShortcutRefused_; }

    // One press of the shortcut.
    void hotKeyPressed();
    // Moves the selection by `delta`, wrapping around.
    void advance(int delta);
    void select(int index);
    // Focuses the selected window and closes the switcher.
    void commit();
    // Closes without focusing.
    void cancel();
    // A key pressed while the switcher is open, as a system key code: an action key
    // acts on the selection. True when it was one.
    bool handleActionKey(std::uint16_t keyCode);
    void perform(Action action);
    // Registers the settings' shortcut again (after a change of the settings).
    void updateHotKey();

private:
    WindowSwitcherService();
    void present();
    void dismiss();
    void selectionChanged();
    QList<AppWindow> listedWindows() const;

    Published<bool> isPresented_ { false };
    Published<QList<AppWindow>> entries_;
    Published<int> selectedIndex_ { 0 };
    Published<QImage> focusPreview_;
    Published<bool> isShortcutRefused_ { false };
    Cancellable hotKey_;
    CancellableSet cancellables_;
    quint64 previewRequest_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace palvo

/*
 * Keeps the switcher's state: a list copied when it opens, the selected index, the presented flag
 * and the preview picture. A hot key press hops to the main thread and either opens the switcher
 * or moves the selection on. A changed selection goes through selectionChanged, which focuses at
 * once in the instant mode and asks the workspace service for pictures; commit and cancel both end
 * in dismiss. Callbacks that may come late check a weak token for the service's life, and picture
 * callbacks also check a request number.
 */
#include "window_previews/WindowSwitcherService.h"

#include "foundation/Log.h"
#include "foundation/ObservationBridge.h"
#include "foundation/RunLoop.h"
#include "platform/GlobalHotKeys.h"
#include "platform/Platform.h"
#include "settings_store/PalvoPreferences.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

namespace palvo {

namespace {

const Logger& logger()
{
    static const Logger log(QStringLiteral("WindowSwitcher"));
    return log;
}

} // namespace

WindowSwitcherService::WindowSwitcherService()
{
    assertMainThread("WindowSwitcherService::shared");
    std::weak_ptr<int> weak = alive_;
    ObservationBridge::observe([this, weak] {
        if (!weak.lock())
            return;
        PalvoPreferences& preferences = PalvoPreferences::shared();
        // Both reads register the observation; the registration follows either change.
        const bool enabled = preferences.enablesWindowSwitcher.get();
        preferences.windowSwitcherShortcut.get();
        updateHotKey();
        if (!enabled)
            cancel();
    }).storeIn(cancellables_);
}

WindowSwitcherService::~WindowSwitcherService()
{
    // Expires the weak tokens first, so a posted hot key press or a late picture finds no service
    // to act on.
    alive_.reset();
    if (SharedInstances::exists<WorkspaceService>() && isPresented_.get())
        WorkspaceService::shared().stopLiveFocusPreview();
}

void WindowSwitcherService::updateHotKey()
{
    // The old registration goes before any check, so each early return below leaves no hot key
    // behind.
    hotKey_.cancel();
    PalvoPreferences& preferences = PalvoPreferences::shared();
    const KeyboardShortcut shortcut = preferences.windowSwitcherShortcut.peek();
    if (!preferences.enablesWindowSwitcher.peek() || !shortcut.isSet()) {
        isShortcutRefused_.setIfChanged(false);
        return;
    }
    auto hotKeys = Platform::find<GlobalHotKeys>();
    if (!hotKeys) {
        isShortcutRefused_.setIfChanged(false);
        return;
    }
    std::weak_ptr<int> weak = alive_;
    hotKey_ = hotKeys->registerHotKey(shortcut.keyCode, shortcut.carbonModifiers(), [this, weak] {
        // The token is tested inside the posted call, since the service may go away before its
        // turn on the main thread.
        postToMain([this, weak] {
            if (weak.lock())
                hotKeyPressed();
        });
    });
    isShortcutRefused_.setIfChanged(!hotKey_.isActive());
    if (!hotKey_.isActive()) {
        // Window managers commonly hold option-Tab themselves.
        logger().notice(QStringLiteral("The window switcher's shortcut (key %1, modifiers 0x%2) was refused by the desktop; the switcher has no hot key")
                            .arg(shortcut.keyCode)
                            .arg(shortcut.modifierFlagsRawValue, 0, 16));
    }
}

QList<AppWindow> WindowSwitcherService::listedWindows() const
{
    const bool includesMinimized = PalvoPreferences::shared().includesMinimizedWindows.peek();
    QList<AppWindow> result;
    for (const AppWindow& window : WindowRegistry::shared().windows().get())
        if (!window.isMinimized || includesMinimized)
            result.append(window);
    return result;
}

void WindowSwitcherService::hotKeyPressed()
{
    if (!PalvoPreferences::shared().enablesWindowSwitcher.peek())
        return;
    if (isPresented_.get()) {
        advance(1);
        return;
    }
    present();
}

void WindowSwitcherService::present()
{
    QList<AppWindow> windows = listedWindows();
    if (windows.isEmpty())
        return;
    // Entry 0 is the most recently focused window, so the first press selects entry 1, the one
    // before it. A lone window is selected itself.
    const int first = windows.size() > 1 ? 1 : 0;
    // The list stays as it was when the switcher opened, whatever focusing does to the
    // registry's order meanwhile.
    entries_.set(std::move(windows));
    selectedIndex_.set(first);
    // Set after the list and the index, so whoever reacts to the opening finds both ready.
    isPresented_.set(true);
    selectionChanged();
}

void WindowSwitcherService::advance(int delta)
{
    const int count = static_cast<int>(entries_.get().size());
    if (!isPresented_.get() || count == 0)
        return;
    // The second remainder brings a negative result back into range: with 3 windows, index 0 and
    // delta -1 give -1, then 2; index 2 and delta 1 give 0. The count check above keeps zero out
    // of the division.
    select(((selectedIndex_.get() + delta) % count + count) % count);
}

void WindowSwitcherService::select(int index)
{
    if (!isPresented_.get() || index < 0 || index >= entries_.get().size() || index == selectedIndex_.get())
        return;
    selectedIndex_.set(index);
    selectionChanged();
}

void WindowSwitcherService::selectionChanged()
{
    const AppWindow window = entries_.get().at(selectedIndex_.get());
    PalvoPreferences& preferences = PalvoPreferences::shared();
    if (preferences.windowSwitcherPreviewMode.peek() == WindowSwitcherPreviewMode::instantFocus)
        WindowRegistry::shared().focus(window);
    // Takes down the previous window's picture; the cached one below is accepted only while this
    // is null.
    focusPreview_.set(QImage());
    if (!preferences.showsWindowSwitcherFocusPreview.peek())
        return;
    // Pictures asked for an earlier selection carry a lower number and are dropped.
    const quint64 request = ++previewRequest_;
    std::weak_ptr<int> weak = alive_;
    auto& workspace = WorkspaceService::shared();
    // The cached picture at once, then the live one as it comes.
    workspace.windowImage(window, [this, weak, request](std::optional<QImage> image) {
        // A live frame that came first is kept: the cached picture only fills an empty place.
        if (weak.lock() && request == previewRequest_ && image && focusPreview_.get().isNull())
            focusPreview_.set(*image);
    });
    workspace.startLiveFocusPreview(window, [this, weak, request](std::optional<QImage> frame) {
        if (weak.lock() && request == previewRequest_ && frame)
            focusPreview_.set(*frame);
    });
}

void WindowSwitcherService::commit()
{
    if (!isPresented_.get())
        return;
    const AppWindow window = entries_.get().at(selectedIndex_.get());
    // Closing comes first and ends the live preview; the new picture is then captured only if the
    // focus succeeded.
    dismiss();
    if (WindowRegistry::shared().focus(window))
        WorkspaceService::shared().capturePreviewAfterFocus(window);
}

void WindowSwitcherService::cancel()
{
    if (isPresented_.get())
        dismiss();
}

void WindowSwitcherService::dismiss()
{
    // Raising the number makes pictures still on their way stale, so none fills the preview after
    // it is cleared.
    ++previewRequest_;
    WorkspaceService::shared().stopLiveFocusPreview();
    isPresented_.set(false);
    focusPreview_.set(QImage());
}

bool WindowSwitcherService::handleActionKey(std::uint16_t keyCode)
{
    if (!isPresented_.get())
        return false;
    PalvoPreferences& preferences = PalvoPreferences::shared();
    // If two actions share a key, the earlier test wins. A matching key counts as handled even
    // when its action fails.
    if (keyCode == preferences.switcherMinimizeKeyCode.peek())
        perform(Action::minimize);
    else if (keyCode == preferences.switcherCloseKeyCode.peek())
        perform(Action::close);
    else if (keyCode == preferences.switcherZoomKeyCode.peek())
        perform(Action::zoom);
    else
        return false;
    return true;
}

void WindowSwitcherService::perform(Action action)
{
    if (!isPresented_.get())
        return;
    QList<AppWindow> windows = entries_.get();
    int index = selectedIndex_.get();
    const AppWindow window = windows.at(index);
    WindowRegistry& registry = WindowRegistry::shared();
    bool done = false;
    switch (action) {
    case Action::minimize:
        done = registry.minimize(window);
        break;
    case Action::close:
        done = registry.close(window);
        break;
    case Action::zoom:
        done = registry.zoom(window);
        break;
    }
    if (!done)
        return;
    const bool keepsMinimized = PalvoPreferences::shared().includesMinimizedWindows.peek();
    // The list is a snapshot, so the change is made here by hand: a closed window goes, and so
    // does a minimized one unless the settings include those.
    if (action == Action::close || (action == Action::minimize && !keepsMinimized)) {
        windows.removeAt(index);
    } else if (action == Action::minimize) {
        windows[index].isMinimized = true;
    }
    if (windows.isEmpty()) {
        entries_.set(windows);
        dismiss();
        return;
    }
    // The same index now selects the window that followed, or steps back at the end: removing
    // index 2 of 3 leaves 2 windows and gives 1.
    index = std::min(index, static_cast<int>(windows.size()) - 1);
    entries_.set(std::move(windows));
    selectedIndex_.set(index);
    // Called directly because select ignores an unchanged index, though the window at it may now
    // be another.
    selectionChanged();
}

} // namespace palvo

/*
 * Keeps a history like a browser's: select() cuts off what lies ahead and appends, while goBack()
 * and goForward() only move the index and copy the pane found there into the selection.
 */
#include "settings_window/SettingsNavigation.h"

#include "settings_store/SettingsNavigator.h"

namespace palvo {

bool SettingsNavigation::select(SettingsPane pane)
{
    if (pane == selection_)
        return false;
    selection_ = pane;
    // With [profiles, actions, updates] at index 1, choosing feedback drops updates and gives
    // [profiles, actions, feedback] at index 2.
    if (historyIndex_ < int(history_.size()) - 1)
        history_.erase(history_.begin() + historyIndex_ + 1, history_.end());
    if (history_.back() != pane)
        history_.push_back(pane);
    historyIndex_ = int(history_.size()) - 1;
    return true;
}

bool SettingsNavigation::goBack()
{
    if (!canGoBack())
        return false;
    --historyIndex_;
    selection_ = history_[historyIndex_];
    return true;
}

bool SettingsNavigation::goForward()
{
    if (!canGoForward())
        return false;
    ++historyIndex_;
    selection_ = history_[historyIndex_];
    return true;
}

bool SettingsNavigation::applyPendingPane(SettingsNavigator& navigator)
{
    const std::optional<QString> pending = navigator.pendingPaneID.peek();
    if (!pending)
        return false;
    const std::optional<SettingsPane> pane = settingsPaneFromRawValue(*pending);
    if (!pane)
        return false;
    select(*pane);
    // Cleared even when select() returned false because the pane was already shown; otherwise the
    // request would stay pending.
    navigator.pendingPaneID.set(std::nullopt);
    return true;
}

} // namespace palvo

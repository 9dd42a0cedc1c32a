#pragma once

#include "settings_window/SettingsPane.h"

#include <vector>

namespace palvo {

class SettingsNavigator;

// The settings window's selection and its back/forward history. A fresh navigation
// shows "profiles" with the history [profiles]. The pane at `historyIndex` is always
// the selected one and no two neighbouring entries are equal; the history has no limit
// and lives as long as the window.
class SettingsNavigation {
public:
    SettingsPane selection() const { return selection_; }
    const std::vector<SettingsPane>& history() const { return history_; }
    int historyIndex() const { return historyIndex_; }

    bool canGoBack() const { return historyIndex_ > 0; }
    bool canGoForward() const { return historyIndex_ < int(history_.size()) - 1; }

    // A pane chosen in the sidebar (or asked for): the forward entries go, and the pane
    // is appended unless it is the last entry already. True when the selection changed.
    bool select(SettingsPane pane);
    // Move through the history without recording; nothing at either end.
    bool goBack();
    bool goForward();

    // Takes the navigator's pending pane, if it names one: selects it and clears the
    // request. A request naming no pane stays pending. True when a request was taken.
    bool applyPendingPane(SettingsNavigator& navigator);

private:
    SettingsPane selection_ = SettingsPane::profiles;
    std::vector<SettingsPane> history_ { SettingsPane::profiles };
    int historyIndex_ = 0;
};

} // namespace palvo

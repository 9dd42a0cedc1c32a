#pragma once

#include "foundation/Observation.h"
#include "foundation/Shared.h"

#include <QString>

#include <functional>
#include <optional>

namespace palvo {

// The one place through which any part of Palvo asks for the settings window, on a
// given pane or as it stands. It lives below every view so that menus, strips and the
// application can all reach it; it knows nothing of panes or windows itself.
//
// A caller leaves the pane's identifier in `pendingPaneID` and asks for the window:
//
//   SettingsNavigator::shared().showSettingsWindow(QStringLiteral("feedback"));
//
// The settings window's root view selects the pane when it comes on screen, or at once
// when it is already open, and clears the request. An identifier that names no pane
// stays pending. Main thread only.
class SettingsNavigator final {
    PALVO_SHARED_INSTANCE(SettingsNavigator)

    ObservationRegistrar registrar_;

public:
    // The identifier of the pane the window is to show next; none when nothing is asked.
    // Assigning the value it holds notifies nobody.
    Tracked<std::optional<QString>> pendingPaneID { registrar_ };

    // Opens the settings window (creating it when needed) and brings it to the front,
    // through the presenter the application installed. Without one (a test, a tool),
    // nothing opens and false is returned.
    bool showSettingsWindow();
    // Leaves `paneID` pending, then opens the window.
    bool showSettingsWindow(const QString& paneID);

    // The application's way to show its settings window.
    void setPresenter(std::function<void()> presenter) { presenter_ = std::move(presenter); }
    bool hasPresenter() const { return bool(presenter_); }

private:
    SettingsNavigator() = default;

    std::function<void()> presenter_;
};

} // namespace palvo

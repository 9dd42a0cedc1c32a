#pragma once

#include "actions/CatalogModel.h"

#include <functional>
#include <optional>

namespace palvo {

// Chooses an item of another application's menu bar by its path of titles, as if the
// user had clicked through the menus: through the desktop's accessibility bus where
// there is one (`AccessibleTree`), else through the user-interface scripting of System
// Events. Holds no state; main thread.
//
// On the accessibility bus the option key plays no part (menus there show no items of
// their own for it: `holdOption` counts as off), the bus's own state takes the place of
// the Accessibility and System Events permissions, and an application that the click
// had to launch is waited for until its menu bar shows, as the scripting system waits
// for a launch before it addresses the process (one that already ran is not).
class MenuClickService {
public:
    MenuClickService() = delete;

    // The pause after bringing the target application to the front.
    static constexpr double activationWaitSeconds = 0.25;
    // How long an application launched for the click may take to show its menu bar on
    // the accessibility bus, and how often it is looked for meanwhile.
    static constexpr double launchWaitSeconds = 10.0;
    static constexpr double launchPollSeconds = 0.25;

    // Answers true when the click script ran without error, false otherwise (after an
    // alert, except when the action names no target or no path).
    static void perform(const CatalogActionDefinition& action, const CatalogActionContext& context,
                        std::function<void(bool)> completion = {});
    // The name of the application process that System Events must address, or none.
    static std::optional<QString> processName(const QString& bundleIdentifier);
};

} // namespace palvo

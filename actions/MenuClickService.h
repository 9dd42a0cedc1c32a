#pragma once

#include "actions/CatalogModel.h"

#include <functional>
#include <optional>

namespace palvo {

// Chooses an item of another application's menu bar by its path of titles, through the
// user-interface scripting of System Events, as if the user had clicked through the
// menus. Holds no state; main thread.
class MenuClickService {
public:
    MenuClickService() = delete;

    // The pause after bringing the target application to the front.
    static constexpr double activationWaitSeconds = 0.25;

    // Answers true when the click script ran without error, false otherwise (after an
    // alert, except when the action names no target or no path).
    static void perform(const CatalogActionDefinition& action, const CatalogActionContext& context,
                        std::function<void(bool)> completion = {});
    // The name of the application process that System Events must address, or none.
    static std::optional<QString> processName(const QString& bundleIdentifier);
};

} // namespace palvo

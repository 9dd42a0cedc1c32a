#pragma once

#include "actions/CatalogModel.h"

#include <QStringList>

#include <functional>

namespace palvo {

// Runs one catalog action for one tile: tests the permissions the action declares, then
// carries it out by its kind (a built-in operation of the dock, a script, a menu click).
// Holds no state; main thread. The completion runs on the main thread once every alert
// on the way has been answered: true when the action ran and reported success.
class ActionExecutionService {
public:
    ActionExecutionService() = delete;

    // The built-in operations, in their numbering order.
    static const QStringList& builtinIdentifiers();
    static bool isBuiltinIdentifier(const QString& name) { return builtinIdentifiers().contains(name); }
    // The pause between activating an application and showing all its windows.
    static constexpr double showAllWindowsDelaySeconds = 0.05;

    static void execute(const CatalogActionDefinition& action, const CatalogActionContext& context,
                        std::function<void(bool)> completion = {});
};

} // namespace palvo

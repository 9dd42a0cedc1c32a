#include "actions/MenuClickService.h"

#include "actions/AppleScriptService.h"
#include "actions/MainThreadDelay.h"
#include "app/services/PermissionsService.h"
#include "foundation/Localization.h"
#include "platform/Accessibility.h"
#include "platform/Alerts.h"
#include "platform/FileDisplayName.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "workspace/WorkspaceService.h"

namespace palvo {

namespace {

void finishClick(const std::function<void(bool)>& completion, bool succeeded)
{
    if (completion)
        completion(succeeded);
}

void clickAfterActivation(const CatalogActionDefinition& action, std::function<void(bool)> completion)
{
    const QString target = *action.targetApp;
    const auto name = MenuClickService::processName(target);
    if (!name) {
        presentAlert(Alert { QStringLiteral("Menu action unavailable"),
            QStringLiteral("Palvo couldn't find a running process for ") + target + QStringLiteral(" to perform ") + action.title.toLower() + QLatin1Char('.'),
            { localized("OK") }, AlertStyle::warning });
        finishClick(completion, false);
        return;
    }

    PermissionsService& permissions = PermissionsService::shared();
    if (permissions.status(Permission::accessibility) != PermissionStatus::granted) {
        if (auto accessibility = Platform::find<Accessibility>())
            accessibility->isProcessTrustedPrompting();
        permissions.refreshAccessibilityStatus();
        if (permissions.status(Permission::accessibility) != PermissionStatus::granted) {
            permissions.showPermissionRequiredAlert(Permission::accessibility, action.title);
            finishClick(completion, false);
            return;
        }
    }

    const auto runClick = [action, processName = *name, completion] {
        const QString script = AppleScriptService::menuClickScript(*action.targetApp, processName, action.path.value_or(QStringList()),
            action.requiresFrontmost, action.holdOption);
        AppleScriptService::runActionScript(script, { Permission::accessibility, Permission::systemEventsAutomation }, action.title,
            action.targetApp, completion);
    };
    if (permissions.status(Permission::systemEventsAutomation) == PermissionStatus::granted) {
        runClick();
        return;
    }
    AppleScriptService::probeSystemEventsAutomation([action, runClick, completion](bool) {
        PermissionsService& service = PermissionsService::shared();
        if (service.status(Permission::systemEventsAutomation) != PermissionStatus::granted) {
            service.showPermissionRequiredAlert(Permission::systemEventsAutomation, action.title);
            finishClick(completion, false);
            return;
        }
        runClick();
    });
}

} // namespace

void MenuClickService::perform(const CatalogActionDefinition& action, const CatalogActionContext&, std::function<void(bool)> completion)
{
    if (!action.targetApp || !action.path || action.path->isEmpty()) {
        postToMain([completion] { finishClick(completion, false); });
        return;
    }
    if (action.requiresFrontmost) {
        WorkspaceService::shared().activateApplication(*action.targetApp);
        runOnMainAfter(activationWaitSeconds, [action, completion] { clickAfterActivation(action, completion); });
        return;
    }
    clickAfterActivation(action, std::move(completion));
}

std::optional<QString> MenuClickService::processName(const QString& bundleIdentifier)
{
    auto workspace = Platform::find<Workspace>();
    if (!workspace)
        return std::nullopt;
    const auto running = workspace->runningApplications(bundleIdentifier);
    if (!running.isEmpty() && running.first().localizedName && !running.first().localizedName->isEmpty())
        return *running.first().localizedName;
    const auto url = workspace->urlForApplication(bundleIdentifier);
    if (!url)
        return std::nullopt;
    return displayNameAtPath(url->toLocalFile());
}

} // namespace palvo

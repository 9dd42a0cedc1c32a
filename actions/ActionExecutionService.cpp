/*
 * Checks an action's declared permissions, then routes it by kind: scripts and Finder commands go
 * to AppleScriptService, menu clicks to MenuClickService, and the other built-ins to
 * WorkspaceService, TileStore or the platform's Workspace. The permission check comes before any
 * routing, so a refused action has no effect beyond prompts and alerts. Answers decided here are
 * posted to a later turn of the main queue, while the script, Finder and menu routes pass the
 * completion on to the service that does the work.
 */
#include "actions/ActionExecutionService.h"

#include "actions/AppleScriptService.h"
#include "actions/MainThreadDelay.h"
#include "actions/MenuClickService.h"
#include "actions/ScriptPlaceholders.h"
#include "app/services/PermissionsService.h"
#include "dock_model/TileStore.h"
#include "foundation/Log.h"
#include "platform/Accessibility.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "workspace/WorkspaceService.h"

namespace palvo {

namespace {

using Completion = std::function<void(bool)>;

const Logger& actionLog()
{
    static const Logger logger(QStringLiteral("ActionExecutionService"));
    return logger;
}

// Answers on a later turn of the main queue, like every other path of `execute`.
void answerLater(const Completion& completion, bool succeeded)
{
    // The closure takes copies, since the caller's completion may be gone when the queue gets to
    // it. Without a completion nothing is posted.
    if (completion)
        postToMain([completion, succeeded] { completion(succeeded); });
}

// Goes through the requirements in their declared order and stops at the first one missing, so the
// user sees one alert, not one for each. An action that declares none passes.
bool permissionsPass(const CatalogActionDefinition& action)
{
    PermissionsService& permissions = PermissionsService::shared();
    for (CatalogPermissionRequirement requirement : action.permissions) {
        switch (requirement) {
        case CatalogPermissionRequirement::finderAutomation:
            // A refusal shows up when the script runs.
            break;
        case CatalogPermissionRequirement::accessibility:
            if (permissions.status(Permission::accessibility) != PermissionStatus::granted) {
                // The prompt's return value is not used. The decision rests on the status read
                // again after the refresh, so a grant given since the last reading passes without
                // the alert.
                if (auto accessibility = Platform::find<Accessibility>())
                    accessibility->isProcessTrustedPrompting();
                permissions.refreshAccessibilityStatus();
                if (permissions.status(Permission::accessibility) != PermissionStatus::granted) {
                    permissions.showPermissionRequiredAlert(Permission::accessibility, action.title);
                    return false;
                }
            }
            break;
        case CatalogPermissionRequirement::systemEventsAutomation:
            // Nothing is refreshed here: the recorded status decides, and one that was never
            // determined refuses just as a denial does. AppleScriptService records the grant when
            // its System Events probe succeeds.
            if (permissions.status(Permission::systemEventsAutomation) != PermissionStatus::granted) {
                permissions.showPermissionRequiredAlert(Permission::systemEventsAutomation, action.title);
                return false;
            }
            break;
        }
    }
    return true;
}

// Gives no value both when the platform has no Workspace and when the application isn't running.
// With several instances the first one listed is taken.
std::optional<RunningApplication> firstRunning(const QString& bundleIdentifier)
{
    auto workspace = Platform::find<Workspace>();
    if (!workspace)
        return std::nullopt;
    const auto running = workspace->runningApplications(bundleIdentifier);
    if (running.isEmpty())
        return std::nullopt;
    return running.first();
}

void runFinder(const FinderCommand& command, const Completion& completion)
{
    AppleScriptService::runFinderCommand(command, [completion](bool succeeded) {
        if (completion)
            completion(succeeded);
    });
}

// The name is matched against a chain of branches that has to be kept in step with
// builtinIdentifiers: a name added to that list alone passes the check in execute, then falls
// through to the last branch and answers false.
void runBuiltin(const QString& name, const CatalogActionContext& context, const Completion& completion)
{
    static const QStringList needBundleIdentifier { QStringLiteral("openApp"), QStringLiteral("showAllWindows"), QStringLiteral("togglePinnedApp"),
        QStringLiteral("showAppInFinder"), QStringLiteral("hideApp"), QStringLiteral("quitApp") };
    // Each branch below that uses bundleIdentifier has its name in this list, so the empty default
    // two statements further down never reaches one of them.
    if (needBundleIdentifier.contains(name) && !context.bundleIdentifier) {
        answerLater(completion, false);
        return;
    }
    const QString bundleIdentifier = context.bundleIdentifier.value_or(QString());
    // Null when the tile is not a folder; the folder branch tests it before use.
    const FolderTile* folder = context.tile.content.folder();

    if (name == QStringLiteral("openApp")) {
        WorkspaceService::shared().activateApplication(bundleIdentifier);
        answerLater(completion, true);
    } else if (name == QStringLiteral("showAllWindows")) {
        if (auto application = firstRunning(bundleIdentifier)) {
            // firstRunning had a value, so the platform does have a Workspace here.
            auto& workspace = Platform::get<Workspace>();
            workspace.unhide(application->processIdentifier);
            workspace.activate(application->processIdentifier, activateNoOptions);
            // Unhiding and activating come first, and the pause gives them time to take effect.
            // The closure copies both identifiers because the context may be gone by then.
            runOnMainAfter(ActionExecutionService::showAllWindowsDelaySeconds, [bundleIdentifier, tileID = context.tile.id] {
                WorkspaceService::shared().showApplicationWindows(bundleIdentifier, tileID);
            });
        }
        // Answers true without waiting for the delayed step, and also when the application isn't
        // running.
        answerLater(completion, true);
    } else if (name == QStringLiteral("togglePinnedApp")) {
        // The new state comes from the context, not from the store: with isPinned true the store
        // is asked to unpin. Its result is the answer.
        answerLater(completion, TileStore::shared().setAppPinned(bundleIdentifier, !context.isPinned));
    } else if (name == QStringLiteral("showAppInFinder")) {
        WorkspaceService::shared().revealApplicationInFinder(bundleIdentifier);
        answerLater(completion, true);
    } else if (name == QStringLiteral("hideApp")) {
        if (auto application = firstRunning(bundleIdentifier))
            Platform::get<Workspace>().hide(application->processIdentifier);
        answerLater(completion, true);
    } else if (name == QStringLiteral("quitApp")) {
        WorkspaceService::shared().terminateApplication(bundleIdentifier, (context.modifierFlags & catalogOptionKeyFlag) != 0);
        answerLater(completion, true);
    } else if (name == QStringLiteral("openFolderInFinder") || name == QStringLiteral("revealFolderInFinder")) {
        if (!folder) {
            answerLater(completion, false);
            return;
        }
        runFinder(name == QStringLiteral("openFolderInFinder") ? FinderCommand::openFolder(folder->url) : FinderCommand::reveal(folder->url), completion);
    } else if (name == QStringLiteral("openTrash")) {
        runFinder(FinderCommand::openTrash(), completion);
    } else if (name == QStringLiteral("emptyTrash")) {
        runFinder(FinderCommand::emptyTrash(), completion);
    } else {
        answerLater(completion, false);
    }
}

void runScript(const CatalogActionDefinition& action, const CatalogActionContext& context, const Completion& completion)
{
    if (!action.script) {
        answerLater(completion, false);
        return;
    }
    // Values are escaped for a string literal; anywhere else they would become code.
    if (const QStringList outside = placeholders::namesOutsideStrings(*action.script); !outside.isEmpty()) {
        // The test has to look at the unfilled text, because after filling an inserted value can't
        // be told from the script around it. The user gets no alert; the reason is in the log and
        // the caller gets false.
        actionLog().error(QStringLiteral("Refused action '%1': placeholders outside quoted strings: %2").arg(action.id, outside.join(QStringLiteral(", "))));
        answerLater(completion, false);
        return;
    }
    // Handed along so that the script's outcome can be recorded against each permission the action
    // declares.
    QList<Permission> permissions;
    for (CatalogPermissionRequirement requirement : action.permissions)
        permissions.append(permission(requirement));
    AppleScriptService::runActionScript(placeholders::fill(*action.script, action.inputs, context), permissions, action.title, action.targetApp,
        [completion](bool succeeded) {
            if (completion)
                completion(succeeded);
        });
}

} // namespace

// The position is the operation's number, so a name inserted in the middle would shift the ones
// after it.
const QStringList& ActionExecutionService::builtinIdentifiers()
{
    static const QStringList names { QStringLiteral("openApp"), QStringLiteral("showAllWindows"), QStringLiteral("togglePinnedApp"),
        QStringLiteral("showAppInFinder"), QStringLiteral("hideApp"), QStringLiteral("quitApp"), QStringLiteral("openFolderInFinder"),
        QStringLiteral("revealFolderInFinder"), QStringLiteral("openTrash"), QStringLiteral("emptyTrash") };
    return names;
}

void ActionExecutionService::execute(const CatalogActionDefinition& action, const CatalogActionContext& context, std::function<void(bool)> completion)
{
    assertMainThread("ActionExecutionService");
    if (!permissionsPass(action)) {
        answerLater(completion, false);
        return;
    }
    switch (action.kind) {
    case CatalogActionKind::applescript:
        runScript(action, context, completion);
        return;
    case CatalogActionKind::menuClick:
        // Moved because this branch doesn't use the completion again; the other branches pass it
        // by reference and copy it into their closures.
        MenuClickService::perform(action, context, std::move(completion));
        return;
    case CatalogActionKind::builtin:
        // The presence test has to come first, as the identifier is dereferenced right after it.
        if (!action.builtinIdentifier || !isBuiltinIdentifier(*action.builtinIdentifier)) {
            answerLater(completion, false);
            return;
        }
        runBuiltin(*action.builtinIdentifier, context, completion);
        return;
    }
}

} // namespace palvo

/*
 * Clicks one item in another application's menu bar by its path of titles and hands the outcome to
 * an optional callback. `perform` turns away actions without a target or path, brings the
 * application forward when the action asks for it, and passes on to `clickAfterActivation`, which
 * picks the route: `clickOnBus` where the platform offers an `AccessibleTree`, else
 * `clickThroughScript`. Nothing is kept between clicks, so the delayed steps carry their own
 * copies of the action and callback. The helpers dereference `targetApp` and, on the bus, `path`
 * unchecked, relying on the test at the start of `perform`.
 */
#include "actions/MenuClickService.h"

#include "actions/AppleScriptService.h"
#include "actions/MainThreadDelay.h"
#include "actions/MenuBarWalk.h"
#include "app/services/PermissionsService.h"
#include "foundation/Localization.h"
#include "platform/AccessibleTree.h"
#include "platform/Accessibility.h"
#include "platform/Alerts.h"
#include "platform/DesktopNames.h"
#include "platform/FileDisplayName.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "workspace/WorkspaceService.h"

namespace palvo {

namespace {

// Calling an empty `std::function` throws, and `perform` defaults its callback to an empty one, so
// the endings handled here go through this test.
void finishClick(const std::function<void(bool)>& completion, bool succeeded)
{
    if (completion)
        completion(succeeded);
}

void showUnavailable(const CatalogActionDefinition& action)
{
    presentAlert(Alert { QStringLiteral("Menu action unavailable"),
        QStringLiteral("Palvo couldn't find a running process for ") + *action.targetApp + QStringLiteral(" to perform ") + action.title.toLower()
            + QLatin1Char('.'),
        { localized("OK") }, AlertStyle::warning });
}

// The accessibility bus's state stands for both permissions the scripts need: with
// assistive technologies off, applications may keep their menus off the bus.
void showBusRequired(AccessibleTree::BusState state, const QString& actionTitle)
{
    Alert alert;
    alert.messageText = PermissionsService::displayName(Permission::accessibility) + localized(" is required");
    if (state == AccessibleTree::BusState::missing) {
        alert.informativeText = localized("Palvo clicks other applications' menus through the accessibility bus, which this session does not run. "
                                          "Install the desktop's accessibility services (at-spi2-core) and log in again so Palvo can perform ")
            + actionTitle.toLower() + QLatin1Char('.');
    } else {
        alert.informativeText = desktopText("Turn on assistive technologies in {privacySettings} so Palvo can perform ") + actionTitle.toLower()
            + localized(". Where the settings have no such switch, run “gsettings set org.gnome.desktop.interface toolkit-accessibility true”. "
                        "Applications that were already running show their menus once they are started again.");
    }
    // The buttons and the reading of the answer both come from PermissionsService, so the number
    // in `answer` is judged against the list it was chosen from. Changing the buttons here alone
    // would break that pairing.
    alert.buttons = PermissionsService::settingsAlertButtons();
    alert.style = AlertStyle::informational;
    presentAlert(std::move(alert), [](int answer) {
        if (PermissionsService::opensSettings(answer))
            PermissionsService::openSystemSettings(Permission::accessibility);
    });
}

QString failureText(const MenuWalkFailure& failure, const QString& application)
{
    // The switch has no default, which lets the compiler warn when a new failure kind is added
    // without a text.
    switch (failure.kind) {
    case MenuWalkFailure::Kind::notOnBus:
        return localized("%1 shows no menus on the accessibility bus. Start it again now that assistive technologies are on.").arg(application);
    case MenuWalkFailure::Kind::noMenuBar:
        return localized("%1 has no menu bar.").arg(application);
    case MenuWalkFailure::Kind::titleNotFound:
        // An empty `within` means the search failed in the menu bar itself. For the path File,
        // Export, a missing File gives the first text, while a missing Export has `within` set to
        // File and gives the second.
        if (failure.within.isEmpty())
            return localized("The menu bar of %1 has no menu “%2”.").arg(application, failure.title);
        // One `arg` call with all three texts fills the markers in a single pass, so a title that
        // itself contains “%1” stays intact. Chained calls would substitute inside it.
        return localized("The menu “%1” of %2 has no item “%3”.").arg(failure.within, application, failure.title);
    case MenuWalkFailure::Kind::clickRefused:
        return localized("%1 didn't let Palvo click “%2”.").arg(application, failure.title);
    }
    return {};
}

void showClickFailed(const QString& text)
{
    presentAlert(Alert { QStringLiteral("Script action failed"), text, { localized("OK") }, AlertStyle::warning });
}

// Takes the first process when several run under the identifier. Without a Workspace on the
// platform the answer is none, the same as for an application that isn't running.
std::optional<std::int32_t> runningProcess(const QString& bundleIdentifier)
{
    auto workspace = Platform::find<Workspace>();
    const auto running = workspace ? workspace->runningApplications(bundleIdentifier) : QList<RunningApplication> {};
    if (running.isEmpty())
        return std::nullopt;
    return running.first().processIdentifier;
}

// Finds the application's menu bar and clicks along the path. An application launched
// for the click is looked for again until its menu bar shows or the launch wait is over.
void clickOnBus(const std::shared_ptr<AccessibleTree>& tree, const CatalogActionDefinition& action, const QString& processName, int lookupsLeft,
                std::function<void(bool)> completion)
{
    // Captures by reference because it is called only while this function runs. The delayed retry
    // inside it copies what it needs, since the parameters are gone by the time it fires. With
    // `lookupsLeft` at 0 the failure is shown at once and the click ends.
    const auto retryOr = [&](const QString& failure) {
        if (lookupsLeft > 0) {
            runOnMainAfter(MenuClickService::launchPollSeconds, [tree, action, processName, lookupsLeft, completion] {
                clickOnBus(tree, action, processName, lookupsLeft - 1, completion);
            });
            return;
        }
        showClickFailed(failure);
        finishClick(completion, false);
    };
    // Looked up afresh on each attempt, because an application that is still launching may have no
    // process yet.
    const auto process = runningProcess(*action.targetApp);
    if (!process) {
        retryOr(localized("%1 isn't running.").arg(processName));
        return;
    }
    const auto menuBar = findMenuBar(*tree, *process);
    if (const auto* failure = std::get_if<MenuWalkFailure>(&menuBar)) {
        retryOr(failureText(*failure, processName));
        return;
    }
    // A failure along the path is final even when lookups remain; only a missing process or menu
    // bar is waited for.
    if (const auto failure = clickMenuPath(*tree, std::get<AccessibleTree::Object>(menuBar), *action.path)) {
        showClickFailed(failureText(*failure, processName));
        finishClick(completion, false);
        return;
    }
    finishClick(completion, true);
}

void clickThroughScript(const CatalogActionDefinition& action, const QString& name, std::function<void(bool)> completion)
{
    PermissionsService& permissions = PermissionsService::shared();
    if (permissions.status(Permission::accessibility) != PermissionStatus::granted) {
        // The prompt comes first, then the refresh, then the second reading of the status, so a
        // permission granted by then lets the click go on.
        if (auto accessibility = Platform::find<Accessibility>())
            accessibility->isProcessTrustedPrompting();
        permissions.refreshAccessibilityStatus();
        if (permissions.status(Permission::accessibility) != PermissionStatus::granted) {
            permissions.showPermissionRequiredAlert(Permission::accessibility, action.title);
            finishClick(completion, false);
            return;
        }
    }

    // Everything is captured by value because the click may run from the probe's callback, after
    // this function has returned.
    const auto runClick = [action, processName = name, completion] {
        const QString script = AppleScriptService::menuClickScript(*action.targetApp, processName, action.path.value_or(QStringList()),
            action.requiresFrontmost, action.holdOption);
        AppleScriptService::runActionScript(script, { Permission::accessibility, Permission::systemEventsAutomation }, action.title,
            action.targetApp, completion);
    };
    if (permissions.status(Permission::systemEventsAutomation) == PermissionStatus::granted) {
        runClick();
        return;
    }
    // The probe's own answer is ignored; what decides is the status PermissionsService holds once
    // the probe calls back.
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

// `launched`: the application did not run before the click activated it.
void clickAfterActivation(const CatalogActionDefinition& action, bool launched, std::function<void(bool)> completion)
{
    // Needed by both routes: the script addresses the process by this name, and the bus route uses
    // it in its alerts.
    const auto name = MenuClickService::processName(*action.targetApp);
    if (!name) {
        showUnavailable(action);
        finishClick(completion, false);
        return;
    }
    auto tree = Platform::find<AccessibleTree>();
    if (!tree) {
        clickThroughScript(action, *name, std::move(completion));
        return;
    }
    if (const auto state = tree->busState(); state != AccessibleTree::BusState::on) {
        showBusRequired(state, action.title);
        finishClick(completion, false);
        return;
    }
    // The two constants give 10.0 / 0.25 = 40 further lookups after the first for an application
    // that was just launched. One that already ran gets a single look.
    const int lookups = launched ? static_cast<int>(MenuClickService::launchWaitSeconds / MenuClickService::launchPollSeconds) : 0;
    clickOnBus(tree, action, *name, lookups, std::move(completion));
}

} // namespace

void MenuClickService::perform(const CatalogActionDefinition& action, const CatalogActionContext&, std::function<void(bool)> completion)
{
    if (!action.targetApp || !action.path || action.path->isEmpty()) {
        // The refusal goes through the main queue instead of being called from inside `perform`.
        postToMain([completion] { finishClick(completion, false); });
        return;
    }
    if (action.requiresFrontmost) {
        // Must be read before the activation, which may start the application. Asked afterwards,
        // it could find the new process, and the lookups would drop from 40 to 0.
        const bool launched = !runningProcess(*action.targetApp).has_value();
        WorkspaceService::shared().activateApplication(*action.targetApp);
        runOnMainAfter(activationWaitSeconds, [action, launched, completion] { clickAfterActivation(action, launched, completion); });
        return;
    }
    // Without `requiresFrontmost` nothing is activated or launched here, so there is no launch to
    // wait for.
    clickAfterActivation(action, false, std::move(completion));
}

// Prefers the name the running process reports and falls back to the display name of the installed
// application. A name is therefore no proof that the application runs, and the bus route looks for
// the process separately.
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

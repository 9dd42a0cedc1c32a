/*
 * Builds AppleScript texts, runs them under a time limit, and turns each outcome into a recorded
 * permission status, an alert and a yes or no answer. The text builders put outside values through
 * escapeForString; the runners hand the finished source to executeScriptSource, which calls the
 * platform's Scripting and maps a failure to one of four kinds. The Finder, probe and action
 * runners share one shape: success records the consent it proves and answers true, while a failure
 * shows an alert for its kind and then answers false. A refused automation is the one failure that
 * records a denial.
 */
#include "actions/AppleScriptService.h"

#include "app/services/PermissionsService.h"
#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "platform/Alerts.h"
#include "platform/DesktopNames.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace palvo {

namespace {

const Logger& scriptLog()
{
    static const Logger logger(QStringLiteral("AppleScriptService"));
    return logger;
}

// Opens a tell block that each text in finderScript has to close with its own "end tell". The
// launch before it starts Finder if it isn't running.
const QString kFinderPrologue = QStringLiteral("tell application id \"com.apple.finder\" to launch\ntell application id \"com.apple.finder\"\n");

// There is a single button, so there is no answer to evaluate.
void showWarning(const QString& message, const QString& text)
{
    presentAlert(Alert { message, text, { localized("OK") }, AlertStyle::warning });
}

// Fills "%1$@" and "%2$@" in one pass over the format, so an inserted text that
// itself holds a marker stays as it is.
QString fillFormat(const QString& format, const QString& first, const QString& second)
{
    QString result;
    result.reserve(format.size() + first.size() + second.size());
    // A marker is four characters long: i += 3 plus the loop's own step moves past it. With
    // "%1$@!" the marker at 0 matches, i becomes 3 and then 4, and the "!" is copied.
    for (qsizetype i = 0; i < format.size(); ++i) {
        // The length test keeps the look-ahead inside the text, so a "%" among the last three
        // characters is copied like any other.
        if (format.at(i) == QLatin1Char('%') && i + 3 < format.size() && format.at(i + 2) == QLatin1Char('$') && format.at(i + 3) == QLatin1Char('@')) {
            if (format.at(i + 1) == QLatin1Char('1')) {
                result += first;
                i += 3;
                continue;
            }
            if (format.at(i + 1) == QLatin1Char('2')) {
                result += second;
                i += 3;
                continue;
            }
        }
        // Also takes markers with another digit, such as "%3$@", which stay in the result
        // unchanged.
        result += format.at(i);
    }
    return result;
}

// The runners' completions default to empty, and calling an empty std::function throws.
void finishScript(const AppleScriptService::Completion& completion, bool succeeded)
{
    if (completion)
        completion(succeeded);
}

// Where the platform can't show alerts the answer is no, so the Trash is never emptied unasked.
bool confirmEmptyingTrash()
{
    auto alerts = Platform::find<Alerts>();
    if (!alerts)
        return false;
    Alert alert;
    alert.messageText = localized("Are you sure you want to permanently erase the items in the Trash?");
    alert.informativeText = localized("You can’t undo this action.");
    alert.buttons = { localized("Empty Trash"), localized("Cancel") };
    alert.style = AlertStyle::warning;
    // The answer is the index of the button, and 0 is "Empty Trash". Changing the order of the
    // buttons means changing this test too.
    return alerts->runModal(alert) == 0;
}

} // namespace

// Meant for failed runs: executeScriptSource calls it only when the source did not compile or the
// run carries an error. The two denial numbers are picked out before the general case because
// callers answer them with other alerts. Only executionFailed carries a message, with a fixed text
// where the scripting system gave none.
AppleScriptServiceError AppleScriptServiceError::from(const ScriptRun& run)
{
    if (!run.compiled)
        return { Case::compilationFailed, {} };
    const ScriptErrorInfo info = run.error.value_or(ScriptErrorInfo {});
    if (info.number == scripting::accessibilityDeniedErrorNumber)
        return { Case::accessibilityDenied, {} };
    if (info.number == scripting::automationDeniedErrorNumber)
        return { Case::permissionDenied, {} };
    return { Case::executionFailed, info.message.value_or(QStringLiteral("AppleScript execution failed.")) };
}

// ---- Script texts ----

QString AppleScriptService::escapeForString(const QString& text)
{
    // Backslashes must go first. For a single double quote the right result is \" , but in the
    // reverse order the added backslash would itself be doubled to \\" , and the quote would end
    // the string early. A text such as a"b\c becomes a\"b\\c.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return escaped;
}

// Paths come from toLocalFile, which gives the plain decoded path that POSIX file expects, not the
// URL with its scheme.
QString AppleScriptService::finderScript(const FinderCommand& command)
{
    switch (command.kind) {
    case FinderCommand::Case::reveal:
        return kFinderPrologue + QStringLiteral("    activate\n    reveal POSIX file \"") + escapeForString(command.url.toLocalFile())
            + QStringLiteral("\"\nend tell");
    case FinderCommand::Case::openFolder:
        return kFinderPrologue + QStringLiteral("    activate\n    open POSIX file \"") + escapeForString(command.url.toLocalFile())
            + QStringLiteral("\"\nend tell");
    case FinderCommand::Case::permissionProbe:
        // Has no activate, unlike the other commands, so probing doesn't bring Finder to the
        // front. Counting windows changes nothing.
        return kFinderPrologue + QStringLiteral("    count Finder windows\nend tell");
    case FinderCommand::Case::openTrash:
        return kFinderPrologue + QStringLiteral("    activate\n    open trash\nend tell");
    case FinderCommand::Case::emptyTrash:
        return kFinderPrologue + QStringLiteral("    activate\n    empty the trash\nend tell");
    }
    return {};
}

QString AppleScriptService::systemEventsProbeScript() { return QStringLiteral("tell application id \"com.apple.systemevents\" to get name"); }

// The first title names an item of the menu bar, and each later one an item in the menu of the
// element clicked before it. With the path File, Export, PDF the script's loop clicks File at
// index 1, Export at 2 because 2 is less than 3, and PDF at 3. Titles must match exactly; one that
// isn't found raises a script error, which callers get as a failed run.
QString AppleScriptService::menuClickScript(const QString& bundleIdentifier, const QString& processName, const QStringList& path,
                                            bool activatesFirst, bool holdsOption)
{
    QString script;
    // The application is addressed by its identifier here but by its process name below, since
    // System Events looks up processes by name. The delay gives it time to come forward.
    if (activatesFirst) {
        // Catalog packages supply the identifier: it is escaped like every other insert.
        script += QStringLiteral("tell application id \"") + escapeForString(bundleIdentifier) + QStringLiteral("\" to activate\n    delay 0.15\n");
    }
    QStringList titles;
    // Makes the items of a script list, such as "File", "Export". The quotes keep a comma within a
    // title from splitting it in two.
    titles.reserve(path.size());
    for (const QString& title : path)
        titles.append(QLatin1Char('"') + escapeForString(title) + QLatin1Char('"'));
    script += QStringLiteral("tell application id \"com.apple.systemevents\"\n    tell application process \"") + escapeForString(processName)
        + QStringLiteral("\"\n        set menuPath to {") + titles.join(QStringLiteral(", "))
        + QStringLiteral("}\n        set currentMenuBar to menu bar 1\n        set currentElement to missing value\n        repeat with itemIndex from 1 to count of menuPath\n            set itemTitle to item itemIndex of menuPath\n            if itemIndex is 1 then\n                set currentElement to first menu bar item of currentMenuBar whose title is itemTitle\n                ");
    // Goes into the branch for the first title, ahead of its click, so that option is already down
    // when the menu opens.
    if (holdsOption)
        script += QStringLiteral("key down option\n                delay 0.05\n");
    script += QStringLiteral("click currentElement\n            else if itemIndex is less than count of menuPath then\n                set currentElement to first menu item of menu 1 of currentElement whose title is itemTitle\n                click currentElement\n            else\n                set currentElement to first menu item of menu 1 of currentElement whose title is itemTitle\n                click currentElement\n            end if\n        end repeat\n        ");
    // Placed after the loop, so option stays down until the last item has been clicked.
    if (holdsOption)
        script += QStringLiteral("key up option\n");
    script += QStringLiteral("end tell\nend tell");
    return script;
}

// Tries ever weaker sources: the display name from the bundle's property list, its plain bundle
// name, then the name of the bundle's folder. An identifier the platform can't locate comes back
// unchanged, so callers always have something to show.
QString AppleScriptService::applicationDisplayName(const QString& bundleIdentifier)
{
    auto workspace = Platform::find<Workspace>();
    const auto url = workspace ? workspace->urlForApplication(bundleIdentifier) : std::nullopt;
    if (!url)
        return bundleIdentifier;
    // Cleaning drops a trailing slash. With "/Applications/Foo.app/" the last line of this method
    // would otherwise find no file name and return an empty text.
    const QString bundlePath = QDir::cleanPath(url->toLocalFile());
    // The bundle's own description, read as any outside property list is.
    if (const std::optional<QByteArray> info = outside_files::read(bundlePath + QStringLiteral("/Contents/Info.plist"), plist::kMaxDocumentBytes)) {
        if (auto plist = plist::parse(*info); plist && plist->isDictionary()) {
            for (const char* key : { "CFBundleDisplayName", "CFBundleName" }) {
                const auto name = plist->value(QString::fromLatin1(key)).asString();
                // An empty entry counts as missing, and the next key is tried.
                if (name && !name->isEmpty())
                    return *name;
            }
        }
    }
    // Cuts only the last extension: "Foo.app" gives "Foo", and "My.Tool.app" gives "My.Tool".
    return QFileInfo(bundlePath).completeBaseName();
}

// ---- Running ----

void AppleScriptService::executeScriptSource(const QString& source, SourceCompletion completion)
{
    // Shared by the two sides that can end a run, the timer and the platform's callback. Whichever
    // comes first delivers; the other finds done set and is dropped, so the completion is called
    // at most once.
    struct State {
        bool done = false;
        Cancellable timeout;
        SourceCompletion completion;
    };
    auto state = std::make_shared<State>();
    state->completion = std::move(completion);
    const auto deliver = [state](std::optional<AppleScriptServiceError> error, QString result) {
        if (state->done)
            return;
        // Set before the completion runs, so anything it sets off can't deliver a second time.
        state->done = true;
        // The timer's closure writes to the log before it calls deliver, so done alone would not
        // stop a script that finished in time from being logged as unfinished.
        state->timeout.cancel();
        if (state->completion)
            state->completion(std::move(error), std::move(result));
    };

    auto scripting = Platform::find<Scripting>();
    if (!scripting) {
        // Posted, so that the caller isn't answered while still inside its own call.
        postToMain([deliver] {
            deliver(AppleScriptServiceError { AppleScriptServiceError::Case::executionFailed,
                        QStringLiteral("Scripts are not available on this desktop.") },
                {});
        });
        return;
    }
    // The platform gives up a script at the same limit; this guards against one that
    // never answers at all.
    state->timeout = RunLoop::main().schedule(scriptTimeoutSeconds, [deliver] {
        scriptLog().error(QStringLiteral("A script did not finish within %1 seconds").arg(scriptTimeoutSeconds));
        deliver(AppleScriptServiceError { AppleScriptServiceError::Case::executionFailed,
                    QStringLiteral("The script did not finish within %1 seconds.").arg(scriptTimeoutSeconds) },
            {});
    });
    // Started after the timer is set: should an answer come at once, deliver already has a timer
    // to cancel, and none is armed afterwards.
    scripting->run(source, scriptTimeoutSeconds, [deliver](ScriptRun run) {
        // An error counts as a failure even if the run also returned a result; that result is
        // discarded.
        if (!run.compiled || run.error)
            deliver(AppleScriptServiceError::from(run), {});
        else
            deliver(std::nullopt, run.result);
    });
}

void AppleScriptService::runFinderCommand(const FinderCommand& command, Completion completion)
{
    // The kind is tested first, so the other commands run without a question. Cancelling shows no
    // further alert and leaves the recorded Finder status as it was.
    if (command.kind == FinderCommand::Case::emptyTrash && !confirmEmptyingTrash()) {
        postToMain([completion] { finishScript(completion, false); });
        return;
    }
    executeScriptSource(finderScript(command), [completion](std::optional<AppleScriptServiceError> error, QString) {
        PermissionsService& permissions = PermissionsService::shared();
        if (!error) {
            // Finder carried out the command, which it does only with the user's consent. The
            // status therefore also corrects itself after an earlier refusal.
            permissions.setFinderAutomationStatus(PermissionStatus::granted);
            finishScript(completion, true);
            return;
        }
        // Only permissionDenied says anything about consent to control Finder, so the other kinds
        // leave that status alone.
        switch (error->kind) {
        case AppleScriptServiceError::Case::permissionDenied:
            permissions.setFinderAutomationStatus(PermissionStatus::denied);
            showWarning(withDesktopNames(QStringLiteral("{fileManager} automation wasn’t allowed")),
                withDesktopNames(QStringLiteral("Allow Palvo to control {fileManager} in {automationSettings}, or use the Automation ({fileManager}) row in Palvo Settings to request access again.")));
            break;
        case AppleScriptServiceError::Case::accessibilityDenied:
            permissions.showPermissionRequiredAlert(Permission::accessibility, withDesktopNames(QStringLiteral("{fileManager} action")));
            break;
        case AppleScriptServiceError::Case::compilationFailed:
            showWarning(withDesktopNames(QStringLiteral("{fileManager} action failed")),
                withDesktopNames(QStringLiteral("Palvo couldn't prepare the AppleScript needed for this {fileManager} action.")));
            break;
        case AppleScriptServiceError::Case::executionFailed:
            showWarning(withDesktopNames(QStringLiteral("{fileManager} action failed")), error->message);
            break;
        }
        finishScript(completion, false);
    });
}

// ActionExecutionService turns away actions that need System Events until this status is granted,
// so a success recorded here lets them through. The name the script returns is ignored; what
// counts is whether it ran.
void AppleScriptService::probeSystemEventsAutomation(Completion completion)
{
    executeScriptSource(systemEventsProbeScript(), [completion](std::optional<AppleScriptServiceError> error, QString) {
        PermissionsService& permissions = PermissionsService::shared();
        if (!error) {
            permissions.setSystemEventsAutomationStatus(PermissionStatus::granted);
            finishScript(completion, true);
            return;
        }
        switch (error->kind) {
        case AppleScriptServiceError::Case::permissionDenied:
            permissions.setSystemEventsAutomationStatus(PermissionStatus::denied);
            showWarning(QStringLiteral("System Events automation wasn’t allowed"),
                withDesktopNames(QStringLiteral("Allow Palvo to control System Events in {automationSettings}, or use the Automation (System Events) row in Palvo Settings to request access again.")));
            break;
        case AppleScriptServiceError::Case::accessibilityDenied:
            permissions.showPermissionRequiredAlert(Permission::accessibility, QStringLiteral("Request System Events Access"));
            break;
        case AppleScriptServiceError::Case::compilationFailed:
            showWarning(QStringLiteral("System Events action failed"),
                QStringLiteral("Palvo couldn't prepare the AppleScript needed to request System Events automation."));
            break;
        case AppleScriptServiceError::Case::executionFailed:
            showWarning(QStringLiteral("System Events action failed"), error->message);
            break;
        }
        finishScript(completion, false);
    });
}

void AppleScriptService::runActionScript(const QString& script, const QList<Permission>& permissions, const QString& actionTitle,
                                         const std::optional<QString>& targetApp, Completion completion)
{
    // Captures by value because the arguments are references that may be gone when the script
    // answers.
    executeScriptSource(script, [=](std::optional<AppleScriptServiceError> error, QString) {
        PermissionsService& service = PermissionsService::shared();
        if (!error) {
            // A success is credited to the permissions the action declares, not to what its script
            // really used. Accessibility isn't an automation consent that a script can prove, so
            // its status is read afresh instead of being set.
            for (Permission permission : permissions) {
                if (permission == Permission::finderAutomation)
                    service.setFinderAutomationStatus(PermissionStatus::granted);
                else if (permission == Permission::systemEventsAutomation)
                    service.setSystemEventsAutomationStatus(PermissionStatus::granted);
                else if (permission == Permission::accessibility)
                    service.refreshAllStatuses();
            }
            finishScript(completion, true);
            return;
        }
        switch (error->kind) {
        case AppleScriptServiceError::Case::accessibilityDenied:
            service.showPermissionRequiredAlert(Permission::accessibility, actionTitle);
            break;
        case AppleScriptServiceError::Case::compilationFailed:
            // The title is lowered to fit into the sentence: "New Tab" gives "needed for new tab."
            showWarning(QStringLiteral("Script action failed"),
                QStringLiteral("Palvo couldn't prepare the AppleScript needed for ") + actionTitle.toLower() + QLatin1Char('.'));
            break;
        case AppleScriptServiceError::Case::executionFailed:
            showWarning(QStringLiteral("Script action failed"), error->message);
            break;
        case AppleScriptServiceError::Case::permissionDenied:
            // The error doesn't tell which application refused, so an action that declares both
            // Finder and System Events has both recorded as denied.
            for (Permission permission : permissions) {
                if (permission == Permission::finderAutomation)
                    service.setFinderAutomationStatus(PermissionStatus::denied);
                else if (permission == Permission::systemEventsAutomation)
                    service.setSystemEventsAutomationStatus(PermissionStatus::denied);
                else if (permission == Permission::accessibility)
                    service.refreshAllStatuses();
            }
            // Finder automation comes first, with a general phrase when no target is named.
            // Otherwise a named target gets the alert, which also mentions System Events if the
            // action declares accessibility. Without a target there is no application to name, and
            // a plain warning is left.
            if (permissions.contains(Permission::finderAutomation))
                showAutomationAlert(targetApp.value_or(QStringLiteral("the target app")), actionTitle, false);
            else if (targetApp)
                showAutomationAlert(*targetApp, actionTitle, permissions.contains(Permission::accessibility));
            else
                showWarning(QStringLiteral("Script action wasn’t allowed"), QStringLiteral("macOS blocked ") + actionTitle.toLower() + QLatin1Char('.'));
            break;
        }
        finishScript(completion, false);
    });
}

// The identifier is resolved to a name for display. Text that is no known identifier, such as the
// general phrase runActionScript may pass, is shown as it is.
void AppleScriptService::showAutomationAlert(const QString& bundleIdentifier, const QString& actionTitle, bool systemEventsWording)
{
    // Both formats use the markers alike, %1$@ for the application and %2$@ for the action, so one
    // fill serves either. With Foo and "New Tab" the text ends in "then try new tab again."
    const QString format = systemEventsWording
        ? desktopText("Allow Palvo to control System Events and %1$@ in {automationSettings}, then try %2$@ again.")
        : desktopText("Allow Palvo to control %1$@ in {automationSettings}, then try %2$@ again.");
    Alert alert;
    alert.messageText = localized("Automation wasn’t allowed");
    alert.informativeText = fillFormat(format, applicationDisplayName(bundleIdentifier), actionTitle.toLower());
    alert.buttons = PermissionsService::settingsAlertButtons();
    alert.style = AlertStyle::warning;
    presentAlert(std::move(alert), [](int answer) {
        // The buttons and the reading of the answer both come from PermissionsService, so the
        // index stays matched to the button it belongs to.
        if (!PermissionsService::opensSettings(answer))
            return;
        // The settings page is looked up through the Finder automation permission whichever
        // application was refused.
        if (auto workspace = Platform::find<Workspace>())
            workspace->openURL(PermissionsService::privacyPaneURL(Permission::finderAutomation));
    });
}

} // namespace palvo

#pragma once

#include "platform/PrivacyPermissions.h"
#include "platform/Scripting.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace palvo {

// How a script failed, as the operations below tell their callers.
struct AppleScriptServiceError {
    enum class Case { executionFailed, permissionDenied, accessibilityDenied, compilationFailed };
    Case kind = Case::executionFailed;
    // For executionFailed: the scripting system's message.
    QString message;

    static AppleScriptServiceError from(const ScriptRun& run);
    bool operator==(const AppleScriptServiceError&) const = default;
};

// The operations of Finder the dock sends as scripts.
struct FinderCommand {
    enum class Case { reveal, openFolder, permissionProbe, openTrash, emptyTrash };
    Case kind = Case::permissionProbe;
    QUrl url;

    static FinderCommand reveal(QUrl url) { return { Case::reveal, std::move(url) }; }
    static FinderCommand openFolder(QUrl url) { return { Case::openFolder, std::move(url) }; }
    static FinderCommand permissionProbe() { return { Case::permissionProbe, {} }; }
    static FinderCommand openTrash() { return { Case::openTrash, {} }; }
    static FinderCommand emptyTrash() { return { Case::emptyTrash, {} }; }
};

// The one place where scripts run. Scripts run through the platform's `Scripting`
// off the main thread with a time limit; every operation answers through its
// completion on the main thread, after any alert it shows has been answered. What a
// script proves about the user's automation consent goes to PermissionsService.
class AppleScriptService {
public:
    AppleScriptService() = delete;

    // A script that has not finished by then is given up (the interface stays usable
    // meanwhile; the scripting system's own limit is two minutes).
    static constexpr double scriptTimeoutSeconds = 30.0;

    using Completion = std::function<void(bool succeeded)>;
    using SourceCompletion = std::function<void(std::optional<AppleScriptServiceError> error, QString result)>;

    // ---- Script texts ----
    // Text put between the double quotes of a script string: every backslash doubled,
    // then every double quote preceded by a backslash. Line breaks stay as they are:
    // the scripting language allows them inside strings.
    static QString escapeForString(const QString& text);
    static QString finderScript(const FinderCommand& command);
    static QString systemEventsProbeScript();
    static QString menuClickScript(const QString& bundleIdentifier, const QString& processName, const QStringList& path,
                                   bool activatesFirst, bool holdsOption);
    // The name under which the system shows an application.
    static QString applicationDisplayName(const QString& bundleIdentifier);

    // ---- Running ----
    // Runs the source and maps the scripting system's failures; shows nothing.
    static void executeScriptSource(const QString& source, SourceCompletion completion);
    // Runs a Finder command; false after an alert. Emptying the Trash asks the user to
    // confirm first and answers false, running nothing, when the user cancels.
    static void runFinderCommand(const FinderCommand& command, Completion completion = {});
    static void probeSystemEventsAutomation(Completion completion = {});
    static void runActionScript(const QString& script, const QList<Permission>& permissions, const QString& actionTitle,
                                const std::optional<QString>& targetApp, Completion completion = {});

    // The modal alert shown when the user refused to let Palvo control an application.
    static void showAutomationAlert(const QString& bundleIdentifier, const QString& actionTitle, bool systemEventsWording);
};

} // namespace palvo

#pragma once

#include "foundation/Cancellable.h"
#include "platform/PlatformError.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

namespace palvo {

// How an application takes part in the user interface: `regular` applications have
// a Dock tile and a menu bar, `accessory` ones only windows of their own,
// `prohibited` ones (background agents) none.
enum class ActivationPolicy { regular, accessory, prohibited };

// A snapshot of one running application as the workspace reports it.
struct RunningApplication {
    std::int32_t processIdentifier = -1;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> localizedName;
    std::optional<QUrl> bundleURL;
    std::optional<QDateTime> launchDate;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isHidden = false;
    bool isActive = false;

    bool operator==(const RunningApplication&) const = default;
};

// Notifications of the workspace's notification center.
enum class WorkspaceNotification {
    didLaunchApplication,
    didTerminateApplication,
    didHideApplication,
    didUnhideApplication,
    didActivateApplication,
    didDeactivateApplication,
    activeSpaceDidChange,
};

// One delivered notification. `application` is the entry of the user information
// under the application key; absent when the notification carries none.
struct WorkspaceEvent {
    WorkspaceNotification name = WorkspaceNotification::didLaunchApplication;
    std::optional<RunningApplication> application;
};

// Options of an open request.
struct OpenConfiguration {
    bool activates = true;
};

// Options of activating a running application.
enum ApplicationActivationOption : unsigned {
    activateNoOptions = 0,
    activateAllWindows = 1,
    activateIgnoringOtherApps = 2,
};

// The workspace: the running applications and their requests (activate, hide,
// terminate), the installed applications, opening files and applications, and the
// workspace's notifications. Main thread, except where a call says otherwise.
class Workspace {
public:
    virtual ~Workspace() = default;

    // This process: the main bundle's identifier (may be absent) and the process identifier.
    virtual std::optional<QString> mainBundleIdentifier() const = 0;
    virtual std::int32_t currentProcessIdentifier() const = 0;

    // Running applications in the order the system reports them.
    virtual QList<RunningApplication> runningApplications() const = 0;
    virtual QList<RunningApplication> runningApplications(const QString& bundleIdentifier) const = 0;
    virtual std::optional<RunningApplication> runningApplication(std::int32_t processIdentifier) const = 0;
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;

    // Requests to one running application; true when the request was accepted.
    virtual bool activate(std::int32_t processIdentifier, unsigned options) = 0;
    virtual bool hide(std::int32_t processIdentifier) = 0;
    virtual bool unhide(std::int32_t processIdentifier) = 0;
    virtual bool terminate(std::int32_t processIdentifier) = 0;
    virtual bool forceTerminate(std::int32_t processIdentifier) = 0;

    // Installed applications and bundles. Safe from any thread.
    virtual std::optional<QUrl> urlForApplication(const QString& bundleIdentifier) const = 0;
    virtual std::optional<QString> bundleIdentifierForBundle(const QUrl& bundleURL) const = 0;
    // The workspace's icon of a file or folder: an application's icon for its bundle,
    // a generic icon for any other path (also for a missing file). Safe from any thread.
    virtual QImage iconForFile(const QString& path) const = 0;
    // The picture of an installed application that `urlForApplication` does not lead to
    // (a desktop's application known by an identifier that stands for another role);
    // none where every application is found by its URL. Safe from any thread.
    virtual std::optional<QImage> iconForApplication(const QString&) const { return std::nullopt; }

    // Opens (launches, or reopens) the application at `applicationURL`. The completion,
    // when given, runs later on the main thread with the application or an error.
    using OpenApplicationCompletion = std::function<void(std::optional<RunningApplication>, std::optional<PlatformError>)>;
    virtual void openApplication(const QUrl& applicationURL, const OpenConfiguration& configuration, OpenApplicationCompletion completion = {}) = 0;
    // Opens files with the application at `applicationURL`. The completion, when
    // given, runs later with the error of a failed open, or none.
    using OpenURLsCompletion = std::function<void(std::optional<PlatformError>)>;
    virtual void openURLs(const QList<QUrl>& urls, const QUrl& applicationURL, const OpenConfiguration& configuration, OpenURLsCompletion completion = {}) = 0;
    // Opens a URL with its default handler (System Settings panes, web pages).
    virtual bool openURL(const QUrl& url) = 0;
    // Shows the items selected in a file-viewer window.
    virtual void activateFileViewerSelecting(const QList<QUrl>& urls) = 0;

    // Registers for one notification. Handlers run on the main thread, never inside
    // the stack of the call that caused the notification. Cancelling the token removes
    // the registration.
    [[nodiscard]] virtual Cancellable addObserver(WorkspaceNotification name, std::function<void(const WorkspaceEvent&)> handler) = 0;
};

} // namespace palvo

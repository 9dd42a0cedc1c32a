#pragma once

#include "platform/PrivacyPermissions.h"
#include "platform/UsageReporting.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

// What the application says about its own version in the usage logs.
struct BundleInfo {
    std::optional<QString> shortVersion; // "0.1.0"
    std::optional<QString> buildVersion;
};

// The spine of the application: brings the services up in their order when launching
// has finished, decides between the onboarding window and the dock window, and ends the
// run (the usage logs, giving the system Dock back, closing the reporting client).
// Main thread only; one per process, created by main() after the platform is installed.
//
// Start-up, in this order:
//   - start the crash and usage reporting client (`usageReportingOptions`)
//   - bound every Accessibility request of the process to 1 s
//   - the accessory activation policy
//   - repair a hide of the system Dock that an earlier process left behind
//   - offer to move into the Applications folder; when a moved copy starts, stop here
//   - the software updater, the launchpad's hot key and overlay, the background update
//     check
//   - start `WindowReservationService` (creating it brings up the settings store,
//     `PermissionsService` and `WindowRegistry`)
//   - start polling the system Dock's badges (`DockBadgeService`)
//   - create the widgets folder and list the plug-ins installed there
//   - hide the system Dock and give it the dock's edge when "palvo.hidesSystemDock" is
//     on, else restore it
//   - bring the login item in line with "palvo.opensAtLogin"; when the system refuses,
//     bring the setting in line with the login item
//   - import the system Dock's items once (creating the tile store)
//   - refresh every permission status
//   - the usage log "Palvo session started"
//   - the onboarding window when a permission still needs the user; otherwise, or when
//     that window completes, mark onboarding complete and show the dock window
// The dock window comes in through `setDockWindowLoader`, the onboarding window through
// `setPermissionsWindowPresenter`. This desktop has no placeholder window and no
// application menu; the activation policy (accessory: no presence in the task list;
// regular while the settings or onboarding window is open) goes to the handler.
class AppDelegate {
public:
    // ---- The windows other subsystems supply ----

    // Loads the dock window, shows it and keeps it for the life of the process. False
    // when it cannot be loaded: then there is no dock window.
    using DockWindowLoader = std::function<bool()>;
    // Opens the onboarding and permissions window for `pending`; the window calls
    // `onComplete` once, when the user has gone through it.
    using PermissionsWindowPresenter = std::function<void(const QList<Permission>& pending, std::function<void()> onComplete)>;
    // Shows the settings window, creating it when none is open, in front with the focus.
    using SettingsWindowPresenter = std::function<void()>;

    // The reporting client's endpoint (address and project key): a string in the
    // application's defaults, never built into the program. Absent: no endpoint.
    static constexpr const char* kUsageReportingEndpointKey = "palvo.usageReportingEndpoint";
    static constexpr double kAccessibilityMessagingTimeout = 1.0;

    explicit AppDelegate(BundleInfo bundle = {});
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The dock window's seam: set before `applicationDidFinishLaunching`. Without a
    // loader, showing the dock window fails as a window that does not load would.
    void setDockWindowLoader(DockWindowLoader loader) { dockWindowLoader_ = std::move(loader); }
    // The onboarding window. Without one, start-up shows the dock window even while a
    // permission is pending, and leaves onboarding incomplete.
    void setPermissionsWindowPresenter(PermissionsWindowPresenter presenter) { permissionsWindowPresenter_ = std::move(presenter); }
    // The settings window. The delegate is what `SettingsNavigator` opens it through, so
    // that menus and views below the application reach it.
    void setSettingsWindowPresenter(SettingsWindowPresenter presenter) { settingsWindowPresenter_ = std::move(presenter); }

    // Opens the settings window (a pane asked for through `SettingsNavigator` first is
    // shown) with the regular policy. Without a presenter nothing opens.
    void showSettingsWindow();
    // The settings window closed: back to the accessory policy, whatever else is open.
    void settingsWindowDidClose();
    void setActivationPolicyHandler(std::function<void(ActivationPolicy)> handler) { activationPolicyHandler_ = std::move(handler); }
    ActivationPolicy activationPolicy() const { return activationPolicy_; }
    // "Check for Updates…": the user's update check; enabled while a check can start.
    void checkForUpdates();
    bool validateCheckForUpdates() const;

    // Start-up, once, when the application's event loop runs.
    void applicationDidFinishLaunching();
    // Termination: "Palvo session ended", the system Dock given back when a snapshot is
    // stored, the reporting client closed. Never vetoed; nothing else is torn down.
    void applicationWillTerminate();

    // Shows the dock window, then applies the first-run login default. When the window
    // cannot be loaded while the system Dock is hidden, gives the system Dock back and
    // tells the user, so that they are never left without a dock.
    void showMainWindow();
    // Opens the onboarding window; its completion marks onboarding complete and shows
    // the dock window.
    void showPermissionsWindow(const QList<Permission>& permissions);
    // Sends "Palvo session ended" with the session's duration.
    void reportSessionEnded();
    // The attributes both usage logs carry, for the phase "start" or "end".
    QList<QPair<QString, QVariant>> sessionAttributes(const QString& phase) const;

    // The reporting client's options: the endpoint from the defaults, everything but
    // structured logs off, and `sessionLogFilter`.
    static UsageReportingOptions usageReportingOptions();
    // Keeps a log only when its attributes hold "scope" with the text "session".
    static bool sessionLogFilter(const StructuredLog& log);

    const QString& sessionID() const { return sessionID_; }
    const QDateTime& sessionStartedAt() const { return sessionStartedAt_; }
    bool isMainWindowShown() const { return mainWindowShown_; }
    bool isPermissionsWindowOpen() const { return permissionsWindowOpen_; }
    // The steps start-up and termination took, in order (diagnostics and tests).
    const QStringList& steps() const { return steps_; }

private:
    void step(const char* name) { steps_.append(QString::fromLatin1(name)); }
    void sendSessionLog(const QString& message, const QList<QPair<QString, QVariant>>& attributes);
    void giveSystemDockBackWithoutDockWindow();
    void setActivationPolicy(ActivationPolicy policy);

    BundleInfo bundle_;
    QString sessionID_;
    QDateTime sessionStartedAt_;
    double sessionStartedAtMonotonic_ = 0;
    DockWindowLoader dockWindowLoader_;
    PermissionsWindowPresenter permissionsWindowPresenter_;
    SettingsWindowPresenter settingsWindowPresenter_;
    std::function<void(ActivationPolicy)> activationPolicyHandler_;
    ActivationPolicy activationPolicy_ = ActivationPolicy::regular;
    bool mainWindowShown_ = false;
    bool permissionsWindowOpen_ = false;
    QStringList steps_;
    // Held weakly by the closures handed to windows.
    std::shared_ptr<AppDelegate*> self_;
};

} // namespace palvo

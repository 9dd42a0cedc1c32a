#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "foundation/PropertyList.h"
#include "platform/Accessibility.h"
#include "platform/Alerts.h"
#include "platform/OperatingSystem.h"
#include "platform/PlatformError.h"
#include "platform/PrivacyPermissions.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/UsageReporting.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDistributedNotificationCenter.h"
#include "platform/sim/SimCalendars.h"
#include "platform/sim/SimLocation.h"
#include "platform/sim/SimSystemPower.h"
#include "platform/sim/SimMediaRemote.h"
#include "platform/sim/SimPointerMonitor.h"
#include "platform/sim/SimWorld.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace palvo {

class SimObserver;
class SimScripting;

// The simulated desktop: a small consistent world standing in for the operating system
// on this machine. It holds installed and running applications, their windows with
// Accessibility attributes, the window server's list, screens, Spaces, the frontmost
// application, privacy permissions and the system Dock (bundle "com.apple.dock"), which
// comes back after it is terminated and then re-reads its "com.apple.dock" domain.
//
// Everything that changes the world posts the notifications a real system would post
// (workspace notifications, Accessibility notifications per process), always through
// the main run loop, never inside the caller's stack.
//
// Build one with SimDesktopBuilder; `install()` installs every platform interface it
// implements. Tests drive the world through the actions below ("the user did this")
// and read what Palvo asked of it through `requests()` and the other records.
class SimDesktop : public std::enable_shared_from_this<SimDesktop> {
public:
    SimDesktop();
    ~SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    // Installs the workspace, Accessibility, window server, process manager, native
    // libraries, screens, Spaces, screen capture, alerts, privacy permissions, usage
    // reporter, operating system and system Dock control of this desktop with
    // Platform::install.
    void install();

    // --- Installed applications -------------------------------------------------
    void installApplication(SimAppSetup app);
    std::optional<SimAppSetup> installedApplication(const QString& bundleIdentifier) const;
    QList<SimAppSetup> installedApplications() const;

    // --- Processes ---------------------------------------------------------------
    // Launches an installed application as the user would (posts the launch and, when
    // `activates`, the activation). Returns the new process identifier, or -1.
    std::int32_t launch(const QString& bundleIdentifier, bool activates = true);
    // Starts a process for any application, installed or not, with the given launch
    // date (posts the launch notification). Returns its process identifier.
    std::int32_t startProcess(const SimAppSetup& app, std::optional<QDateTime> launchDate, bool hidden = false);
    bool terminate(std::int32_t pid, bool force = false);
    bool hide(std::int32_t pid);
    bool unhide(std::int32_t pid);
    // Brings the application to the front (unhides it first, as the system does).
    bool activate(std::int32_t pid);
    void setProcessUnresponsive(std::int32_t pid, bool unresponsive);
    void setActivationPolicy(std::int32_t pid, ActivationPolicy policy);

    const SimProcess* process(std::int32_t pid) const;
    // Running processes in the system's order.
    QList<std::int32_t> processIdentifiers() const;
    QList<std::int32_t> processIdentifiers(const QString& bundleIdentifier) const;
    std::optional<std::int32_t> pidOf(const QString& bundleIdentifier) const; // the first instance
    std::optional<std::int32_t> frontmostPid() const;
    RunningApplication runningApplication(const SimProcess& process) const;

    // Palvo's own process.
    std::int32_t ownPid() const { return ownPid_; }
    void setMainBundleIdentifier(std::optional<QString> identifier);
    std::optional<QString> mainBundleIdentifier() const { return mainBundleIdentifier_; }

    // --- Windows -----------------------------------------------------------------
    // Opens a window of a running process (posts "AXWindowCreated"). Returns its
    // window-server number.
    std::uint32_t openWindow(std::int32_t pid, const SimWindowSetup& setup);
    bool closeWindow(std::uint32_t number);
    bool setWindowFrame(std::uint32_t number, const Rect& frame);
    bool moveWindow(std::uint32_t number, const Point& origin);
    bool resizeWindow(std::uint32_t number, const Size& size);
    bool minimizeWindow(std::uint32_t number);
    bool deminiaturizeWindow(std::uint32_t number);
    // Makes the window its application's focused and main window and raises it.
    bool raiseWindow(std::uint32_t number);
    // The user clicks the window: un-minimizes and raises it and activates its application.
    bool focusWindow(std::uint32_t number);
    bool setWindowTitle(std::uint32_t number, std::optional<QString> title);
    // Toggles between the visible frame of the window's screen and its previous frame.
    bool zoomWindow(std::uint32_t number);
    // The application re-creates the window: same window-server number, new element.
    bool recreateWindowElement(std::uint32_t number);

    const SimWindow* window(std::uint32_t number) const;
    std::optional<std::uint32_t> windowTitled(const QString& title) const;
    // The process's windows front to back.
    QList<std::uint32_t> windowsOf(std::int32_t pid) const;
    AXElement elementOf(std::uint32_t windowNumber) const;
    // The window-server number of a window element, whatever the element's flags.
    std::optional<std::uint32_t> windowNumberOf(const AXElement& element) const;

    // Posts a workspace notification that carries no application entry.
    void postBareWorkspaceNotification(WorkspaceNotification name) { postWorkspace(name, std::nullopt); }

    // --- Spaces ------------------------------------------------------------------
    std::uint64_t addSpace();
    bool switchToSpace(std::uint64_t space);
    bool moveWindowToSpace(std::uint32_t number, std::uint64_t space);
    std::uint64_t activeSpace() const { return activeSpace_; }
    QList<std::uint64_t> spaces() const { return spaces_; }

    // --- Screens -----------------------------------------------------------------
    void setScreens(QList<Screen> screens);
    QList<Screen> screens() const { return screens_; }
    // The screen of the key window; the first screen when none is set.
    void setMainScreenIndex(int index);
    std::optional<Screen> mainScreen() const;

    // --- Permissions and the operating system -------------------------------------
    void setPermission(Permission permission, PermissionStatus status);
    PermissionStatus permission(Permission permission) const;
    void setOperatingSystemVersion(OperatingSystemVersion version) { osVersion_ = version; }
    OperatingSystemVersion operatingSystemVersion() const { return osVersion_; }

    // --- The system Dock ------------------------------------------------------------
    std::optional<std::int32_t> systemDockPid() const;
    // Seconds after a termination until the system Dock runs again (default 0.5).
    void setSystemDockRelaunchDelay(double seconds) { systemDockRelaunchDelay_ = seconds; }
    int systemDockLaunchCount() const { return systemDockLaunchCount_; }
    // The "com.apple.dock" domain as the system Dock read it at its last launch.
    PlistValue::Dictionary systemDockPreferences() const { return systemDockPreferences_; }
    // The badge of a Dock item: by the application's bundle identifier, or by the path
    // of a folder item. An empty text removes it.
    void setBadge(const QString& bundleIdentifierOrPath, const QString& text);
    QHash<QString, QString> badges() const { return badges_; }
    // The user changes the system Dock's items or settings: the value goes into the
    // "com.apple.dock" domain (an invalid value removes the key), the running system
    // Dock reads it and "com.apple.dock.prefchanged" is posted.
    void setSystemDockPreference(const QString& key, const PlistValue& value);

    // --- Distributed notifications ----------------------------------------------------
    SimDistributedNotificationCenter& distributedNotifications() { return *distributedNotifications_; }

    // --- The pointer ----------------------------------------------------------------
    SimPointerMonitor& pointer() { return *pointer_; }
    // The calendars, events and reminders of this desktop.
    SimCalendars& calendars() { return *calendars_; }
    // The media players of this desktop and the now-playing helper that watches them.
    SimMediaRemote& mediaPlayers() { return *mediaPlayers_; }
    // Where this desktop is and whether the dock may know it.
    SimLocation& location() { return *location_; }
    // The machine's sleep (`systemPower().wake()`).
    SimSystemPower& systemPower() { return *systemPower_; }

    // --- Native libraries ------------------------------------------------------------
    static const QString kSkyLightPath;
    static const QString kHIServicesPath;
    void setNativeLibraryAvailable(const QString& path, bool available);
    void setNativeSymbolAvailable(const QString& symbol, bool available);
    void setWindowServerRefusesFrontProcess(bool refuses) { refusesFrontProcess_ = refuses; }
    int nativeLibraryOpenCount(const QString& path) const { return libraryOpens_.value(path); }
    struct EventRecordPost {
        ProcessSerialNumber psn;
        QByteArray record;
    };
    const QList<EventRecordPost>& eventRecordsPosted() const { return eventRecords_; }
    struct DockNotification {
        QString name;
        std::int64_t argument = 0;
    };
    const QList<DockNotification>& dockNotificationsSent() const { return dockNotifications_; }

    // --- What Palvo asked -------------------------------------------------------------
    // One line per request that came in through the platform interfaces, in order, e.g.
    // "activate com.apple.Safari options=1", "unhide com.apple.Safari", "open
    // /Applications/Safari.app activates=1", "raise Inbox", "setSize Inbox 800x600".
    const QStringList& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    const QList<QUrl>& openedURLs() const { return openedURLs_; }
    const QList<QUrl>& revealedURLs() const { return revealedURLs_; }
    // Files opened with an application, by bundle identifier.
    QList<QUrl> openedDocuments(const QString& bundleIdentifier) const { return openedDocuments_.value(bundleIdentifier); }
    int shareableContentRequestCount() const { return shareableContentRequests_; }
    const QList<StructuredLog>& usageLogs() const { return usageLogs_; }

    // --- Alerts -------------------------------------------------------------------
    // Answers for the next alerts, in order (button index, -1 to dismiss). Without a
    // queued answer an alert is answered with its last button.
    void answerNextAlert(int buttonIndex) { alertAnswers_.push_back(buttonIndex); }
    // What the user types into the text field of the next alert that has one (replacing
    // its starting text). Without a queued text the field keeps its starting text.
    void typeInNextAlertTextField(const QString& text) { alertTexts_.push_back(text); }
    const QList<Alert>& alertsShown() const { return alertsShown_; }

    // --- Scripts ------------------------------------------------------------------
    // The desktop's scripting system (created on first use; installed by `install()`).
    SimScripting& scripting();

    friend class SimObserver;
    friend class SimWorkspace;
    friend class SimAccessibility;
    friend class SimWindowServer;
    friend class SimScreenCapture;
    friend class SimNativeLibrary;
    friend class SimNativeLibraries;
    friend class SimScreens;
    friend class SimAlerts;
    friend class SimPermissions;
    friend class SimSystemServices;
    friend class SimScripting;

    // Renders an icon (any thread).
    static QImage renderIcon(const SimIcon& icon, int size);

private:
    friend class SimDesktopBuilder;

    void installScripting(); // SimScripting.cpp
    SimProcess* mutableProcess(std::int32_t pid);
    SimWindow* mutableWindow(std::uint32_t number);
    SimWindow* windowForElement(const AXElement& element);
    const SimWindow* windowForElement(const AXElement& element) const;
    std::uint32_t addWindow(std::int32_t pid, const SimWindowSetup& setup);
    std::int32_t addProcess(const SimAppSetup& app, std::optional<QDateTime> launchDate, bool hidden, std::optional<std::int32_t> pid = {},
        std::optional<QList<SimWindowSetup>> windows = {});
    bool isOnScreen(const SimWindow& window) const;
    Rect visibleFrameInAccessibilitySpace(const SimWindow& window) const;
    void bringToFront(std::uint32_t number);
    void sendToBack(std::uint32_t number);
    void makeFocused(SimWindow& window, bool notify);
    // When `leaving` (closed or minimized) is its application's focused window, the
    // focus passes to the application's first window that is not minimized and is
    // accessible, if any.
    void passFocusOn(std::int32_t pid, std::uint32_t leaving);
    void activateProcess(std::int32_t pid, bool unhideFirst, bool notify);
    void activateNextAfter(std::int32_t pid);
    void relaunchSystemDock();
    void readSystemDockPreferences();
    void removeProcess(std::int32_t pid);
    QString describe(std::int32_t pid) const;
    QString describeWindow(std::uint32_t number) const;
    void request(const QString& line) { requests_.append(line); }
    bool accessibilityTrusted() const { return permission(Permission::accessibility) == PermissionStatus::granted; }

    // The Accessibility side.
    AXError checkElement(const AXElement& element) const;
    AXAttributeResult axCopyAttribute(const AXElement& element, const QString& attribute) const;
    AXError axSetAttribute(const AXElement& element, const QString& attribute, const AXValue& value);
    AXError axPerformAction(const AXElement& element, const QString& action);
    QList<AXElement> axWindowsOf(std::int32_t pid) const;
    struct DockItem {
        QString title;
        QString subrole;
        std::optional<QUrl> url;
        QString badgeKey;
    };
    QList<DockItem> dockItems() const;

    // The window server side.
    WindowInfo windowInfo(const SimWindow& window) const;
    QList<WindowInfo> windowList(unsigned options, std::uint32_t relativeToWindow) const;
    QImage windowImage(std::uint32_t windowID, bool bestResolution) const;
    QList<ShareableWindow> shareableWindows(bool excludingDesktopWindows, bool onScreenWindowsOnly) const;
    double backingScaleFor(const Rect& accessibilityFrame) const;

    // The workspace side.
    std::optional<SimAppSetup> installedByURL(const QUrl& url) const;
    std::int32_t reopen(std::int32_t pid, bool activates);

    // Notifications, delivered on later turns of the main run loop.
    void postWorkspace(WorkspaceNotification name, std::optional<RunningApplication> application);
    void postAccessibility(std::int32_t pid, const AXElement& element, const QString& notification);
    void postPermissionChange();
    void postScreenChange();

    // World.
    std::vector<SimProcess> processes_; // in the system's order
    std::map<std::uint32_t, SimWindow> windows_;
    QHash<std::uint64_t, std::uint32_t> windowByElementToken_;
    std::vector<std::uint32_t> zOrder_;  // front to back
    std::vector<std::int32_t> activationOrder_; // most recent first
    std::optional<std::int32_t> frontmost_;
    std::int32_t nextPid_ = 300;
    std::uint32_t nextWindowNumber_ = 100;
    std::uint64_t nextElementToken_ = 1000;
    std::int32_t ownPid_ = 0;

    // Processes and window lists by pid, rebuilt on first use after the processes, the
    // windows or their stacking change: reading every application's windows is then one
    // pass over the world, not one pass per application.
    struct PidIndex {
        QHash<std::int32_t, std::size_t> processAt;
        QHash<std::int32_t, QList<std::uint32_t>> windows; // front to back, unplaced ones last
        bool valid = false;
    };
    mutable PidIndex pidIndex_;
    const PidIndex& pidIndex() const;
    void invalidatePidIndex() { pidIndex_.valid = false; }
    std::optional<QString> mainBundleIdentifier_ = QStringLiteral("verinalt.Palvo");

    mutable std::mutex installedMutex_; // installed applications are read from any thread
    std::vector<SimAppSetup> installed_;

    QList<std::uint64_t> spaces_ { 1 };
    std::uint64_t activeSpace_ = 1;
    QList<Screen> screens_;
    int mainScreenIndex_ = 0;
    std::map<Permission, PermissionStatus> permissions_;
    OperatingSystemVersion osVersion_;

    // The system Dock.
    bool systemDockEnabled_ = true;
    double systemDockRelaunchDelay_ = 0.5;
    int systemDockLaunchCount_ = 0;
    PlistValue::Dictionary systemDockPreferences_;
    QHash<QString, QString> badges_;
    std::shared_ptr<SimDistributedNotificationCenter> distributedNotifications_ = std::make_shared<SimDistributedNotificationCenter>();
    std::shared_ptr<SimPointerMonitor> pointer_ = std::make_shared<SimPointerMonitor>();
    std::shared_ptr<SimCalendars> calendars_ = std::make_shared<SimCalendars>();
    std::shared_ptr<SimMediaRemote> mediaPlayers_ = std::make_shared<SimMediaRemote>();
    std::shared_ptr<SimLocation> location_ = std::make_shared<SimLocation>();
    std::shared_ptr<SimSystemPower> systemPower_ = std::make_shared<SimSystemPower>();

    // Native libraries.
    QHash<QString, bool> libraryAvailable_;
    QHash<QString, bool> symbolAvailable_;
    QHash<QString, int> libraryOpens_;
    bool refusesFrontProcess_ = false;
    QList<EventRecordPost> eventRecords_;
    QList<DockNotification> dockNotifications_;

    // Records.
    QStringList requests_;
    QList<QUrl> openedURLs_;
    QList<QUrl> revealedURLs_;
    QHash<QString, QList<QUrl>> openedDocuments_;
    int shareableContentRequests_ = 0;
    QList<StructuredLog> usageLogs_;
    std::deque<int> alertAnswers_;
    std::deque<QString> alertTexts_;
    QList<Alert> alertsShown_;
    std::shared_ptr<SimScripting> scripting_;

    // Registrations.
    struct WorkspaceObserver {
        WorkspaceNotification name;
        std::function<void(const WorkspaceEvent&)> handler;
        bool active = true;
    };
    std::vector<std::shared_ptr<WorkspaceObserver>> workspaceObservers_;
    std::vector<std::weak_ptr<SimObserver>> axObservers_;
    struct ChangeObserver {
        std::function<void()> handler;
        bool active = true;
    };
    std::vector<std::shared_ptr<ChangeObserver>> permissionObservers_;
    std::vector<std::shared_ptr<ChangeObserver>> screenObservers_;
    std::vector<Cancellable> relaunchTimers_;

public:
    // Read-only views for tests and tools.
    const std::vector<SimProcess>& processes() const { return processes_; }
    const std::map<std::uint32_t, SimWindow>& windows() const { return windows_; }
    QList<std::uint32_t> windowOrder() const { return QList<std::uint32_t>(zOrder_.begin(), zOrder_.end()); }
};

} // namespace palvo

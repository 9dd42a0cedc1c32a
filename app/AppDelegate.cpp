#include "app/AppDelegate.h"

#include "app/LaunchpadTile.h"
#include "app/WidgetDataTiles.h"
#include "widget_tiles/WidgetTilesInstall.h"
#include "app/StartMenuTile.h"
#include "launchpad/LaunchpadHotKeyService.h"
#include "launchpad/LaunchpadOverlayService.h"

#include "app/services/AppUpdateService.h"
#include "app/services/ApplicationInstallService.h"
#include "app/services/LaunchAtLoginService.h"
#include "app/services/PermissionsService.h"
#include "app/services/SystemDockVisibilityService.h"
#include "dock_model/DockBadgeService.h"
#include "dock_model/TileStore.h"
#include "foundation/HeapTrim.h"
#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/Accessibility.h"
#include "platform/Alerts.h"
#include "platform/Platform.h"
#include "profiles/ProfileTriggerEngine.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/SettingsNavigator.h"
#include "widget_plugins/ExternalWidgetLoader.h"
#include "window_previews/WindowPreviewWindowController.h"
#include "workspace/WindowReservationService.h"

#include <QUuid>

#include <cmath>

namespace palvo {

namespace {

const Logger& appLog()
{
    static const Logger log(QStringLiteral("AppDelegate"));
    return log;
}

bool onboardingCompleted()
{
    return UserDefaults::standard().boolValue(QString::fromLatin1(PermissionsService::initialOnboardingCompletedKey)).value_or(false);
}

void markOnboardingCompleted()
{
    UserDefaults::standard().set(QString::fromLatin1(PermissionsService::initialOnboardingCompletedKey), PlistValue(true));
}

} // namespace

AppDelegate::AppDelegate(BundleInfo bundle)
    : bundle_(std::move(bundle))
    , sessionID_(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower())
    , sessionStartedAt_(RunLoop::main().wallClock())
    , sessionStartedAtMonotonic_(RunLoop::main().now())
    , self_(std::make_shared<AppDelegate*>(this))
{
    std::weak_ptr<AppDelegate*> weak = self_;
    SettingsNavigator::shared().setPresenter([weak] {
        if (auto self = weak.lock(); self && *self)
            (*self)->showSettingsWindow();
    });
}

AppDelegate::~AppDelegate()
{
    if (SharedInstances::exists<SettingsNavigator>())
        SettingsNavigator::shared().setPresenter({});
}

void AppDelegate::showSettingsWindow()
{
    assertMainThread("AppDelegate::showSettingsWindow");
    setActivationPolicy(ActivationPolicy::regular);
    if (settingsWindowPresenter_)
        settingsWindowPresenter_();
}

void AppDelegate::settingsWindowDidClose()
{
    setActivationPolicy(ActivationPolicy::accessory);
}

void AppDelegate::setActivationPolicy(ActivationPolicy policy)
{
    activationPolicy_ = policy;
    if (activationPolicyHandler_)
        activationPolicyHandler_(policy);
}

void AppDelegate::checkForUpdates()
{
    AppUpdateService::shared().checkForUpdates();
}

bool AppDelegate::validateCheckForUpdates() const
{
    return AppUpdateService::shared().canCheckForUpdates().get();
}

// ---- Start-up ----

void AppDelegate::applicationDidFinishLaunching()
{
    assertMainThread("AppDelegate::applicationDidFinishLaunching");

    // 1. The reporting client, before anything can report.
    step("startUsageReporting");
    if (auto reporter = Platform::find<UsageReporter>())
        reporter->start(usageReportingOptions());

    // 2. One second bounds every Accessibility request of the process, so that an
    //    application that does not answer cannot hold the dock up.
    step("setAccessibilityMessagingTimeout");
    if (auto accessibility = Platform::find<Accessibility>())
        accessibility->setMessagingTimeout(kAccessibilityMessagingTimeout);

    // 3. No placeholder window on this desktop. 4. The dock's own windows keep out of
    //    the task list: the accessory policy.
    step("setAccessoryActivationPolicy");
    setActivationPolicy(ActivationPolicy::accessory);
    // 5. No application menu on this desktop: "Check for Updates…" is the updates
    //    pane's button, enabled by the same rule.

    // 6. A hide of the system Dock that a process that no longer runs left behind.
    step("recoverStaleHide");
    SystemDockVisibilityService::shared().recoverStaleHide();

    // 7. A copy moved into the Applications folder is starting instead of this process.
    step("offerToMoveIfNeeded");
    if (ApplicationInstallService::shared().offerToMoveIfNeeded()) {
        step("movedToApplications");
        return;
    }
    // 8. The software updater, the launchpad's hot key, then its model, which starts
    //    scanning the application folders; the dock's launchpad tile shows it.
    step("startUpdater");
    AppUpdateService::shared();
    step("startLaunchpadHotKey");
    LaunchpadHotKeyService::shared();
    step("startLaunchpadOverlay");
    LaunchpadOverlayService::shared();
    installLaunchpadTile();
    installWidgetDataTiles();
    //    Widget tiles draw their widgets and expand on hover.
    installWidgetTiles();
    //    The start menu tile opens the start menu (the menu's own service comes with
    //    the dock window).
    installStartMenuTile();
    step("checkForUpdatesInBackground");
    AppUpdateService::shared().checkInBackgroundIfEnabled();

    // 9. Creating the reservation service brings up the settings store, the permissions
    //    and the window registry.
    step("startWindowReservation");
    WindowReservationService::shared().start();
    //    The tiles' window previews show in the one preview panel.
    WindowPreviewWindowController::install();

    // 10. The badges of the system Dock's items, polled from now on.
    step("startDockBadgePolling");
    DockBadgeService::shared().startPolling();

    // 11. The widgets folder and the plug-ins installed there.
    step("discoverExternalWidgets");
    ExternalWidgetLoader::shared().discoverIfNeeded();

    // 12. The system Dock follows the setting.
    PalvoPreferences& preferences = PalvoPreferences::shared();
    SystemDockVisibilityService& systemDock = SystemDockVisibilityService::shared();
    if (preferences.hidesSystemDock.peek()) {
        step("hideSystemDock");
        systemDock.hideSystemDock();
        step("syncSystemDockOrientation");
        preferences.syncSystemDockOrientation();
    } else {
        step("restoreSystemDock");
        systemDock.restoreSystemDock();
    }

    // 13. The login item follows the setting; when the system refuses, the setting
    //     follows the login item.
    step("setLaunchAtLogin");
    if (!LaunchAtLoginService::shared().setEnabled(preferences.opensAtLogin.peek())) {
        step("syncOpensAtLoginFromLoginItem");
        preferences.syncOpensAtLoginFromLoginItem();
    }

    // 14. The system Dock's items, imported once; creating the tile store brings up the
    //     workspace and media playback services.
    step("importSystemDockItems");
    TileStore::shared().importSystemDockPreferencesIfNeeded();
    // 15. Automatic profile switching, once the dock's lists are in place.
    step("startProfileTriggerEngine");
    ProfileTriggerEngine::shared().start();

    // 16. Every permission status.
    step("refreshPermissions");
    PermissionsService& permissions = PermissionsService::shared();
    permissions.refresh();

    // 17. The usage log of the start.
    step("reportSessionStarted");
    sendSessionLog(QStringLiteral("Palvo session started"), sessionAttributes(QStringLiteral("start")));

    // 18. The onboarding window while a permission needs the user, else the dock.
    const QList<Permission> pending = permissions.pendingPermissions();
    if (!pending.isEmpty() && permissionsWindowPresenter_) {
        showPermissionsWindow(pending);
        return;
    }
    if (pending.isEmpty()) {
        step("markOnboardingCompleted");
        markOnboardingCompleted();
    } else {
        // A program without an onboarding window (a test, a tool) shows the dock all the
        // same and leaves the onboarding incomplete.
        appLog().notice(QStringLiteral("Permissions pending without an onboarding window; showing the dock"));
    }
    showMainWindow();
}

void AppDelegate::showMainWindow()
{
    step("showMainWindow");
    mainWindowShown_ = dockWindowLoader_ && dockWindowLoader_();
    if (!mainWindowShown_)
        giveSystemDockBackWithoutDockWindow();
    step("applyOpensAtLoginDefault");
    PalvoPreferences::shared().applyOpensAtLoginDefault();
    // Starting up allocates far more than the running dock keeps.
    HeapTrimmer::shared().trimSoon();
}

void AppDelegate::giveSystemDockBackWithoutDockWindow()
{
    diagnostic(QStringLiteral("The dock window could not be loaded"));
    SystemDockVisibilityService& systemDock = SystemDockVisibilityService::shared();
    // With the system Dock showing, the user still has a dock; only a hidden one is
    // given back, and the user is told why the system Dock reappeared.
    if (!systemDock.hasStoredSnapshot())
        return;
    step("restoreSystemDockWithoutDockWindow");
    systemDock.restoreSystemDock();
    const bool restored = !systemDock.hasStoredSnapshot();

    Alert alert;
    alert.messageText = localized("Palvo could not open its dock");
    alert.informativeText = restored
        ? localized("The system Dock is back, so you still have a dock. Quit Palvo and open it again to try once more.")
        : localized("The system Dock could not be brought back either. Quit Palvo, and it will try again.");
    alert.buttons = { localized("OK") };
    alert.style = AlertStyle::warning;
    if (auto alerts = Platform::find<Alerts>())
        alerts->runModal(alert);
}

void AppDelegate::showPermissionsWindow(const QList<Permission>& permissions)
{
    step("showPermissionsWindow");
    setActivationPolicy(ActivationPolicy::regular);
    permissionsWindowOpen_ = true;
    std::weak_ptr<AppDelegate*> weak = self_;
    permissionsWindowPresenter_(permissions, [weak] {
        // The flag is stored even when the delegate is gone; the rest needs it.
        markOnboardingCompleted();
        auto self = weak.lock();
        if (!self || !*self)
            return;
        AppDelegate& delegate = **self;
        delegate.setActivationPolicy(ActivationPolicy::accessory);
        delegate.permissionsWindowOpen_ = false;
        delegate.step("markOnboardingCompleted");
        delegate.showMainWindow();
    });
}

// ---- Termination ----

void AppDelegate::applicationWillTerminate()
{
    assertMainThread("AppDelegate::applicationWillTerminate");
    step("reportSessionEnded");
    reportSessionEnded();

    // Only a stored snapshot says that the system Dock is hidden by Palvo; the setting
    // plays no part.
    SystemDockVisibilityService& systemDock = SystemDockVisibilityService::shared();
    if (systemDock.hasStoredSnapshot()) {
        step("restoreSystemDock");
        systemDock.restoreSystemDock();
    }

    step("closeUsageReporting");
    if (auto reporter = Platform::find<UsageReporter>())
        reporter->close();
}

void AppDelegate::reportSessionEnded()
{
    auto attributes = sessionAttributes(QStringLiteral("end"));
    // Measured on the monotonic clock, so that a change of the calendar time during the
    // run cannot make it wrong or negative.
    const double seconds = RunLoop::main().now() - sessionStartedAtMonotonic_;
    attributes.append({ QStringLiteral("session.duration_ms"), static_cast<qint64>(std::trunc(seconds * 1000.0)) });
    sendSessionLog(QStringLiteral("Palvo session ended"), attributes);
}

// ---- The usage logs ----

QList<QPair<QString, QVariant>> AppDelegate::sessionAttributes(const QString& phase) const
{
    const PermissionsService& permissions = PermissionsService::shared();
    const QList<Permission> missingRequired = permissions.missingRequiredPermissions();
    const QString unknown = QStringLiteral("unknown");
    return {
        { QStringLiteral("scope"), QStringLiteral("session") },
        { QStringLiteral("session.id"), sessionID_ },
        { QStringLiteral("session.phase"), phase },
        { QStringLiteral("app.version"), bundle_.shortVersion.value_or(unknown) },
        { QStringLiteral("app.build"), bundle_.buildVersion.value_or(unknown) },
        { QStringLiteral("permissions.required_granted"), missingRequired.isEmpty() },
        { QStringLiteral("permissions.setup_complete"), permissions.pendingPermissions().isEmpty() },
        { QStringLiteral("permissions.onboarding_completed"), onboardingCompleted() },
        { QStringLiteral("permissions.missing_required_count"), static_cast<qint64>(missingRequired.size()) },
        { QStringLiteral("permissions.missing_count"), static_cast<qint64>(permissions.missingPermissions().size()) },
    };
}

void AppDelegate::sendSessionLog(const QString& message, const QList<QPair<QString, QVariant>>& attributes)
{
    auto reporter = Platform::find<UsageReporter>();
    if (!reporter)
        return;
    StructuredLog log;
    log.level = LogLevel::Info;
    log.message = message;
    log.attributes = attributes;
    reporter->send(log);
}

UsageReportingOptions AppDelegate::usageReportingOptions()
{
    UsageReportingOptions options;
    options.endpoint = UserDefaults::standard().string(QString::fromLatin1(kUsageReportingEndpointKey)).value_or(QString());
    options.attachesPersonalInformation = false;
    options.installsCrashHandler = false;
    options.tracksSessions = false;
    options.tracksWatchdogTerminations = false;
    options.tracksAppHangs = false;
    options.recordsNetworkBreadcrumbs = false;
    options.traceSampleRate = 0;
    options.shutdownTimeLimit = 2.0;
    options.sendsStructuredLogs = true;
    options.sendsErrorEvents = false;
    options.sendsSpans = false;
    options.logFilter = &AppDelegate::sessionLogFilter;
    return options;
}

bool AppDelegate::sessionLogFilter(const StructuredLog& log)
{
    if (log.attributes.isEmpty())
        return false;
    const QVariant scope = log.attribute(QStringLiteral("scope"));
    return scope.typeId() == QMetaType::QString && scope.toString() == u"session";
}

} // namespace palvo

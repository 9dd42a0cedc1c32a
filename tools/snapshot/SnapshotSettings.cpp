// The settings window on its panes and the onboarding window on its steps.

#include "tools/snapshot/SnapshotSteps.h"

#include "app/onboarding/PermissionsViewModel.h"
#include "app/onboarding/PermissionsWindowController.h"
#include "app/services/PermissionsService.h"
#include "platform/sim/SimDesktop.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/SettingsRootViewModel.h"
#include "settings_window/SettingsWindowController.h"

#include <QQuickItem>
#include <QQuickView>

namespace palvo::snapshot {

// The settings window on each pane that has a view of its own, and on one pane
// that has none yet.
void shootSettingsWindow(Shots& shots, SettingsWindowHost& settings)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    // Set before the window is shown, so that the pane of hidden applications has entries to list.
    // Both stay hidden afterwards.
    prefs.setAppHidden(QStringLiteral("com.apple.TextEdit"), true);
    prefs.setAppHidden(QStringLiteral("com.example.Retired"), true);
    // The controller is used only after show() has succeeded; on failure the status is set and no
    // pane is tried.
    if (!settings.show()) {
        shots.out << "palvo-snapshot: the settings window did not load\n";
        shots.status = 1;
    } else {
        SettingsWindowController& controller = *settings.controller();
        // Each name serves both as the pane to select and as part of the file name: "profiles"
        // becomes settings-profiles.png. A name changed here changes its picture's name too.
        const char* panes[] = { "behaviorGeneral", "behaviorPlacement", "behaviorVisibility", "behaviorAppTileClick",
            "behaviorAppFolders", "behaviorWidgets", "behaviorLaunch", "behaviorSystemDock", "hiddenApps", "profiles",
            "appIcons", "feedback", "actions", "startMenu", "launchpad", "windowManagement", "permissions", "updates", "externalWidgets" };
        for (const char* pane : panes) {
            controller.model()->select(QString::fromLatin1(pane));
            settle(300);
            const QString path = shots.pathOf(QStringLiteral("settings-%1.png").arg(QLatin1StringView(pane)));
            // A failed save is reported and sets the status, but the loop goes on to the next
            // pane.
            shots.report(controller.window()->grabWindow().save(path), path);
        }
        // The appearance panes, in a taller window so that most of each pane shows.
        const QSize shortSize = controller.window()->size();
        // Only the height changes; the width is kept so that the panes wrap as they do in the
        // other pictures.
        controller.window()->resize(QSize(shortSize.width(), 1100));
        const char* appearancePanes[] = { "appearanceGeneral", "appearanceIndicators", "appearanceTileLayout",
            "appearanceWindowShape", "appearanceWindowBackground", "appearanceWidgets", "appearanceThemes" };
        for (const char* pane : appearancePanes) {
            controller.model()->select(QString::fromLatin1(pane));
            settle(300);
            const QString path = shots.pathOf(QStringLiteral("settings-%1.png").arg(QLatin1StringView(pane)));
            shots.report(controller.window()->grabWindow().save(path), path);
        }
        // The first size returns before the confirmation is pictured.
        controller.window()->resize(shortSize);
        // The behaviour reset's confirmation over its pane.
        controller.model()->select(QStringLiteral("behaviorGeneral"));
        settle(300);
        QQuickItem* root = controller.window()->rootObject();
        // Found by its object name, which must match the one in QML. If the root or the
        // confirmation is absent, this picture is left out without setting the status.
        if (QObject* confirmation = root ? root->findChild<QObject*>(QStringLiteral("resetConfirmation")) : nullptr) {
            QMetaObject::invokeMethod(confirmation, "open");
            settle(400);
            const QString path = shots.pathOf(QStringLiteral("settings-behaviorReset.png"));
            if (controller.window()->grabWindow().save(path))
                shots.wrote(path);
            // Rejected rather than accepted, so the confirmation closes without agreeing to the
            // reset.
            QMetaObject::invokeMethod(confirmation, "reject");
        }
    }
}

// The onboarding window on each of its steps, every permission still open.
void shootOnboarding(Shots& shots, SimDesktop& desktop)
{
    for (Permission permission : PermissionsService::allPermissions())
        desktop.setPermission(permission, PermissionStatus::denied);
    // The service reads the denied answers before the window is made, so that no step starts from
    // an older status.
    PermissionsService::shared().refreshAllStatuses();
    auto onboarding = PermissionsWindowController::make(PermissionsService::allPermissions());
    // An empty handler, so that completing the steps has no further effect here.
    onboarding->onComplete = [] {};
    onboarding->window()->show();
    for (int step = 0; step < onboarding->model()->stepCount(); ++step) {
        settle(1200);
        // The name is read before the step is skipped, so that it belongs to the step in the
        // picture. The loop counts from 0 and the file names from 1.
        const QString name = PermissionsService::rawValue(onboarding->model()->currentPermission());
        const QString path = shots.pathOf(QStringLiteral("onboarding-%1-%2.png").arg(step + 1).arg(name));
        shots.report(onboarding->window()->grabWindow().save(path), path);
        onboarding->model()->skipCurrentStep();
    }
}

} // namespace palvo::snapshot

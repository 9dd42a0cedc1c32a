/*
 * Checks the two jobs of PermissionsService: publishing the platform's permission statuses, and
 * showing an alert when an action lacks a permission. The simulated desktop is installed before
 * the service is used, and it supplies the statuses, answers the alerts and records the URLs
 * opened. An alert's answer is queued before the alert is asked for, and the run loop is drained
 * before the outcome is read.
 */
#include "app/services/PermissionsService.h"

#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/LinuxDesktopWords.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::runUntilIdle;

TEST(PermissionsService, PublishesThePlatformStatusesAndLaterChanges)
{
    auto desktop = SimDesktopBuilder().accessibility(PermissionStatus::notDetermined).screenCapture(PermissionStatus::denied).install();
    auto& permissions = PermissionsService::shared();
    QList<PermissionStatus> heard;
    // The sink writes into heard by reference, so heard is declared before the token and destroyed
    // after it.
    auto token = permissions.accessibility().sink([&heard](const PermissionStatus& status) { heard.append(status); });

    // Accessibility is trusted or not: once read, never "not determined".
    EXPECT_EQ(heard, QList<PermissionStatus> { PermissionStatus::denied }) << "a subscriber gets the current value at once";
    // The screen capture status comes through as the platform gives it, whereas the undetermined
    // accessibility status above was read as denied.
    EXPECT_EQ(permissions.screenCapture().get(), PermissionStatus::denied);

    desktop->setPermission(Permission::accessibility, PermissionStatus::granted);
    EXPECT_EQ(heard.size(), 1) << "the change arrives through the run loop";
    runUntilIdle();
    EXPECT_EQ(heard, (QList<PermissionStatus> { PermissionStatus::denied, PermissionStatus::granted }));

    desktop->setPermission(Permission::location, PermissionStatus::granted);
    // Changes are delivered through the run loop, so without draining it an unchanged count would
    // prove nothing.
    runUntilIdle();
    EXPECT_EQ(heard.size(), 2) << "other permissions changing republish nothing";
}

TEST(PermissionsService, TheAlertNamesThePermissionAndTheLowerCasedReason)
{
    struct Case {
        Permission permission;
        QString message;
        QUrl pane;
    };
    // Both automation permissions open the same pane, so only the message tells Finder from System
    // Events.
    const QList<Case> cases {
        { Permission::userFolders, "Full Disk Access is required", QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles") },
        { Permission::finderAutomation, "Automation (Finder) is required", QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation") },
        { Permission::accessibility, "Accessibility is required", QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility") },
        { Permission::systemEventsAutomation, "Automation (System Events) is required", QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation") },
        { Permission::screenCapture, "Screen Recording is required", QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture") },
        { Permission::location, "Location is required", QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_LocationServices") },
    };
    auto desktop = SimDesktopBuilder().install();
    for (const auto& c : cases) {
        // Answers with the first button, "Open System Settings". It has to be queued before the
        // alert is requested.
        desktop->answerNextAlert(0);
        PermissionsService::shared().showPermissionRequiredAlert(c.permission, "Focus App Windows");
        runUntilIdle();
        const Alert shown = desktop->alertsShown().last();
        EXPECT_EQ(shown.messageText, c.message);
        EXPECT_EQ(shown.informativeText, "Allow Palvo in Privacy & Security so it can perform focus app windows.");
        EXPECT_EQ(shown.buttons, (QStringList { "Open System Settings", "Cancel" }));
        // The desktop is shared by all rows and its records pile up, so last() picks the newest.
        // No two neighbouring rows share a pane, so a row that opened nothing would find the
        // previous row's URL and fail.
        EXPECT_EQ(desktop->openedURLs().last(), c.pane);
    }
}

TEST(PermissionsService, CancelOpensNothing)
{
    auto desktop = SimDesktopBuilder().install();
    // Index 1 is the second button, "Cancel".
    desktop->answerNextAlert(1);
    PermissionsService::shared().showPermissionRequiredAlert(Permission::accessibility, "close app windows");
    runUntilIdle();
    EXPECT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_TRUE(desktop->openedURLs().isEmpty());
}

TEST(PermissionsService, OnALinuxDesktopTheAlertNamesItsSettingsAndOffersThemOnlyWhereTheyOpen)
{
    struct Case {
        std::optional<QString> settingsApp;
        QString informative;
        QStringList buttons;
        bool opens;
    };
    // Without a settings application there is nothing to open, so the alert falls back to general
    // wording and a single "OK" button.
    const QList<Case> cases {
        { QStringLiteral("Settings"), "Allow Palvo in Settings so it can perform focus app windows.", { "Open Settings", "Cancel" }, true },
        { std::nullopt, "Allow Palvo in your desktop's settings so it can perform focus app windows.", { "OK" }, false },
    };
    auto desktop = SimDesktopBuilder().install();
    for (const Case& c : cases) {
        test::installLinuxDesktopNames(c.settingsApp);
        // Counted for each row because the desktop keeps earlier openings: the first row adds one
        // and the second adds none.
        const qsizetype opened = desktop->openedURLs().size();
        // The same answer means "Open Settings" in the first row and "OK" in the second, so only
        // the first may open anything.
        desktop->answerNextAlert(0);
        PermissionsService::shared().showPermissionRequiredAlert(Permission::finderAutomation, "Focus App Windows");
        runUntilIdle();
        const Alert shown = desktop->alertsShown().last();
        // With the Linux names installed, the permission is worded with "Files" where the earlier
        // test expects "Finder".
        EXPECT_EQ(shown.messageText, "Automation (Files) is required");
        EXPECT_EQ(shown.informativeText, c.informative);
        EXPECT_EQ(shown.buttons, c.buttons);
        EXPECT_EQ(desktop->openedURLs().size(), opened + (c.opens ? 1 : 0));
    }
}

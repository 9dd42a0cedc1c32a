/*
 * Follows permissions through the shared service against a simulated desktop: asking for them,
 * reading and refreshing their statuses, storing skipped ones, and showing the alert for a missing
 * one. The desktop records prompts, opened addresses and alerts, and the tests compare these
 * records with the answers given to callbacks. A test sets up the desktop or the stored defaults
 * before it first asks for the service, since the service reads them when it starts. Where an
 * effect arrives through the event loop, the test runs the loop until it is idle before checking.
 */
#include "app/services/PermissionsService.h"
#include "foundation/UserDefaults.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

using S = PermissionStatus;

TEST(PermissionRequests, GoToThePromptThatExistsForEachPermission)
{
    auto desktop = SimDesktopBuilder()
                       .permission(Permission::accessibility, S::denied)
                       .permission(Permission::screenCapture, S::denied)
                       .permission(Permission::userFolders, S::denied)
                       .install();
    PermissionsService& permissions = PermissionsService::shared();
    // Drops whatever the service asked of the desktop while starting, so the checks below see the
    // requests made by this test.
    desktop->clearRequests();

    // Starts empty and then goes false, true, false. Each expected answer differs from the one
    // before, so a completion that was not called would be noticed. The checks follow directly, so
    // the completion has to run before request returns.
    std::optional<bool> answer;
    permissions.request(Permission::userFolders, [&](bool granted) { answer = granted; });
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(desktop->requests().isEmpty()) << "Full Disk Access has no prompt";

    // The user allows Accessibility at the prompt: the status follows at once.
    desktop->setPermission(Permission::accessibility, S::granted);
    permissions.request(Permission::accessibility, [&](bool granted) { answer = granted; });
    EXPECT_EQ(answer, true);
    EXPECT_TRUE(desktop->requests().contains("accessibility trust prompt"));
    EXPECT_EQ(permissions.status(Permission::accessibility), S::granted);

    permissions.request(Permission::screenCapture, [&](bool granted) { answer = granted; });
    EXPECT_EQ(answer, false);
    // The count covers all three requests above: the first made none, and Accessibility went
    // through its own trust prompt.
    EXPECT_EQ(desktop->requests().filter("requestPermission").size(), 1);
}

TEST(PermissionRequests, AutomationAndLocationGoToTheirRequesters)
{
    SimDesktopBuilder().install();
    PermissionsService& permissions = PermissionsService::shared();
    QStringList asked;
    for (Permission permission : { Permission::finderAutomation, Permission::systemEventsAutomation, Permission::location })
        permissions.setRequester(permission, [&asked, permission](PermissionsService::RequestCompletion done) {
            asked << PermissionsService::rawValue(permission);
            // Location alone is granted, so the answers below show that the requester's result is
            // passed on unchanged.
            done(permission == Permission::location);
        });
    QList<bool> answers;
    for (Permission permission : { Permission::finderAutomation, Permission::systemEventsAutomation, Permission::location })
        permissions.request(permission, [&](bool granted) { answers << granted; });
    EXPECT_EQ(asked, (QStringList { "finderAutomation", "systemEventsAutomation", "location" }));
    EXPECT_EQ(answers, (QList<bool> { false, false, true }));
}

TEST(LocationStatus, MapsTheWeatherServicesAuthorization)
{
    // The desktop says granted, yet the first case expects notDetermined: once an authorization
    // function is set, its value decides.
    SimDesktopBuilder().permission(Permission::location, S::granted).install();
    PermissionsService& permissions = PermissionsService::shared();
    int authorization = 0;
    permissions.setLocationAuthorization([&] { return authorization; });
    const std::pair<int, S> cases[] = { { 0, S::notDetermined }, { 1, S::denied }, { 2, S::denied }, { 3, S::granted }, { 4, S::granted } };
    for (const auto& [value, expected] : cases) {
        // The function reads this variable by reference, so a refresh sees the new value without
        // the function being set again.
        authorization = value;
        permissions.refreshLocationStatus();
        EXPECT_EQ(permissions.status(Permission::location), expected) << value;
        // A grant method exists for a granted location and must disappear again otherwise.
        EXPECT_EQ(permissions.grantMethod(Permission::location).has_value(), expected == S::granted) << value;
    }
}

TEST(PermissionStatuses, AreDecidedAfterCreationAndToldToSubscribersWhenTheyChange)
{
    auto desktop = SimDesktopBuilder()
                       .permission(Permission::userFolders, S::notDetermined)
                       .permission(Permission::accessibility, S::denied)
                       .permission(Permission::screenCapture, S::granted)
                       .install();
    PermissionsService& permissions = PermissionsService::shared();
    // The required ones are never "not determined" once read: a Full Disk Access the
    // platform cannot confirm is missing.
    EXPECT_EQ(permissions.status(Permission::userFolders), S::denied);
    EXPECT_EQ(permissions.status(Permission::accessibility), S::denied);
    EXPECT_EQ(permissions.status(Permission::screenCapture), S::granted);

    int told = 0;
    Cancellable subscription = permissions.statusesChanged().sink([&](int) { ++told; });
    // A refresh that finds the same statuses must stay silent, or subscribers would be told about
    // nothing.
    permissions.refreshAllStatuses();
    EXPECT_EQ(told, 0) << "nothing changed";
    desktop->setPermission(Permission::userFolders, S::granted);
    // The test calls no refresh after the change; the news reaches the service while the event
    // loop runs.
    test::runUntilIdle();
    EXPECT_EQ(permissions.status(Permission::userFolders), S::granted);
    EXPECT_EQ(permissions.grantMethod(Permission::userFolders), GrantMethod::fullDiskAccess);
    // One change may be announced more than once, so the exact number is left open.
    EXPECT_GE(told, 1);
}

TEST(SkippedPermissions, AreStoredOnceEach)
{
    SimDesktopBuilder().install();
    PermissionsService& permissions = PermissionsService::shared();
    permissions.markSkipped(Permission::location);
    permissions.markSkipped(Permission::location);
    permissions.markSkipped(Permission::accessibility);
    // The second mark for location adds nothing, and the names keep the order in which they were
    // first skipped.
    EXPECT_EQ(UserDefaults::standard().array(PermissionsService::skippedPermissionsKey),
        (PlistValue::Array { PlistValue("location"), PlistValue("accessibility") }));
}

TEST(PermissionRequiredAlert, NamesThePermissionAndTheActionAndOpensItsSettings)
{
    auto desktop = SimDesktopBuilder().install();
    // The answer is the index of a button and has to be queued before the alert appears: 0 is Open
    // System Settings, 1 is Cancel.
    desktop->answerNextAlert(0);
    PermissionsService::shared().showPermissionRequiredAlert(Permission::accessibility, "Finder Action");
    test::runUntilIdle();
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    const Alert& alert = desktop->alertsShown().first();
    EXPECT_EQ(alert.messageText, "Accessibility is required");
    // The action is put into the middle of a sentence, so Finder Action appears in small letters.
    EXPECT_EQ(alert.informativeText, "Allow Palvo in Privacy & Security so it can perform finder action.");
    EXPECT_EQ(alert.buttons, (QStringList { "Open System Settings", "Cancel" }));
    EXPECT_TRUE(desktop->requests().contains("openURL x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"))
        << desktop->requests().join('\n').toStdString();

    // Removes the address opened by the first alert, which would otherwise fail the last check.
    // The list of alerts is not cleared by this, hence the size of 2 below.
    desktop->clearRequests();
    desktop->answerNextAlert(1);
    PermissionsService::shared().showPermissionRequiredAlert(Permission::screenCapture, "show previews");
    test::runUntilIdle();
    EXPECT_EQ(desktop->alertsShown().size(), 2);
    EXPECT_TRUE(desktop->requests().filter("openURL").isEmpty());
}

TEST(RetiredKeys, AreRemovedWhenTheServiceStarts)
{
    // The old keys have to be stored before the service exists, because it removes them while it
    // is being created.
    test::defaultsStorage().setDomain(kApplicationDomain,
        { { "palvo.dockPlistBookmark", PlistValue(QByteArray("x")) }, { "palvo.userFoldersBookmark", PlistValue(QByteArray("y")) } });
    SimDesktopBuilder().install();
    // Called for its effect alone: the first use creates the service.
    PermissionsService::shared();
    EXPECT_FALSE(UserDefaults::standard().objectExists("palvo.dockPlistBookmark"));
    EXPECT_FALSE(UserDefaults::standard().objectExists("palvo.userFoldersBookmark"));
}

} // namespace

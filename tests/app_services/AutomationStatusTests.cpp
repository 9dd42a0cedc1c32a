/*
 * Checks how permission states are kept and refreshed. The automation states come from the outcome
 * of scripts, so the service stores them in the user defaults and a refresh must leave them as
 * they are. The accessibility state is read from the system again instead, which must not bring up
 * a prompt.
 */
#include "app/services/PermissionsService.h"
#include "foundation/UserDefaults.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// One automation permission with its defaults key and the setter that records it. The setter is a
// pointer to a member function, so the same test body serves both permissions.
struct AutomationCase {
    const char* name;
    Permission permission;
    const char* key;
    void (PermissionsService::*set)(PermissionStatus);
};

class AutomationStatus : public ::testing::TestWithParam<AutomationCase> {};

TEST_P(AutomationStatus, IsStoredAsTheOutcomeOfTheLastScriptAndSurvivesARefresh)
{
    const AutomationCase& c = GetParam();
    SimDesktopBuilder().permission(c.permission, PermissionStatus::notDetermined).install();
    PermissionsService& permissions = PermissionsService::shared();
    const QString key = QString::fromLatin1(c.key);

    (permissions.*c.set)(PermissionStatus::denied);
    EXPECT_EQ(UserDefaults::standard().string(key), QStringLiteral("denied"));
    // The simulated system still reports notDetermined, so a refresh that asked it would lose the
    // stored denial.
    permissions.refreshAllStatuses();
    EXPECT_EQ(permissions.status(c.permission), PermissionStatus::denied);
    // A grant method exists only while the permission is granted, so a denial yields none.
    EXPECT_EQ(permissions.grantMethod(c.permission), std::nullopt);

    (permissions.*c.set)(PermissionStatus::granted);
    permissions.refreshAllStatuses();
    EXPECT_EQ(permissions.status(c.permission), PermissionStatus::granted);
    EXPECT_EQ(permissions.grantMethod(c.permission), GrantMethod::automation);

    (permissions.*c.set)(PermissionStatus::notDetermined);
    // The undetermined state is kept as a missing entry and not as a text, so going back to it has
    // to remove the key.
    EXPECT_FALSE(UserDefaults::standard().string(key).has_value());
    EXPECT_EQ(permissions.status(c.permission), PermissionStatus::notDetermined);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutomationStatus,
    ::testing::Values(
        AutomationCase { "Finder", Permission::finderAutomation, "palvo.finderAutomationStatus", &PermissionsService::setFinderAutomationStatus },
        AutomationCase { "SystemEvents", Permission::systemEventsAutomation, "palvo.systemEventsAutomationStatus", &PermissionsService::setSystemEventsAutomationStatus }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccessibilityStatus, IsReadAgainWithoutPrompting)
{
    auto desktop = SimDesktopBuilder().accessibility(PermissionStatus::denied).install();
    PermissionsService& permissions = PermissionsService::shared();
    // The system's answer changes behind the service's back, so the service learns of it only
    // through the refresh below.
    desktop->setPermission(Permission::accessibility, PermissionStatus::granted);
    permissions.refreshAccessibilityStatus();
    EXPECT_EQ(permissions.accessibility().get(), PermissionStatus::granted);
    EXPECT_EQ(permissions.grantMethod(Permission::accessibility), GrantMethod::accessibility);
    EXPECT_FALSE(desktop->requests().contains("accessibility trust prompt"));
}

} // namespace

/*
 * Checks how the permission service sorts six permissions into pending, missing and
 * missing-required lists. A case first writes the onboarding flag and the skipped names into the
 * stored defaults, then installs a simulated desktop with the six statuses, and then asks the
 * shared service for its lists. That order matters, because the service has to find both sources
 * in place when it is first used. A last test checks the text names under which permissions are
 * stored.
 */
#include "app/services/PermissionsService.h"
#include "foundation/UserDefaults.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

using P = Permission;
using S = PermissionStatus;
constexpr S G = S::granted, D = S::denied, N = S::notDetermined;

struct ListsCase {
    const char* name;
    // userFolders, finderAutomation, accessibility, systemEventsAutomation, screenCapture, location
    std::array<S, 6> statuses;
    // When false, the key is left out of the defaults altogether, as on a first run.
    bool onboardingCompleted;
    PlistValue::Array skipped;
    QList<P> pending;
    QList<P> missingRequired;
    // Counts the permissions that are not granted, whether required or optional, denied or
    // undecided.
    int missing;
};

class PermissionLists : public ::testing::TestWithParam<ListsCase> {};

TEST_P(PermissionLists, FollowTheStatusesTheOnboardingAndTheSkippedPermissions)
{
    const ListsCase& c = GetParam();
    PlistValue::Dictionary stored;
    if (c.onboardingCompleted)
        stored.emplace(PermissionsService::initialOnboardingCompletedKey, true);
    if (!c.skipped.empty())
        stored.emplace(PermissionsService::skippedPermissionsKey, c.skipped);
    test::defaultsStorage().setDomain(kApplicationDomain, stored);
    SimDesktopBuilder builder;
    // Statuses are matched by position, so the columns of the table depend on the order of
    // allPermissions().
    for (int i = 0; i < 6; ++i)
        builder.permission(PermissionsService::allPermissions().at(i), c.statuses[i]);
    builder.install();

    const PermissionsService& permissions = PermissionsService::shared();
    EXPECT_EQ(permissions.pendingPermissions(), c.pending);
    EXPECT_EQ(permissions.missingRequiredPermissions(), c.missingRequired);
    EXPECT_EQ(permissions.missingPermissions().size(), c.missing);
}

// Skipping or finishing the onboarding shortens the pending list but not the missing ones. In
// ADeniedOptionalOneIsNeverPending, finderAutomation is denied and location undecided: location
// alone is pending, no required one is missing, and both count towards the 2.
INSTANTIATE_TEST_SUITE_P(Cases, PermissionLists,
    ::testing::Values(
        ListsCase { "FirstRunEverythingOpen", { D, N, D, N, D, N }, false, {},
            { P::userFolders, P::finderAutomation, P::accessibility, P::systemEventsAutomation, P::screenCapture, P::location },
            { P::userFolders, P::accessibility, P::screenCapture }, 6 },
        ListsCase { "AfterOnboardingOnlyRequiredOnesStayPending", { D, N, D, N, D, N }, true, {},
            { P::userFolders, P::accessibility, P::screenCapture }, { P::userFolders, P::accessibility, P::screenCapture }, 6 },
        ListsCase { "ASkippedRequiredOneIsNotPendingButStillMissing", { G, G, D, G, G, G }, false, { PlistValue("accessibility") },
            {}, { P::accessibility }, 1 },
        ListsCase { "ADeniedOptionalOneIsNeverPending", { G, D, G, G, G, N }, false, {}, { P::location }, {}, 2 },
        ListsCase { "EntriesThatNameNoPermissionAreIgnored", { G, G, G, G, D, G }, false,
            { PlistValue(3), PlistValue("camera"), PlistValue("screenCapture") }, {}, { P::screenCapture }, 1 },
        ListsCase { "AllGranted", { G, G, G, G, G, G }, false, {}, {}, {}, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PermissionRawValues, RoundTripAndRejectOtherText)
{
    for (Permission permission : PermissionsService::allPermissions())
        EXPECT_EQ(PermissionsService::permissionFromRawValue(PermissionsService::rawValue(permission)), permission);
    // The names are case-sensitive: the stored form starts with a small letter.
    EXPECT_FALSE(PermissionsService::permissionFromRawValue("Accessibility"));
    EXPECT_FALSE(PermissionsService::permissionFromRawValue(""));
}

} // namespace

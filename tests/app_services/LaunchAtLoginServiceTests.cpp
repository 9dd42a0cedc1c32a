/*
 * Checks how the launch at login switch is turned into calls on the system's login item. A
 * recording item with a chosen status takes the place of the platform's one, and the shared
 * service reads that status, decides whether to register or unregister and reports success or
 * failure. The log is captured to show that failures alone leave a message.
 */
#include "app/services/LaunchAtLoginService.h"
#include "foundation/Log.h"
#include "platform/Platform.h"
#include "tests/support/RecordingLoginItem.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Returns the same object the platform now holds, so the caller can read its counters or make it
// refuse.
std::shared_ptr<test::RecordingLoginItem> installLoginItem(LoginItemStatus status)
{
    auto item = std::make_shared<test::RecordingLoginItem>(status);
    Platform::install<LoginItem>(item);
    return item;
}

TEST(LaunchAtLoginService, AsksTheSystemOnlyWhenTheRegistrationDiffersFromTheWantedState)
{
    // Nothing is asked in just two cases: on while enabled and off while not registered. The
    // decision cannot rest on isEnabled(), since an item awaiting approval counts as enabled there
    // and still has to be registered again when switched on.
    struct Case {
        const char* name;
        LoginItemStatus status;
        bool wanted;
        int registers;
        int unregisters;
    } cases[] = {
        { "on while enabled", LoginItemStatus::enabled, true, 0, 0 },
        { "off while not registered", LoginItemStatus::notRegistered, false, 0, 0 },
        { "on while not registered", LoginItemStatus::notRegistered, true, 1, 0 },
        { "on while awaiting approval", LoginItemStatus::requiresApproval, true, 1, 0 },
        { "on while not found", LoginItemStatus::notFound, true, 1, 0 },
        { "off while enabled", LoginItemStatus::enabled, false, 0, 1 },
        { "off while awaiting approval", LoginItemStatus::requiresApproval, false, 0, 1 },
        { "off while not found", LoginItemStatus::notFound, false, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new item for each case starts its counters at 0 and replaces the one before it.
        auto item = installLoginItem(c.status);
        LogCapture logs;
        EXPECT_TRUE(LaunchAtLoginService::shared().setEnabled(c.wanted));
        EXPECT_EQ(item->registerCalls, c.registers);
        EXPECT_EQ(item->unregisterCalls, c.unregisters);
        EXPECT_TRUE(logs.diagnostics().isEmpty());
    }
}

TEST(LaunchAtLoginService, ARefusalAnswersFalseAndLogsTheReasonOnce)
{
    for (bool wanted : { true, false }) {
        SCOPED_TRACE(wanted ? "register" : "unregister");
        // The starting status is the opposite of the wanted one, so the service really has to make
        // the call that is then refused.
        auto item = installLoginItem(wanted ? LoginItemStatus::notRegistered : LoginItemStatus::enabled);
        item->refuseWith = "Operation not permitted";
        LogCapture logs;
        EXPECT_FALSE(LaunchAtLoginService::shared().setEnabled(wanted));
        EXPECT_EQ(logs.diagnostics(), QStringList { "[Palvo] Failed to update login item registration: Operation not permitted" });
        // With the call refused the old state must still be reported: wanting true leaves it
        // false, and wanting false leaves it true.
        EXPECT_EQ(LaunchAtLoginService::shared().isEnabled(), !wanted) << "the registration is unchanged";
    }
}

TEST(LaunchAtLoginService, AnItemAwaitingApprovalCountsAsEnabled)
{
    const std::pair<LoginItemStatus, bool> cases[] = {
        { LoginItemStatus::enabled, true },
        { LoginItemStatus::requiresApproval, true },
        { LoginItemStatus::notRegistered, false },
        { LoginItemStatus::notFound, false },
    };
    for (const auto& [status, enabled] : cases) {
        installLoginItem(status);
        EXPECT_EQ(LaunchAtLoginService::shared().status(), status);
        EXPECT_EQ(LaunchAtLoginService::shared().isEnabled(), enabled);
    }
}

} // namespace

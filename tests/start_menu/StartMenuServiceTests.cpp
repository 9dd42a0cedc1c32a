/*
 * Drives the shared start menu service through its public calls, a preference and a simulated hot
 * key registry. The service holds two observable flags, whether the menu is presented and whether
 * the column of all applications is shown. Preference changes and key presses are followed by
 * runUntilIdle before their effect is checked, since a press is answered in a later job.
 */
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimGlobalHotKeys.h"
#include "settings_store/PalvoPreferences.h"
#include "start_menu/StartMenuService.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

class StartMenuServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimDesktopBuilder().install();
        // The fixture keeps its own pointer to the registry it installs, so tests can press,
        // refuse and list combinations on the object handed to the platform. It is in place before
        // a test body first asks for the service.
        hotKeys = std::make_shared<SimGlobalHotKeys>();
        Platform::install<GlobalHotKeys>(hotKeys);
    }
    std::shared_ptr<SimGlobalHotKeys> hotKeys;
};

// The first pair of flags is the state before the toggle, the second pair the state expected after
// it.
struct ToggleCase {
    const char* name;
    bool presented, showsAllApps;
    bool expectedPresented, expectedShowsAllApps;
};

TEST_F(StartMenuServiceTest, ToggleOpensWithoutTouchingTheColumnAndClosesClearingIt)
{
    const ToggleCase cases[] = {
        { "closed, column flag set", false, true, true, true },
        { "closed", false, false, true, false },
        { "open with the column", true, true, false, false },
        { "open", true, false, false, false },
    };
    StartMenuService& service = StartMenuService::shared();
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one service, so each begins by closing what the previous one left open.
        // The column flag is written afterwards, where this closing cannot affect it.
        service.close();
        service.setShowsAllApps(c.showsAllApps);
        if (c.presented)
            service.open();
        service.toggle();
        EXPECT_EQ(service.isPresented().get(), c.expectedPresented);
        EXPECT_EQ(service.showsAllApps().get(), c.expectedShowsAllApps);
    }
}

TEST_F(StartMenuServiceTest, ClosingWritesThePresentationBeforeTheColumn)
{
    StartMenuService& service = StartMenuService::shared();
    service.open();
    service.setShowsAllApps(true);
    QStringList writes;
    auto a = service.isPresented().publisher().sink([&](const bool& v) { writes << QStringLiteral("presented=%1").arg(v); });
    auto b = service.showsAllApps().publisher().sink([&](const bool& v) { writes << QStringLiteral("allApps=%1").arg(v); });
    // Anything recorded while subscribing is thrown away, which leaves only the writes made by the
    // toggle.
    writes.clear();
    service.toggle();
    // The order matters to listeners: whoever hears that the column went away has already been
    // told that the menu closed.
    EXPECT_EQ(writes, (QStringList { "presented=0", "allApps=0" }));
}

TEST_F(StartMenuServiceTest, HotKeyIsHeldOnlyWhileTheStartMenuIsEnabled)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    StartMenuService& service = StartMenuService::shared();
    runUntilIdle();
    const QList<SimGlobalHotKeys::Combination> controlOptionS { { 1, 0x1800 } };
    EXPECT_EQ(hotKeys->registered(), controlOptionS);
    EXPECT_TRUE(service.isHotKeyRegistered());

    // A press reports whether the combination is registered, so the same call must fail once the
    // menu is switched off.
    ASSERT_TRUE(hotKeys->press(1, 0x1800));
    EXPECT_FALSE(service.isPresented().get()) << "the press is answered in a later main-thread job";
    runUntilIdle();
    EXPECT_TRUE(service.isPresented().get());

    prefs.enablesStartMenuOverlay.set(false);
    runUntilIdle();
    EXPECT_TRUE(hotKeys->registered().isEmpty());
    EXPECT_FALSE(service.isPresented().get()) << "switching the menu off closes it";
    EXPECT_FALSE(hotKeys->press(1, 0x1800));

    prefs.enablesStartMenuOverlay.set(true);
    runUntilIdle();
    EXPECT_EQ(hotKeys->registered(), controlOptionS);
    ASSERT_TRUE(hotKeys->press(1, 0x1800));
    runUntilIdle();
    EXPECT_TRUE(service.isPresented().get());
}

TEST_F(StartMenuServiceTest, StartingDisabledRegistersNothingAndARefusalLeavesNoHotKey)
{
    // The preference is off before this test first touches the service, so startup itself is
    // checked and not a later switch.
    PalvoPreferences::shared().enablesStartMenuOverlay.set(false);
    StartMenuService::shared();
    runUntilIdle();
    EXPECT_TRUE(hotKeys->registered().isEmpty());

    // The refusal is set up before the preference goes on, because enabling the menu is what
    // triggers the registration attempt.
    hotKeys->refuse(1, 0x1800);
    PalvoPreferences::shared().enablesStartMenuOverlay.set(true);
    runUntilIdle();
    EXPECT_FALSE(StartMenuService::shared().isHotKeyRegistered());
    // Opening does not depend on the hot key, so a combination refused to the application costs
    // only the shortcut.
    StartMenuService::shared().toggle();
    EXPECT_TRUE(StartMenuService::shared().isPresented().get()) << "the tiles still open it";
}

} // namespace

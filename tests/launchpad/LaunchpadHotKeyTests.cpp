/*
 * Checks that the recorded shortcut and the overlay switch in the preferences decide which
 * combination is registered with the platform, and that a press of it opens and closes the
 * launchpad. The service tests change a preference, let the queued main-thread jobs run with
 * runUntilIdle, then read or press the simulated hot keys that the fixture installed. The
 * simulations have to be in place before the shared service is first used. The tests at the end
 * need no service and look at how the X11 implementation turns modifiers and key codes into X
 * values.
 */
#include "launchpad/LaunchpadHotKeyService.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "platform/Platform.h"
#include "platform/linux/X11GlobalHotKeys.h"
#include "platform/sim/SimApplicationFolders.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimGlobalHotKeys.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/TestWorld.h"

#include <xcb/xproto.h>

#include <gtest/gtest.h>

#include <functional>

using namespace palvo;
using namespace palvo::test;

namespace {

using Combination = SimGlobalHotKeys::Combination;
// Flags as a recorded shortcut holds them. Registered combinations use other bits: in the cases
// below command becomes 0x100, shift 0x200, option 0x800 and control 0x1000, so an expectation
// must not mix the two.
constexpr std::uint64_t kCommand = KeyboardShortcut::commandFlag;
constexpr std::uint64_t kOption = KeyboardShortcut::optionFlag;
constexpr std::uint64_t kShift = KeyboardShortcut::shiftFlag;
constexpr std::uint64_t kControl = KeyboardShortcut::controlFlag;

class LaunchpadHotKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimDesktopBuilder().install();
        // The fixture keeps its own pointer to the object it installs, so a test can press keys
        // and read registrations on the very table the service uses.
        hotKeys = std::make_shared<SimGlobalHotKeys>();
        Platform::install<GlobalHotKeys>(hotKeys);
        // One application is enough for PressToggles to expect entries in the opened launchpad.
        auto folders = std::make_shared<SimApplicationFolders>();
        folders->install({ "/Applications/Mail.app", "m", "Mail" });
        Platform::install<ApplicationFolders>(folders);
    }
    PalvoPreferences& settings() { return PalvoPreferences::shared(); }
    // Sets the preference only; a test still has to create the service and run the queued jobs
    // before it looks at the registrations.
    void record(std::uint16_t keyCode, std::uint64_t flags) { settings().launchpadShortcut.set(KeyboardShortcut { keyCode, flags }); }

    std::shared_ptr<SimGlobalHotKeys> hotKeys;
};

// Either function may be left empty, and the test then skips that step. The expected list is the
// state at the very end, not after each step.
struct RegistrationCase {
    const char* name;
    std::function<void(PalvoPreferences&)> before; // settings at creation
    std::function<void(PalvoPreferences&)> change; // then, while running
    QList<Combination> registered;
};

class LaunchpadHotKeyRegistration : public LaunchpadHotKey, public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(LaunchpadHotKeyRegistration, FollowsTheShortcutAndTheSwitch)
{
    const RegistrationCase& c = GetParam();
    if (c.before)
        c.before(settings());
    // Called for its effect: the first use creates the service, which must find the settings from
    // "before" already in place.
    LaunchpadHotKeyService::shared();
    runUntilIdle();
    // The change comes after a first idle run, so it reaches a service that has already acted on
    // the earlier settings.
    if (c.change) {
        c.change(settings());
        runUntilIdle();
    }
    // The whole list is compared, so an old combination left behind by a change fails the case as
    // well as a missing new one.
    EXPECT_EQ(hotKeys->registered(), c.registered);
    EXPECT_EQ(LaunchpadHotKeyService::shared().isRegistered(), !c.registered.isEmpty());
}

// Same as the fixture's record, but usable from the case lambdas, which are given the preferences
// and have no fixture object.
void set(PalvoPreferences& p, std::uint16_t key, std::uint64_t flags) { p.launchpadShortcut.set(KeyboardShortcut { key, flags }); }

// With all four modifiers the registered value is 0x100 + 0x200 + 0x800 + 0x1000 = 0x1B00; the
// extra 0x1 in the recorded flags is dropped. The flag 0x10000 does not count as a modifier, so
// recording it with a key also removes the combination registered before. The last argument names
// the tests after the cases, so case names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Settings, LaunchpadHotKeyRegistration,
    ::testing::Values(
        RegistrationCase { "FreshInstallRegistersNothing", {}, {}, {} },
        RegistrationCase { "RecordedWithModifier", [](auto& p) { set(p, 0, kCommand | kOption); }, {}, { { 0, 0x900 } } },
        RegistrationCase { "AllFourModifiers", [](auto& p) { set(p, 49, kCommand | kOption | kShift | kControl | 0x1); }, {}, { { 49, 0x1B00 } } },
        RegistrationCase { "RecordingAnotherReplacesIt", [](auto& p) { set(p, 0, kCommand); }, [](auto& p) { set(p, 1, kControl); }, { { 1, 0x1000 } } },
        RegistrationCase { "PlainLetterRegistersNothing", [](auto& p) { set(p, 0, kCommand); }, [](auto& p) { set(p, 4, 0x10000); }, {} },
        RegistrationCase { "SwitchedOff", [](auto& p) { set(p, 0, kCommand); }, [](auto& p) { p.enablesLaunchpadOverlay.set(false); }, {} },
        RegistrationCase { "SwitchedBackOn",
            [](auto& p) { set(p, 0, kCommand); p.enablesLaunchpadOverlay.set(false); }, [](auto& p) { p.enablesLaunchpadOverlay.set(true); },
            { { 0, 0x100 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchpadHotKey, PressToggles)
{
    record(49, kOption);
    LaunchpadHotKeyService::shared();
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    runUntilIdle();
    // A press reports whether the combination is registered. If it is not, the rest of the test
    // has nothing to show, hence the assertion.
    ASSERT_TRUE(hotKeys->press(49, 0x800));
    EXPECT_FALSE(overlay.isPresented().get()) << "answered in a later main-thread job";
    runUntilIdle();
    EXPECT_TRUE(overlay.isPresented().get());
    EXPECT_FALSE(overlay.entries().get().isEmpty());
    hotKeys->press(49, 0x800);
    runUntilIdle();
    EXPECT_FALSE(overlay.isPresented().get());
    EXPECT_FALSE(hotKeys->press(49, 0x100)) << "another combination is not the launchpad's";
}

TEST_F(LaunchpadHotKey, SwitchingOffClosesAnOpenLaunchpad)
{
    record(49, kOption);
    LaunchpadHotKeyService::shared();
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    // Opened directly rather than by a press, so the test depends on the switch alone. Once the
    // switch is off the hot key is gone too and could not close the launchpad.
    overlay.present();
    runUntilIdle();
    settings().enablesLaunchpadOverlay.set(false);
    runUntilIdle();
    EXPECT_FALSE(overlay.isPresented().get());
    EXPECT_TRUE(hotKeys->registered().isEmpty());
}

TEST_F(LaunchpadHotKey, RefusedCombinationRegistersNothingAndTheNextChangeTriesAgain)
{
    // The refusal has to be set up before the service is created, because the service makes its
    // first attempt in the idle run that follows.
    hotKeys->refuse(49, 0x800);
    record(49, kOption);
    LaunchpadHotKeyService::shared();
    runUntilIdle();
    EXPECT_FALSE(LaunchpadHotKeyService::shared().isRegistered());
    EXPECT_EQ(settings().launchpadShortcut.peek(), (KeyboardShortcut { 49, kOption })) << "the recorded shortcut stays";
    record(49, kCommand);
    runUntilIdle();
    EXPECT_EQ(hotKeys->registered(), (QList<Combination> { { 49, 0x100 } }));
}

TEST_F(LaunchpadHotKey, OtherRegistrationsKeepTheirOwnPresses)
{
    int switcherPresses = 0;
    // Shares the option modifier with the launchpad's shortcut and differs only in the key code,
    // 48 against 49, so a press must be matched on both parts.
    Cancellable switcher = hotKeys->registerHotKey(48, 0x800, [&] { ++switcherPresses; });
    record(49, kOption);
    LaunchpadHotKeyService::shared();
    runUntilIdle();
    hotKeys->press(48, 0x800);
    runUntilIdle();
    EXPECT_EQ(switcherPresses, 1);
    EXPECT_FALSE(LaunchpadOverlayService::shared().isPresented().get());
}

TEST_F(LaunchpadHotKey, PressWhileDisabledDoesNothing)
{
    settings().enablesLaunchpadOverlay.set(false);
    // Calls the handler directly, since nothing is registered to press while the switch is off. A
    // real press is answered in a later job, so the switch can go off between the press and its
    // answer.
    LaunchpadHotKeyService::shared().toggleLaunchpad();
    EXPECT_FALSE(LaunchpadOverlayService::shared().isPresented().get());
}

// ---- The X11 grab ----

TEST(X11GlobalHotKeys, ModifiersMapToTheirXMasks)
{
    // A bit that is none of the four modifiers, such as 0x1, adds nothing to the mask, and
    // combined modifiers give the union of their masks.
    const std::pair<std::uint32_t, std::uint16_t> cases[] = {
        { GlobalHotKeys::optionKey, XCB_MOD_MASK_1 },
        { GlobalHotKeys::commandKey, XCB_MOD_MASK_4 },
        { GlobalHotKeys::controlKey, XCB_MOD_MASK_CONTROL },
        { GlobalHotKeys::shiftKey, XCB_MOD_MASK_SHIFT },
        { GlobalHotKeys::commandKey | GlobalHotKeys::shiftKey, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT },
        { 0x1, 0 },
    };
    for (const auto& [modifiers, mask] : cases)
        EXPECT_EQ(X11GlobalHotKeys::modifierMask(modifiers), mask) << modifiers;
}

TEST(X11GlobalHotKeys, GrabsEveryCombinationOfTheLocks)
{
    // X compares the modifier state of a grab exactly, so a grab for Mod1 alone would miss the key
    // while Caps Lock or Num Lock is on. Two locks, each on or off, give four masks. The lists are
    // compared in order.
    EXPECT_EQ(X11GlobalHotKeys::grabMasks(XCB_MOD_MASK_1, XCB_MOD_MASK_2),
        (QList<std::uint16_t> { XCB_MOD_MASK_1, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK, XCB_MOD_MASK_1 | XCB_MOD_MASK_2,
            XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK }));
    // With a Num Lock mask of 0 the two variants that would include it equal the others, so two
    // masks remain instead of four with repeats.
    EXPECT_EQ(X11GlobalHotKeys::grabMasks(XCB_MOD_MASK_4, 0), (QList<std::uint16_t> { XCB_MOD_MASK_4, XCB_MOD_MASK_4 | XCB_MOD_MASK_LOCK }))
        << "a keyboard without Num Lock";
}

TEST(X11GlobalHotKeys, VirtualKeyCodesMapToKeySyms)
{
    // The key codes do not follow the alphabet (0 is a, 1 is s), so they need a table rather than
    // arithmetic. Keysyms of plain characters equal their character codes, which is why they can
    // be written as literals here.
    const std::pair<std::uint16_t, std::uint32_t> cases[] = {
        { 0, 'a' }, { 1, 's' }, { 29, '0' }, { 49, ' ' }, { 36, 0xff0d }, { 53, 0xff1b }, { 123, 0xff51 }, { 122, 0xffbe }, { 50, '`' },
    };
    for (const auto& [keyCode, keySym] : cases)
        EXPECT_EQ(X11GlobalHotKeys::keySymForKeyCode(keyCode), keySym) << keyCode;
    EXPECT_FALSE(X11GlobalHotKeys::keySymForKeyCode(10).has_value()) << "a key of other layouts";
}

TEST(X11GlobalHotKeys, WithoutADisplayEveryRegistrationIsRefused)
{
    const QByteArray saved = qgetenv("DISPLAY");
    // The name must be in force while the object is constructed, because that is when it connects.
    qputenv("DISPLAY", ":palvo-no-such-display");
    X11GlobalHotKeys hotKeys;
    qputenv("DISPLAY", saved);
    EXPECT_FALSE(hotKeys.isConnected());
    // Refusal shows as an inactive handle, not as an exception, so callers have to ask isActive.
    EXPECT_FALSE(hotKeys.registerHotKey(0, GlobalHotKeys::commandKey, [] {}).isActive());
}

} // namespace

/*
 * Checks the window switcher's settings at two levels: the view model on its own, and the pane as
 * it appears in the settings window. The model tests drive its setters and mostly read
 * PalvoPreferences::shared() afterwards, so they verify what was stored and not only what the
 * model echoes back. A shortcut the desktop refuses is played by a SimGlobalHotKeys double put
 * into Platform. Its effect is expected only after runUntilIdle(), so a test that changes the
 * shortcut, the permission or the double drains pending work before looking at the result.
 */
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimGlobalHotKeys.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/SettingsRootViewModel.h"
#include "settings_window/SettingsWindowController.h"
#include "settings_window/WindowManagementSettingsViewModel.h"
#include "tests/settings_store/SettingsTestSupport.h"
#include "tests/support/LinuxDesktopWords.h"
#include "tests/support/QuickItems.h"
#include "window_previews/WindowSwitcherService.h"

#include <QFont>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::findItem;

namespace {

class WindowManagementPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::installSystemDoubles();
        desktop = SimDesktopBuilder().install();
    }
    // Kept so that a test can change the desktop after setup, as the screen recording check does
    // when it denies the permission.
    std::shared_ptr<SimDesktop> desktop;
};

TEST_F(WindowManagementPane, TheShortcutIsStoredAndResetGoesBackToOptionTab)
{
    WindowManagementSettingsViewModel model;
    EXPECT_EQ(model.resetKeyCode(), 48);
    EXPECT_EQ(model.resetModifierFlags(), double(0x80000));
    model.storeShortcut(49, double(KeyboardShortcut::controlFlag));
    EXPECT_EQ(PalvoPreferences::shared().windowSwitcherShortcut.get(), (KeyboardShortcut { 49, KeyboardShortcut::controlFlag }));
    EXPECT_EQ(model.shortcutKeyCode(), 49);
    // Both codes lie outside 0 to 65535. Cut down to 16 bits they would become 65535 and 4464 and
    // pass for ordinary codes, so they have to be refused before any narrowing.
    model.storeShortcut(-1, 0);
    model.storeShortcut(70000, 0);
    EXPECT_EQ(model.shortcutKeyCode(), 49) << "values no key can have are refused";
    // Resetting has no call of its own: the reset values go through storeShortcut like a recorded
    // shortcut and must come out equal to optionTab().
    model.storeShortcut(model.resetKeyCode(), model.resetModifierFlags());
    EXPECT_EQ(PalvoPreferences::shared().windowSwitcherShortcut.get(), KeyboardShortcut::optionTab());
}

TEST_F(WindowManagementPane, AShortcutTheDesktopRefusesIsShownAsRefusedUntilAnotherIsRecorded)
{
    auto hotKeys = std::make_shared<SimGlobalHotKeys>();
    Platform::install<GlobalHotKeys>(hotKeys);
    // The window manager keeps Alt+Tab, as many do.
    const KeyboardShortcut optionTab = KeyboardShortcut::optionTab();
    // Hot keys are matched by key code and carbon modifiers, not by the modifier flags that the
    // preference stores, so the flags are converted first. The refusal is in place before the
    // model exists, which means the model has to report it without any change by the user.
    hotKeys->refuse(optionTab.keyCode, optionTab.carbonModifiers());
    // Makes the message say Alt+Tab. The pane test at the end does without this call and expects
    // ⌥Tab for the same shortcut.
    test::installLinuxDesktopNames();
    WindowManagementSettingsViewModel model;
    test::runUntilIdle();
    EXPECT_TRUE(model.shortcutRefused());
    EXPECT_EQ(model.shortcutRefusedText(), "The desktop keeps Alt+Tab for itself, so it doesn't open the switcher. Record another shortcut.");

    int changes = 0;
    QObject::connect(&model, &WindowManagementSettingsViewModel::changed, [&] { ++changes; });
    model.storeShortcut(48, double(KeyboardShortcut::controlFlag));
    test::runUntilIdle();
    EXPECT_FALSE(model.shortcutRefused()) << "Ctrl+Tab is Palvo's";
    EXPECT_EQ(model.shortcutRefusedText(), "");
    // Only asks for at least one signal, so the model is free to emit several while the new
    // shortcut is stored and registered.
    EXPECT_GT(changes, 0);
    // The whole list is compared: Ctrl+Tab must be registered, and the refused combination must
    // have left no entry behind.
    EXPECT_EQ(hotKeys->registered(), (QList<SimGlobalHotKeys::Combination> { { 48, GlobalHotKeys::controlKey } }));

    // Back to the refused one: refused again; a switcher turned off refuses nothing.
    model.storeShortcut(model.resetKeyCode(), model.resetModifierFlags());
    test::runUntilIdle();
    EXPECT_TRUE(model.shortcutRefused());
    model.setEnablesWindowSwitcher(false);
    test::runUntilIdle();
    EXPECT_FALSE(model.shortcutRefused());
}

TEST_F(WindowManagementPane, TheActionKeyRecordersStoreOneLetterOrDigitEach)
{
    WindowManagementSettingsViewModel model;
    EXPECT_EQ(model.minimizeKeyLabel(), "M");
    EXPECT_EQ(model.closeKeyLabel(), "W");
    EXPECT_EQ(model.zoomKeyLabel(), "Z");
    EXPECT_FALSE(model.handleRecordedKey(Qt::Key_K)) << "nothing records until asked";

    struct Case {
        int which;
        int key;
        // Whether the recorder consumed the key, not whether a setting changed: Escape is taken
        // and yet stores nothing.
        bool taken;
        std::uint16_t minimize, close, zoom;
    };
    // The rows build on each other. H stores 4 for minimize, so the later rows expect 4 there too,
    // and the last row changes only zoom, from 6 to 18. Comparing all three codes each time
    // catches a key stored in the wrong place.
    const Case cases[] = {
        { 0, Qt::Key_H, true, 4, 13, 6 },
        { 1, Qt::Key_F1, false, 4, 13, 6 },   // not a key typed alone: recording goes on
        { 1, Qt::Key_Escape, true, 4, 13, 6 }, // stops without a change
        { 2, Qt::Key_1, true, 4, 13, 18 },
    };
    for (const auto& c : cases) {
        model.startRecordingKey(c.which);
        EXPECT_EQ(model.handleRecordedKey(c.key), c.taken) << c.key;
        PalvoPreferences& p = PalvoPreferences::shared();
        EXPECT_EQ(p.switcherMinimizeKeyCode.get(), c.minimize) << c.key;
        EXPECT_EQ(p.switcherCloseKeyCode.get(), c.close) << c.key;
        EXPECT_EQ(p.switcherZoomKeyCode.get(), c.zoom) << c.key;
        // A rejected key such as F1 leaves its recorder running; stopping it here lets the next
        // row start from rest.
        model.stopRecordingKey();
    }
    model.startRecordingKey(0);
    EXPECT_TRUE(model.isRecordingMinimizeKey());
    model.startRecordingKey(2);
    EXPECT_FALSE(model.isRecordingMinimizeKey()) << "one recorder at a time";
    EXPECT_TRUE(model.isRecordingZoomKey());
    // While a recorder runs, its label shows the prompt in place of the stored key.
    EXPECT_EQ(model.zoomKeyLabel(), "Type Key");
}

TEST_F(WindowManagementPane, PickersWriteTheirSettingsAndShowTheChosenDetail)
{
    WindowManagementSettingsViewModel model;
    model.setPreviewModeIndex(1);
    EXPECT_EQ(PalvoPreferences::shared().windowSwitcherPreviewMode.get(), WindowSwitcherPreviewMode::instantFocus);
    EXPECT_TRUE(model.previewModeDetail().startsWith("Focus each selected window"));
    // The switcher and the previews share the WindowSwitcherLayout type but keep separate
    // preferences, so each index is checked against its own one.
    model.setSwitcherLayoutIndex(2);
    EXPECT_EQ(PalvoPreferences::shared().windowSwitcherLayout.get(), WindowSwitcherLayout::list);
    model.setPreviewLayoutIndex(1);
    EXPECT_EQ(PalvoPreferences::shared().windowPreviewLayout.get(), WindowSwitcherLayout::thumbnails);
    model.setPreviewLayoutIndex(7);
    EXPECT_EQ(PalvoPreferences::shared().windowPreviewLayout.get(), WindowSwitcherLayout::thumbnails) << "no such case";
    model.setPreviewHoverDelay(0.5);
    EXPECT_EQ(PalvoPreferences::shared().windowPreviewHoverDelay.get(), 0.5);
    EXPECT_EQ(model.previewHoverDelayText(), "0.5 s");

    EXPECT_TRUE(model.screenRecordingGranted());
    // The model is already alive when the permission goes, so it must follow the desktop and not
    // just remember what it saw when created.
    desktop->setPermission(Permission::screenCapture, PermissionStatus::denied);
    test::runUntilIdle();
    EXPECT_FALSE(model.screenRecordingGranted());
    EXPECT_TRUE(model.screenRecordingText().contains("not allowed"));
}

TEST_F(WindowManagementPane, ThePaneShowsInTheSettingsWindow)
{
    auto host = std::make_unique<SettingsWindowHost>();
    ASSERT_TRUE(host->show());
    host->controller()->model()->select(QStringLiteral("windowManagement"));
    test::runUntilIdle();
    QCoreApplication::processEvents();
    QQuickItem* root = host->controller()->window()->rootObject();
    QQuickItem* enable = findItem(root, "enableWindowSwitcher");
    // An ASSERT, because the following lines dereference the item; a missing one ends the test
    // here instead of crashing it.
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(enable->property("text").toString(), "Enable Window Switcher");
    EXPECT_TRUE(enable->property("checked").toBool());
    QQuickItem* minimized = findItem(root, "includesMinimizedWindows");
    ASSERT_NE(minimized, nullptr);
    EXPECT_EQ(minimized->property("text").toString(), "List Minimized Windows in Switcher & Previews");
    QQuickItem* reset = findItem(root, "resetShortcutButton");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->property("text").toString(), "Reset");
    QQuickItem* refused = findItem(root, "shortcutRefused");
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->isVisible()) << "the shortcut is Palvo's";

    // Once the desktop refuses it, the pane says so below the recorder.
    auto hotKeys = std::make_shared<SimGlobalHotKeys>();
    // The double arrives when the window is already open, so the service is told to register again
    // and meets the refusal. The item found earlier is then expected to become visible in place.
    Platform::install<GlobalHotKeys>(hotKeys);
    hotKeys->refuse(48, GlobalHotKeys::optionKey);
    WindowSwitcherService::shared().updateHotKey();
    test::runUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(refused->isVisible());
    EXPECT_TRUE(refused->property("text").toString().startsWith("The desktop keeps ⌥Tab for itself"));
    EXPECT_TRUE(findItem(root, "recordButton")->property("font").value<QFont>().strikeOut());
    // Closes the window before the fixture goes and lets the work this leaves behind run. The item
    // pointers found above must not be used after this.
    host.reset();
    test::runUntilIdle();
}

} // namespace

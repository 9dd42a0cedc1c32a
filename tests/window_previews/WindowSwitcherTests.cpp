/*
 * Presses the global shortcut of the shared window switcher on a simulated desktop and checks what
 * it publishes: whether it is presented, its entries, the selected index and the focus preview.
 * The fixture installs a desktop before each test and keeps that desktop and its hot keys, so a
 * test can send a press and then look at the windows it affected. Every test fetches the switcher
 * before its first press. Presses, preferences and time take effect through the run loop, so a
 * test that adds a step should let the loop go idle before reading the result.
 */
#include "window_previews/WindowSwitcherService.h"

#include "foundation/Log.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimGlobalHotKeys.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/SwitcherDesktop.h"
#include "tests/support/TestWorld.h"
#include "window_previews/WindowSwitcherViewModel.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Must match the key the switcher registers while the shortcut preference is left alone, because
// pressShortcut() sends it together with the option key. The first test pins that pair.
constexpr std::uint16_t tabKey = 48;

class WindowSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const SwitcherDesktop world = SwitcherDesktop::install();
        desktop = world.desktop;
        hotKeys = world.hotKeys;
    }

    WindowSwitcherService& switcher() { return WindowSwitcherService::shared(); }
    // Returns only once the run loop is idle, so a test can read the entries and the index
    // straight after the press.
    void pressShortcut()
    {
        hotKeys->press(tabKey, GlobalHotKeys::optionKey);
        runUntilIdle();
    }
    QStringList entryTitles() const
    {
        QStringList titles;
        for (const auto& w : WindowSwitcherService::shared().entries().get())
            titles.append(w.windowTitle);
        return titles;
    }
    // The index goes straight into at(), so this needs a list that is not empty and a selection
    // inside it.
    QString selectedTitle() const { return WindowSwitcherService::shared().entries().get().at(WindowSwitcherService::shared().selectedIndex().get()).windowTitle; }
    // Relies on the registry listing the front window first, and on there being at least one
    // window.
    QString frontWindow() const { return WindowRegistry::shared().windows().get().first().windowTitle; }

    std::shared_ptr<SimDesktop> desktop;
    std::shared_ptr<SimGlobalHotKeys> hotKeys;
};

TEST_F(WindowSwitcherTest, TheShortcutFollowsTheSettingsAndARefusedOneLeavesNoHotKey)
{
    // Nothing is pressed here: fetching the shared service is all that happens before its hot key
    // is expected to be registered.
    switcher();
    EXPECT_TRUE(switcher().isHotKeyRegistered());
    EXPECT_EQ(hotKeys->registered(), (QList<SimGlobalHotKeys::Combination> { { tabKey, GlobalHotKeys::optionKey } }));

    PalvoPreferences::shared().enablesWindowSwitcher.set(false);
    runUntilIdle();
    EXPECT_FALSE(switcher().isHotKeyRegistered());
    EXPECT_TRUE(hotKeys->registered().isEmpty());

    // The refusal and the log capture are in place before the shortcut changes, and the shortcut
    // changes before the switcher is turned back on, so the refused combination is the one it
    // meets when it is enabled.
    hotKeys->refuse(tabKey, GlobalHotKeys::controlKey);
    LogCapture log;
    PalvoPreferences::shared().windowSwitcherShortcut.set(KeyboardShortcut { tabKey, KeyboardShortcut::controlFlag });
    PalvoPreferences::shared().enablesWindowSwitcher.set(true);
    runUntilIdle();
    EXPECT_FALSE(switcher().isHotKeyRegistered());
    EXPECT_FALSE(log.messages("WindowSwitcher").filter("refused").isEmpty());
}

TEST_F(WindowSwitcherTest, PressesOpenOnTheNextWindowCycleAndReleasingFocusesTheSelection)
{
    switcher();
    const QString first = frontWindow();
    pressShortcut();
    ASSERT_TRUE(switcher().isPresented().get());
    EXPECT_EQ(entryTitles().size(), 3) << "minimized windows are listed by default";
    // Of the indexes 0 to 2, opening selects 1. Two more presses give 2 and then 0, and a step of
    // -1 from 0 goes round to 2.
    EXPECT_EQ(switcher().selectedIndex().get(), 1);
    pressShortcut();
    EXPECT_EQ(switcher().selectedIndex().get(), 2);
    pressShortcut();
    EXPECT_EQ(switcher().selectedIndex().get(), 0) << "cycling wraps around";
    switcher().advance(-1);
    EXPECT_EQ(switcher().selectedIndex().get(), 2);
    const QString chosen = selectedTitle();
    // Without a selection that differs from the front window, the last check would pass even if
    // commit() focused nothing.
    ASSERT_NE(chosen, first);
    switcher().commit();
    runUntilIdle();
    EXPECT_FALSE(switcher().isPresented().get());
    EXPECT_EQ(frontWindow(), chosen);
}

TEST_F(WindowSwitcherTest, EscapeClosesWithoutFocusing)
{
    switcher();
    const QString first = frontWindow();
    pressShortcut();
    // The model is given no switcher; it works on the shared one, so the keys it handles show in
    // switcher().
    WindowSwitcherViewModel model;
    EXPECT_TRUE(model.handleKey(Qt::Key_Escape, 0));
    runUntilIdle();
    EXPECT_FALSE(switcher().isPresented().get());
    EXPECT_EQ(frontWindow(), first);
    EXPECT_FALSE(WorkspaceService::shared().hasLiveFocusPreview()) << "closing stops the live preview";
}

TEST_F(WindowSwitcherTest, KeysMoveTheSelectionAndTheActionKeysActOnIt)
{
    switcher();
    pressShortcut();
    WindowSwitcherViewModel model;
    struct Step {
        int key;
        int modifiers;
        int expected;
    };
    // The rows build on each other, starting from index 1 after the opening press: 2, 1, 0, 1.
    // Reordering them changes each expected value.
    const Step steps[] = { { Qt::Key_Tab, 0, 2 }, { Qt::Key_Tab, Qt::ShiftModifier, 1 }, { Qt::Key_Left, 0, 0 }, { Qt::Key_Right, 0, 1 } };
    for (const auto& step : steps) {
        EXPECT_TRUE(model.handleKey(step.key, step.modifiers));
        EXPECT_EQ(model.selectedIndex(), step.expected) << step.key;
    }
    EXPECT_FALSE(model.handleKey(Qt::Key_Q, 0)) << "Q is no action key";

    // Select an open window and zoom, minimize and close it with Z, M and W.
    const int draft = static_cast<int>(entryTitles().indexOf("Draft"));
    // indexOf gives -1 for a missing title, which at() cannot take, so the installed desktop has
    // to contain "Draft".
    switcher().select(draft);
    // The number is kept because it still identifies the window on the desktop after the entry has
    // gone from the list.
    const auto number = *switcher().entries().get().at(draft).cgWindowID;
    const Rect before = desktop->window(number)->setup.frame;
    // Closing comes last because it removes the window the other two keys act on.
    EXPECT_TRUE(model.handleKey(Qt::Key_Z, 0));
    runUntilIdle();
    EXPECT_NE(desktop->window(number)->setup.frame, before);
    EXPECT_TRUE(model.handleKey(Qt::Key_M, 0));
    runUntilIdle();
    EXPECT_TRUE(desktop->window(number)->setup.minimized);
    EXPECT_TRUE(switcher().entries().get().at(draft).isMinimized) << "still listed, now minimized";
    EXPECT_TRUE(model.handleKey(Qt::Key_W, 0));
    runUntilIdle();
    EXPECT_EQ(desktop->window(number), nullptr);
    EXPECT_FALSE(entryTitles().contains("Draft"));
    EXPECT_TRUE(switcher().isPresented().get());
}

TEST_F(WindowSwitcherTest, WithoutMinimizedWindowsOnlyOpenOnesAreListed)
{
    // Set before the switcher is fetched, so the list is built without minimized windows: the
    // three default entries lose "Old" and two remain.
    PalvoPreferences::shared().includesMinimizedWindows.set(false);
    switcher();
    pressShortcut();
    EXPECT_FALSE(entryTitles().contains("Old"));
    EXPECT_EQ(entryTitles().size(), 2);
}

TEST_F(WindowSwitcherTest, TheFocusPreviewShowsTheSelectedWindowsPicture)
{
    switcher();
    pressShortcut();
    // This is the test support's advance, not the switcher's method that moves the selection.
    advance(0.2);
    runUntilIdle();
    EXPECT_FALSE(switcher().focusPreview().get().isNull());
    EXPECT_TRUE(WorkspaceService::shared().hasLiveFocusPreview());

    // Closing first lets the next press open the switcher again under the changed preference,
    // instead of moving the selection of an open one.
    switcher().cancel();
    PalvoPreferences::shared().showsWindowSwitcherFocusPreview.set(false);
    pressShortcut();
    advance(0.2);
    runUntilIdle();
    EXPECT_TRUE(switcher().focusPreview().get().isNull());
    EXPECT_FALSE(WorkspaceService::shared().hasLiveFocusPreview());
}

} // namespace

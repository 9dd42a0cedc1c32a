/*
 * Tests what WindowRegistry does to windows: focusing, minimizing, zooming, closing and setting a
 * frame. A typical test starts the registry on a simulated desktop, takes a window snapshot by
 * title, changes the desktop and then acts on the snapshot. Results are judged by the return
 * value, by the simulated window's state and by the ordered list of requests the desktop received.
 * Whether the run loop is drained between two checks matters, because it separates what an action
 * does at once from what it does later. One further test pins the bytes of the event record used
 * when focusing through the window server.
 */
#include "workspace/WindowRegistry.h"

#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"
#include "tests/workspace/WindowActionTestSupport.h"
#include "workspace/WindowServerEventRecord.h"

#include <gtest/gtest.h>

#include <functional>

using namespace palvo;
using palvo::test::runUntilIdle;

namespace {

class WindowActionsTest : public test::WindowActionTest {
protected:
    // Fixes the service type, so tests get a registry that has settled and a request list that is
    // empty.
    WindowRegistry& start(const SimDesktopBuilder& builder) { return startService<WindowRegistry>(builder); }
};

// A window belongs to the application named before it, so Other has one window and Editor has two.
// That lets a test hide or quit Editor while "Elsewhere" stays.
SimDesktopBuilder editor()
{
    return std::move(SimDesktopBuilder()
                         .app("com.example.other", "Other")
                         .window("Elsewhere", { 600, 300, 400, 300 })
                         .app("com.example.editor", "Editor")
                         .window("Draft", { 100, 100, 600, 400 })
                         .window("Notes", { 200, 150, 600, 400 }));
}

} // namespace

TEST(WindowServerEventRecord, HasTheExactBytes)
{
    for (std::uint8_t phase : { std::uint8_t(1), std::uint8_t(2) }) {
        // Starting from zeros pins the untouched bytes as well: anything else written into the
        // record makes the comparison fail.
        QByteArray expected(248, '\0');
        expected[0x04] = char(0xF8);
        expected[0x08] = char(phase);
        for (int i = 0x20; i <= 0x2F; ++i)
            expected[i] = char(0xFF);
        expected[0x3A] = char(0x10);
        // The window number is stored with its lowest byte first, so 0x12345678 becomes 78 56 34
        // 12 from offset 0x3C on.
        expected[0x3C] = char(0x78);
        expected[0x3D] = char(0x56);
        expected[0x3E] = char(0x34);
        expected[0x3F] = char(0x12);
        EXPECT_EQ(makeKeyWindowEventRecord(0x12345678u, phase), expected) << int(phase);
    }
}

TEST_F(WindowActionsTest, FocusThroughTheWindowServerUnhidesAHiddenApplication)
{
    auto& registry = start(editor());
    const AppWindow notes = tracked("Notes");
    desktop->hide(pid("com.example.editor"));
    runUntilIdle();
    // Empties the request list so that the one compared below begins with the focus itself.
    desktop->clearRequests();

    EXPECT_TRUE(registry.focus(notes));
    EXPECT_EQ(desktop->frontmostPid(), pid("com.example.editor"));
    EXPECT_FALSE(desktop->process(pid("com.example.editor"))->hidden);
    EXPECT_EQ(desktop->process(pid("com.example.editor"))->focusedWindow, *notes.cgWindowID);
    // Compared without draining the run loop, so all four requests, the unhide included, must be
    // made inside focus(). The order counts too.
    EXPECT_EQ(desktop->requests(),
        (QStringList { QString("frontProcess com.example.editor window=%1 options=0x200").arg(*notes.cgWindowID), "raise Notes", "setMain Notes",
            "unhide com.example.editor" }));
    // Stops here on any other count, since the lines below read both entries. The phase 1 record
    // has to come before phase 2.
    ASSERT_EQ(desktop->eventRecordsPosted().size(), 2);
    EXPECT_EQ(desktop->eventRecordsPosted().at(0).record, makeKeyWindowEventRecord(*notes.cgWindowID, 1));
    EXPECT_EQ(desktop->eventRecordsPosted().at(1).record, makeKeyWindowEventRecord(*notes.cgWindowID, 2));
    EXPECT_EQ(desktop->eventRecordsPosted().at(0).psn.lowLongOfPSN, std::uint32_t(pid("com.example.editor")));
}

TEST_F(WindowActionsTest, WithoutAWindowNumberFocusUnminimizesRaisesAndActivatesLater)
{
    auto& registry = start(SimDesktopBuilder(editor())
                               .app("com.example.plain", "Plain")
                               .hidden()
                               .window(SimWindowSetup::titled("Loose", { 0, 25, 300, 300 }).setMinimized().withoutDirectNumber()));
    // The application is made visible while the registry settles, so its window can be looked up
    // by title. It is hidden again below to give focus() something to unhide.
    desktop->unhide(pid("com.example.plain"));
    runUntilIdle();
    const AppWindow loose = tracked("Loose");
    ASSERT_FALSE(loose.cgWindowID) << "minimized windows are not on screen, so nothing matches";
    desktop->hide(pid("com.example.plain"));
    runUntilIdle();
    desktop->clearRequests();

    // With no window number the focus cannot go through the window server, so it works on the
    // window's element and activates the application afterwards.
    EXPECT_TRUE(registry.focus(loose));
    EXPECT_FALSE(simWindow("Loose").setup.minimized);
    // Only these two requests belong to the call itself. The unhide and the activation appear
    // after the loop has run, which is why the next check skips the first two entries with mid(2).
    EXPECT_EQ(desktop->requests(), (QStringList { "setMinimized Loose false", "raise Loose" }));
    runUntilIdle();
    EXPECT_EQ(desktop->requests().mid(2), (QStringList { "unhide com.example.plain", "activate com.example.plain options=0" }));
    EXPECT_EQ(desktop->frontmostPid(), pid("com.example.plain"));
}

TEST_F(WindowActionsTest, FocusFallsBackWhenTheWindowServerRefusesOrIsMissing)
{
    struct Case {
        std::function<void(SimDesktop&)> arrange;
        int expectedOpens; // of the window server's library after two focuses
    };
    const QList<Case> cases {
        { [](SimDesktop& d) { d.setWindowServerRefusesFrontProcess(true); }, 1 },
        { [](SimDesktop& d) { d.setNativeLibraryAvailable(SimDesktop::kSkyLightPath, false); }, 2 },              // a failed open is tried again
        { [](SimDesktop& d) { d.setNativeSymbolAvailable("_SLPSSetFrontProcessWithOptions", false); }, 1 },        // a missing function is not
    };
    for (const auto& c : cases) {
        // Each row needs a registry and a desktop of its own; otherwise the open count and the
        // requests of the row before would leak into it.
        SharedInstances::resetForTesting();
        Platform::resetForTesting();
        auto& registry = start(editor());
        // Has to follow start(), which installs the desktop that arrange changes.
        c.arrange(*desktop);
        const AppWindow draft = tracked("Draft");
        EXPECT_TRUE(registry.focus(draft));
        // The second focus tells a remembered result from a repeated attempt: the expected open
        // count is 1 when the first outcome is kept and 2 when opening is tried again.
        EXPECT_TRUE(registry.focus(draft));
        runUntilIdle();
        EXPECT_TRUE(desktop->requests().contains("raise Draft"));
        EXPECT_TRUE(desktop->requests().contains("activate com.example.editor options=0"));
        // In all three cases the window server route is given up before any event record is
        // posted.
        EXPECT_TRUE(desktop->eventRecordsPosted().isEmpty());
        EXPECT_EQ(desktop->nativeLibraryOpenCount(SimDesktop::kSkyLightPath), c.expectedOpens);
    }
}

TEST_F(WindowActionsTest, AFailedRaiseMakesTheFocusFail)
{
    // Being minimized and without a direct number keeps the window off the window server route, so
    // the refused raise decides the result.
    auto& registry = start(SimDesktopBuilder().app("com.example.one", "One").window(SimWindowSetup::titled("Stiff").refusingRaise().withoutDirectNumber().setMinimized()));
    EXPECT_FALSE(registry.focus(tracked("Stiff")));
}

TEST_F(WindowActionsTest, WithoutAccessibilityActionsAskForItAndDoNothing)
{
    struct Case {
        const char* name;
        std::function<bool(WindowRegistry&, const AppWindow&)> act;
        QString reason;
    };
    const QList<Case> cases {
        { "focus", [](WindowRegistry& r, const AppWindow& w) { return r.focus(w); }, "Allow Palvo in Privacy & Security so it can perform focus app windows." },
        { "minimize", [](WindowRegistry& r, const AppWindow& w) { return r.minimize(w); }, "Allow Palvo in Privacy & Security so it can perform minimize app windows." },
        { "close", [](WindowRegistry& r, const AppWindow& w) { return r.close(w); }, "Allow Palvo in Privacy & Security so it can perform close app windows." },
        { "zoom", [](WindowRegistry& r, const AppWindow& w) { return r.zoom(w); }, "Allow Palvo in Privacy & Security so it can perform zoom app windows." },
    };
    auto& registry = start(editor());
    const AppWindow draft = tracked("Draft");
    const Rect before = simWindow("Draft").setup.frame;
    // Taken away only after the snapshot, so the actions start from a window that was tracked
    // while access was still granted.
    desktop->setPermission(Permission::accessibility, PermissionStatus::denied);
    runUntilIdle();
    for (const auto& c : cases) {
        // Alerts pile up over the rows, so each row checks that it added exactly one.
        const auto shown = desktop->alertsShown().size();
        EXPECT_FALSE(c.act(registry, draft)) << c.name;
        runUntilIdle();
        ASSERT_EQ(desktop->alertsShown().size(), shown + 1) << c.name;
        EXPECT_EQ(desktop->alertsShown().last().messageText, "Accessibility is required");
        EXPECT_EQ(desktop->alertsShown().last().informativeText, c.reason);
    }
    EXPECT_FALSE(registry.setFrame(draft, { 0, 25, 10, 10 }));
    // An alert would show up only once the loop has run, so the count is read after draining it.
    // It must still equal the four rows above.
    runUntilIdle();
    EXPECT_EQ(desktop->alertsShown().size(), cases.size()) << "setting a frame fails silently";
    EXPECT_EQ(simWindow("Draft").setup.frame, before);
    EXPECT_FALSE(simWindow("Draft").setup.minimized);
}

TEST_F(WindowActionsTest, CloseUsesTheCloseButtonWhenTheWindowCannotCloseItself)
{
    auto& registry = start(SimDesktopBuilder()
                               .app("com.example.one", "One")
                               .window(SimWindowSetup::titled("Self").withCloseAction())
                               .window(SimWindowSetup::titled("Button"))
                               .window(SimWindowSetup::titled("Stuck").withoutCloseButton()));
    EXPECT_TRUE(registry.close(tracked("Self")));
    EXPECT_TRUE(registry.close(tracked("Button")));
    EXPECT_FALSE(registry.close(tracked("Stuck")));
    // Each close asks the window first. "Button" cannot close itself, so its button is pressed
    // next; "Stuck" has no button either, so no press follows and the call fails.
    EXPECT_EQ(desktop->requests(), (QStringList { "close Self", "close Button", "press close button Button", "close Stuck" }));
    EXPECT_FALSE(desktop->windowTitled("Self"));
    EXPECT_FALSE(desktop->windowTitled("Button"));
    EXPECT_TRUE(desktop->windowTitled("Stuck"));
}

TEST_F(WindowActionsTest, ZoomPressesTheZoomButton)
{
    auto& registry = start(SimDesktopBuilder().app("com.example.one", "One").window("Zoomable", { 100, 100, 300, 200 }).window(SimWindowSetup::titled("Fixed").withoutZoomButton()));
    EXPECT_TRUE(registry.zoom(tracked("Zoomable")));
    // The stale element test expects the same frame after a zoom, so a change to what the
    // simulated zoom does affects both.
    EXPECT_EQ(simWindow("Zoomable").setup.frame, Rect(0, 25, 1440, 875));
    EXPECT_FALSE(registry.zoom(tracked("Fixed")));
}

TEST_F(WindowActionsTest, SetFrameTriesPositionAndSizeAndSucceedsOnlyWithBoth)
{
    auto& registry = start(SimDesktopBuilder().app("com.example.one", "One").window("Free", { 0, 25, 300, 300 }).window(SimWindowSetup::titled("Fixed", { 0, 25, 300, 300 }).refusingSize()));
    EXPECT_TRUE(registry.setFrame(tracked("Free"), { 10, 40, 500, 400 }));
    EXPECT_EQ(simWindow("Free").setup.frame, Rect(10, 40, 500, 400));
    EXPECT_FALSE(registry.setFrame(tracked("Fixed"), { 10, 40, 500, 400 }));
    // A false result does not mean the window is unchanged: here it moved from (0, 25) to (10, 40)
    // and kept its 300 by 300 size.
    EXPECT_EQ(simWindow("Fixed").setup.frame, Rect(10, 40, 300, 300)) << "the position was still set";
}

TEST_F(WindowActionsTest, AStaleElementIsReplacedByTheWindowWithTheSameNumber)
{
    struct Case {
        const char* name;
        std::function<bool(WindowRegistry&, const AppWindow&)> act;
        // Finds the window by number, because the number stays the same when the element is
        // replaced.
        std::function<bool(const SimDesktop&, std::uint32_t)> done;
    };
    const QList<Case> cases {
        { "focus", [](WindowRegistry& r, const AppWindow& w) { return r.focus(w); },
            [](const SimDesktop& d, std::uint32_t n) { return d.process(d.window(n)->pid)->focusedWindow == n; } },
        { "minimize", [](WindowRegistry& r, const AppWindow& w) { return r.minimize(w); },
            [](const SimDesktop& d, std::uint32_t n) { return d.window(n)->setup.minimized; } },
        { "zoom", [](WindowRegistry& r, const AppWindow& w) { return r.zoom(w); },
            [](const SimDesktop& d, std::uint32_t n) { return d.window(n)->setup.frame == Rect(0, 25, 1440, 875); } },
        { "close", [](WindowRegistry& r, const AppWindow& w) { return r.close(w); },
            [](const SimDesktop& d, std::uint32_t n) { return d.window(n) == nullptr; } },
    };
    for (const auto& c : cases) {
        // The actions leave the window minimized, zoomed or gone, so every row starts from a new
        // desktop and registry.
        SharedInstances::resetForTesting();
        Platform::resetForTesting();
        auto& registry = start(editor());
        const AppWindow stale = tracked("Notes");
        const std::uint32_t number = *stale.cgWindowID;
        desktop->recreateWindowElement(number); // the registry has not heard of it yet
        // Makes sure the snapshot really holds an outdated element, or the action could succeed
        // without replacing it. The loop is not run before the action, since that could let the
        // registry catch up by itself.
        ASSERT_NE(desktop->elementOf(number), stale.element);
        EXPECT_TRUE(c.act(registry, stale)) << c.name;
        EXPECT_TRUE(c.done(*desktop, number)) << c.name;
    }
}

TEST_F(WindowActionsTest, AWindowOfAnApplicationThatQuitHasNoLiveElement)
{
    auto& registry = start(editor());
    const AppWindow draft = tracked("Draft");
    // The loop is not drained after this, so the registry finds out through the calls below that
    // the application has quit.
    desktop->terminate(pid("com.example.editor"));
    EXPECT_FALSE(registry.liveElement(draft));
    // Fails for want of an element to act on, not for want of permission.
    EXPECT_FALSE(registry.minimize(draft));
    QStringList titles;
    for (const auto& window : registry.windows().get())
        titles.append(window.windowTitle);
    // "Elsewhere" belongs to the other application, so it has to survive while both Editor windows
    // go.
    EXPECT_EQ(titles, QStringList { "Elsewhere" }) << "the read on the way removed the application's windows";
}

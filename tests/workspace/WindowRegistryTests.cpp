/*
 * Drives a simulated desktop and checks the window list, the observed processes and the preview
 * invalidations that the shared WindowRegistry derives from it. A test builds a desktop, hands it
 * to start(), changes it and then calls runUntilIdle(), because what the registry hears from the
 * desktop arrives when the queued work runs. Direct calls such as moveToFront() and mergeWindows()
 * take effect at once and are checked without that step. Waiting times pass through advance(), in
 * seconds of simulated time, so a delay can be checked just before and just after its end.
 */
#include "workspace/WindowRegistry.h"

#include "app/services/PermissionsService.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::advance;
using palvo::test::runUntilIdle;

namespace {

class WindowRegistryTest : public ::testing::Test {
protected:
    // Null until start() has run; number(), element(), pid() and idOf() dereference it and must
    // not be called earlier.
    std::shared_ptr<SimDesktop> desktop;

    // The desktop is installed before the registry is asked for, because the registry takes its
    // applications and permissions from there. The queue is emptied before the two sinks are
    // attached, so the first reading is neither counted nor recorded as an invalidation.
    WindowRegistry& start(const SimDesktopBuilder& builder)
    {
        desktop = builder.install();
        auto& registry = WindowRegistry::shared();
        runUntilIdle();
        publications = 0;
        // dropFirst() leaves out the first value this subscription receives, so the counter stands
        // for later lists alone.
        subscription = registry.windows().publisher().dropFirst().sink([this](const QList<AppWindow>&) { ++publications; });
        invalidationSubscription = registry.previewInvalidations().sink([this](const QString& id) { invalidations.append(id); });
        return registry;
    }

    // Titles come from the registry, in its own order, so comparing them checks the places of the
    // windows as well as their presence.
    QStringList titles() const
    {
        QStringList result;
        for (const auto& window : WindowRegistry::shared().windows().get())
            result.append(window.windowTitle);
        return result;
    }

    // The title must be one the desktop holds at this moment, spelled exactly as it was set there,
    // because the optional is dereferenced unchecked. The registry may show a trimmed or replaced
    // title for the same window.
    std::uint32_t number(const QString& title) const { return *desktop->windowTitled(title); }
    AXElement element(const QString& title) const { return desktop->elementOf(number(title)); }
    std::int32_t pid(const QString& bundle) const { return *desktop->pidOf(bundle); }
    QString idOf(const QString& title) const { return previewIdentifier(element(title)); }

    int publications = 0;
    QStringList invalidations;
    // Both subscriptions are declared after the counter and the list their sinks write to, so they
    // are destroyed before them.
    Cancellable subscription;
    Cancellable invalidationSubscription;
};

// window() adds to the application named last: One owns A and B, Two owns C. The tests below
// depend on this order.
SimDesktopBuilder twoApps()
{
    return std::move(SimDesktopBuilder()
                         .app("com.example.one", "One")
                         .window("A", { 0, 25, 600, 400 })
                         .window("B", { 40, 60, 600, 400 })
                         .app("com.example.two", "Two")
                         .window("C", { 80, 90, 600, 400 }));
}

} // namespace

TEST_F(WindowRegistryTest, TheFirstReadingListsApplicationsInWorkspaceOrder)
{
    auto& registry = start(twoApps());
    EXPECT_TRUE(registry.observationsActive());
    // Applications come in the order they were added, and within one application its windows do: A
    // and B of One, then C of Two.
    EXPECT_EQ(titles(), (QStringList { "A", "B", "C" }));
    EXPECT_EQ(registry.observedProcesses(), (QList<std::int32_t> { pid("com.example.one"), pid("com.example.two") }));
}

TEST_F(WindowRegistryTest, ObservesOnlyWhileAccessibilityIsGranted)
{
    // An undecided permission counts the same as a refused one: nothing is observed and the list
    // stays empty.
    auto& registry = start(SimDesktopBuilder(twoApps()).accessibility(PermissionStatus::notDetermined));
    EXPECT_FALSE(registry.observationsActive());
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_TRUE(registry.observedProcesses().isEmpty());

    desktop->setPermission(Permission::accessibility, PermissionStatus::granted);
    runUntilIdle();
    EXPECT_EQ(titles(), (QStringList { "A", "B", "C" }));

    desktop->setPermission(Permission::accessibility, PermissionStatus::denied);
    runUntilIdle();
    EXPECT_FALSE(registry.observationsActive());
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_TRUE(registry.observedProcesses().isEmpty());

    // D opens while nothing is observed, so no notification can bring it in; the reading that
    // follows the new grant has to find it. That reading puts D ahead of A and B, the older
    // windows of the same application.
    desktop->openWindow(pid("com.example.one"), SimWindowSetup::titled("D"));
    desktop->setPermission(Permission::accessibility, PermissionStatus::granted);
    runUntilIdle();
    EXPECT_EQ(titles(), (QStringList { "D", "A", "B", "C" })) << "observation starts again any number of times";
}

TEST_F(WindowRegistryTest, IgnoredApplicationsAndPalvoItselfAreNeverObserved)
{
    // Palvo is given the regular activation policy, so that it cannot be missing from the result
    // merely for being a background process.
    auto& registry = start(SimDesktopBuilder()
                               .ownActivationPolicy(ActivationPolicy::regular)
                               .app("com.apple.notificationcenterui", "Notification Center")
                               .window("Banner")
                               .app("com.apple.WindowManager", "WindowManager")
                               .window("Stage")
                               .app("com.example.one", "One")
                               .window("A"));
    EXPECT_EQ(titles(), QStringList { "A" });
    EXPECT_EQ(registry.observedProcesses(), QList<std::int32_t> { pid("com.example.one") });

    // Hiding, unhiding and a change of space are events that make the registry read windows again,
    // so each is a chance for the banner to slip in. The second that follows is longer than the
    // 0.18 s wait before a reconciliation.
    const auto banner = pid("com.apple.notificationcenterui");
    desktop->hide(banner);
    desktop->unhide(banner);
    desktop->switchToSpace(1);
    runUntilIdle();
    advance(1);
    EXPECT_EQ(titles(), QStringList { "A" });
}

TEST_F(WindowRegistryTest, FocusMovesAWindowToTheFrontOnce)
{
    auto& registry = start(twoApps());
    // B moves ahead of A and keeps its distance from nothing else: A and C stay in their earlier
    // order behind it.
    desktop->raiseWindow(number("B"));
    runUntilIdle();
    EXPECT_EQ(titles(), (QStringList { "B", "A", "C" }));
    EXPECT_EQ(registry.lastFocusedWindowID(pid("com.example.one")), WindowID { element("B") });
    const int before = publications;

    // B is already first and already the last focused window, so this call would leave an equal
    // list.
    registry.moveToFront(element("B"), pid("com.example.one"));
    EXPECT_EQ(publications, before) << "a focus of the window already in front publishes nothing";
}

TEST_F(WindowRegistryTest, AnotherReferenceToATrackedWindowIsFoundByItsNumber)
{
    auto& registry = start(twoApps());
    const AXElement original = element("B");
    // The window keeps its number but gets a new element, while the registry still holds the old
    // one. Running the queue here would tell the registry of the change and defeat the purpose of
    // the test.
    desktop->recreateWindowElement(number("B")); // notifications not delivered yet
    const AXElement fresh = element("B");
    // With equal elements the lookup would succeed directly and the fallback to the window number
    // would go untested.
    ASSERT_NE(fresh, original);

    // The unknown element is traced to B through its number. The entry moves as it is, so the
    // element stored in the list remains the original.
    registry.moveToFront(fresh, pid("com.example.one"));
    EXPECT_EQ(titles(), (QStringList { "B", "A", "C" }));
    EXPECT_EQ(registry.windows().get().first().element, original) << "moved without reading the application again";
}

TEST_F(WindowRegistryTest, HidingRemovesWindowsAndUnhidingAppendsThem)
{
    start(twoApps());
    desktop->hide(pid("com.example.one"));
    runUntilIdle();
    EXPECT_EQ(titles(), QStringList { "C" });

    // The list passes through three states: C alone, then C, A, B once the windows are appended,
    // then A, C, B when the focused window A goes to the front.
    desktop->unhide(pid("com.example.one"));
    runUntilIdle();
    // Read again and appended; then the shown application's focused window comes first.
    EXPECT_EQ(titles(), (QStringList { "A", "C", "B" }));
}

TEST_F(WindowRegistryTest, InvalidatesTheWindowThatLostFocusAndAResizedWindow)
{
    start(twoApps());
    desktop->raiseWindow(number("B"));
    runUntilIdle();
    EXPECT_TRUE(invalidations.isEmpty()) << "no window was known to have focus before";

    // Focus passes from B to A, and it is B, the window left behind, whose preview is invalidated.
    // The first raise had no such predecessor and therefore invalidated nothing.
    desktop->raiseWindow(number("A"));
    runUntilIdle();
    EXPECT_EQ(invalidations, QStringList { idOf("B") });

    invalidations.clear();
    // Going from 600 x 400 to 700 x 500 invalidates the preview although C never had focus. The
    // origin stays at 80, 90, and C stays last in the list.
    desktop->resizeWindow(number("C"), { 700, 500 });
    runUntilIdle();
    EXPECT_EQ(invalidations, QStringList { idOf("C") });
    EXPECT_EQ(WindowRegistry::shared().windows().get().last().frame, Rect(80, 90, 700, 500));

    invalidations.clear();
    // The new origin must still reach the list: the frame becomes 10, 30 with the size from the
    // previous step, even though no preview is invalidated.
    desktop->moveWindow(number("C"), { 10, 30 });
    runUntilIdle();
    EXPECT_TRUE(invalidations.isEmpty()) << "moving changes no picture";
    EXPECT_EQ(WindowRegistry::shared().windows().get().last().frame, Rect(10, 30, 700, 500));
}

TEST_F(WindowRegistryTest, ClosingRemovesExactlyThatWindow)
{
    start(twoApps());
    desktop->closeWindow(number("B"));
    runUntilIdle();
    EXPECT_EQ(titles(), (QStringList { "A", "C" }));
}

TEST_F(WindowRegistryTest, MinimizingReadsTheApplicationAgainInPlace)
{
    start(twoApps());
    // A minimized window stays in the list. Here A falls behind B only because B takes the focus;
    // minimizedWindows() then finds A by its state, not by its place.
    desktop->minimizeWindow(number("A"));
    runUntilIdle();
    EXPECT_EQ(titles(), (QStringList { "B", "A", "C" })) << "B took focus and moved to the front";
    EXPECT_EQ(WindowRegistry::shared().minimizedWindows().size(), 1);
    EXPECT_EQ(WindowRegistry::shared().minimizedWindows().first().windowTitle, "A");
}

TEST_F(WindowRegistryTest, TitleChangesUpdateInPlaceAndBlankTitlesShowTheName)
{
    start(twoApps());
    desktop->setWindowTitle(number("B"), QStringLiteral("  Renamed  "));
    runUntilIdle();
    EXPECT_EQ(titles(), (QStringList { "A", "Renamed", "C" }));

    // The desktop keeps the title with its spaces, so the lookup needs them too, whereas the
    // registry shows it trimmed. A title of nothing but white space trims to empty, and the
    // application's name, One, takes its place.
    desktop->setWindowTitle(*desktop->windowTitled("  Renamed  "), QStringLiteral(" \n "));
    runUntilIdle();
    EXPECT_EQ(titles(), (QStringList { "A", "One", "C" }));
}

TEST_F(WindowRegistryTest, LaunchedApplicationsAreObservedAndReadOnALaterTurn)
{
    auto& registry = start(SimDesktopBuilder(twoApps()).installedApp("com.example.new", "New").launchWindow(SimWindowSetup::titled("Fresh")));
    // The process identifier is available at once, but the observer and the window are checked
    // after the queue has run.
    const auto launched = desktop->launch("com.example.new");
    runUntilIdle();
    EXPECT_TRUE(registry.observedProcesses().contains(launched));
    EXPECT_TRUE(titles().contains("Fresh"));

    desktop->terminate(launched);
    runUntilIdle();
    EXPECT_FALSE(registry.observedProcesses().contains(launched));
    EXPECT_FALSE(titles().contains("Fresh"));
}

TEST_F(WindowRegistryTest, AChangeOfSpaceReadsEverythingAgain)
{
    // Far lies on the second space and is therefore missing from the first reading. After the
    // switch the list is replaced, not extended: A, B and C are on the space that was left, and
    // they disappear.
    start(SimDesktopBuilder(twoApps()).spaces(2).app("com.example.three", "Three").window(SimWindowSetup::titled("Far").onSpace(2)));
    EXPECT_FALSE(titles().contains("Far"));
    desktop->switchToSpace(2);
    runUntilIdle();
    EXPECT_EQ(titles(), QStringList { "Far" });
}

TEST_F(WindowRegistryTest, AProcessWithoutObserverAppearsAtTheNextCompleteReading)
{
    // A failed observer keeps the process out of observedProcesses(), but not its windows out of
    // the list, since a complete reading does not depend on notifications.
    auto& registry = start(SimDesktopBuilder(twoApps()).spaces(2).app("com.example.mute", "Mute").observerFails().window("Quiet"));
    EXPECT_FALSE(registry.observedProcesses().contains(pid("com.example.mute")));
    EXPECT_TRUE(titles().contains("Quiet"));

    desktop->openWindow(pid("com.example.mute"), SimWindowSetup::titled("Unheard"));
    runUntilIdle();
    EXPECT_FALSE(titles().contains("Unheard"));

    // Leaving the space and coming back causes the complete reading that finds Unheard. No
    // simulated time passes in this test, so the delayed reconciliation cannot be what finds it.
    desktop->switchToSpace(2);
    desktop->switchToSpace(1);
    runUntilIdle();
    EXPECT_TRUE(titles().contains("Unheard"));
}

TEST_F(WindowRegistryTest, ReconcilesWithScreenCaptureOnceAfterTheLastReplacement)
{
    start(SimDesktopBuilder(twoApps()).app("com.example.mute", "Mute").observerFails().window("Quiet"));
    desktop->openWindow(pid("com.example.mute"), SimWindowSetup::titled("Unheard"));
    runUntilIdle();

    desktop->openWindow(pid("com.example.one"), SimWindowSetup::titled("D")); // replaces One's windows
    runUntilIdle();
    advance(0.1);
    desktop->openWindow(pid("com.example.two"), SimWindowSetup::titled("E")); // and Two's: the wait starts again
    runUntilIdle();
    // By now 0.27 s have passed since D but 0.17 s since E. No request yet shows that the second
    // replacement restarted the wait of 0.18 s instead of letting the first one run out.
    advance(0.17);
    EXPECT_FALSE(titles().contains("Unheard"));
    EXPECT_EQ(desktop->shareableContentRequestCount(), 0);

    // This step completes 0.18 s after E. The count of 1 also shows that the two replacements
    // share a single request.
    advance(0.01);
    EXPECT_EQ(desktop->shareableContentRequestCount(), 1);
    EXPECT_TRUE(titles().contains("Unheard")) << "more windows on screen than tracked: read again";
}

TEST_F(WindowRegistryTest, NoReconciliationWithoutScreenCapture)
{
    auto& registry = start(SimDesktopBuilder(twoApps()).screenCapture(PermissionStatus::denied));
    desktop->openWindow(pid("com.example.one"), SimWindowSetup::titled("D"));
    runUntilIdle();
    // The wait is not even started, so there is nothing that would later have to discover the
    // missing permission.
    EXPECT_FALSE(registry.hasPendingReconciliation());
    advance(1);
    EXPECT_EQ(desktop->shareableContentRequestCount(), 0);
}

TEST_F(WindowRegistryTest, StoppingObservationDropsAPendingReconciliation)
{
    auto& registry = start(twoApps());
    desktop->openWindow(pid("com.example.one"), SimWindowSetup::titled("D"));
    runUntilIdle();
    // Without a wait in progress the rest of the test would pass for the wrong reason.
    ASSERT_TRUE(registry.hasPendingReconciliation());

    desktop->setPermission(Permission::accessibility, PermissionStatus::denied);
    runUntilIdle();
    advance(1);
    EXPECT_FALSE(registry.hasPendingReconciliation());
    EXPECT_EQ(desktop->shareableContentRequestCount(), 0);
    EXPECT_TRUE(titles().isEmpty()) << "nothing refills the list while observation is off";
}

TEST_F(WindowRegistryTest, MergeKeepsPlacesRefreshesValuesAndAppendsNewWindows)
{
    auto& registry = start(twoApps());
    auto list = registry.windows().get();
    AppWindow b = list.at(1);
    b.windowTitle = "B2";
    // The stranger is a copy of A with another element. If windows were matched by their other
    // values, it would take A's place instead of being appended.
    AppWindow stranger = list.at(0);
    stranger.element = AXElement(99999, 1);
    stranger.windowTitle = "New";

    // From A, B, C the merge drops A, which is not in the new list, keeps B and C in their old
    // places and appends the stranger, although it was passed first. B is passed twice and still
    // appears once, with its new title.
    registry.mergeWindows({ stranger, list.at(2), b, b });
    EXPECT_EQ(titles(), (QStringList { "B2", "C", "New" }));
    const int before = publications;
    registry.mergeWindows(registry.windows().get());
    EXPECT_EQ(publications, before) << "an equal result publishes nothing";
}

TEST_F(WindowRegistryTest, QueriesSelectByBundleMinimizedAndPreviewSize)
{
    // Narrow fails on its width of 99. Tall has an Accessibility frame 400 high but window server
    // bounds only 99 high, and those bounds decide. Unnumbered gives no window number itself, and
    // its window server name and bounds match neither its title nor its frame.
    auto& registry = start(SimDesktopBuilder()
                               .app("com.example.one", "One")
                               .window("Big", { 0, 25, 600, 400 })
                               .window("Narrow", { 0, 25, 99, 400 })
                               .window(SimWindowSetup::titled("Tall", { 0, 25, 600, 400 }).withWindowServerBounds({ 0, 25, 600, 99 }))
                               .window(SimWindowSetup::titled("Folded", { 0, 25, 600, 400 }).setMinimized())
                               .window(SimWindowSetup::titled("Unnumbered", { 0, 25, 600, 400 })
                                           .setMinimized()
                                           .withoutDirectNumber()
                                           .withWindowServerName("zzz")
                                           .withWindowServerBounds({ 1, 1, 1, 1 }))
                               .app("com.example.two", "Two")
                               .window("Other", { 0, 25, 600, 400 }));
    auto names = [](const QList<AppWindow>& windows) {
        QStringList result;
        for (const auto& w : windows)
            result.append(w.windowTitle);
        return result;
    };
    EXPECT_EQ(names(registry.windowsForBundleIdentifier("com.example.two")), QStringList { "Other" });
    // Minimized windows are listed whether or not a number can be found for them, which is why
    // Unnumbered is here but missing from the last query below.
    EXPECT_EQ(names(registry.minimizedWindows()), (QStringList { "Folded", "Unnumbered" }));
    EXPECT_EQ(names(registry.visibleWindows()), (QStringList { "Big", "Other" }));
    EXPECT_EQ(names(registry.windowsIncludingMinimized(false)), (QStringList { "Big", "Other" }));
    EXPECT_EQ(names(registry.windowsIncludingMinimized(true)), (QStringList { "Big", "Folded", "Other" }));
}

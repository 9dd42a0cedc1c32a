/*
 * Builds small simulated desktops and checks them from two sides: through the services
 * Platform::get hands out, such as Workspace, Accessibility and WindowServer, and through the
 * SimDesktop object itself. A chain of builder calls describes the world, where a modifier such as
 * hidden or badge belongs to the application named before it, and install puts that world in
 * place. A test then changes something on one side and reads the result on the other. Workspace
 * events are delivered on later turns of the loop, so tests that watch them call runUntilIdle
 * between the action and the check.
 */
#include "platform/sim/SimDesktopBuilder.h"

#include "foundation/UserDefaults.h"
#include "platform/NativeLibraries.h"
#include "platform/Platform.h"
#include "platform/SystemDockControl.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::runUntilIdle;

namespace {

// Subscribes to seven kinds of event and appends them to one list in the order of delivery, so
// tests can compare whole sequences. The callbacks hold a reference to the list, so no event may
// be delivered once it is gone. The tokens go to the caller, who decides how long the
// subscriptions are held.
QList<WorkspaceNotification> record(Workspace& workspace, std::vector<Cancellable>& tokens, QList<WorkspaceEvent>& events)
{
    QList<WorkspaceNotification> names { WorkspaceNotification::didLaunchApplication, WorkspaceNotification::didTerminateApplication,
        WorkspaceNotification::didHideApplication, WorkspaceNotification::didUnhideApplication, WorkspaceNotification::didActivateApplication,
        WorkspaceNotification::didDeactivateApplication, WorkspaceNotification::activeSpaceDidChange };
    for (auto name : names)
        tokens.push_back(workspace.addObserver(name, [&events](const WorkspaceEvent& event) { events.append(event); }));
    return names;
}

// Turns events into short texts such as "launch com.example.two". The word is looked up by the
// numeric value of the event's name, so the text list must keep the order of the enumerators. An
// event without an application, or with one that has no bundle identifier, gives the word alone,
// as "space" does.
QStringList names(const QList<WorkspaceEvent>& events)
{
    static const QStringList text { "launch", "terminate", "hide", "unhide", "activate", "deactivate", "space" };
    QStringList result;
    for (const auto& event : events)
        result.append(text.at(static_cast<int>(event.name)) + (event.application && event.application->bundleIdentifier ? " " + *event.application->bundleIdentifier : QString()));
    return result;
}

} // namespace

TEST(SimDesktopBuilder, DefaultWorldHasAScreenPalvoAndTheSystemDock)
{
    // Nothing is declared here, so what the checks find is what the builder supplies by itself.
    // Other tests count on it, for example on the Dock's window turning up in window lists.
    auto desktop = SimDesktopBuilder().install();
    auto& workspace = Platform::get<Workspace>();

    ASSERT_EQ(Platform::get<Screens>().screens().size(), 1);
    EXPECT_EQ(Platform::get<Screens>().screens().first().frame, Rect(0, 0, 1440, 900));
    EXPECT_EQ(workspace.mainBundleIdentifier(), QStringLiteral("verinalt.Palvo"));
    auto own = workspace.runningApplication(workspace.currentProcessIdentifier());
    // The process is dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(own);
    EXPECT_EQ(own->activationPolicy, ActivationPolicy::accessory);
    EXPECT_EQ(workspace.runningApplications(QStringLiteral("com.apple.dock")).size(), 1);
    EXPECT_EQ(Platform::get<PrivacyPermissions>().status(Permission::accessibility), PermissionStatus::granted);
    EXPECT_EQ(Platform::get<PrivacyPermissions>().status(Permission::location), PermissionStatus::notDetermined);
    EXPECT_EQ(Platform::get<OperatingSystem>().version().major, 15);
    EXPECT_FALSE(Platform::get<OperatingSystem>().version().isAtLeast(26));
}

TEST(SimDesktopBuilder, AppsGetLaunchDatesInDeclarationOrderAndTheFirstIsFrontmost)
{
    // The missing launch date belongs to the third application alone; the first two keep theirs
    // and can be compared.
    auto desktop = SimDesktopBuilder()
                       .app("com.example.one", "One")
                       .app("com.example.two", "Two")
                       .app("com.example.none", "None")
                       .withoutLaunchDate()
                       .install();
    auto& workspace = Platform::get<Workspace>();
    // value(0) gives a default entry when no such application runs, so the assertion below reports
    // it where first() would be invalid on an empty list.
    const auto one = workspace.runningApplications("com.example.one").value(0);
    const auto two = workspace.runningApplications("com.example.two").value(0);
    ASSERT_TRUE(one.launchDate && two.launchDate);
    EXPECT_LT(*one.launchDate, *two.launchDate);
    EXPECT_FALSE(workspace.runningApplications("com.example.none").value(0).launchDate);
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, QStringLiteral("com.example.one"));
}

TEST(SimDesktop, ActionsDeliverNotificationsOnLaterTurnsOnly)
{
    // An application added with app is running from the start, while one added with installedApp
    // is merely there to be launched. The first is therefore frontmost and has to give way when
    // the second is launched.
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").installedApp("com.example.two", "Two").install();
    auto& workspace = Platform::get<Workspace>();
    std::vector<Cancellable> tokens;
    QList<WorkspaceEvent> events;
    record(workspace, tokens, events);

    // The pid is returned at once although the events wait for a later turn, so a caller can know
    // the process before any observer hears of it.
    const auto pid = desktop->launch("com.example.two");
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(events.isEmpty()) << "nothing is delivered inside the caller's stack";
    runUntilIdle();
    EXPECT_EQ(names(events), (QStringList { "launch com.example.two", "deactivate com.example.one", "activate com.example.two" }));

    events.clear();
    desktop->hide(pid);
    runUntilIdle();
    // Hiding the frontmost application passes the front to the other one, so one call gives three
    // events, with the loss of the front before the gain.
    EXPECT_EQ(names(events), (QStringList { "hide com.example.two", "deactivate com.example.two", "activate com.example.one" }));

    events.clear();
    desktop->terminate(pid);
    runUntilIdle();
    // The hidden application had already lost the front, so its end brings no activate or
    // deactivate event.
    EXPECT_EQ(names(events), (QStringList { "terminate com.example.two" }));
}

TEST(SimDesktop, ActivatingAHiddenApplicationUnhidesItFirst)
{
    // The first application is frontmost and the second starts hidden, so a single activation has
    // both to unhide and to change the front.
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").app("com.example.two", "Two").hidden().install();
    std::vector<Cancellable> tokens;
    QList<WorkspaceEvent> events;
    record(Platform::get<Workspace>(), tokens, events);

    Platform::get<Workspace>().activate(*desktop->pidOf("com.example.two"), activateAllWindows);
    runUntilIdle();

    EXPECT_EQ(names(events), (QStringList { "unhide com.example.two", "deactivate com.example.one", "activate com.example.two" }));
    // The log holds the request as it was made, with its option bits as a number, and not the
    // unhiding that followed from it.
    EXPECT_EQ(desktop->requests(), QStringList { "activate com.example.two options=1" });
}

TEST(SimDesktop, AccessibilityListsWindowsFrontToBackAndFailsWhenNotTrusted)
{
    // The minimized window is declared between the two others but expected last, so the result
    // cannot be mere declaration order.
    auto desktop = SimDesktopBuilder()
                       .app("com.example.one", "One")
                       .window("Front", { 0, 25, 400, 300 })
                       .window(SimWindowSetup::titled("Tiny").setMinimized())
                       .window("Back")
                       .install();
    auto& ax = Platform::get<Accessibility>();
    const auto pid = *desktop->pidOf("com.example.one");
    // Reads the values from index 0, up to 256 of them, which is far more than the three windows
    // here.
    auto windows = ax.copyAttributeValues(ax.applicationElement(pid), ax::kWindows, 0, 256);
    ASSERT_TRUE(windows.ok());
    QStringList titles;
    const auto elements = *ax::asElements(windows.value);
    for (const auto& element : elements)
        titles.append(*ax::asString(ax.copyAttributeValue(element, ax::kTitle).value));
    EXPECT_EQ(titles, (QStringList { "Front", "Back", "Tiny" }));

    const auto front = desktop->elementOf(*desktop->windowTitled("Front"));
    EXPECT_EQ(ax::asPoint(ax.copyAttributeValue(front, ax::kPosition).value), (Point { 0, 25 }));
    EXPECT_EQ(ax.windowServerNumber(front), desktop->windowTitled("Front"));

    // Taking the permission away works at once, even on an element obtained while it was granted.
    // Reads then fail with apiDisabled, and no observer can be created.
    desktop->setPermission(Permission::accessibility, PermissionStatus::denied);
    EXPECT_EQ(ax.copyAttributeValue(front, ax::kTitle).error, AXError::apiDisabled);
    EXPECT_FALSE(ax.createObserver(pid, [](AXObserver&, const AXElement&, const QString&) {}));
}

TEST(SimDesktop, EachApplicationsWindowsFollowOpeningRaisingClosingAndQuitting)
{
    // The windows of one application are looked up by pid; every change to the world must
    // reach that lookup, not only the first reading.
    auto desktop = SimDesktopBuilder()
                       .app("com.example.one", "One")
                       .window("A")
                       .window("B")
                       .app("com.example.two", "Two")
                       .window("C")
                       .install();
    const auto one = *desktop->pidOf("com.example.one");
    const auto two = *desktop->pidOf("com.example.two");
    // Asks the desktop afresh on each call and keeps nothing, so a check sees the lookup as the
    // last change left it. Every number listed for a pid must still be known to window(), because
    // the result is dereferenced.
    const auto titlesOf = [&](std::int32_t pid) {
        QStringList titles;
        for (auto number : desktop->windowsOf(pid))
            titles << desktop->window(number)->setup.title.value_or(QString());
        return titles;
    };
    EXPECT_EQ(titlesOf(one), (QStringList { "A", "B" }));

    const auto d = desktop->openWindow(one, SimWindowSetup::titled("D"));
    EXPECT_EQ(titlesOf(one), (QStringList { "D", "A", "B" })) << "a new window opens in front";
    // Raising moves the window to the front and leaves the others in their order: D, A, B becomes
    // B, D, A. Closing D then leaves B, A.
    desktop->raiseWindow(*desktop->windowTitled("B"));
    EXPECT_EQ(titlesOf(one), (QStringList { "B", "D", "A" }));
    desktop->closeWindow(d);
    EXPECT_EQ(titlesOf(one), (QStringList { "B", "A" }));
    // The changes to the first application's windows must not leak into the list of the second.
    EXPECT_EQ(titlesOf(two), (QStringList { "C" }));

    desktop->terminate(two);
    runUntilIdle();
    EXPECT_TRUE(titlesOf(two).isEmpty());
    EXPECT_FALSE(desktop->process(two));
    // The new launch may get another pid, so the process is looked up by the returned value and
    // its own pid is compared with it.
    const auto again = desktop->launch("com.example.two");
    runUntilIdle();
    ASSERT_TRUE(desktop->process(again));
    EXPECT_EQ(desktop->process(again)->pid, again);
    EXPECT_EQ(desktop->process(one)->pid, one) << "the other processes are still found after one left";
}

TEST(SimDesktop, ObserversHearOnlyRegisteredNotificationsWhileScheduled)
{
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").window("A").window("B").install();
    auto& ax = Platform::get<Accessibility>();
    const auto pid = *desktop->pidOf("com.example.one");
    // Declared before the observer so that it outlives the callback that writes to it.
    QStringList heard;
    auto observer = ax.createObserver(pid, [&heard](AXObserver&, const AXElement&, const QString& name) { heard.append(name); });
    ASSERT_TRUE(observer);
    observer->addNotification(ax.applicationElement(pid), ax::kWindowMoved);

    // This move is dropped and not saved up for later: after scheduling there is one more move,
    // and the final list holds one entry, not two.
    desktop->moveWindow(*desktop->windowTitled("A"), { 10, 40 });
    runUntilIdle();
    EXPECT_TRUE(heard.isEmpty()) << "not scheduled on the run loop yet";

    observer->scheduleOnMainRunLoop();
    desktop->moveWindow(*desktop->windowTitled("A"), { 20, 40 });
    // Resizing was not registered with the observer, so it must leave no trace in the list.
    desktop->resizeWindow(*desktop->windowTitled("A"), { 500, 400 });
    EXPECT_TRUE(heard.isEmpty());
    runUntilIdle();
    EXPECT_EQ(heard, QStringList { ax::kWindowMoved });
}

TEST(SimDesktop, SettingAttributesChangesTheWorldAndRespectsRefusals)
{
    auto desktop = SimDesktopBuilder()
                       .app("com.example.one", "One")
                       .window(SimWindowSetup::titled("Stubborn", { 0, 25, 400, 300 }).refusingSize().withoutZoomButton())
                       .window(SimWindowSetup::titled("Plain", { 50, 50, 400, 300 }))
                       .install();
    auto& ax = Platform::get<Accessibility>();
    const auto stubborn = desktop->elementOf(*desktop->windowTitled("Stubborn"));
    const auto plain = desktop->elementOf(*desktop->windowTitled("Plain"));

    // Position and size are refused separately. The move to 5, 30 goes through while the size
    // stays 400 by 300, which is the frame expected below.
    EXPECT_EQ(ax.setAttributeValue(stubborn, ax::kPosition, Point { 5, 30 }), AXError::success);
    EXPECT_EQ(ax.setAttributeValue(stubborn, ax::kSize, Size { 10, 10 }), AXError::cannotComplete);
    EXPECT_EQ(desktop->window(*desktop->windowTitled("Stubborn"))->setup.frame, Rect(5, 30, 400, 300));
    EXPECT_FALSE(ax.copyAttributeValue(stubborn, ax::kZoomButton).ok());

    // The zoom button is an element of its own, read from the window and then pressed. The window
    // without such a button gives an error for the same attribute.
    auto zoom = ax::asElement(ax.copyAttributeValue(plain, ax::kZoomButton).value);
    ASSERT_TRUE(zoom);
    EXPECT_EQ(ax.performAction(*zoom, ax::kActionPress), AXError::success);
    // The screen is 1440 by 900 and the visible part starts at y 25, which leaves a height of 900
    // - 25 = 875.
    EXPECT_EQ(desktop->window(*desktop->windowTitled("Plain"))->setup.frame, Rect(0, 25, 1440, 875)) << "the visible frame in the top-left space";

    // A window does not take the close action itself; closing goes through a press on its close
    // button, as the next lines do.
    EXPECT_EQ(ax.performAction(plain, ax::kActionClose), AXError::actionUnsupported);
    auto close = ax::asElement(ax.copyAttributeValue(plain, ax::kCloseButton).value);
    EXPECT_EQ(ax.performAction(*close, ax::kActionPress), AXError::success);
    EXPECT_FALSE(desktop->windowTitled("Plain"));
    // The element was obtained while the window was open. After the close it still can be asked,
    // but it answers with invalidUIElement.
    EXPECT_EQ(ax.copyAttributeValue(plain, ax::kTitle).error, AXError::invalidUIElement);
}

TEST(SimDesktop, WindowListShowsOnScreenWindowsAndNamesOnlyWithScreenRecording)
{
    // Three of the four declared windows are off screen, each for its own reason: one is
    // minimized, one is on the second space and one belongs to a hidden application.
    auto desktop = SimDesktopBuilder()
                       .spaces(2)
                       .app("com.example.one", "One")
                       .window("Shown", { 10, 30, 300, 200 })
                       .window(SimWindowSetup::titled("Minimized").setMinimized())
                       .window(SimWindowSetup::titled("Elsewhere").onSpace(2))
                       .app("com.example.two", "Two")
                       .hidden()
                       .window("Hidden")
                       .install();
    auto& server = Platform::get<WindowServer>();
    QStringList onScreen;
    // An entry without a name is written as "?", so a lost name shows up in the comparison and is
    // not skipped.
    for (const auto& entry : server.windowList(windowListOnScreenOnly | windowListExcludeDesktopElements, 0))
        onScreen.append(entry.name.value_or("?"));
    EXPECT_EQ(onScreen, (QStringList { "Shown", "Dock" }));

    const auto shown = *desktop->windowTitled("Shown");
    const auto one = server.windowList(windowListIncludingWindow, shown);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().bounds, (WindowBoundsEntry { 10, 30, 300, 200 }));
    // The full list counts the windows that are off screen too: Shown, Minimized, Elsewhere,
    // Hidden and the Dock's make 5.
    EXPECT_EQ(server.windowList(windowListAll, 0).size(), 5);

    // Without screen recording the window is still listed, but its entry has no name and its
    // picture is null.
    desktop->setPermission(Permission::screenCapture, PermissionStatus::denied);
    EXPECT_FALSE(server.windowList(windowListIncludingWindow, shown).first().name);
    EXPECT_TRUE(server.windowImage(Rect::null(), windowListIncludingWindow, shown, windowImageBestResolution).isNull());
}

TEST(SimDesktop, SwitchingSpacesChangesWhatIsListedAndNotifies)
{
    auto desktop = SimDesktopBuilder().spaces(2).app("com.example.one", "One").window("Here").window(SimWindowSetup::titled("There").onSpace(2)).install();
    std::vector<Cancellable> tokens;
    QList<WorkspaceEvent> events;
    record(Platform::get<Workspace>(), tokens, events);
    auto& ax = Platform::get<Accessibility>();
    const auto app = ax.applicationElement(*desktop->pidOf("com.example.one"));

    // The application has two windows, but the accessibility list covers the current space, so one
    // is found before the switch and the other after it.
    EXPECT_EQ(ax::asElements(ax.copyAttributeValue(app, ax::kWindows).value)->size(), 1);
    EXPECT_TRUE(desktop->switchToSpace(2));
    runUntilIdle();
    // A change of space belongs to no application, so the text is the bare word, and no
    // application gains or loses the front.
    EXPECT_EQ(names(events), QStringList { "space" });
    const auto listed = *ax::asElements(ax.copyAttributeValue(app, ax::kWindows).value);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first(), desktop->elementOf(*desktop->windowTitled("There")));
}

TEST(SimDesktop, TheSystemDockComesBackAndRereadsItsDomain)
{
    auto desktop = SimDesktopBuilder().install();
    std::vector<Cancellable> tokens;
    QList<WorkspaceEvent> events;
    record(Platform::get<Workspace>(), tokens, events);
    // Kept as a copy to compare with the pid after the relaunch, when the desktop reports a new
    // one.
    const auto firstPid = desktop->systemDockPid();
    ASSERT_TRUE(firstPid);
    EXPECT_EQ(desktop->systemDockLaunchCount(), 1);

    // Written before the relaunch, because the new Dock process is expected to pick the value up
    // when it starts.
    UserDefaults::domain(kSystemDockDomain).set("orientation", "left");
    Platform::get<SystemDockControl>().relaunch();
    runUntilIdle();
    // Running until idle does not move the clock far enough for the Dock to return, so there is a
    // time without any Dock process. Advancing by half a second brings it back.
    EXPECT_FALSE(desktop->systemDockPid());

    palvo::test::advance(0.5);
    ASSERT_TRUE(desktop->systemDockPid());
    EXPECT_NE(*desktop->systemDockPid(), *firstPid);
    EXPECT_EQ(desktop->systemDockLaunchCount(), 2);
    EXPECT_EQ(desktop->systemDockPreferences().at("orientation").asString(), QStringLiteral("left"));
    EXPECT_EQ(names(events), (QStringList { "terminate com.apple.dock", "launch com.apple.dock" }));
}

TEST(SimDesktop, TheSystemDockTreeCarriesItemsAndBadges)
{
    // Mail is both running and pinned, Safari is pinned but not running, and the third application
    // is running but not pinned. That covers the ways an application can get into the Dock, and
    // Mail must still appear once.
    auto desktop = SimDesktopBuilder()
                       .app("com.apple.mail", "Mail")
                       .badge("12")
                       .app("com.example.running", "Running")
                       .installedApp("com.apple.Safari", "Safari")
                       .systemDockItems({ "com.apple.Safari", "com.apple.mail" }, { SimDockFolder { "/tmp/Downloads", "Downloads" } })
                       .folderBadge("/tmp/Downloads", "3")
                       .install();
    auto& ax = Platform::get<Accessibility>();
    const auto dock = ax.applicationElement(*desktop->systemDockPid());
    const auto children = *ax::asElements(ax.copyAttributeValue(dock, ax::kChildren).value);
    // The Dock element has a single child, a list, and the items are the children of that list.
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(ax::asString(ax.copyAttributeValue(children.first(), ax::kRole).value), ax::kRoleList);
    QStringList rows;
    const auto items = *ax::asElements(ax.copyAttributeValue(children.first(), ax::kChildren).value);
    for (const auto& item : items) {
        const auto title = ax::asString(ax.copyAttributeValue(item, ax::kTitle).value).value_or("?");
        const auto badge = ax.copyAttributeValue(item, ax::kStatusLabel);
        const auto url = ax::asUrl(ax.copyAttributeValue(item, ax::kURL).value);
        // A row reads title|badge|path, with "-" for a missing badge or path, so Mail with its
        // badge gives "Mail|12|/Applications/Mail.app/".
        rows.append(title + "|" + (badge.ok() ? *ax::asString(badge.value) : "-") + "|" + (url ? url->toLocalFile() : "-"));
    }
    // Pinned items come first in the order given, then the running application that is not pinned,
    // then the folder and the Trash. The slash at the end of a path is part of the comparison, and
    // the unpinned application has none.
    EXPECT_EQ(rows, (QStringList { "Safari|-|/Applications/Safari.app/", "Mail|12|/Applications/Mail.app/", "Running|-|/Applications/Running.app",
                        "Downloads|3|/tmp/Downloads/", "Trash|-|-" }));
}

TEST(SimDesktop, OpeningFilesReportsFailuresAndRecordsSuccesses)
{
    auto desktop = SimDesktopBuilder().installedApp("com.example.viewer", "Viewer").installedApp("com.example.picky", "Picky").cannotOpenDocuments().install();
    auto& workspace = Platform::get<Workspace>();
    // The outer optional tells whether the completion has been called, and the inner one holds the
    // error, if there was one. A success therefore leaves the outer one set and the inner one
    // empty, which differs from no answer yet.
    std::optional<std::optional<PlatformError>> viewerResult;
    std::optional<std::optional<PlatformError>> pickyResult;
    const QList<QUrl> files { QUrl::fromLocalFile("/tmp/a.txt") };

    workspace.openURLs(files, *workspace.urlForApplication("com.example.viewer"), {}, [&](std::optional<PlatformError> error) { viewerResult = error; });
    workspace.openURLs(files, *workspace.urlForApplication("com.example.picky"), {}, [&](std::optional<PlatformError> error) { pickyResult = error; });
    EXPECT_FALSE(viewerResult) << "completions come later";
    runUntilIdle();

    ASSERT_TRUE(viewerResult && pickyResult);
    EXPECT_FALSE(*viewerResult);
    ASSERT_TRUE(*pickyResult);
    EXPECT_FALSE((*pickyResult)->localizedDescription.isEmpty());
    EXPECT_EQ(desktop->openedDocuments("com.example.viewer"), files);
    EXPECT_TRUE(desktop->pidOf("com.example.viewer")) << "opening files launches the application";
}

TEST(SimDesktop, ReopeningARunningApplicationWithoutWindowsOpensOne)
{
    // The application is running but has no window; launchWindow describes the one it would open,
    // which the next assertion confirms is not there yet.
    auto desktop = SimDesktopBuilder().app("com.example.editor", "Editor").launchWindow(SimWindowSetup::titled("Untitled")).install();
    const auto pid = *desktop->pidOf("com.example.editor");
    ASSERT_TRUE(desktop->windowsOf(pid).isEmpty());

    Platform::get<Workspace>().openApplication(*Platform::get<Workspace>().urlForApplication("com.example.editor"), OpenConfiguration { true });

    // The loop is not run in between, so the window has to be open by the time the call returns.
    ASSERT_EQ(desktop->windowsOf(pid).size(), 1);
    EXPECT_EQ(desktop->window(desktop->windowsOf(pid).first())->setup.title, QStringLiteral("Untitled"));
    // Opening again must reuse the running process and not start a second one.
    EXPECT_EQ(desktop->processIdentifiers("com.example.editor").size(), 1);
}

TEST(SimDesktop, IconsComeFromTheInstalledApplicationOrAreGeneric)
{
    auto desktop = SimDesktopBuilder().installedApp("com.example.app", "App").icon(SimIcon { Qt::red, "star", {} }).install();
    auto& workspace = Platform::get<Workspace>();
    const QImage app = workspace.iconForFile("/Applications/App.app");
    // No application is installed at this path, so the answer is the generic picture, which must
    // differ from the red icon given to the application.
    const QImage document = workspace.iconForFile("/nowhere/file.txt");
    ASSERT_FALSE(app.isNull());
    EXPECT_EQ(app.size(), QSize(256, 256));
    EXPECT_NE(app, document);
    // This URL ends with a slash while the icon was asked for without one; both forms lead to the
    // same application.
    EXPECT_EQ(workspace.bundleIdentifierForBundle(QUrl::fromLocalFile("/Applications/App.app/")), QStringLiteral("com.example.app"));
}

TEST(SimDesktop, NativeLibrariesCountOpensAndCanBeMissing)
{
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").window("W").install();
    auto& libraries = Platform::get<NativeLibraries>();
    auto skyLight = libraries.open(SimDesktop::kSkyLightPath);
    ASSERT_TRUE(skyLight);
    auto front = skyLight->symbol("_SLPSSetFrontProcessWithOptions");
    ASSERT_TRUE(front);
    EXPECT_FALSE(skyLight->symbol("NoSuchFunction"));

    const auto pid = *desktop->pidOf("com.example.one");
    // Hidden first, so that the call below shows whether gaining the front changes the hidden
    // state.
    desktop->hide(pid);
    const auto psn = Platform::get<ProcessManager>().processForPID(pid);
    ASSERT_TRUE(psn);
    // Packs the two 32-bit halves into one number, the high half on top: 1 and 2 would give
    // 0x100000002. The high half is widened before the shift, because shifting a 32-bit value by
    // 32 is undefined.
    const quint64 packed = (quint64(psn->highLongOfPSN) << 32) | psn->lowLongOfPSN;
    EXPECT_EQ(front({ QVariant::fromValue(packed), *desktop->windowTitled("W"), 0x200u }), 0);
    EXPECT_EQ(desktop->frontmostPid(), pid);
    EXPECT_TRUE(desktop->process(pid)->hidden) << "making a process frontmost does not unhide it";

    desktop->setNativeLibraryAvailable(SimDesktop::kHIServicesPath, false);
    EXPECT_FALSE(libraries.open(SimDesktop::kHIServicesPath));
    // The count includes attempts that fail: this path was opened once, without success, and the
    // count is 1.
    EXPECT_EQ(desktop->nativeLibraryOpenCount(SimDesktop::kHIServicesPath), 1);
}

TEST(SimDesktop, AlertsAreAnsweredFromTheQueueOrWithTheLastButton)
{
    auto desktop = SimDesktopBuilder().install();
    auto& alerts = Platform::get<Alerts>();
    const Alert alert { "Title", "Text", { "OK", "Cancel" }, AlertStyle::warning };
    // One answer is queued for two alerts. The first alert uses it up and returns 0; the second
    // finds the queue empty and returns the last of the two buttons, index 1.
    desktop->answerNextAlert(0);
    EXPECT_EQ(alerts.runModal(alert), 0);
    EXPECT_EQ(alerts.runModal(alert), 1);
    EXPECT_EQ(desktop->alertsShown().size(), 2);
}

TEST(SimDesktop, AlertTextFieldsGiveTheTypedTextOrTheirStartingText)
{
    auto desktop = SimDesktopBuilder().install();
    auto& alerts = Platform::get<Alerts>();
    Alert alert { "Rename", "Text", { "OK", "Cancel" }, AlertStyle::informational };
    alert.textField = AlertTextField { "Start", "Placeholder" };
    desktop->answerNextAlert(0);
    // The button and the typed text are queued separately, and the first alert uses up both. The
    // second falls back to the last button and to the starting text, not to the placeholder.
    desktop->typeInNextAlertTextField("Typed");
    EXPECT_EQ(alerts.runModalWithTextField(alert), (AlertAnswer { 0, "Typed" }));
    EXPECT_EQ(alerts.runModalWithTextField(alert), (AlertAnswer { 1, "Start" }));
    // No width was set on the field, so this is its default.
    EXPECT_EQ(desktop->alertsShown().last().textField->width, 260);
}

TEST(SimDesktopBuilder, TheDemoDesktopLoads)
{
    auto desktop = SimDesktopBuilder::demo().install();
    auto& workspace = Platform::get<Workspace>();
    EXPECT_TRUE(desktop->pidOf("com.apple.finder"));
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, QStringLiteral("com.apple.Safari"));
    EXPECT_TRUE(desktop->process(*desktop->pidOf("com.apple.Music"))->hidden);
    // An installed application that is not running has a URL but no pid, so the two checks on this
    // identifier belong together.
    EXPECT_FALSE(desktop->pidOf("com.apple.Preview"));
    EXPECT_TRUE(workspace.urlForApplication("com.apple.Preview"));
    EXPECT_EQ(desktop->badges().value("com.apple.mail"), QStringLiteral("12"));
    EXPECT_EQ(desktop->spaces().size(), 2);
    EXPECT_FALSE(desktop->systemDockPreferences().at("persistent-apps").array().empty());
    EXPECT_TRUE(desktop->window(*desktop->windowTitled("Groceries"))->setup.minimized);
}

TEST(SimDesktopBuilder, JsonThatIsNotADesktopIsRefusedWithAReason)
{
    QString error;
    // Valid JSON, but an array where the desktop needs an object.
    EXPECT_FALSE(SimDesktopBuilder::fromJson("[1, 2]", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SimDesktopBuilder::fromJson(R"({"applications": [{"name": "NoIdentifier"}]})", &error));
    // A frame of two numbers is refused even though the application around it is complete. The
    // last case, without a window, shows that such an application is accepted.
    EXPECT_FALSE(SimDesktopBuilder::fromJson(R"({"applications": [{"bundleIdentifier": "a", "name": "A", "windows": [{"frame": [1, 2]}]}]})", &error));
    EXPECT_TRUE(SimDesktopBuilder::fromJson(R"({"applications": [{"bundleIdentifier": "a", "name": "A", "running": true}]})", &error));
}

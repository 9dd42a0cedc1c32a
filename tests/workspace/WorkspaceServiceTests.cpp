/*
 * Runs the shared WorkspaceService against a simulated desktop and checks the lists and values it
 * publishes. A test builds and installs its desktop before it first asks for the service, and
 * holds the result in `desktop` while it changes applications, windows or permissions through it.
 * After such a change runUntilIdle() drains the pending work, and only then are the service's
 * values read; calls made on the service itself are checked at once. Tests that count publications
 * subscribe with dropFirst(), so the value already held at that moment does not count.
 */
#include "workspace/WorkspaceService.h"

#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"
#include "workspace/WindowRegistry.h"

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::runUntilIdle;

namespace {

// Keeps the order of the list, so comparing the result checks sorting as well as membership.
QStringList bundles(const QList<RunningApp>& apps)
{
    QStringList result;
    for (const auto& app : apps)
        result.append(app.bundleIdentifier);
    return result;
}

// A fixed UTC instant, so launch times and their comparisons do not depend on the machine's clock
// or time zone.
const QDateTime t0(QDate(2026, 1, 10), QTime(8, 0), Qt::UTC);

} // namespace

TEST(WorkspaceService, ListsRegularApplicationsInLaunchOrder)
{
    // Palvo's own process is made regular here, so its absence from the list cannot be put down to
    // the policy filter that removes Helper and Agent.
    auto desktop = SimDesktopBuilder()
                       .ownActivationPolicy(ActivationPolicy::regular)
                       .app("com.example.late", "Late").launchedAt(t0.addSecs(60))
                       .app("com.example.early", "Early").launchedAt(t0)
                       .app("com.example.b-undated", "B").withoutLaunchDate()
                       .app("com.example.a-undated", "A").withoutLaunchDate()
                       .app("com.example.Tie", "Tie").launchedAt(t0)
                       .app("com.example.helper", "Helper").policy(ActivationPolicy::accessory)
                       .app("com.example.agent", "Agent").policy(ActivationPolicy::prohibited)
                       .app("x.nameless", "Nameless").withoutBundleIdentifier()
                       .app("com.example.hidden", "Hidden").hidden().launchedAt(t0.addSecs(120))
                       .install();
    auto& service = WorkspaceService::shared();
    // Undated applications come first, by identifier although B was added before A. Then launch
    // dates ascend: t0, t0 + 60, t0 + 120. Tie and Early share t0, and the identifier decides
    // case-sensitively: "T" sorts before "e", whereas ignoring case would put Early first.
    // Nameless is left out for want of a bundle identifier, while being hidden keeps nothing out.
    EXPECT_EQ(bundles(service.runningApps().get()),
        (QStringList { "com.example.a-undated", "com.example.b-undated", "com.example.Tie", "com.example.early", "com.example.late", "com.example.hidden" }));
    EXPECT_TRUE(service.isRunning("com.example.late"));
    EXPECT_FALSE(service.isRunning("verinalt.Palvo")) << "Palvo never lists itself, even as a regular application";
    EXPECT_FALSE(service.isRunning("com.apple.dock"));
    EXPECT_TRUE(service.isHidden("com.example.hidden"));
    EXPECT_FALSE(service.isHidden("com.example.unknown"));
    // A missing key would give a default record here, so the expectations below would fail rather
    // than crash.
    const RunningApp early = service.runningByBundleID().value("com.example.early");
    EXPECT_EQ(early.localizedName, "Early");
    EXPECT_EQ(early.bundleURL, QUrl::fromLocalFile("/Applications/Early.app"));
    EXPECT_EQ(early.launchDate, t0);
}

TEST(WorkspaceService, TwoInstancesGiveOneRecordOfTheLaterInstance)
{
    auto desktop = SimDesktopBuilder().app("com.example.twin", "Twin").anotherInstance().install();
    const auto instances = desktop->processIdentifiers("com.example.twin");
    // Stops the test before last() could be called on an empty list; the size check below protects
    // first() in the same way.
    ASSERT_EQ(instances.size(), 2);
    auto& service = WorkspaceService::shared();
    ASSERT_EQ(service.runningApps().get().size(), 1);
    EXPECT_EQ(service.runningApps().get().first().processIdentifier, instances.last());
}

TEST(WorkspaceService, AnApplicationWithoutNameIsNamedByItsIdentifier)
{
    auto desktop = SimDesktopBuilder().app("com.example.nameless", "X").withoutName().install();
    EXPECT_EQ(WorkspaceService::shared().runningApps().get().first().localizedName, "com.example.nameless");
}

TEST(WorkspaceService, FollowsLaunchesHidesAndTerminationsAndPublishesOnlyChanges)
{
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").installedApp("com.example.two", "Two").install();
    auto& service = WorkspaceService::shared();
    // Work left from the installation is drained before subscribing, so that it cannot be counted
    // below.
    runUntilIdle();
    // Declared before the token because the subscriber holds a reference to it: locals are
    // destroyed in reverse order, so the counter outlives the token.
    int publications = 0;
    auto token = service.runningApps().publisher().dropFirst().sink([&](const QList<RunningApp>&) { ++publications; });

    service.refreshRunningApps();
    EXPECT_EQ(publications, 0) << "an equal list is not published again";

    // Until this launch the second application is only installed, which does not put it in the
    // running list.
    const auto two = desktop->launch("com.example.two");
    runUntilIdle();
    EXPECT_EQ(bundles(service.runningApps().get()), (QStringList { "com.example.one", "com.example.two" }));
    EXPECT_EQ(publications, 1);

    // The list keeps the same applications in the same order; only a hidden state differs, and
    // that alone must count as a change worth publishing.
    desktop->hide(two);
    runUntilIdle();
    EXPECT_TRUE(service.isHidden("com.example.two"));
    EXPECT_EQ(publications, 2);

    desktop->terminate(two);
    runUntilIdle();
    EXPECT_EQ(bundles(service.runningApps().get()), QStringList { "com.example.one" });
    EXPECT_EQ(publications, 3);
}

TEST(WorkspaceService, TracksTheFrontmostApplication)
{
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").app("com.example.two", "Two").install();
    auto& service = WorkspaceService::shared();
    // With no activation requested, the application added first is in front.
    EXPECT_EQ(service.frontmostBundleIdentifier().get(), "com.example.one");
    int publications = 0;
    auto token = service.frontmostBundleIdentifier().publisher().dropFirst().sink([&](const std::optional<QString>&) { ++publications; });

    desktop->activate(*desktop->pidOf("com.example.two"));
    runUntilIdle();
    EXPECT_EQ(service.frontmostBundleIdentifier().get(), "com.example.two");
    EXPECT_EQ(publications, 1);

    // A notification without its application entry falls back to the workspace's answer.
    desktop->postBareWorkspaceNotification(WorkspaceNotification::didActivateApplication);
    runUntilIdle();
    EXPECT_EQ(service.frontmostBundleIdentifier().get(), "com.example.two");
    EXPECT_EQ(publications, 1) << "the same value is not published again";

    // Expected count: 1 after the activation, still 1 after the bare notification, 2 when the
    // value is cleared here. The anonymous application below has a process identifier but no
    // bundle identifier, so it also yields none and the count stays at 2.
    service.setFrontmostApplication(std::nullopt);
    EXPECT_FALSE(service.frontmostBundleIdentifier().get());
    RunningApplication anonymous;
    anonymous.processIdentifier = 7;
    service.setFrontmostApplication(anonymous);
    EXPECT_EQ(publications, 2) << "none after none publishes nothing";
}

TEST(WorkspaceService, PublishesTheRegistrysMinimizedWindows)
{
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").window("Open", { 0, 25, 600, 400 }).window("Later", { 10, 35, 600, 400 }).install();
    auto& service = WorkspaceService::shared();
    runUntilIdle();
    EXPECT_TRUE(service.minimizedWindows().get().isEmpty());

    // Only one of the two windows is minimized, so the list must pick it out and leave "Open" out.
    desktop->minimizeWindow(*desktop->windowTitled("Later"));
    runUntilIdle();
    ASSERT_EQ(service.minimizedWindows().get().size(), 1);
    EXPECT_EQ(service.minimizedWindows().get().first().windowTitle, "Later");
    EXPECT_EQ(service.minimizedWindows().get(), WindowRegistry::shared().minimizedWindows());
}

TEST(WorkspaceService, AnInvalidationDropsOneCachedPreviewAndCapturesItAgain)
{
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").window("Open", { 0, 25, 600, 400 }).install();
    auto& service = WorkspaceService::shared();
    runUntilIdle();
    // A copy taken before the resize; its preview identifier is used again afterwards, so the
    // lookup also relies on the identifier surviving a change of size.
    const AppWindow window = WindowRegistry::shared().windows().get().first();
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);

    desktop->setPermission(Permission::screenCapture, PermissionStatus::denied);
    runUntilIdle();
    EXPECT_TRUE(service.appWindowPreviews().get().isEmpty()) << "without screen capture the cache is empty";
    // Storing works even while capture is denied. That gives the invalidation something it could
    // remove, and the picture must still be there afterwards.
    service.storeAppWindowPreview(window, image);
    service.invalidateAppWindowPreview(window.previewIdentifier());
    EXPECT_TRUE(service.appWindowPreviews().get().contains(window.previewIdentifier())) << "nothing is touched without screen capture";

    desktop->setPermission(Permission::screenCapture, PermissionStatus::granted);
    runUntilIdle();
    service.storeAppWindowPreview(window, image);
    EXPECT_EQ(service.appWindowPreviewMetadata().value(window.previewIdentifier()).capturedTitle, "Open");
    // Subscribed after the second store, so only the effects of the resize are counted.
    int publications = 0;
    auto token = service.appWindowPreviews().publisher().dropFirst().sink([&](const WorkspaceService::PreviewImages&) { ++publications; });
    desktop->resizeWindow(*desktop->windowTitled("Open"), { 700, 500 });
    runUntilIdle();
    const QImage again = service.appWindowPreviews().get().value(window.previewIdentifier()).image();
    ASSERT_FALSE(again.isNull()) << "the invalidated window is captured again";
    // The stored picture is 4 by 4, so a different size shows that a new capture replaced it.
    EXPECT_NE(again.size(), image.size());
    EXPECT_EQ(publications, 2) << "the removal, then the new picture";

    service.invalidateAppWindowPreview("ax:unknown");
    EXPECT_EQ(publications, 3) << "subscribers hear of a removal even when nothing was cached";
}

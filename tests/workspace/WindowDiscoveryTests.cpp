/*
 * Checks how WindowRegistry turns what a simulated desktop reports into AppWindow values, and how
 * it finds the window-server number of a window that gives none directly. A typical test builds a
 * desktop with SimDesktopBuilder, installs it, and then reads it back through the static
 * fetchWindows, matchWindowServerID or windowServerBounds. Expected numbers and process
 * identifiers are asked of that same desktop, so the tests depend on no particular values. The
 * installed desktop is what Platform::get then answers from, so it has to be in place before
 * anything is looked up.
 */
#include "workspace/WindowRegistry.h"

#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Both dereferences are unchecked, so the bundle identifier must belong to an application that was
// declared on the installed desktop. Owners built without a bundle identifier are therefore
// reached through their process identifier instead.
RunningApplication application(const SimDesktop& desktop, const QString& bundleIdentifier)
{
    return *Platform::get<Workspace>().runningApplication(*desktop.pidOf(bundleIdentifier));
}

QStringList titles(const QList<AppWindow>& windows)
{
    QStringList result;
    for (const auto& window : windows)
        result.append(window.windowTitle);
    return result;
}

} // namespace

TEST(WindowDiscovery, ReadsEveryFieldOfAWindow)
{
    // The two windows cover both title outcomes: the first keeps its text once the surrounding
    // white space is trimmed, the second has nothing left after trimming and falls back to the
    // application's name.
    auto desktop = SimDesktopBuilder()
                       .app("com.example.one", "One")
                       .window(SimWindowSetup::titled("  Report\n", { 10, 30, 400, 300 }))
                       .window(SimWindowSetup::titled(" \t ", { 20, 40, 400, 300 }).setMinimized())
                       .install();
    const auto windows = WindowRegistry::fetchWindows(application(*desktop, "com.example.one"));
    ASSERT_EQ(windows.size(), 2);

    const AppWindow& report = windows.at(0);
    // The simulated desktop knows the window by its raw title, so the lookup uses the untrimmed
    // text while the registry is expected to give "Report".
    const auto number = *desktop->windowTitled("  Report\n");
    EXPECT_EQ(report.element, desktop->elementOf(number));
    EXPECT_EQ(report.bundleIdentifier, "com.example.one");
    EXPECT_EQ(report.processIdentifier, *desktop->pidOf("com.example.one"));
    EXPECT_EQ(report.appDisplayName, "One");
    EXPECT_EQ(report.windowTitle, "Report");
    EXPECT_FALSE(report.isMinimized);
    EXPECT_EQ(report.windowNumber, std::optional<std::int64_t>(number));
    EXPECT_EQ(report.cgWindowID, number);
    EXPECT_EQ(report.frame, Rect(10, 30, 400, 300));

    EXPECT_EQ(windows.at(1).windowTitle, "One") << "a title of white space only becomes the display name";
    EXPECT_TRUE(windows.at(1).isMinimized);
}

TEST(WindowDiscovery, AnOwnerWithoutIdentifierOrNameIsNamedByItsProcess)
{
    auto desktop = SimDesktopBuilder()
                       .app("x.nameless", "Nameless")
                       .withoutBundleIdentifier()
                       .withoutName()
                       .window(SimWindowSetup::untitled())
                       .app("x.named", "Named")
                       .withoutBundleIdentifier()
                       .window(SimWindowSetup::untitled())
                       .install();
    // Neither application can be found by bundle identifier, so both are picked by their place at
    // the end of the list: the last entry is the application declared last, the one before it the
    // nameless one.
    const auto pids = desktop->processIdentifiers();
    const auto& workspace = Platform::get<Workspace>();
    const auto nameless = WindowRegistry::fetchWindows(*workspace.runningApplication(pids.at(pids.size() - 2)));
    const auto named = WindowRegistry::fetchWindows(*workspace.runningApplication(pids.last()));
    ASSERT_EQ(nameless.size(), 1);
    ASSERT_EQ(named.size(), 1);
    // With neither identifier nor name, the process stands in for both, and the untitled window
    // then takes its title from that display name. All three fields end up with the same "pid:"
    // text.
    const QString pidText = "pid:" + QString::number(pids.at(pids.size() - 2));
    EXPECT_EQ(nameless.first().bundleIdentifier, pidText);
    EXPECT_EQ(nameless.first().appDisplayName, pidText);
    EXPECT_EQ(nameless.first().windowTitle, pidText);
    EXPECT_EQ(named.first().appDisplayName, "Named");
}

TEST(WindowDiscovery, OnlyWindowElementsCountAndEachElementOnce)
{
    // Each window tests one rule: an element with another role than a window is dropped, one
    // listed twice is returned once, and one whose frame can't be read is kept with an empty
    // frame.
    auto desktop = SimDesktopBuilder()
                       .app("com.example.one", "One")
                       .window(SimWindowSetup::titled("Sheet").withRole("AXSheet"))
                       .window(SimWindowSetup::titled("Twice").listedTwiceInAX())
                       .window(SimWindowSetup::titled("Plain").withUnreadableFrame())
                       .install();
    const auto windows = WindowRegistry::fetchWindows(application(*desktop, "com.example.one"));
    EXPECT_EQ(titles(windows), (QStringList { "Twice", "Plain" }));
    EXPECT_FALSE(windows.at(1).frame);
}

TEST(WindowDiscovery, NothingIsReadWithoutAccessibilityOrForAProcessThatIsGone)
{
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").window("W").accessibility(PermissionStatus::denied).install();
    EXPECT_TRUE(WindowRegistry::fetchWindows(application(*desktop, "com.example.one")).isEmpty());
    // A default application with process identifier 0 stands for a process that no longer runs;
    // the reading must come back empty rather than fail.
    RunningApplication gone;
    gone.processIdentifier = 0;
    EXPECT_TRUE(WindowRegistry::fetchWindows(gone).isEmpty());
}

TEST(WindowDiscovery, DropRulesOfParticularApplications)
{
    struct Case {
        QString bundle;
        QString name;
        SimWindowSetup window;
        bool kept;
    };
    // Steam loses windows whose trimmed title is blank or equals the application's name. Firefox
    // and Thunderbird lose windows lower than 300 points: 299.5 is dropped, 300 is kept, and an
    // unreadable frame counts as no reason to drop. The JetBrains application loses the two
    // floating subroles, while a missing subrole is kept. The "Other" row has the same 200 point
    // popup as Thunderbird and stays, which shows that the height rule is tied to the application.
    const QList<Case> cases {
        { "com.valvesoftware.steam", "Steam", SimWindowSetup::untitled(), false },
        { "com.valvesoftware.steam", "Steam", SimWindowSetup::titled("Steam"), false },
        { "com.valvesoftware.steam", "Steam", SimWindowSetup::titled(" Steam \n"), false },
        { "com.valvesoftware.steam", "Steam", SimWindowSetup::titled("Friends List"), true },
        { "org.mozilla.firefox", "Firefox", SimWindowSetup::titled("Menu", { 0, 0, 400, 299.5 }), false },
        { "org.mozilla.firefox", "Firefox", SimWindowSetup::titled("Page", { 0, 0, 400, 300 }), true },
        { "org.mozilla.firefox", "Firefox", SimWindowSetup::titled("Unknown", { 0, 0, 400, 10 }).withUnreadableFrame(), true },
        { "org.mozilla.thunderbird", "Thunderbird", SimWindowSetup::titled("Popup", { 0, 0, 400, 200 }), false },
        { "com.example.other", "Other", SimWindowSetup::titled("Popup", { 0, 0, 400, 200 }), true },
        { "com.jetbrains.intellij", "IDEA", SimWindowSetup::titled("Tool").withSubrole(ax::kSubroleFloatingWindow), false },
        { "com.jetbrains.intellij", "IDEA", SimWindowSetup::titled("Palette").withSubrole(ax::kSubroleSystemFloatingWindow), false },
        { "com.jetbrains.intellij", "IDEA", SimWindowSetup::titled("Project").withSubrole(std::nullopt), true },
        { "com.jetbrains.intellij", "IDEA", SimWindowSetup::titled("Project"), true },
    };
    for (const auto& c : cases) {
        // Several rows reuse a bundle identifier and each installs a desktop of its own, so the
        // platform is reset first to keep one row's windows out of the next.
        palvo::Platform::resetForTesting();
        auto desktop = SimDesktopBuilder().app(c.bundle, c.name).window(c.window).install();
        const auto windows = WindowRegistry::fetchWindows(application(*desktop, c.bundle));
        EXPECT_EQ(windows.size(), c.kept ? 1 : 0) << c.bundle.toStdString() << " " << c.window.title.value_or("(untitled)").toStdString();
    }
}

// Two windows of one process share a title, and another process has a window of that title too, so
// a match has to respect both the process and the front-to-back order.
TEST(WindowDiscovery, MatchingPrefersTheFrontmostExactTitle)
{
    auto desktop = SimDesktopBuilder()
                       .app("com.example.one", "One")
                       .window("Notes", { 0, 25, 300, 300 })
                       .window("Notes", { 50, 50, 300, 300 })
                       .app("com.example.two", "Two")
                       .window("Notes")
                       .install();
    const auto pid = *desktop->pidOf("com.example.one");
    const auto front = desktop->windowsOf(pid).first();
    EXPECT_EQ(WindowRegistry::matchWindowServerID(pid, " Notes ", std::nullopt), front);
    // The last argument holds numbers that are already taken. With the front window excluded, the
    // next exact match behind it is returned.
    EXPECT_EQ(WindowRegistry::matchWindowServerID(pid, "Notes", std::nullopt, { front }), desktop->windowsOf(pid).at(1));
    EXPECT_FALSE(WindowRegistry::matchWindowServerID(*desktop->pidOf("com.example.two") + 1000, "Notes", std::nullopt));
}

TEST(WindowDiscovery, MatchingByBoundsNeedsLessThanTwoPointsInEveryComponent)
{
    // The searched title "zzz" has nothing in common with "Server Name", so in this test a match
    // can come from the bounds alone.
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").window(SimWindowSetup::titled("Server Name", { 100, 100, 500, 400 })).install();
    const auto pid = *desktop->pidOf("com.example.one");
    const auto number = desktop->windowsOf(pid).first();
    struct Case {
        Rect frame;
        bool matches;
    };
    // The first row is off by 1.9 in all four components and still matches. The next two are off
    // by exactly 2 in a single component, x or height, and that is enough to refuse: the limit is
    // exclusive and no component makes up for another.
    const QList<Case> cases {
        { Rect(101.9, 98.1, 501.9, 398.1), true },
        { Rect(102, 100, 500, 400), false },
        { Rect(100, 100, 500, 402), false },
        { Rect(100, 100, 500, 400), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowRegistry::matchWindowServerID(pid, "zzz", c.frame).has_value(), c.matches) << c.frame;
    EXPECT_EQ(WindowRegistry::matchWindowServerID(pid, "zzz", Rect(100, 100, 500, 400)), number);
}

// Containment works in both directions: the searched title may be a part of the window-server
// name, as "report.pdf" is, or may itself contain the whole name, as the longer title does.
TEST(WindowDiscovery, MatchingByTitleContainmentIgnoresCase)
{
    auto desktop = SimDesktopBuilder()
                       .app("com.example.one", "One")
                       .window(SimWindowSetup::titled("a", { 0, 25, 300, 300 }).withWindowServerName(""))
                       .window(SimWindowSetup::titled("b", { 0, 25, 300, 300 }).withWindowServerName("Report.PDF — Preview"))
                       .install();
    const auto pid = *desktop->pidOf("com.example.one");
    const auto report = desktop->windowsOf(pid).at(1);
    EXPECT_EQ(WindowRegistry::matchWindowServerID(pid, "report.pdf", std::nullopt), report);
    EXPECT_EQ(WindowRegistry::matchWindowServerID(pid, "The report.pdf — preview window", std::nullopt), report);
    EXPECT_FALSE(WindowRegistry::matchWindowServerID(pid, "   ", std::nullopt)) << "an empty title matches by nothing but bounds";
}

// Without the permission the title can't be used, even when it is exactly right; the bounds remain
// readable and still identify the window.
TEST(WindowDiscovery, WithoutScreenRecordingOnlyBoundsMatch)
{
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").window("Doc", { 0, 25, 300, 300 }).screenCapture(PermissionStatus::denied).install();
    const auto pid = *desktop->pidOf("com.example.one");
    EXPECT_FALSE(WindowRegistry::matchWindowServerID(pid, "Doc", std::nullopt));
    EXPECT_TRUE(WindowRegistry::matchWindowServerID(pid, "Doc", Rect(0, 25, 300, 300)));
}

// The unreadable frames rule out a match by bounds and the missing direct numbers force a match by
// title. "Preview" is contained in all three names, so the numbers already given, including the
// inspector's, must be excluded while the others are assigned.
TEST(WindowDiscovery, OneReadingNeverGivesOneNumberToTwoWindows)
{
    // Two untitled windows (the display name stands in for their titles) whose
    // window-server names both contain the application's name, and a third window
    // that gets its number directly: every window ends with its own number.
    auto desktop = SimDesktopBuilder()
                       .app("com.apple.Preview", "Preview")
                       .window(SimWindowSetup::untitled({ 0, 25, 300, 300 }).withoutDirectNumber().withUnreadableFrame().withWindowServerName("a.pdf — Preview"))
                       .window(SimWindowSetup::untitled({ 40, 60, 300, 300 }).withoutDirectNumber().withUnreadableFrame().withWindowServerName("b.pdf — Preview"))
                       .window(SimWindowSetup::titled("Preview Inspector", { 80, 90, 200, 300 }))
                       .install();
    const auto pid = *desktop->pidOf("com.apple.Preview");
    const auto numbers = desktop->windowsOf(pid);
    // The window list is front to back: the inspector is the last declared window.
    const auto windows = WindowRegistry::fetchWindows(application(*desktop, "com.apple.Preview"));
    ASSERT_EQ(windows.size(), 3);
    QSet<std::uint32_t> given;
    for (const auto& window : windows) {
        // The number is asserted before it is dereferenced on the next line; a window without one
        // ends the test here.
        ASSERT_TRUE(window.cgWindowID) << window.windowTitle.toStdString();
        given.insert(*window.cgWindowID);
        // Distinct numbers alone would also pass if the two untitled windows had swapped theirs,
        // so each number is compared with the one the desktop holds for that very element.
        EXPECT_EQ(window.cgWindowID, desktop->windowNumberOf(window.element)) << window.windowTitle.toStdString();
    }
    EXPECT_EQ(given.size(), 3);
    EXPECT_EQ(numbers.size(), 3);
}

TEST(WindowDiscovery, WindowServerBoundsOfOneWindow)
{
    // The accessibility frame and the window-server bounds differ on purpose, so the result shows
    // which of the two was read. An unknown number gives no bounds.
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").window(SimWindowSetup::titled("W", { 1, 2, 3, 4 }).withWindowServerBounds({ 5, 6, 700, 800 })).install();
    const auto number = desktop->windowsOf(*desktop->pidOf("com.example.one")).first();
    EXPECT_EQ(WindowRegistry::windowServerBounds(number), Rect(5, 6, 700, 800));
    EXPECT_FALSE(WindowRegistry::windowServerBounds(number + 999));
}

TEST(WindowDiscovery, PreviewIdentifierIsTheLowerCaseHexHashOfTheElement)
{
    const AXElement element(321, 4567);
    const QString identifier = previewIdentifier(element);
    EXPECT_EQ(identifier, "ax:" + QString::number(element.hash(), 16));
    // The first digit may not be zero, so the hash is written without padding and must itself not
    // be zero for this element.
    EXPECT_TRUE(QRegularExpression("^ax:[1-9a-f][0-9a-f]*$").match(identifier).hasMatch()) << identifier.toStdString();
    // Equal elements must give equal identifiers, since previews are stored and looked up by them;
    // a change of the second element value alone has to give another one here.
    EXPECT_EQ(identifier, previewIdentifier(AXElement(321, 4567)));
    EXPECT_NE(identifier, previewIdentifier(AXElement(321, 4568)));
}

// The real desktop end to end: an X server, a window manager and real X clients.
#include "platform/linux/x11/X11Desktop.h"

#include "app/services/PermissionsService.h"
#include "dock_model/DockBadgeService.h"
#include "dock_model/IconCacheService.h"
#include "foundation/Log.h"
#include "platform/DesktopNames.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/linux/x11/LauncherBadges.h"
#include "platform/linux/x11/X11Struts.h"
#include "platform/linux/x11/XSettings.h"
#include "tests/platform_x11/X11WindowTestSupport.h"
#include "tests/support/TestWorld.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace palvo;

namespace {

const QString kTerminal = QStringLiteral("palvo-test-term");
const QString kTerminalClass = QStringLiteral("PalvoTestTerm");

void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The same file again is left alone: GIO reads the entries and the default
    // applications anew on every change, and a test that starts while it reads a
    // half-written list would find no default application.
    if (QFile existing(path); existing.open(QIODevice::ReadOnly) && existing.readAll() == contents)
        return;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// The installed applications of the session: a terminal whose windows carry its class,
// and a file manager that is the default application of folders. The session script
// points the data and configuration folders at a temporary folder of its own.
void installEntries()
{
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/");
    writeFile(applications + kTerminal + QStringLiteral(".desktop"),
        "[Desktop Entry]\nType=Application\nName=Test Terminal\nExec=xterm -class PalvoTestTerm -title \"Test Terminal\"\n"
        "StartupWMClass=PalvoTestTerm\nIcon=utilities-terminal\nStartupNotify=true\n");
    // The folder it is asked to show becomes the window's title.
    writeFile(applications + QStringLiteral("palvo-test-files.desktop"),
        "[Desktop Entry]\nType=Application\nName=Test Files\nExec=xterm -class PalvoTestFiles -title %u\nMimeType=inode/directory;\n");
    // Entries that name their windows' class only through their id or their program
    // (GIO lists an entry only while its program exists).
    const QString bin = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/bin/");
    for (const char* program : { "notes-app", "fancy-viewer" }) {
        writeFile(bin + QString::fromLatin1(program), "#!/bin/sh\n");
        QFile(bin + QString::fromLatin1(program)).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    writeFile(applications + QStringLiteral("org.example.Notes.desktop"),
        "[Desktop Entry]\nType=Application\nName=Notes\nExec=" + bin.toUtf8() + "notes-app %F\n");
    writeFile(applications + QStringLiteral("palvo-test-viewer.desktop"),
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + bin.toUtf8() + "fancy-viewer --new-window %U\n");
    writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"),
        "[Default Applications]\ninode/directory=palvo-test-files.desktop\ntext/calendar=palvo-test-term.desktop\n"
        "x-scheme-handler/palvo-test-noisy=palvo-test-noisy.desktop\n");
    // Entries with a text just beyond the bound, and one just within it.
    const QByteArray longName(DesktopEntries::maximumTextLength + 1, 'N');
    writeFile(applications + QStringLiteral("palvo-test-long-name.desktop"), "[Desktop Entry]\nType=Application\nName=" + longName + "\nExec=true\n");
    writeFile(applications + QStringLiteral("palvo-test-long-class.desktop"),
        "[Desktop Entry]\nType=Application\nName=Class\nExec=true\nStartupWMClass=" + longName + "\n");
    writeFile(applications + QStringLiteral("palvo-test-longest-name.desktop"),
        "[Desktop Entry]\nType=Application\nName=" + longName.chopped(1) + "\nExec=true\n");
}

class RealDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
            GTEST_SKIP() << "runs inside tests/platform_x11/x11-session";
        installEntries();
        connection_ = X11Connection::open();
        ASSERT_TRUE(connection_);
        ASSERT_TRUE(X11Desktop::hasEwmhWindowManager(*connection_));
        desktop_ = X11Desktop::create(connection_, std::make_shared<DesktopEntries>(), QStringLiteral("verinalt.Palvo"));
        ASSERT_TRUE(desktop_);
        desktop_->install();
    }

    void TearDown() override
    {
        for (auto& process : processes_) {
            process->kill();
            process->waitForFinished(5000);
        }
        for (std::int32_t pid : launched_)
            ::kill(pid, SIGKILL);
        // Whatever else this program still has running (a test that failed before it
        // learned a process) must not stand in the next test's session. GIO's launches
        // are not among them: it starts them detached, and the tests end those by the
        // process they read from the window.
        for (const auto& child : test::childProcesses(::getpid()))
            ::kill(child.first, SIGKILL);
        // Wait until the window manager forgot the clients, so the next test starts
        // from an empty session: until the manager's own client list is empty, not only
        // the applications this desktop still follows. A client that is gone leaves the
        // latter at once, and the X server hands its window ids to the next client that
        // connects: a manager that has not yet seen the old window go takes the new one,
        // with the same id, for the window it manages, and never maps it.
        if (desktop_) {
            EXPECT_TRUE(waitUntil([&] { return desktop_->applications().isEmpty() && managedWindows().isEmpty(); }))
                << describeApplications() << "\nthe window manager still lists " << managedWindows().size() << " windows";
        }
    }

    // The windows the window manager lists on the root window (_NET_CLIENT_LIST).
    QList<xcb_window_t> managedWindows() const
    {
        xcb_connection_t* c = connection_->get();
        QList<xcb_window_t> windows;
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, connection_->root(), connection_->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
        if (reply) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            windows = QList<xcb_window_t>(ids, ids + xcb_get_property_value_length(reply) / 4);
            std::free(reply);
        }
        return windows;
    }

    // Whether the window is mapped and shown by the window manager (it put the window on
    // a desktop of its own).
    bool isManagedAndMapped(xcb_window_t id) const
    {
        xcb_connection_t* c = connection_->get();
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        const auto* window = desktop_->window(id);
        return viewable && window && window->desktop != 0xFFFFFFFFu && managedWindows().contains(id);
    }

    // The applications the desktop lists, for a failure's message.
    std::string describeApplications() const
    {
        QStringList lines;
        for (const auto& application : desktop_->applications()) {
            QStringList classes;
            for (xcb_window_t id : application.windows)
                if (const auto* w = desktop_->window(id))
                    classes.append(w->instance + QLatin1Char('.') + w->windowClass + QStringLiteral(" \"") + w->title + QLatin1Char('"'));
            lines.append(QStringLiteral("%1 (pid %2, entry %3): %4")
                             .arg(application.identifier)
                             .arg(application.pid)
                             .arg(application.entry ? application.entry->id : QStringLiteral("none"), classes.join(QStringLiteral(", "))));
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // Serves the X events and the run loop until `condition` holds, for at most 30 s (a
    // loaded machine takes seconds to start a program and map its window).
    bool waitUntil(const std::function<bool()>& condition)
    {
        QDeadlineTimer deadline(30000);
        // The X server and its clients run in real time: so do the run loop's timers.
        QElapsedTimer clock;
        clock.start();
        while (true) {
            desktop_->processEvents();
            QCoreApplication::processEvents();
            test::advance(static_cast<double>(clock.restart()) / 1000.0);
            if (condition())
                return true;
            if (deadline.hasExpired())
                return false;
            pollfd fd { xcb_get_file_descriptor(connection_->get()), POLLIN, 0 };
            ::poll(&fd, 1, 20); // wakes on the next event; the timeout lets processes end meanwhile
        }
    }

    std::int32_t startTerminal(const QString& windowClass, const QString& title)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        // The terminal runs a program that ends on the hang-up a closing terminal sends
        // (a shell may still be starting, and hold it off).
        process->start(QStringLiteral("xterm"),
            { QStringLiteral("-class"), windowClass, QStringLiteral("-title"), title, QStringLiteral("-e"), QStringLiteral("sleep"), QStringLiteral("600") });
        EXPECT_TRUE(process->waitForStarted(5000));
        const auto pid = static_cast<std::int32_t>(process->processId());
        QProcess& terminal = *process;
        processes_.push_back(std::move(process));
        // Shown: listed, mapped and placed on a desktop by the window manager.
        const bool shown = waitUntil([&] {
            const auto* application = desktop_->application(pid);
            return application && !application->windows.isEmpty() && isManagedAndMapped(application->windows.first());
        });
        // What the terminal and the desktop were doing, so that a failure on a loaded
        // machine says whether the terminal died, hung or showed a window nobody matched.
        EXPECT_TRUE(shown) << "no window of " << title.toStdString() << " (pid " << pid << ", "
                           << (terminal.state() == QProcess::Running ? std::string("running")
                                                                      : "ended with " + std::to_string(terminal.exitCode()))
                           << ")\nits output: " << terminal.readAll().toStdString()
                           << "\nthe desktop's applications:\n" << describeApplications() << "\n" << describeWindow(pid);
        return pid;
    }

    // What the desktop and the X server say of a process's first window, for a failure's message.
    std::string describeWindow(std::int32_t pid) const
    {
        const xcb_window_t id = firstWindow(pid);
        const auto* w = desktop_->window(id);
        QString text = QStringLiteral("window 0x%1 of pid %2: ").arg(id, 0, 16).arg(pid);
        if (!w)
            return (text + QStringLiteral("not known")).toStdString();
        text += QStringLiteral("desktop %1 (current %2 of %3), iconic %4, frame %5,%6 %7x%8, title \"%9\"")
                    .arg(w->desktop)
                    .arg(desktop_->currentDesktop())
                    .arg(desktop_->numberOfDesktops())
                    .arg(w->iconic)
                    .arg(w->frame.x())
                    .arg(w->frame.y())
                    .arg(w->frame.width())
                    .arg(w->frame.height())
                    .arg(w->title);
        xcb_connection_t* c = connection_->get();
        auto* desktopReply = xcb_get_property_reply(c, xcb_get_property(c, 0, id, connection_->atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (desktopReply && xcb_get_property_value_length(desktopReply) >= 4)
            text += QStringLiteral("; the server's _NET_WM_DESKTOP %1").arg(*static_cast<std::uint32_t*>(xcb_get_property_value(desktopReply)));
        else
            text += QStringLiteral("; no _NET_WM_DESKTOP on the server");
        std::free(desktopReply);
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
        if (attributes)
            text += QStringLiteral(", map state %1, events %2").arg(attributes->map_state).arg(attributes->your_event_mask, 0, 16);
        std::free(attributes);
        return text.toStdString();
    }

    xcb_window_t firstWindow(std::int32_t pid) const
    {
        const auto* application = desktop_->application(pid);
        return application && !application->windows.isEmpty() ? application->windows.first() : 0;
    }

    std::optional<AppWindow> registryWindow(std::int32_t pid) const
    {
        for (const auto& window : WindowRegistry::shared().windows().get())
            if (window.processIdentifier == pid)
                return window;
        return std::nullopt;
    }

    std::shared_ptr<X11Connection> connection_;
    std::shared_ptr<X11Desktop> desktop_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::vector<std::int32_t> launched_;
};

TEST_F(RealDesktop, TheRunningListFollowsAClientStartedAndEnded)
{
    QList<WorkspaceEvent> events;
    auto launches = Platform::get<Workspace>().addObserver(WorkspaceNotification::didLaunchApplication,
        [&](const WorkspaceEvent& event) { events.append(event); });
    auto ends = Platform::get<Workspace>().addObserver(WorkspaceNotification::didTerminateApplication,
        [&](const WorkspaceEvent& event) { events.append(event); });
    auto& service = WorkspaceService::shared();

    const auto pid = startTerminal(kTerminalClass, QStringLiteral("Running"));
    ASSERT_TRUE(waitUntil([&] { return service.isRunning(kTerminal); }));
    const auto running = Platform::get<Workspace>().runningApplication(pid);
    ASSERT_TRUE(running);
    // The window's class leads to the desktop entry, which names the application.
    EXPECT_EQ(running->bundleIdentifier, kTerminal);
    EXPECT_EQ(running->localizedName, QStringLiteral("Test Terminal"));
    ASSERT_TRUE(running->bundleURL);
    EXPECT_TRUE(running->bundleURL->toLocalFile().endsWith(QStringLiteral("/palvo-test-term.desktop")));
    ASSERT_TRUE(running->launchDate);
    EXPECT_LE(std::abs(running->launchDate->secsTo(QDateTime::currentDateTime())), 60);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().name, WorkspaceNotification::didLaunchApplication);

    processes_.front()->kill();
    ASSERT_TRUE(waitUntil([&] { return !service.isRunning(kTerminal); }));
    EXPECT_FALSE(Platform::get<Workspace>().runningApplication(pid));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.last().name, WorkspaceNotification::didTerminateApplication);
    EXPECT_EQ(events.last().application->processIdentifier, pid);
}

TEST_F(RealDesktop, AClickOnTheTileActivatesTheApplication)
{
    const auto first = startTerminal(kTerminalClass, QStringLiteral("First"));
    const auto other = startTerminal(QStringLiteral("PalvoOther"), QStringLiteral("Other"));
    ASSERT_TRUE(waitUntil([&] { return desktop_->window(desktop_->activeWindow()) && desktop_->window(desktop_->activeWindow())->pid == other; }));
    auto& service = WorkspaceService::shared();
    ASSERT_TRUE(waitUntil([&] { return service.isRunning(kTerminal) && registryWindow(first); }));

    service.activateApplication(kTerminal);

    ASSERT_TRUE(waitUntil([&] { return service.frontmostBundleIdentifier().get() == kTerminal; }));
    EXPECT_EQ(desktop_->activeWindow(), firstWindow(first));
    // The window server lists it in front of the other now.
    const auto list = Platform::get<WindowServer>().windowList(windowListOnScreenOnly, 0);
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list.first().number, firstWindow(first));
    EXPECT_EQ(list.first().ownerPID, first);
}

TEST_F(RealDesktop, AMinimizedWindowMakesAMinimizedTileAndAClickRestoresIt)
{
    const auto pid = startTerminal(kTerminalClass, QStringLiteral("To minimize"));
    auto& service = WorkspaceService::shared();
    ASSERT_TRUE(waitUntil([&] { return registryWindow(pid).has_value(); }));

    ASSERT_TRUE(WindowRegistry::shared().minimize(*registryWindow(pid)));
    ASSERT_TRUE(waitUntil([&] { return service.minimizedWindows().get().size() == 1; }));
    EXPECT_EQ(service.minimizedWindows().get().first().windowTitle, QStringLiteral("To minimize"));
    EXPECT_TRUE(desktop_->window(firstWindow(pid))->iconic);

    // A click on the minimized-window tile focuses that window.
    ASSERT_TRUE(WindowRegistry::shared().focus(service.minimizedWindows().get().first()));
    ASSERT_TRUE(waitUntil([&] { return service.minimizedWindows().get().isEmpty() && desktop_->activeWindow() == firstWindow(pid); }));
    EXPECT_FALSE(desktop_->window(firstWindow(pid))->iconic);
}

TEST_F(RealDesktop, QuittingFromTheMenuClosesTheApplicationsWindows)
{
    const auto pid = startTerminal(kTerminalClass, QStringLiteral("To quit"));
    auto& service = WorkspaceService::shared();
    // Once it has the focus, the terminal is up and answers the window manager.
    ASSERT_TRUE(waitUntil([&] { return service.isRunning(kTerminal) && desktop_->activeWindow() == firstWindow(pid); }));

    service.terminateApplication(kTerminal, false);

    ASSERT_TRUE(waitUntil([&] { return !service.isRunning(kTerminal); }));
    // The client was asked to close its window, and its process ended.
    EXPECT_TRUE(waitUntil([&] { return processes_.front()->state() == QProcess::NotRunning; }));
    EXPECT_EQ(processes_.front()->exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(Platform::get<Workspace>().runningApplication(pid));
}

TEST_F(RealDesktop, ForceQuitEndsTheUsersOwnLocalProcess)
{
    const auto pid = startTerminal(kTerminalClass, QStringLiteral("To kill"));
    ASSERT_TRUE(Platform::get<Workspace>().forceTerminate(pid));
    EXPECT_TRUE(waitUntil([&] { return processes_.front()->state() == QProcess::NotRunning; }));
    EXPECT_EQ(processes_.front()->exitStatus(), QProcess::CrashExit);
}

TEST_F(RealDesktop, HideMarksTheWindowsItMinimizesAndUnhideRestoresExactlyThose)
{
    const auto pid = startTerminal(kTerminalClass, QStringLiteral("Shown"));
    const auto otherPid = startTerminal(kTerminalClass, QStringLiteral("Minimized by the user"));
    (void)otherPid;
    auto& workspace = Platform::get<Workspace>();
    const xcb_window_t shown = firstWindow(pid);

    ASSERT_TRUE(workspace.hide(pid));
    ASSERT_TRUE(waitUntil([&] { return workspace.runningApplication(pid)->isHidden; }));
    const X11Window* hidden = desktop_->window(shown);
    EXPECT_TRUE(hidden->iconic);
    EXPECT_TRUE(hidden->markedHidden);
    // Hidden, not minimized: no minimized-window tile, and no listed window.
    EXPECT_FALSE(hidden->isMinimized());
    auto& service = WorkspaceService::shared();
    EXPECT_TRUE(service.minimizedWindows().get().isEmpty());
    auto listed = Platform::get<Accessibility>().copyAttributeValue(AXElement(pid, 0), ax::kWindows);
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(ax::asElements(listed.value)->isEmpty());

    ASSERT_TRUE(workspace.unhide(pid));
    ASSERT_TRUE(waitUntil([&] { return !workspace.runningApplication(pid)->isHidden && !desktop_->window(shown)->iconic; }));
    EXPECT_FALSE(desktop_->window(shown)->markedHidden);
}

TEST_F(RealDesktop, UnhideLeavesAWindowTheUserMinimizedMinimized)
{
    const auto pid = startTerminal(kTerminalClass, QStringLiteral("Two windows"));
    const xcb_window_t userMinimized = firstWindow(pid);
    desktop_->minimizeWindow(userMinimized);
    ASSERT_TRUE(waitUntil([&] { return desktop_->window(userMinimized)->iconic; }));
    auto& workspace = Platform::get<Workspace>();

    workspace.hide(pid);
    workspace.unhide(pid);
    // Nothing was marked, so nothing comes back.
    ASSERT_TRUE(waitUntil([&] { return desktop_->window(userMinimized)->isMinimized(); }));
    EXPECT_FALSE(desktop_->window(userMinimized)->markedHidden);
    EXPECT_FALSE(workspace.runningApplication(pid)->isHidden);
}

TEST_F(RealDesktop, WindowAttributesAndActionsGoThroughTheWindowManager)
{
    const auto pid = startTerminal(kTerminalClass, QStringLiteral("Frame"));
    auto& ax = Platform::get<Accessibility>();
    const AXElement element(pid, firstWindow(pid));
    QStringList notifications;
    auto observer = ax.createObserver(pid, [&](AXObserver&, const AXElement&, const QString& name) { notifications.append(name); });
    ASSERT_TRUE(observer);
    for (const auto& name : { ax::kWindowMoved, ax::kWindowResized, ax::kTitleChanged })
        observer->addNotification(AXElement(pid, 0), name);
    observer->scheduleOnMainRunLoop();

    EXPECT_EQ(ax::asString(ax.copyAttributeValue(element, ax::kTitle).value), QStringLiteral("Frame"));
    EXPECT_EQ(ax.windowServerNumber(element), firstWindow(pid));
    ASSERT_EQ(ax.setAttributeValue(element, ax::kPosition, Point { 200, 150 }), AXError::success);
    ASSERT_EQ(ax.setAttributeValue(element, ax::kSize, Size { 700, 420 }), AXError::success);
    // The terminal sizes itself in whole character cells: the size comes within a cell.
    // The window manager places the client inside the border it asked for at first, a
    // pixel or two.
    const auto near = [](const Rect& frame) {
        return std::abs(frame.x() - 200) <= 2 && std::abs(frame.y() - 150) <= 2 && std::abs(frame.width() - 700) < 20 && std::abs(frame.height() - 420) < 30;
    };
    ASSERT_TRUE(waitUntil([&] { return near(desktop_->window(element.token())->frame); }))
        << desktop_->window(element.token())->frame.x() << "," << desktop_->window(element.token())->frame.y() << " "
        << desktop_->window(element.token())->frame.width() << "x" << desktop_->window(element.token())->frame.height();
    EXPECT_EQ(ax::asPoint(ax.copyAttributeValue(element, ax::kPosition).value), desktop_->window(element.token())->frame.origin);
    EXPECT_TRUE(notifications.contains(ax::kWindowMoved));
    EXPECT_TRUE(notifications.contains(ax::kWindowResized));

    // The zoom button toggles the maximized states.
    auto zoom = ax::asElement(ax.copyAttributeValue(element, ax::kZoomButton).value);
    ASSERT_TRUE(zoom);
    ASSERT_EQ(ax.performAction(*zoom, ax::kActionPress), AXError::success);
    ASSERT_TRUE(waitUntil([&] { return desktop_->window(element.token())->maximizedVertically && desktop_->window(element.token())->frame.height() > 600; }));
    EXPECT_TRUE(desktop_->window(element.token())->maximizedHorizontally);
    // Window reservation shrinks a maximized window through the frame setter.
    const Rect maximized = desktop_->window(element.token())->frame;
    ASSERT_EQ(ax.setAttributeValue(element, ax::kSize, Size { maximized.width(), maximized.height() - 100 }), AXError::success);
    ASSERT_TRUE(waitUntil([&] { return desktop_->window(element.token())->frame.height() < maximized.height() - 50; }))
        << desktop_->window(element.token())->frame.height() << " of " << maximized.height();

    // A window that is gone is no element any more.
    processes_.front()->kill();
    ASSERT_TRUE(waitUntil([&] { return !desktop_->application(pid); }));
    EXPECT_EQ(ax.copyAttributeValue(element, ax::kTitle).error, AXError::invalidUIElement);
}

TEST_F(RealDesktop, TheWindowListTellsTheWindowManagersFramesAndStates)
{
    const auto pid = startTerminal(kTerminalClass, QStringLiteral("Covering"));
    const xcb_window_t id = firstWindow(pid);
    auto& server = Platform::get<WindowServer>();
    const auto entry = [&]() -> std::optional<WindowInfo> {
        for (const WindowInfo& info : server.windowList(windowListOnScreenOnly, 0))
            if (info.number == id)
                return info;
        return std::nullopt;
    };
    // The decorations: a title bar above the client area, the frame around both.
    ASSERT_TRUE(waitUntil([&] {
        const auto e = entry();
        return e && e->decoratedBounds && *e->decoratedBounds->height > *e->bounds->height;
    }));
    WindowInfo info = *entry();
    EXPECT_LT(*info.decoratedBounds->y, *info.bounds->y);
    EXPECT_LE(*info.decoratedBounds->x, *info.bounds->x);
    EXPECT_FALSE(info.maximizedByWindowManager);
    EXPECT_FALSE(info.fullScreenByWindowManager);

    desktop_->toggleMaximized(id);
    ASSERT_TRUE(waitUntil([&] { return entry()->maximizedByWindowManager; }));
    // Maximized, the frame with its decorations fills the work area; the client area alone does not.
    const WindowInfo maximized = *entry();
    EXPECT_LT(*maximized.decoratedBounds->y, *maximized.bounds->y);
    EXPECT_TRUE(desktop_->honoursStruts()) << "the window manager announces struts";
}

TEST(X11Struts, ABandAlongEachEdgeReservesItsExtentOverItsOwnRun)
{
    // A root of 1920 x 1080; bands in root coordinates.
    struct Case {
        ReservedScreenEdge edge;
        Rect band;
        std::array<std::uint32_t, 12> expected;
    };
    const std::vector<Case> cases {
        { ReservedScreenEdge::bottom, Rect { 500, 1012, 920, 68 }, { 0, 0, 0, 68, 0, 0, 0, 0, 0, 0, 500, 1419 } },
        { ReservedScreenEdge::left, Rect { 0, 300, 72, 480 }, { 72, 0, 0, 0, 300, 779, 0, 0, 0, 0, 0, 0 } },
        { ReservedScreenEdge::right, Rect { 1848, 300, 72, 480 }, { 0, 72, 0, 0, 0, 0, 300, 779, 0, 0, 0, 0 } },
        { ReservedScreenEdge::top, Rect { 0, 0, 1920, 40 }, { 0, 0, 40, 0, 0, 0, 0, 0, 0, 1919, 0, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(strutForBand(c.edge, c.band, 1920, 1080), c.expected) << int(c.edge);
}

TEST(X11Struts, TheDocksOwnBandCountsAsVisibleAgainOtherPanelsStayOut)
{
    // The screen space (y upwards): 1440 x 900, a 25-point panel at the top.
    const Rect screen { 0, 0, 1440, 900 };
    // The window manager's work area leaves out the panel and the dock's band at the bottom.
    EXPECT_EQ(visibleFrameWithOwnBand(screen, Rect { 0, 68, 1440, 807 }, Rect { 0, 0, 1440, 68 }), (Rect { 0, 0, 1440, 875 }));
    // A band on the left, shorter than the screen.
    EXPECT_EQ(visibleFrameWithOwnBand(screen, Rect { 72, 0, 1368, 875 }, Rect { 0, 200, 72, 480 }), (Rect { 0, 0, 1440, 875 }));
    // A window manager that ignores struts: the work area already holds the band.
    EXPECT_EQ(visibleFrameWithOwnBand(screen, Rect { 0, 0, 1440, 875 }, Rect { 0, 0, 1440, 68 }), (Rect { 0, 0, 1440, 875 }));
    // A band on another screen leaves this one alone.
    EXPECT_EQ(visibleFrameWithOwnBand(screen, Rect { 0, 68, 1440, 807 }, Rect { 1440, 0, 1920, 68 }), (Rect { 0, 68, 1440, 807 }));
}

TEST_F(RealDesktop, ABurstOfPropertyChangesCostsOneRefresh)
{
    const auto pid = startTerminal(kTerminalClass, QStringLiteral("Burst"));
    const xcb_window_t id = firstWindow(pid);
    xcb_connection_t* c = connection_->get();
    const xcb_atom_t name = connection_->atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = connection_->atom("UTF8_STRING");
    int titleChanges = 0;
    auto observer = Platform::get<Accessibility>().createObserver(pid, [&](AXObserver&, const AXElement&, const QString&) { ++titleChanges; });
    ASSERT_TRUE(observer);
    observer->addNotification(AXElement(pid, 0), ax::kTitleChanged);
    observer->scheduleOnMainRunLoop();
    test::runUntilIdle();

    const int before = desktop_->refreshCount();
    for (int i = 1; i <= 100; ++i) {
        const QByteArray title = QByteArray("Burst ") + QByteArray::number(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, name, utf8, 8, static_cast<std::uint32_t>(title.size()), title.constData());
    }
    // The server has sent every change's event before this round trip's reply.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    desktop_->processEvents();
    test::runUntilIdle();

    // One refresh read the last title: no title between was ever seen. The window
    // manager's own changes meanwhile (and, on a loaded machine, the windows it has not
    // yet taken off its list, tried again) may cost a few refreshes of their own, never
    // one per change.
    EXPECT_GE(desktop_->refreshCount() - before, 1);
    EXPECT_LE(desktop_->refreshCount() - before, 5);
    EXPECT_EQ(titleChanges, 1);
    EXPECT_EQ(desktop_->window(id)->title, QStringLiteral("Burst 100"));
}

// The window manager may still list a window that is gone, and the server hands a new
// client the ids of one that left: a new window can then stand under the listed id while
// the list stays as it was, with no event to say so.
TEST_F(RealDesktop, AWindowUnderTheIdOfAGoneOneTheListStillNamesIsFollowed)
{
    xcb_connection_t* c = connection_->get();
    const xcb_window_t root = connection_->root();
    const xcb_atom_t lists[] = { connection_->atom("_NET_CLIENT_LIST"), connection_->atom("_NET_CLIENT_LIST_STACKING") };
    const auto readList = [&](xcb_atom_t atom) {
        std::vector<xcb_window_t> ids;
        if (auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_WINDOW, 0, 1024), nullptr)) {
            const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            ids.assign(data, data + xcb_get_property_value_length(reply) / 4);
            std::free(reply);
        }
        return ids;
    };
    const auto writeList = [&](xcb_atom_t atom, const std::vector<xcb_window_t>& ids) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(ids.size()), ids.data());
        xcb_flush(c);
    };
    const auto makeWindow = [&](xcb_connection_t* client, xcb_window_t id) {
        // Override-redirect: the window manager leaves it alone, and its list with it.
        const std::uint32_t values[] = { 1 };
        xcb_create_window(client, XCB_COPY_FROM_PARENT, id, root, 10, 10, 100, 80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
            XCB_CW_OVERRIDE_REDIRECT, values);
    };

    // Nothing else writes the lists meanwhile.
    const pid_t manager = test::windowManagerProcess();
    ASSERT_GT(manager, 0);
    test::WindowManagerPause pause(manager);

    // A window that comes and goes, and that the list still names.
    xcb_connection_t* gone = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(gone));
    const xcb_window_t id = xcb_generate_id(gone);
    makeWindow(gone, id);
    xcb_destroy_window(gone, id);
    xcb_disconnect(gone);
    std::vector<std::vector<xcb_window_t>> before;
    for (xcb_atom_t atom : lists) {
        before.push_back(readList(atom));
        auto stale = before.back();
        stale.push_back(id);
        writeList(atom, stale);
    }
    ASSERT_TRUE(waitUntil([&] { return desktop_->stacking().contains(id); }));
    EXPECT_FALSE(desktop_->window(id));

    // A new client that is handed the same ids makes its window.
    xcb_connection_t* client = nullptr;
    for (int attempt = 0; attempt < 50 && !client; ++attempt) {
        client = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(client));
        if (xcb_generate_id(client) != id) {
            xcb_disconnect(client);
            client = nullptr;
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        }
    }
    ASSERT_TRUE(client) << "the server handed no new client the ids of the one that left";
    makeWindow(client, id);
    const QByteArray title("Reused");
    xcb_change_property(client, XCB_PROP_MODE_REPLACE, id, connection_->atom("_NET_WM_NAME"), connection_->atom("UTF8_STRING"), 8,
        static_cast<std::uint32_t>(title.size()), title.constData());
    xcb_flush(client);
    std::free(xcb_get_input_focus_reply(client, xcb_get_input_focus(client), nullptr));

    // Nothing on the root changes, yet the window is read, and followed from then on.
    EXPECT_TRUE(waitUntil([&] { return desktop_->window(id) && desktop_->window(id)->title == QString::fromLatin1(title); }));
    const QByteArray renamed("Renamed");
    xcb_change_property(client, XCB_PROP_MODE_REPLACE, id, connection_->atom("_NET_WM_NAME"), connection_->atom("UTF8_STRING"), 8,
        static_cast<std::uint32_t>(renamed.size()), renamed.constData());
    xcb_flush(client);
    EXPECT_TRUE(waitUntil([&] { return desktop_->window(id) && desktop_->window(id)->title == QString::fromLatin1(renamed); }));

    for (std::size_t i = 0; i < std::size(lists); ++i)
        writeList(lists[i], before[i]);
    xcb_disconnect(client);
    EXPECT_TRUE(waitUntil([&] { return !desktop_->stacking().contains(id); }));
}

TEST_F(RealDesktop, OpeningADesktopEntryLaunchesItsProgram)
{
    // A listener of the startup notification messages on the root window, as a window
    // manager is (a bare connection: nothing else reads its events).
    xcb_connection_t* listener = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(listener));
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(listener, connection_->root(), XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(listener, xcb_get_input_focus(listener), nullptr));
    auto& workspace = Platform::get<Workspace>();
    const auto url = workspace.urlForApplication(kTerminal);
    ASSERT_TRUE(url);
    std::optional<PlatformError> error;
    bool completed = false;
    workspace.openApplication(*url, OpenConfiguration {}, [&](std::optional<RunningApplication>, std::optional<PlatformError> e) {
        error = e;
        completed = true;
    });
    ASSERT_TRUE(waitUntil([&] { return !workspace.runningApplications(kTerminal).isEmpty(); }));
    EXPECT_TRUE(completed);
    EXPECT_FALSE(error);
    const auto running = workspace.runningApplications(kTerminal).first();
    launched_.push_back(running.processIdentifier);
    EXPECT_EQ(desktop_->window(firstWindow(running.processIdentifier))->title, QStringLiteral("Test Terminal"));
    // The launch took part in startup notification: the program got the id the window
    // manager was told of.
    ASSERT_EQ(desktop_->startupIds().size(), 1);
    QFile environment(QStringLiteral("/proc/%1/environ").arg(running.processIdentifier));
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    EXPECT_TRUE(environment.readAll().split('\0').contains("DESKTOP_STARTUP_ID=" + desktop_->startupIds().first()));
    QList<QByteArray> messages;
    std::free(xcb_get_input_focus_reply(listener, xcb_get_input_focus(listener), nullptr));
    const xcb_atom_t begin = connection_->atom("_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = connection_->atom("_NET_STARTUP_INFO");
    while (xcb_generic_event_t* event = xcb_poll_for_event(listener)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* chunk = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (chunk->type == begin)
                messages.append(QByteArray());
            if ((chunk->type == begin || chunk->type == more) && !messages.isEmpty())
                messages.last().append(reinterpret_cast<const char*>(chunk->data.data8), 20);
        }
        std::free(event);
    }
    xcb_disconnect(listener);
    ASSERT_FALSE(messages.isEmpty());
    QByteArray first = messages.first();
    first.truncate(std::max<qsizetype>(0, first.indexOf('\0')));
    EXPECT_TRUE(first.startsWith("new: ID=\"" + desktop_->startupIds().first() + "\" NAME=\"Test Terminal\"")) << first.toStdString();

    // An entry that is not installed is an error, and starts nothing.
    workspace.openApplication(QUrl::fromLocalFile(QStringLiteral("/nowhere/missing.desktop")), OpenConfiguration {},
        [&](std::optional<RunningApplication> application, std::optional<PlatformError> e) {
            EXPECT_FALSE(application);
            error = e;
        });
    test::runUntilIdle();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 260);
}

TEST_F(RealDesktop, TheFileManagerStandsForTheFinder)
{
    auto& workspace = Platform::get<Workspace>();
    const auto finder = workspace.urlForApplication(QStringLiteral("com.apple.finder"));
    ASSERT_TRUE(finder);
    EXPECT_TRUE(finder->toLocalFile().endsWith(QStringLiteral("/palvo-test-files.desktop")));
    EXPECT_EQ(workspace.bundleIdentifierForBundle(*finder), QStringLiteral("com.apple.finder"));
    // Its own id, as the launchpad lists it, finds it too; a fixed identifier without a
    // default application is not available.
    EXPECT_EQ(workspace.urlForApplication(QStringLiteral("palvo-test-files")), finder);
    EXPECT_FALSE(workspace.urlForApplication(QStringLiteral("com.apple.reminders")));

    // Revealing a file opens its folder in the file manager, whose windows count as the Finder's.
    const QString folder = test::temporaryFolder();
    writeFile(folder + QStringLiteral("/note.txt"), "x");
    workspace.activateFileViewerSelecting({ QUrl::fromLocalFile(folder + QStringLiteral("/note.txt")) });
    ASSERT_TRUE(waitUntil([&] { return !workspace.runningApplications(QStringLiteral("com.apple.finder")).isEmpty(); }));
    const auto files = workspace.runningApplications(QStringLiteral("com.apple.finder")).first();
    launched_.push_back(files.processIdentifier);
    // GIO hands a local folder to the program as a path.
    EXPECT_EQ(desktop_->window(firstWindow(files.processIdentifier))->title.toStdString(), QDir(folder).absolutePath().toStdString());
}

// Any other default application keeps its own id: the calendar's fixed identifier finds
// the terminal that handles calendars here, but the terminal's windows, its entry and
// its launch all go by the terminal's id, as the launchpad and a dropped entry name it.
TEST_F(RealDesktop, ADefaultApplicationKeepsItsOwnId)
{
    auto& workspace = Platform::get<Workspace>();
    const auto terminal = workspace.urlForApplication(kTerminal);
    ASSERT_TRUE(terminal);
    EXPECT_EQ(workspace.urlForApplication(QStringLiteral("com.apple.iCal")), terminal);
    EXPECT_EQ(workspace.bundleIdentifierForBundle(*terminal), kTerminal);

    WorkspaceService::shared().activateApplication(kTerminal);
    ASSERT_TRUE(waitUntil([&] { return !workspace.runningApplications(kTerminal).isEmpty(); }));
    launched_.push_back(workspace.runningApplications(kTerminal).first().processIdentifier);
    EXPECT_TRUE(workspace.runningApplications(QStringLiteral("com.apple.iCal")).isEmpty());
}

// An entry starts as the desktop's menus start it: in its Path, inside a terminal when it
// asks for one. A launch that fails is logged with the entry's id and GIO's reason.
TEST_F(RealDesktop, AnEntryStartsInItsFolderAndTerminal)
{
    const QString folder = test::temporaryFolder();
    // The program stays until the test ends its terminal: a terminal whose window goes
    // while the window manager is still taking it in can stay on the manager's client
    // list for good (openbox), and the next client given its id is then never shown.
    const QString program = folder + QStringLiteral("/in-terminal");
    writeFile(program, "#!/bin/sh\n[ -t 0 ] || exit 1\necho $PPID > terminal.pid\npwd > started.txt\nexec sleep 600\n");
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    writeFile(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/palvo-test-in-folder.desktop"),
        "[Desktop Entry]\nType=Application\nName=In Folder\nTerminal=true\nPath=" + folder.toUtf8() + "\nExec=" + program.toUtf8() + "\n");
    writeFile(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/palvo-test-broken.desktop"),
        "[Desktop Entry]\nType=Application\nName=Broken\nExec=sh -c \"exit 0\"\nPath=/nowhere/at/all\n");
    auto& workspace = Platform::get<Workspace>();
    // GIO follows the applications folder while its main context runs.
    ASSERT_TRUE(waitUntil([&] {
        return workspace.urlForApplication(QStringLiteral("palvo-test-in-folder")) && workspace.urlForApplication(QStringLiteral("palvo-test-broken"));
    }));
    LogCapture log;

    WorkspaceService::shared().activateApplication(QStringLiteral("palvo-test-in-folder"));
    const QString started = folder + QStringLiteral("/started.txt");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(started).size() > 0; }));
    QFile file(started);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).trimmed(), QDir(folder).canonicalPath());
    // The terminal (the program's parent) is ended once the manager shows its window.
    QFile pidFile(folder + QStringLiteral("/terminal.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const std::int32_t terminal = QString::fromUtf8(pidFile.readAll()).trimmed().toInt();
    ASSERT_GT(terminal, 1);
    launched_.push_back(terminal);
    EXPECT_TRUE(waitUntil([&] {
        const auto* application = desktop_->application(terminal);
        return application && !application->windows.isEmpty() && isManagedAndMapped(application->windows.first());
    })) << "the terminal's window\n" << describeApplications();

    const auto broken = workspace.urlForApplication(QStringLiteral("palvo-test-broken"));
    ASSERT_TRUE(broken);
    std::optional<PlatformError> error;
    bool completed = false;
    workspace.openApplication(*broken, OpenConfiguration {}, [&](std::optional<RunningApplication>, std::optional<PlatformError> e) {
        error = e;
        completed = true;
    });
    ASSERT_TRUE(waitUntil([&] { return completed; }));
    ASSERT_TRUE(error);
    const QString logged = log.messages(QStringLiteral("Launch")).join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.startsWith(QStringLiteral("Could not launch palvo-test-broken: "))) << logged.toStdString();
}

// What a started program prints goes where the desktop's launchers send it (the journal,
// here none: nowhere), never into Palvo's standard error, whose lines are Palvo's own:
// launched from its entry, or as the handler of an address.
TEST_F(RealDesktop, AStartedProgramsOutputStaysOutOfPalvosStandardError)
{
    const QString folder = test::temporaryFolder();
    writeFile(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/palvo-test-noisy.desktop"),
        "[Desktop Entry]\nType=Application\nName=Noisy\nMimeType=x-scheme-handler/palvo-test-noisy;\nPath=" + folder.toUtf8()
            + "\nExec=sh -c \"echo noisy-output; echo noisy-error >&2; echo ran >> ran.txt\" noisy %u\n");
    auto& workspace = Platform::get<Workspace>();
    ASSERT_TRUE(waitUntil([&] { return workspace.urlForApplication(QStringLiteral("palvo-test-noisy")).has_value(); }));

    // Palvo's standard error, caught in a file for the while.
    const QString caught = folder + QStringLiteral("/stderr.txt");
    const int file = ::open(caught.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    WorkspaceService::shared().activateApplication(QStringLiteral("palvo-test-noisy"));
    const bool opened = workspace.openURL(QUrl(QStringLiteral("palvo-test-noisy:second")));
    const QString ran = folder + QStringLiteral("/ran.txt");
    const bool bothRan = waitUntil([&] {
        QFile marks(ran);
        return marks.open(QIODevice::ReadOnly) && marks.readAll().count('\n') == 2;
    });
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    EXPECT_TRUE(opened);
    ASSERT_TRUE(bothRan) << "the program ran from its entry and as the address's handler";

    QFile shown(caught);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    const QByteArray text = shown.readAll();
    EXPECT_FALSE(text.contains("noisy-output")) << text.toStdString();
    EXPECT_FALSE(text.contains("noisy-error")) << text.toStdString();
}

// Opened without files (a click on its tile with no window open), the file manager shows
// the home folder, not the folder Palvo runs in.
TEST_F(RealDesktop, TheFileManagerOpensOnTheHomeFolder)
{
    auto& workspace = Platform::get<Workspace>();
    const auto finder = workspace.urlForApplication(QStringLiteral("com.apple.finder"));
    ASSERT_TRUE(finder);
    ASSERT_NE(QDir::currentPath(), QDir::homePath());
    workspace.openApplication(*finder, OpenConfiguration {});
    ASSERT_TRUE(waitUntil([&] { return !workspace.runningApplications(QStringLiteral("com.apple.finder")).isEmpty(); })) << describeApplications();
    const auto files = workspace.runningApplications(QStringLiteral("com.apple.finder")).first();
    launched_.push_back(files.processIdentifier);
    EXPECT_EQ(desktop_->window(firstWindow(files.processIdentifier))->title.toStdString(), QDir::homePath().toStdString());
}

TEST_F(RealDesktop, LauncherBadgesReachTheBadgeService)
{
    auto& badges = desktop_->badges();
    auto& service = DockBadgeService::shared();
    // The badges are read as they are announced; nothing polls.
    service.startPolling();
    EXPECT_TRUE(service.isFollowingChanges());
    EXPECT_FALSE(service.isPolling());
    badges.update(QStringLiteral("application://palvo-test-term.desktop"), { { QStringLiteral("count"), qint64(3) }, { QStringLiteral("count-visible"), true } });
    badges.update(QStringLiteral("application://palvo-test-files.desktop"), { { QStringLiteral("count"), qint64(5) }, { QStringLiteral("count-visible"), false } });
    // Addresses that name no desktop entry, and values of the wrong type, change nothing.
    badges.update(QStringLiteral("application://../palvo-test-term.desktop"), { { QStringLiteral("count"), qint64(9) } });
    badges.update(QStringLiteral("file:///palvo-test-term.desktop"), { { QStringLiteral("count"), qint64(9) } });
    badges.update(QStringLiteral("application://palvo-test-term.desktop"), { { QStringLiteral("count"), QStringLiteral("many") } });

    EXPECT_EQ(service.badge(kTerminal), QStringLiteral("3"));
    EXPECT_FALSE(service.badge(QStringLiteral("com.apple.finder"))) << "its count does not show";

    // The file manager's badge goes to the Finder's tile; a count of 0 takes a badge away.
    badges.update(QStringLiteral("application://palvo-test-files.desktop"), { { QStringLiteral("count-visible"), true } });
    badges.update(QStringLiteral("application://palvo-test-term.desktop"), { { QStringLiteral("count"), qint64(0) } });
    EXPECT_EQ(service.badge(QStringLiteral("com.apple.finder")), QStringLiteral("5"));
    EXPECT_FALSE(service.badge(kTerminal));
    // The stand-in for the system Dock is no running application of the session.
    for (const auto& application : Platform::get<Workspace>().runningApplications())
        EXPECT_NE(application.bundleIdentifier, DockBadgeService::systemDockBundleIdentifier);
}

TEST_F(RealDesktop, AWindowsClassLeadsToItsDesktopEntry)
{
    struct Case {
        const char* instance;
        const char* windowClass;
        const char* entry; // none: no entry matches
    };
    const Case cases[] = {
        { "xterm", "PalvoTestTerm", "palvo-test-term" },   // StartupWMClass
        { "palvotestterm", "Other", "palvo-test-term" },   // either part, without case
        { "notes", "Notes", "org.example.Notes" },         // the id's last part
        { "org.example.Notes", "", "org.example.Notes" },  // the id itself
        { "fancy-viewer", "Fancy", "palvo-test-viewer" },  // the program's name
        { "viewer", "Viewer", nullptr },                   // the display name is no evidence
        { "", "", nullptr },
    };
    DesktopEntries entries;
    for (const auto& c : cases) {
        const auto found = entries.matchWindowClass(QString::fromLatin1(c.instance), QString::fromLatin1(c.windowClass));
        EXPECT_EQ(found ? found->id.toStdString() : std::string(), c.entry ? std::string(c.entry) : std::string())
            << c.instance << " / " << c.windowClass;
    }
}

TEST_F(RealDesktop, DesktopsAreSpacesAndWindowsElsewhereAreNotOnScreen)
{
    if (desktop_->numberOfDesktops() < 2)
        GTEST_SKIP() << "the window manager keeps one desktop";
    const std::uint32_t home = desktop_->currentDesktop();
    const auto pid = startTerminal(kTerminalClass, QStringLiteral("On this desktop"));
    ASSERT_TRUE(waitUntil([&] { return desktop_->window(firstWindow(pid))->desktop == home; })) << describeWindow(pid);
    auto& spaces = Platform::get<Spaces>();
    EXPECT_EQ(spaces.spaceIdentifiers().size(), qsizetype(desktop_->numberOfDesktops()));
    const auto first = spaces.activeSpaceIdentifier();
    int changes = 0;
    auto token = Platform::get<Workspace>().addObserver(WorkspaceNotification::activeSpaceDidChange, [&](const WorkspaceEvent&) { ++changes; });
    const auto onScreen = [&] {
        for (const auto& info : Platform::get<WindowServer>().windowList(windowListOnScreenOnly, 0))
            if (info.ownerPID == pid)
                return true;
        return false;
    };
    EXPECT_TRUE(onScreen());

    // Switch to the next desktop as a pager would.
    const auto switchTo = [&](std::uint32_t number) {
        xcb_ewmh_connection_t ewmh;
        ASSERT_TRUE(xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection_->get(), &ewmh), nullptr));
        xcb_ewmh_request_change_current_desktop(&ewmh, connection_->screenNumber(), number, XCB_CURRENT_TIME);
        xcb_flush(connection_->get());
        xcb_ewmh_connection_wipe(&ewmh);
    };
    switchTo((home + 1) % desktop_->numberOfDesktops());

    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    EXPECT_NE(spaces.activeSpaceIdentifier(), first);
    EXPECT_FALSE(onScreen());
    // The whole list still holds it, marked as not on screen.
    const auto all = Platform::get<WindowServer>().windowList(windowListAll, 0);
    const auto entry = std::find_if(all.begin(), all.end(), [&](const WindowInfo& info) { return info.ownerPID == pid; });
    ASSERT_NE(entry, all.end());
    EXPECT_EQ(entry->isOnScreen, false);
    switchTo(home);
    EXPECT_TRUE(waitUntil([&] { return changes == 2; }));
}

TEST_F(RealDesktop, AnApplicationInstalledMeanwhileIsKnownByItsEntry)
{
    // A name of its own on every run (the session's folder outlives a repeated test).
    static int run = 0;
    const QString windowClass = QStringLiteral("PalvoLate%1").arg(++run);
    const QString late = QStringLiteral("palvo-test-late-%1").arg(run);
    EXPECT_FALSE(Platform::get<Workspace>().urlForApplication(late));
    writeFile(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/") + late + QStringLiteral(".desktop"),
        "[Desktop Entry]\nType=Application\nName=Late Arrival\nExec=xterm\nStartupWMClass=" + windowClass.toUtf8() + "\n");
    // GIO notices the new entry while the event loop runs.
    ASSERT_TRUE(waitUntil([&] { return Platform::get<Workspace>().urlForApplication(late).has_value(); }));

    const auto pid = startTerminal(windowClass, QStringLiteral("Late"));
    EXPECT_EQ(Platform::get<Workspace>().runningApplication(pid)->bundleIdentifier, late);
    EXPECT_EQ(Platform::get<Workspace>().runningApplication(pid)->localizedName, QStringLiteral("Late Arrival"));
}

TEST_F(RealDesktop, TheDesktopsWordsComeFromItsOwnEntries)
{
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/");
    const QString bin = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/bin/");
    const QStringList settingsEntries { "gnome-power-panel", "org.xfce.settings.manager", "org.gnome.Settings" };
    const auto removeSettings = [&] {
        for (const QString& id : settingsEntries)
            QFile::remove(applications + id + QStringLiteral(".desktop"));
        QFile::remove(bin + QStringLiteral("gnome-control-center"));
        // GIO reads its folders again when it notices, while the event loop runs.
        EXPECT_TRUE(waitUntil([&] {
            for (const QString& id : settingsEntries)
                if (desktop_->entries().byId(id))
                    return false;
            return true;
        }));
    };
    removeSettings();
    const QUrl settingsPage(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    const auto names = desktopNames();
    EXPECT_EQ(names->fileManager(), QStringLiteral("Test Files")) << "the default handler of folders, by its entry's name";
    EXPECT_FALSE(names->hasSystemDock());
    EXPECT_EQ(names->shortcut(ShortcutModifier::option, QStringLiteral("Tab")), QStringLiteral("Alt+Tab"));
    EXPECT_FALSE(names->settingsApp());
    EXPECT_FALSE(Platform::get<Workspace>().openURL(settingsPage)) << "no settings app to open";

    // A panel of the settings program and an entry of the settings app's id that starts
    // another program are not the settings app.
    // The settings program here is a terminal by that name, whose window shows it started.
    ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable(QStringLiteral("xterm")), bin + QStringLiteral("gnome-control-center")));
    writeFile(applications + QStringLiteral("gnome-power-panel.desktop"),
        "[Desktop Entry]\nType=Application\nName=Power\nNoDisplay=true\nExec=" + bin.toUtf8() + "gnome-control-center power\n");
    writeFile(applications + QStringLiteral("org.xfce.settings.manager.desktop"),
        "[Desktop Entry]\nType=Application\nName=Not Settings\nExec=" + bin.toUtf8() + "notes-app\n");
    ASSERT_TRUE(waitUntil([&] { return desktop_->entries().byId(QStringLiteral("gnome-power-panel")) && desktop_->entries().byId(QStringLiteral("org.xfce.settings.manager")); }));
    EXPECT_FALSE(names->settingsApp());

    writeFile(applications + QStringLiteral("org.gnome.Settings.desktop"),
        "[Desktop Entry]\nType=Application\nName=Settings\nExec=" + bin.toUtf8() + "gnome-control-center -class PalvoTestSettings -title \"Test Settings\"\n");
    ASSERT_TRUE(waitUntil([&] { return names->settingsApp().has_value(); }));
    EXPECT_EQ(names->settingsApp(), QStringLiteral("Settings"));
    EXPECT_EQ(withDesktopNames(QStringLiteral("Open {settingsApp}")), QStringLiteral("Open Settings"));
    EXPECT_TRUE(Platform::get<Workspace>().openURL(settingsPage));
    std::int32_t settings = 0;
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& application : desktop_->applications())
            for (xcb_window_t id : application.windows)
                if (desktop_->window(id) && desktop_->window(id)->title == QLatin1String("Test Settings"))
                    settings = application.pid;
        return settings != 0;
    })) << "the settings app started";
    if (settings)
        launched_.push_back(settings);
    removeSettings();
}

} // namespace

TEST_F(RealDesktop, WindowPicturesAreTheWindowsOwnPixelsAndAMinimizedWindowKeepsItsLastOne)
{
    const auto pid = startTerminal(kTerminalClass, QStringLiteral("Pictured"));
    auto& service = WorkspaceService::shared();
    ASSERT_TRUE(waitUntil([&] { return registryWindow(pid).has_value(); }));
    const QString identifier = registryWindow(pid)->previewIdentifier();
    // A window just listed may not be readable yet; the cache tries again 0.4 s later.
    ASSERT_TRUE(waitUntil([&] {
        test::advance(0.1);
        return service.appWindowPreviews().get().contains(identifier);
    })) << "the open window is captured; " << describeWindow(pid);
    const QImage picture = service.appWindowPreviews().get().value(identifier).image();
    EXPECT_LE(picture.width(), 480);
    EXPECT_LE(picture.height(), 300);
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255) << "a 24-bit window's picture is opaque";

    // Unmapped, the window cannot be read; its last open picture stands for it.
    ASSERT_TRUE(WindowRegistry::shared().minimize(*registryWindow(pid)));
    ASSERT_TRUE(waitUntil([&] { return service.minimizedWindowPreviews().get().contains(identifier); }));
    const QImage minimized = service.minimizedWindowPreviews().get().value(identifier).image();
    EXPECT_LE(minimized.width(), 320);
    EXPECT_LE(minimized.height(), 200);
}

TEST_F(RealDesktop, AnEntryWithATextBeyondTheBoundIsLeftOutWithALogLine)
{
    // The entries are among the session's (written before GIO first reads the folder).
    LogCapture log;
    DesktopEntries entries;
    EXPECT_FALSE(entries.byId(QStringLiteral("palvo-test-long-name")));
    EXPECT_FALSE(entries.byId(QStringLiteral("palvo-test-long-class")));
    ASSERT_TRUE(entries.byId(QStringLiteral("palvo-test-longest-name")));
    EXPECT_EQ(entries.byId(QStringLiteral("palvo-test-longest-name"))->name.size(), DesktopEntries::maximumTextLength);
    const QString lines = log.messages(QStringLiteral("DesktopEntries")).join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("Left out the desktop entry palvo-test-long-name: a text of 1025 characters, more than 1024")))
        << lines.toStdString();
}

TEST(LauncherBadgeProperties, AProgressThatIsNoNumberLeavesTheLastOneAndOthersAreClamped)
{
    LauncherBadges badges;
    const QString uri = QStringLiteral("application://org.example.Mail.desktop");
    badges.update(uri, { { QStringLiteral("progress"), 0.25 }, { QStringLiteral("progress-visible"), true } });
    const struct {
        double given;
        double kept;
    } cases[] = {
        { std::nan(""), 0.25 },
        { INFINITY, 0.25 },
        { -INFINITY, 0.25 },
        { 1.5, 1.0 },
        { -0.5, 0.0 },
        { 0.75, 0.75 },
    };
    for (const auto& c : cases) {
        badges.update(uri, { { QStringLiteral("progress"), c.given } });
        EXPECT_EQ(badges.entries().value(QStringLiteral("org.example.Mail")).progress, c.kept) << c.given;
        badges.update(uri, { { QStringLiteral("progress"), 0.25 } });
    }
    EXPECT_TRUE(badges.entries().value(QStringLiteral("org.example.Mail")).progressVisible);
}

// --- The desktop's pictures -------------------------------------------------------------------

namespace {

// The settings a settings daemon publishes, laid out as XSETTINGS lays them out.
class XSettingsBlob {
public:
    explicit XSettingsBlob(bool bigEndian)
        : bigEndian_(bigEndian)
    {
    }
    XSettingsBlob& integer(const QByteArray& name, quint32 value)
    {
        header(0, name);
        card(value, 4);
        ++count_;
        return *this;
    }
    XSettingsBlob& string(const QByteArray& name, const QByteArray& value)
    {
        header(1, name);
        card(static_cast<quint32>(value.size()), 4);
        body_ += value + QByteArray(padding(value.size()), '\0');
        ++count_;
        return *this;
    }
    XSettingsBlob& colour(const QByteArray& name)
    {
        header(2, name);
        for (quint32 channel : { 0xffffu, 0u, 0u, 0xffffu })
            card(channel, 2);
        ++count_;
        return *this;
    }
    QByteArray bytes() const
    {
        QByteArray head(1, bigEndian_ ? '\1' : '\0');
        head += QByteArray(3, '\0');
        XSettingsBlob numbers(bigEndian_);
        numbers.card(7, 4); // the serial
        numbers.card(count_, 4);
        return head + numbers.body_ + body_;
    }

private:
    static int padding(qsizetype length) { return int((4 - length % 4) % 4); }
    void card(quint32 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (bigEndian_ ? bytes - 1 - i : i);
            body_ += char((value >> shift) & 0xff);
        }
    }
    void header(quint8 type, const QByteArray& name)
    {
        body_ += char(type);
        body_ += '\0';
        card(static_cast<quint32>(name.size()), 2);
        body_ += name + QByteArray(padding(name.size()), '\0');
        card(3, 4); // the serial of its last change
    }

    bool bigEndian_;
    quint32 count_ = 0;
    QByteArray body_;
};

} // namespace

TEST(XSettings, StringSettingsInEitherByteOrderOtherTypesPassedOver)
{
    for (bool bigEndian : { false, true }) {
        const QByteArray blob = XSettingsBlob(bigEndian)
                                    .integer("Net/DoubleClickTime", 400)
                                    .string("Net/IconThemeName", "Papirus-Dark")
                                    .colour("Gtk/Colour")
                                    .string("Gtk/FontName", "Sans 10")
                                    .bytes();
        const auto strings = XSettings::parseStrings(blob);
        EXPECT_EQ(strings.value("Net/IconThemeName"), QStringLiteral("Papirus-Dark")) << bigEndian;
        EXPECT_EQ(strings.value("Gtk/FontName"), QStringLiteral("Sans 10")) << bigEndian;
        EXPECT_EQ(strings.size(), 2) << bigEndian;
        // A property cut short keeps what came before the cut.
        const auto cut = XSettings::parseStrings(blob.left(blob.size() - 6));
        EXPECT_EQ(cut.value("Net/IconThemeName"), QStringLiteral("Papirus-Dark")) << bigEndian;
        EXPECT_FALSE(cut.contains("Gtk/FontName")) << bigEndian;
    }
    EXPECT_TRUE(XSettings::parseStrings(QByteArray()).isEmpty());
}

TEST_F(RealDesktop, TheSettingsDaemonsIconThemeDrawsApplicationsFilesAndFolders)
{
    // A theme of the session's own, announced by a stand-in settings daemon.
    const QString theme = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icons/PalvoTestIcons");
    writeFile(theme + QStringLiteral("/index.theme"),
        "[Icon Theme]\nName=PalvoTestIcons\nDirectories=64/apps,64/mimetypes,64/places\n"
        "[64/apps]\nSize=64\nType=Fixed\n[64/mimetypes]\nSize=64\nType=Fixed\n[64/places]\nSize=64\nType=Fixed\n");
    const std::pair<const char*, QColor> pictures[] = {
        { "64/apps/utilities-terminal", Qt::red },
        { "64/mimetypes/text-x-generic", Qt::green },
        { "64/places/folder-documents", Qt::blue },
        { "64/mimetypes/application-x-executable", Qt::yellow },
    };
    for (const auto& [name, colour] : pictures) {
        const QString path = theme + u'/' + QLatin1String(name) + QStringLiteral(".png");
        QDir().mkpath(QFileInfo(path).path());
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path));
    }
    const QString home = QDir::homePath();
    writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    QDir().mkpath(home + QStringLiteral("/Documents"));
    writeFile(home + QStringLiteral("/Documents/notes.txt"), "things to do\n");

    xcb_connection_t* c = connection_->get();
    const xcb_window_t daemon = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, daemon, connection_->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
        nullptr);
    const QByteArray settings = XSettingsBlob(false).string("Net/IconThemeName", "PalvoTestIcons").bytes();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, daemon, connection_->atom("_XSETTINGS_SETTINGS"), connection_->atom("_XSETTINGS_SETTINGS"), 8,
        static_cast<std::uint32_t>(settings.size()), settings.constData());
    const QByteArray selection = "_XSETTINGS_S" + QByteArray::number(connection_->screenNumber());
    xcb_set_selection_owner(c, daemon, connection_->atom(selection.constData()), XCB_CURRENT_TIME);
    xcb_flush(c);
    EXPECT_EQ(XSettings::readString(*connection_, "Net/IconThemeName"), QStringLiteral("PalvoTestIcons"));

    desktop_->install();
    const auto centre = [](const QImage& image) { return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2); };
    auto& workspace = Platform::get<Workspace>();
    const auto terminal = workspace.urlForApplication(kTerminal);
    ASSERT_TRUE(terminal);
    EXPECT_EQ(centre(workspace.iconForFile(terminal->toLocalFile())), QColor(Qt::red));
    EXPECT_EQ(centre(workspace.iconForFile(home + QStringLiteral("/Documents/notes.txt"))), QColor(Qt::green));
    EXPECT_EQ(centre(workspace.iconForFile(home + QStringLiteral("/Documents"))), QColor(Qt::blue));
    // An application whose entry names no picture the theme has: the generic application.
    const auto files = workspace.urlForApplication(QStringLiteral("com.apple.finder"));
    ASSERT_TRUE(files);
    EXPECT_EQ(centre(workspace.iconForFile(files->toLocalFile())), QColor(Qt::yellow));
    EXPECT_EQ(centre(IconCacheService::fallbackAppIcon()), QColor(Qt::yellow));

    xcb_destroy_window(c, daemon);
    xcb_flush(c);
}

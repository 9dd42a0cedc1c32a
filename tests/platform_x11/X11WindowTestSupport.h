#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <unistd.h>

namespace palvo::test {

// Serves Qt's events (the X server's answers among them) until `condition` holds, for
// at most five seconds.
inline bool eventually(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The atom of `name` (made when it does not exist yet); none when the server fails.
template <std::size_t N>
xcb_atom_t internAtom(xcb_connection_t* connection, const char (&name)[N])
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, N - 1, name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The processes whose parent is `parent`, with their program names ("pid (name) state
// ppid ..." in /proc: the name may hold spaces and parentheses).
inline QList<std::pair<pid_t, QString>> childProcesses(pid_t parent)
{
    QList<std::pair<pid_t, QString>> children;
    const QString wanted = QString::number(parent);
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = name.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLocal8Bit(stat.readAll());
        const qsizetype open = line.indexOf(QLatin1Char('(')), close = line.lastIndexOf(QLatin1Char(')'));
        const QStringList fields = line.mid(close + 2).split(QLatin1Char(' '));
        if (open >= 0 && fields.size() > 1 && fields.at(1) == wanted)
            children.append({ static_cast<pid_t>(pid), line.mid(open + 1, close - open - 1) });
    }
    return children;
}

// The window manager of the session: the program named openbox beside this one.
inline pid_t windowManagerProcess()
{
    for (const auto& [pid, command] : childProcesses(::getppid()))
        if (command == QLatin1String("openbox"))
            return pid;
    return 0;
}

// Holds the window manager still while it lives: what it would do meanwhile waits. A
// call that waits for the window manager itself cannot hang the test: the manager goes on
// after two seconds whatever happens.
class WindowManagerPause {
public:
    explicit WindowManagerPause(pid_t manager)
        : manager_(manager)
    {
        ::kill(manager_, SIGSTOP);
        bound_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            ended_.wait_for(lock, std::chrono::seconds(2), [this] { return over_; });
            ::kill(manager_, SIGCONT);
        });
    }
    ~WindowManagerPause()
    {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        ended_.notify_one();
        bound_.join();
    }
    WindowManagerPause(const WindowManagerPause&) = delete;
    WindowManagerPause& operator=(const WindowManagerPause&) = delete;

private:
    pid_t manager_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool over_ = false;
    std::thread bound_;
};

// Qt's windows seen from a connection of the test's own, as another client sees them.
// Skipped unless Qt runs on xcb (inside tests/platform_x11/x11-session).
class X11WatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            GTEST_SKIP() << "runs on xcb inside tests/platform_x11/x11-session";
        watcher_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(watcher_), 0);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(watcher_)).data->root;
    }

    void TearDown() override
    {
        if (watcher_)
            xcb_disconnect(watcher_);
    }

    xcb_connection_t* watcher_ = nullptr;
    xcb_window_t root_ = 0;
};

} // namespace palvo::test

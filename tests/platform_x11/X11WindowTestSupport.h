#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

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

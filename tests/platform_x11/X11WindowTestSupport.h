#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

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

} // namespace palvo::test

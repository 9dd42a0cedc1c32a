/*
 * Compares the server's focused window with the ids of the application's visible windows; no value
 * means the server could not be asked, which is different from false.
 */
#include "platform/linux/X11InputFocus.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef PALVO_PLATFORM_HAS_XCB
#include "platform/linux/QtXcbConnection.h"

#include <cstdlib>
#endif

namespace palvo {

std::optional<bool> X11InputFocus::heldByPalvo()
{
#ifdef PALVO_PLATFORM_HAS_XCB
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return std::nullopt;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply)
        return std::nullopt;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    // The handle test comes before winId(), which would otherwise create a native window for a
    // QWindow that has none.
    for (const QWindow* window : QGuiApplication::allWindows())
        if (window->isVisible() && window->handle() && xcb_window_t(window->winId()) == focus)
            return true;
    return false;
#else
    return std::nullopt;
#endif
}

} // namespace palvo

#include "platform/linux/X11WindowLayering.h"

#include <QWindow>

#ifdef PALVO_PLATFORM_HAS_XCB
#include "platform/linux/QtXcbConnection.h"

#include <cstdlib>
#endif

namespace palvo {

void X11WindowLayering::setAboveFullScreenWindows(QWindow& window, bool above)
{
    const bool bypasses = window.flags().testFlag(Qt::BypassWindowManagerHint);
    if (bypasses != above) {
        const bool visible = window.isVisible();
        if (visible)
            window.hide();
        window.setFlag(Qt::BypassWindowManagerHint, above);
        if (visible)
            window.show();
    }
    if (above && window.isVisible())
        window.raise();
}

void X11WindowLayering::leaveWindowManagerStacking(QWindow& window) { window.setFlag(Qt::BypassWindowManagerHint, true); }

#ifdef PALVO_PLATFORM_HAS_XCB

namespace {

// The child of the root window that holds `window`: the window itself when no window
// manager has reparented it, else the window manager's frame around it. None when the
// server does not know it.
xcb_window_t topLevelOf(xcb_connection_t* connection, xcb_window_t window)
{
    while (window) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!tree)
            return 0;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || !parent)
            return window;
        window = parent;
    }
    return 0;
}

bool isOverrideRedirect(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool bypasses = attributes && attributes->override_redirect;
    std::free(attributes);
    return bypasses;
}

} // namespace

bool X11WindowLayering::stackAbove(QWindow& window, QWindow& below)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle() || !below.handle())
        return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Only a window that asks to be left alone may be stacked by its own client; the
    // window manager stacks the others.
    if (!isOverrideRedirect(connection, id) || topLevelOf(connection, id) != id)
        return false;
    const xcb_window_t sibling = topLevelOf(connection, static_cast<xcb_window_t>(below.winId()));
    if (!sibling || sibling == id)
        return false;
    const uint32_t values[] = { sibling, XCB_STACK_MODE_ABOVE };
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(connection);
    return true;
}

#else

bool X11WindowLayering::stackAbove(QWindow&, QWindow&) { return false; }

#endif

} // namespace palvo

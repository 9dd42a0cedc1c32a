#include "platform/linux/X11WindowLayering.h"

#include <QPointer>
#include <QTimer>
#include <QWindow>

#ifdef PALVO_PLATFORM_HAS_XCB
#include "platform/linux/QtXcbConnection.h"

#include <cstdlib>
#endif

namespace palvo {

namespace {

bool isWithdrawn(QWindow& window);

// A managed window that is hidden goes back to the window manager, which withdraws it in
// its own time: it takes the window out of its frame and puts it back on the root,
// unmapped. A window mapped again before that has ended is unmapped by the withdrawal and
// stays so. So the window is shown again once it stands on the root without the window
// manager's state, looked at every 10 ms for at most two seconds; a window shown meanwhile
// by other means is only raised.
void showOnceWithdrawn(const QPointer<QWindow>& window, int attemptsLeft)
{
    if (!window)
        return;
    if (!window->isVisible() && attemptsLeft > 0 && !isWithdrawn(*window)) {
        QTimer::singleShot(10, window.data(), [window, attemptsLeft] { showOnceWithdrawn(window, attemptsLeft - 1); });
        return;
    }
    if (!window->isVisible())
        window->show();
    window->raise();
}

} // namespace

void X11WindowLayering::setAboveFullScreenWindows(QWindow& window, bool above)
{
    const bool bypasses = window.flags().testFlag(Qt::BypassWindowManagerHint);
    if (bypasses != above) {
        const bool visible = window.isVisible();
        if (visible)
            window.hide();
        window.setFlag(Qt::BypassWindowManagerHint, above);
        if (visible) {
            // Back to the window manager, a window is simply mapped again: the manager
            // takes it in when it asks.
            if (above)
                showOnceWithdrawn(QPointer<QWindow>(&window), 200);
            else
                window.show();
            return;
        }
    }
    if (above && window.isVisible())
        window.raise();
}

void X11WindowLayering::leaveWindowManagerStacking(QWindow& window) { window.setFlag(Qt::BypassWindowManagerHint, true); }

#ifdef PALVO_PLATFORM_HAS_XCB

namespace {

// The child of the root window that holds `window`: the window itself when no window
// manager has reparented it, else the window manager's frame around it. None when the
// server does not know it. `pending` already asked for the window's own tree.
xcb_window_t topLevelOf(xcb_connection_t* connection, xcb_window_t window, xcb_query_tree_cookie_t pending)
{
    while (window) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, pending, nullptr);
        if (!tree)
            return 0;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || !parent)
            return window;
        window = parent;
        pending = xcb_query_tree(connection, window);
    }
    return 0;
}

xcb_window_t topLevelOf(xcb_connection_t* connection, xcb_window_t window)
{
    return window ? topLevelOf(connection, window, xcb_query_tree(connection, window)) : 0;
}

// On the root, and no window manager's state on it (or the withdrawn state).
bool isWithdrawn(QWindow& window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle())
        return true;
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (topLevelOf(connection, id) != id)
        return false;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 8, "WM_STATE"), nullptr);
    if (!atom)
        return true;
    const xcb_atom_t wmState = atom->atom;
    std::free(atom);
    xcb_get_property_reply_t* state = xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, wmState, wmState, 0, 1), nullptr);
    const bool withdrawn = !state || xcb_get_property_value_length(state) < 4 || *static_cast<const std::uint32_t*>(xcb_get_property_value(state)) == 0;
    std::free(state);
    return withdrawn;
}

} // namespace

bool X11WindowLayering::stackAbove(QWindow& window, QWindow& below)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle() || !below.handle())
        return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto belowId = static_cast<xcb_window_t>(below.winId());
    // The questions go out together: a tooltip shown over the dock waits for the server
    // once, not once for each.
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, id);
    const xcb_query_tree_cookie_t treeAsked = xcb_query_tree(connection, id);
    const xcb_query_tree_cookie_t belowTreeAsked = xcb_query_tree(connection, belowId);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(connection, attributesAsked, nullptr);
    const bool bypasses = attributes && attributes->override_redirect;
    std::free(attributes);
    // A child of the root itself (its frame's, if any, would be the window manager's).
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, treeAsked, nullptr);
    const bool topLevel = tree && (tree->parent == tree->root || !tree->parent);
    std::free(tree);
    const xcb_window_t sibling = topLevelOf(connection, belowId, belowTreeAsked);
    // Only a window that asks to be left alone may be stacked by its own client; the
    // window manager stacks the others.
    if (!bypasses || !topLevel || !sibling || sibling == id)
        return false;
    const uint32_t values[] = { sibling, XCB_STACK_MODE_ABOVE };
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(connection);
    return true;
}

#else

namespace {
bool isWithdrawn(QWindow&) { return true; }
} // namespace

bool X11WindowLayering::stackAbove(QWindow&, QWindow&) { return false; }

#endif

} // namespace palvo

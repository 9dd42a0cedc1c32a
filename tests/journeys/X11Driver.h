#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <optional>

namespace palvo::journey {

// A window of the session as the window manager and the X server see it.
struct XWindow {
    xcb_window_t id = 0;
    QString title;
    QString instance; // WM_CLASS's first string
    QString className; // WM_CLASS's second string
    quint32 pid = 0;
    QRect frame; // the client's area in root coordinates
    QRect outerFrame; // with the window manager's decorations (_NET_FRAME_EXTENTS)
    QStringList states; // _NET_WM_STATE atoms' names
    bool viewable = false;
    bool overrideRedirect = false;
};

// The session's X server as a user's hands and eyes: the windows on the screen, the
// pointer and the keyboard (XTest), and what the screen shows.
class X11Driver {
public:
    X11Driver();
    ~X11Driver();
    X11Driver(const X11Driver&) = delete;
    X11Driver& operator=(const X11Driver&) = delete;

    bool isConnected() const { return connection_ && !xcb_connection_has_error(connection_); }
    QSize screenSize() const;
    // The window manager's work area (_NET_WORKAREA of the current desktop).
    QRect workArea();

    // The managed windows (_NET_CLIENT_LIST), in the window manager's order.
    QList<XWindow> clients();
    // Shown windows no window manager handles (menus, tooltips, popups).
    QList<XWindow> overrideRedirectWindows();
    std::optional<XWindow> window(xcb_window_t id);
    // Where the window stands among the root window's children, the lowest first (a
    // managed window by its window manager's frame); -1 when it is not on the screen.
    int stackingPlace(xcb_window_t id);

    void movePointer(QPoint to);
    void press(int button);
    void release(int button);
    void click(QPoint at, int button = 1);
    QPoint pointer();
    // The top-level window the pointer is over, as the server delivers its events (a
    // window's shape counts); 0 over the root.
    xcb_window_t windowUnderPointer();
    // A key by its keysym name ("Return", "Escape", "Tab", "a", "F11"), with modifiers held
    // ("Alt_L", "Control_L", "Shift_L", "Super_L").
    void key(const QString& name, const QStringList& modifiers = {});
    void keyDown(const QString& name);
    void keyUp(const QString& name);
    // Holds the key with the X modifier mask (4 Control, 8 Alt) on the root window, as a
    // program that keeps a shortcut for itself does: while held, nobody else can have
    // it. False when another program holds it already.
    bool grabKey(const QString& name, quint16 modifiers);
    void ungrabKey(const QString& name, quint16 modifiers);
    void type(const QString& text);

    // Asks the window manager to close the window (_NET_CLOSE_WINDOW).
    void closeWindow(xcb_window_t id);
    // Asks the window manager to add or remove _NET_WM_STATE atoms (maximized, full screen).
    void setWindowState(xcb_window_t id, bool add, const QString& first, const QString& second = {});
    void activateWindow(xcb_window_t id);
    // The window manager's virtual desktops: how many, which one it shows (from 0), and
    // asking it for another count or another desktop.
    int desktopCount();
    int currentDesktop();
    void setDesktopCount(int count);
    void showDesktop(int desktop);

    QImage screenshot(const QRect& area = {});
    // Waits until the server has handled everything sent so far.
    void sync();

private:
    xcb_atom_t atom(const char* name);
    QString atomName(xcb_atom_t atom);
    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, quint32 longLength = 16384);
    void fill(XWindow& window);
    xcb_keycode_t keycode(const QString& name, bool* shifted = nullptr);
    void fakeKey(xcb_keycode_t code, bool down);
    void clientMessage(xcb_window_t window, xcb_atom_t type, const quint32 (&data)[5]);

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
};

} // namespace palvo::journey

#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <xcb/xcb.h>

#include <functional>

namespace palvo::journey {

// Another application dragging files, as a file manager does: an XDND source on a
// connection of its own that offers its files as "text/uri-list" to the window under
// each position it is moved to, and hands them over on the drop.
class DragSource {
public:
    explicit DragSource(QList<QUrl> urls);
    ~DragSource();
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    bool isConnected() const { return connection_ && !xcb_connection_has_error(connection_); }
    // Tells the window under `at` (root coordinates) that the drag is over it; `serve`
    // runs while the target's answer is awaited (the journey pumps Palvo meanwhile).
    // True once the target answered.
    bool moveTo(QPoint at, const std::function<void()>& serve);
    // Drops on the window the drag is over and hands the files over; true once the
    // target said it finished and took them.
    bool drop(const std::function<void()>& serve);
    // The window the drag is over (0: none that takes drops).
    xcb_window_t target() const { return target_; }
    bool targetAccepts() const { return accepts_; }

private:
    xcb_atom_t atom(const char* name);
    xcb_window_t awareWindowAt(QPoint at);
    void send(xcb_window_t to, xcb_atom_t type, quint32 d1, quint32 d2, quint32 d3, quint32 d4);
    // Answers the target's requests; true when a message of `type` came from it.
    bool handleEvents(xcb_atom_t awaited);
    bool await(xcb_atom_t type, const std::function<void()>& serve);

    QList<QUrl> urls_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
    xcb_window_t target_ = 0;
    bool accepts_ = false;
    bool finishedAccepted_ = false;
};

} // namespace palvo::journey

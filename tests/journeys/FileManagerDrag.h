#pragma once

// What a user does with the desktop's file manager in the journey: finds the window of
// a folder, finds its one item, and drags it with the button held, step by step.

#include "tests/journeys/Journey.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace palvo::journey {

// The file manager's window title for a folder: "Name - Thunar" (a regular expression).
QString folderWindow(const QString& name);

// The screen as it stands once two looks in a row agree.
QImage settledScreen(Journey& journey, const QRect& area);

// Where the file manager's window shows its one item, found as a user finds it: by
// selecting everything and looking at what changed, then at what letting it go changes.
QPoint fileManagerItem(Journey& journey, const XWindow& window);

// Moves the held pointer in steps, letting both applications see each step.
void moveHeld(Journey& journey, QPoint from, QPoint to, int steps = 12);

// Whether a line of Palvo's log from line `from` on holds `text`.
bool logShows(Journey& journey, qsizetype from, const QString& text);

// The first button held down until the drag is let go (also when the step fails on the way).
class HeldButton {
public:
    explicit HeldButton(X11Driver& x) : x_(x)
    {
        x_.press(1);
        x_.sync();
    }
    ~HeldButton()
    {
        if (held_)
            release();
    }
    void release()
    {
        held_ = false;
        x_.release(1);
        x_.sync();
    }

private:
    X11Driver& x_;
    bool held_ = true;
};

} // namespace palvo::journey

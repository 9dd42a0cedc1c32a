#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QTextStream>

class QQuickWindow;

namespace palvo {
class DockWindowHost;
class MainWindow;
} // namespace palvo

namespace palvo::snapshot {

// Lets timers, animations and posted work run for a while in real time.
void settle(int milliseconds);

// The plain wallpaper every picture is drawn over.
QImage wallpaper(QSize size);

// The whole demo screen: the wallpaper, the dock and, when given, an overlay window over
// them. Without an overlay a close-up of the dock goes beside it ("<name>-detail.png").
bool writePicture(MainWindow& window, const QString& path, QQuickWindow* overlay = nullptr);
// Where the close-up of the picture at `path` goes.
QString detailPathOf(const QString& path);

// One run of the tool: the dock it draws, where the pictures go, what it says of each,
// and whether every picture it owes was written (`status` 1 when one was not).
struct Shots {
    DockWindowHost& host;
    MainWindow& window;
    QString folder;
    QTextStream& out;
    int status = 0;

    QString pathOf(const QString& name) const;
    // Says where the picture went.
    void wrote(const QString& path);
    // Says that the picture is missing; the run fails.
    void couldNotWrite(const QString& path);
    // One of the two, as `written` says, told at once.
    void report(bool written, const QString& path);
    // The same for a picture of the dock alone and its close-up.
    void reportWithDetail(bool written, const QString& path);

    // The pointer leaves the dock.
    void pointerLeaves();

    // The dock with `overlay` over it.
    void shootWith(QQuickWindow* overlay, const QString& name);
    // The dock alone, once its chrome has come to rest.
    void shoot(const QString& name);
};

} // namespace palvo::snapshot

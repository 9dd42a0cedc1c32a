/*
 * Composes the pictures and keeps the account of them that the steps rely on. A step changes the
 * program's state, lets the event loop run through settle, and then has writePicture paint the
 * wallpaper, the dock and an optional overlay in that order. The result goes to the reporting
 * methods of Shots, which print a line and set the shared status to 1 on failure; nothing here
 * sets it back. Pictures without an overlay also get a close-up, whose path is derived from the
 * main one.
 */
#include "tools/snapshot/SnapshotShots.h"

#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowViewModel.h"
#include "platform/Platform.h"
#include "platform/Screens.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QTimer>

namespace palvo::snapshot {

namespace {

// The item drawn on its own, which keeps the transparency of what it leaves empty; null
// when it cannot be drawn so.
QImage grabItem(QQuickItem* item)
{
    QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage();
    if (!grab)
        return {};
    // The grab finishes later, through the event loop, so this waits for whichever comes first:
    // the ready signal or two seconds. After a timeout the image may be null, and writePicture
    // then grabs the whole window.
    QEventLoop wait;
    QObject::connect(grab.data(), &QQuickItemGrabResult::ready, &wait, &QEventLoop::quit);
    QTimer::singleShot(2000, &wait, &QEventLoop::quit);
    wait.exec();
    return grab->image();
}

} // namespace

// Runs a nested event loop instead of sleeping, so timers, animations and queued events go on
// meanwhile. Handlers may therefore change state during the call.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QImage wallpaper(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient base(0, 0, size.width(), size.height());
    base.setColorAt(0, QColor(0x1d, 0x3b, 0x6e));
    base.setColorAt(0.55, QColor(0x4a, 0x3f, 0x8f));
    base.setColorAt(1, QColor(0xc0, 0x6c, 0x84));
    painter.fillRect(image.rect(), base);
    // The glow follows the size: at 1440 by 900 its centre is (1008, 270) and its radius 720.
    QRadialGradient glow(size.width() * 0.7, size.height() * 0.3, size.width() * 0.5);
    glow.setColorAt(0, QColor(255, 214, 170, 110));
    glow.setColorAt(1, QColor(255, 214, 170, 0));
    painter.fillRect(image.rect(), glow);
    return image;
}

bool writePicture(MainWindow& window, const QString& path, QQuickWindow* overlay)
{
    auto screens = Platform::find<Screens>();
    const QList<Screen> list = screens ? screens->screens() : QList<Screen> {};
    // The first screen sets the picture's size. Window geometries are used below as picture
    // coordinates, which fits a screen whose top left corner is at (0, 0).
    const Rect screenFrame = list.isEmpty() ? Rect { 0, 0, 1440, 900 } : list.front().frame;
    // The root item drawn on its own keeps the transparency around the chrome.
    QImage dock;
    if (QQuickItem* root = window.rootObject())
        dock = grabItem(root);
    if (dock.isNull())
        dock = window.grabWindow();
    QImage picture = wallpaper(QSize(int(screenFrame.width()), int(screenFrame.height())));
    QPainter painter(&picture);
    painter.drawImage(QRectF(window.geometry()), dock);
    if (overlay) {
        QImage image;
        auto* view = qobject_cast<QQuickView*>(overlay);
        // A plain window: its one top item (the window's own item paints its colour).
        QQuickItem* root = view ? view->rootObject() : overlay->contentItem()->childItems().value(0);
        if (root)
            image = grabItem(root);
        painter.drawImage(QRectF(overlay->geometry()), image.isNull() ? overlay->grabWindow() : image);
    }
    // The painter must let go of the image before it is saved and copied.
    painter.end();
    if (overlay)
        return picture.save(path);
    // A close-up of the dock beside the whole screen.
    const QRect around = window.geometry().adjusted(-24, -24, 24, 24).intersected(picture.rect());
    // True only if both files were saved. A dock at (400, 800) of 640 by 90 on a 1440 by 900
    // screen gives a close-up from (376, 776), 688 wide and 124 high, cut off at the screen's
    // bottom edge.
    return picture.save(path) && picture.copy(around).save(detailPathOf(path));
}

QString detailPathOf(const QString& path)
{
    QString detail = path;
    detail.replace(QStringLiteral(".png"), QStringLiteral("-detail.png"));
    return detail;
}

QString Shots::pathOf(const QString& name) const { return QDir(folder).filePath(name); }

void Shots::wrote(const QString& path)
{
    out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
}

void Shots::couldNotWrite(const QString& path)
{
    out << "palvo-snapshot: could not write " << path << '\n';
    status = 1;
}

void Shots::report(bool written, const QString& path)
{
    if (written)
        wrote(path);
    else
        couldNotWrite(path);
    out.flush();
}

// Saves nothing itself: it relies on writePicture having saved the close-up too, so it suits only
// pictures without an overlay.
void Shots::reportWithDetail(bool written, const QString& path)
{
    report(written, path);
    if (written)
        report(written, detailPathOf(path));
}

void Shots::pointerLeaves()
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &leave);
}

void Shots::shootWith(QQuickWindow* overlay, const QString& name)
{
    const QString path = pathOf(name);
    report(writePicture(window, path, overlay), path);
}

void Shots::shoot(const QString& name)
{
    settle(500);
    // On a busy machine the chrome's move may not have ended yet: wait for it.
    const QQuickItem* chrome = window.rootObject() ? window.rootObject()->findChild<QQuickItem*>(QStringLiteral("chrome")) : nullptr;
    // At most 50 waits of 100 ms, so about five seconds on top of the first half. The target is
    // read anew on each pass, and the picture is taken even if the chrome never reaches it.
    for (int tries = 0; chrome && tries < 50; ++tries) {
        const QRectF target = window.viewModel()->chromeRect();
        if (QRectF(chrome->x(), chrome->y(), chrome->width(), chrome->height()) == target)
            break;
        settle(100);
    }
    const QString path = pathOf(name);
    reportWithDetail(writePicture(window, path), path);
}

} // namespace palvo::snapshot

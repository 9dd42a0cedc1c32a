/*
 * Converts Qt's screen rectangles, whose y grows downwards, by mirroring full and available
 * geometry about one height, that of the first screen.
 */
#include "platform/QtScreens.h"

#include <QScreen>

namespace palvo {

QList<Screen> screensFromQt(const QList<QScreen*>& screens)
{
    QList<Screen> result;
    if (screens.isEmpty())
        return result;
    const double firstHeight = screens.front()->geometry().height();
    for (QScreen* screen : screens) {
        Screen s;
        s.identifier = screen->name();
        s.localizedName = screen->model().isEmpty() ? screen->name() : screen->model();
        // With a first screen 1080 high, a 1080-high screen directly below it gets y = 1080 -
        // (1080 + 1080) = -1080.
        s.frame = Rect::fromQt(QRectF(screen->geometry())).flipped(firstHeight);
        s.visibleFrame = Rect::fromQt(QRectF(screen->availableGeometry())).flipped(firstHeight);
        s.backingScaleFactor = screen->devicePixelRatio();
        result.append(s);
    }
    return result;
}

} // namespace palvo

/*
 * Hands the platform's blur service a window region converted to device pixels, and does nothing
 * where no such service is found.
 */
#include "dock_window/WindowBlur.h"

#include "platform/Platform.h"
#include "platform/WindowBackgroundBlur.h"

#include <QRect>
#include <QWindow>

#include <cmath>

namespace palvo {

void updateWindowBlur(QWindow& window, const Rect& region, int radius)
{
    (void)radius; // the compositor chooses the blur's radius
    auto blur = Platform::find<WindowBackgroundBlur>();
    if (!blur)
        return;
    const qreal ratio = window.devicePixelRatio();
    // The origin rounds down and the size up: at ratio 1.5, x 3 becomes 4 and width 5 becomes 8.
    blur->setBackgroundBlurRegion(window,
        QRect(static_cast<int>(std::floor(region.x() * ratio)), static_cast<int>(std::floor(region.y() * ratio)),
            static_cast<int>(std::ceil(region.width() * ratio)), static_cast<int>(std::ceil(region.height() * ratio))));
}

} // namespace palvo

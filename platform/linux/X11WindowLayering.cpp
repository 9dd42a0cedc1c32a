#include "platform/linux/X11WindowLayering.h"

#include <QWindow>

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

} // namespace palvo

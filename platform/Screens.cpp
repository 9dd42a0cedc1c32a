/*
 * Asks the installed Screens anew on each call; without one the height is 0 too.
 */
#include "platform/Screens.h"

#include "platform/Platform.h"

namespace palvo {

double firstScreenHeight()
{
    if (auto screens = Platform::find<Screens>()) {
        const QList<Screen> list = screens->screens();
        if (!list.isEmpty())
            return list.front().frame.height();
    }
    return 0;
}

} // namespace palvo

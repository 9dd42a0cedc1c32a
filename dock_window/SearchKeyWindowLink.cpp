/*
 * Installs two hooks by which the search widget first lets the dock window accept the focus and
 * then asks for it.
 */
#include "dock_window/SearchKeyWindowLink.h"

#include "dock_window/MainWindow.h"
#include "widget_tiles/SearchWidgetTileViewModel.h"

#include <QPointer>

namespace palvo {

void linkSearchKeyWindow(MainWindow& window)
{
    QPointer<MainWindow> weak(&window);
    SearchWidgetTileViewModel::installKeyWindowHooks({
        [weak](bool allows) {
            // Recorded even when the window is gone; the second hook requests activation only
            // while this is true.
            dockWindowCanBecomeKey = allows;
            if (weak)
                weak->setFlag(Qt::WindowDoesNotAcceptFocus, !allows);
        },
        [weak](bool key) {
            if (weak && key && dockWindowCanBecomeKey)
                weak->requestActivate();
        },
    });
}

} // namespace palvo

/*
 * Builds the callbacks through which the start menu reads the dock's place and keeps it shown;
 * each checks a weak pointer, so it does nothing once the window is gone.
 */
#include "dock_window/StartMenuDockLink.h"

#include "dock_window/MainWindow.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "settings_store/DockSettingsService.h"

#include <QPointer>

namespace palvo {

namespace {

// The start menu's own holder of the dock.
constexpr quint64 startMenuHolder = 0x53544d4e; // "STMN"

} // namespace

StartMenuDockWindowLink startMenuDockLink(MainWindow& window)
{
    QPointer<MainWindow> dock(&window);
    StartMenuDockWindowLink link;
    link.window = QPointer<QWindow>(&window);
    link.anchor = [dock]() -> std::optional<StartMenuAnchor> {
        if (!dock)
            return std::nullopt;
        auto screens = Platform::find<Screens>();
        const QList<Screen> all = screens ? screens->screens() : QList<Screen> {};
        std::optional<Screen> screen = dock->currentScreen();
        // A dock without a current screen falls back to the first one listed; with neither there
        // is no anchor.
        if (!screen && !all.isEmpty())
            screen = all.front();
        if (!screen)
            return std::nullopt;
        StartMenuAnchor anchor;
        anchor.edge = resolvedDockWindowPosition();
        // The whole dock frame stands in while there is no chrome frame.
        anchor.anchor = dock->chromeScreenFrame().value_or(dock->dockFrame());
        anchor.visibleFrame = screen->visibleFrame;
        // The list can be empty although a screen was found, since the dock may name one itself;
        // the height is then 0.
        anchor.firstScreenHeight = all.isEmpty() ? 0 : all.front().frame.height();
        return anchor;
    };
    link.beginHold = [dock] {
        // Beginning and ending use the same holder id, so endHold releases the hold begun here.
        if (dock)
            dock->beginInteraction(startMenuHolder);
    };
    link.endHold = [dock] {
        if (dock)
            dock->endInteraction(startMenuHolder);
    };
    return link;
}

} // namespace palvo

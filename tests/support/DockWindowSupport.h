#pragma once

#include "dock_model/DockLayoutService.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindow.h"
#include "dock_window/TileContainerViewModel.h"
#include "foundation/Geometry.h"
#include "settings_store/DockSettingsService.h"
#include "tests/dock_model/TileStoreTestSupport.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace palvo::test {

// The dock window of the installed desktop with `pinned` in the tile store (48-point
// tiles) and the tile feed following the store; shown when `shown`, and settled.
inline std::unique_ptr<MainWindow> makePinnedDockWindow(std::vector<PinnedTileItem> pinned, bool shown = false)
{
    DockSettingsService::shared().tileSize.set(48);
    setPinned(std::move(pinned));
    runUntilIdle();
    DockTileFeed::shared().followTileStore();
    auto window = std::make_unique<MainWindow>();
    if (shown)
        window->show();
    runUntilIdle();
    return window;
}

// The ids of the tiles the dock shows, in order.
inline QStringList shownTileIDs(const TileContainerViewModel& container)
{
    QStringList result;
    for (const DockLayoutTile& tile : container.structure().tiles)
        result.append(tile.id);
    return result;
}

// A shown tile's frame in window coordinates.
inline Rect shownTileFrame(const TileContainerViewModel& container, const QString& id)
{
    const int index = static_cast<int>(shownTileIDs(container).indexOf(id));
    EXPECT_GE(index, 0) << id.toStdString();
    const Rect canvas = DockLayoutService::shared().tileCanvasFrame().get();
    return container.layout().frames.at(index).frame.offsetBy(canvas.x(), canvas.y());
}

// A drag carrying `mime` over `window`, each event delivered as the window server would
// and the run loop settled after it. Entering and dropping tell whether the window took it.
inline bool sendDragEnter(QWindow& window, QMimeData& mime, QPointF point)
{
    QDragEnterEvent event(point.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
    runUntilIdle();
    return event.isAccepted();
}

inline void sendDragMove(QWindow& window, QMimeData& mime, QPointF point)
{
    QDragMoveEvent event(point.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
    runUntilIdle();
}

inline void sendDragLeave(QWindow& window)
{
    QDragLeaveEvent event;
    QCoreApplication::sendEvent(&window, &event);
    runUntilIdle();
}

inline bool sendDrop(QWindow& window, QMimeData& mime, QPointF point)
{
    QDropEvent event(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
    runUntilIdle();
    return event.isAccepted();
}

} // namespace palvo::test

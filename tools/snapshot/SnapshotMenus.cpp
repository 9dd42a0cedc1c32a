// The context menus in the pictures (a tile's, an application's with its windows, the
// dock's own) and what the folder tiles open when clicked: the fan, the grid popover and
// the preview of an item in it.

#include "tools/snapshot/SnapshotSteps.h"

#include "dock_model/DockLayoutService.h"
#include "dock_model/TileStore.h"
#include "dock_window/MainWindow.h"
#include "dock_window/TileContainerViewModel.h"
#include "tiles/DockBackgroundMenuModel.h"
#include "tiles/FolderQuickLookController.h"
#include "tiles/TileViewModel.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "tiles/menus/TileContextMenus.h"
#include "workspace/WindowRegistry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

namespace palvo::snapshot {

namespace {

// The menu the presenter has open, then dismissed.
void shootOpenMenu(Shots& shots, const QString& name)
{
    QTextStream& out = shots.out;
    settle(200);
    QMenu* menu = ContextMenuPresenter::shared().openMenu();
    const QString path = shots.pathOf(name);
    if (menu && menu->grab().save(path)) {
        shots.wrote(path);
    } else {
        out << "palvo-snapshot: no menu for " << path << '\n';
        shots.status = 1;
    }
    out.flush();
    ContextMenuPresenter::shared().dismiss();
}

} // namespace

// The hovered tile's context menu, opened by a secondary click as a user opens it.
void shootTileMenu(Shots& shots, int target)
{
    MainWindow& window = shots.window;
    const TileContainerViewModel& tiles = *window.containerModel();
    if (target >= 0) {
        const Rect tile = tiles.layout().frames[target].frame;
        const Rect canvas = DockLayoutService::shared().tileCanvasFrame().get();
        const QPointF point(canvas.x() + tile.midX(), canvas.y() + tile.maxY() - 20);
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent click(type, point, window.mapToGlobal(point), Qt::RightButton,
                type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &click);
        }
        shootOpenMenu(shots, QStringLiteral("tile-menu.png"));
    }
}

// The menu of the application with the most windows, its window list first.
void shootAppMenu(Shots& shots)
{
    MainWindow& window = shots.window;
    QHash<QString, int> windowCounts;
    for (const AppWindow& w : WindowRegistry::shared().windows().get())
        ++windowCounts[w.bundleIdentifier];
    QString busiest;
    for (auto it = windowCounts.cbegin(); it != windowCounts.cend(); ++it)
        if (busiest.isEmpty() || it.value() > windowCounts.value(busiest))
            busiest = it.key();
    if (!busiest.isEmpty()) {
        const std::optional<AppTile> app = TileStore::appTileForBundleIdentifier(busiest);
        ContextMenuPresenter::Request request;
        request.actions = TileMenus::contextActions(
            Tile { QStringLiteral("pinned:") + busiest, app ? *app : AppTile { busiest, busiest, std::nullopt } }, 0);
        request.anchor = QRect(window.mapToGlobal(QPoint(window.width() / 2, 0)), QSize(48, 48));
        ContextMenuPresenter::shared().present(std::move(request));
    }
    shootOpenMenu(shots, QStringLiteral("app-menu.png"));
}

// The folder tiles clicked as a user clicks them: the fan of the small folder and
// the grid popover of the larger one, each over the dock, then the preview of the
// popover's selected item on Space.
void shootFolderTiles(Shots& shots)
{
    MainWindow& window = shots.window;
    QTextStream& out = shots.out;
    if (QQuickItem* root = window.rootObject()) {
        int fans = 0;
        int popovers = 0;
        QList<QQuickItem*> items;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* parent) {
            for (QQuickItem* child : parent->childItems()) {
                items.append(child);
                collect(child);
            }
        };
        collect(root);
        for (QQuickItem* item : items) {
            auto* model = qvariant_cast<TileViewModel*>(item->property("viewModel"));
            if (!item->objectName().startsWith(QStringLiteral("tile:")) || !model || model->kind() != QStringLiteral("folder"))
                continue;
            // The smaller folder as a fan, chosen as the user chooses it in the tile's menu.
            if (const FolderTile* tile = model->tile().content.folder(); tile && tile->displayName == QStringLiteral("Downloads")) {
                TileStore::shared().setFolderContentViewMode(model->tileId(), tile->url, FolderTileContentViewMode::fan);
                settle(300);
            }
            const QPointF point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
                QMouseEvent click(type, point, window.mapToGlobal(point), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&window, &click);
            }
            settle(900);
            for (QWindow* candidate : QGuiApplication::allWindows()) {
                auto* surface = qobject_cast<QQuickWindow*>(candidate);
                if (!surface || !surface->isVisible())
                    continue;
                QString name;
                if (surface->objectName() == QStringLiteral("folderFan"))
                    name = fans++ ? QStringLiteral("folder-fan-%1.png").arg(fans) : QStringLiteral("folder-fan.png");
                else if (surface->objectName() == QStringLiteral("folderPopover"))
                    name = popovers++ ? QStringLiteral("folder-popover-%1.png").arg(popovers) : QStringLiteral("folder-popover.png");
                if (name.isEmpty())
                    continue;
                const QString path = shots.pathOf(name);
                if (writePicture(window, path, surface))
                    shots.wrote(path);
                if (surface->objectName() != QStringLiteral("folderPopover"))
                    continue;
                QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                QCoreApplication::sendEvent(surface, &space);
                settle(500);
                for (QWindow* other : QGuiApplication::allWindows()) {
                    auto* preview = qobject_cast<QQuickWindow*>(other);
                    if (preview && preview->objectName() == QStringLiteral("folderPreview") && preview->isVisible()) {
                        const QString previewPath = shots.pathOf(QStringLiteral("folder-preview.png"));
                        if (preview->grabWindow().save(previewPath))
                            shots.wrote(previewPath);
                        FolderQuickLookController::shared().close();
                    }
                }
            }
            model->setFolderPopoverPresented(false);
            settle(700);
        }
        if (fans == 0 || popovers == 0) {
            out << "palvo-snapshot: the demo's folder tiles showed " << fans << " fan(s) and " << popovers << " popover(s)\n";
            shots.status = 1;
        }
        out.flush();
    }
}

// The dock's own menu, opened on its background.
void shootDockMenu(Shots& shots)
{
    MainWindow& window = shots.window;
    DockBackgroundMenuModel background;
    background.open(Qt::RightButton, Qt::NoModifier, window.mapToGlobal(QPointF(window.width() / 2.0, window.height() - 4.0)));
    shootOpenMenu(shots, QStringLiteral("dock-menu.png"));
}

} // namespace palvo::snapshot

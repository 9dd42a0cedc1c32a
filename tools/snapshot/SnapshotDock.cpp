// The dock itself in the pictures: on each edge, magnified, mid-drag, hidden, under each
// theme, and the small windows that open beside it (the edit hint, the start menu, a
// tooltip, the window previews and the window switcher).

#include "tools/snapshot/SnapshotSteps.h"

#include "dock_model/DockLayoutService.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockEditorHintWindowController.h"
#include "dock_window/DockWindowStartup.h"
#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowController.h"
#include "dock_window/TileContainerViewModel.h"
#include "dock_window/TileDragController.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "start_menu/StartMenuOverlayWindowController.h"
#include "start_menu/StartMenuService.h"
#include "themes/ThemeManager.h"
#include "tiles/TileTooltipWindow.h"
#include "window_previews/WindowPreviewWindowController.h"
#include "window_previews/WindowSwitcherOverlayWindowController.h"
#include "window_previews/WindowSwitcherService.h"
#include "workspace/WindowRegistry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>

#include <algorithm>

namespace palvo::snapshot {

// The edit-mode hint comes up once, beside the dock, after its delay; dismissed
// afterwards so that it holds the dock no longer.
void shootEditHint(Shots& shots)
{
    if (DockEditorHintWindowController* hint = shots.host.controller()->dockEditorHintWindowController()) {
        settle(1400);
        if (hint->window()->isVisible())
            shots.shootWith(hint->window(), QStringLiteral("edit-hint.png"));
        hint->dismissHint();
        settle(300);
    }
}

// The dock on the bottom, left and right edges.
void shootDockEdges(Shots& shots)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    prefs.windowPosition.set(DockWindowPosition::bottom);
    shots.shoot(QStringLiteral("dock-bottom.png"));
    prefs.windowPosition.set(DockWindowPosition::left);
    shots.shoot(QStringLiteral("dock-left.png"));
    prefs.windowPosition.set(DockWindowPosition::right);
    shots.shoot(QStringLiteral("dock-right.png"));
}

// The start menu beside a bottom dock and beside a left one.
void shootStartMenu(Shots& shots)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    for (const auto& [position, name] : { std::pair { DockWindowPosition::bottom, "start-menu-bottom.png" }, std::pair { DockWindowPosition::left, "start-menu-left.png" } }) {
        prefs.windowPosition.set(position);
        settle(500);
        StartMenuService::shared().open();
        StartMenuService::shared().setShowsAllApps(position == DockWindowPosition::left);
        settle(800);
        const QString path = shots.pathOf(QString::fromLatin1(name));
        StartMenuOverlayWindowController* menu = shots.host.controller()->startMenuOverlayWindowController();
        shots.report(menu && writePicture(shots.window, path, menu->window()), path);
        StartMenuService::shared().close();
        settle(400);
    }
}

// Magnified: the pointer over the third tile of a bottom dock.
int shootMagnified(Shots& shots)
{
    MainWindow& window = shots.window;
    PalvoPreferences& prefs = PalvoPreferences::shared();
    DockSettingsService& dockSettings = DockSettingsService::shared();
    prefs.windowPosition.set(DockWindowPosition::bottom);
    dockSettings.magnification.set(true);
    dockSettings.largeSize.set(96);
    settle(500);
    const TileContainerViewModel& tiles = *window.containerModel();
    const int target = std::min(2, static_cast<int>(tiles.layout().frames.size()) - 1);
    if (target >= 0) {
        // The tile's frame is in the container's coordinates; the canvas places the
        // container in the window.
        const Rect tile = tiles.layout().frames[target].frame;
        const Rect canvas = DockLayoutService::shared().tileCanvasFrame().get();
        const QPointF point(canvas.x() + tile.midX(), canvas.y() + tile.maxY() - 20);
        QEnterEvent enter(point, point, window.mapToGlobal(point));
        QCoreApplication::sendEvent(&window, &enter);
        QMouseEvent move(QEvent::MouseMove, point, window.mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
    }
    shots.shoot(QStringLiteral("dock-magnified.png"));
    return target;
}

// The hovered tile's tooltip, a window of its own beside the dock.
void shootTooltip(Shots& shots)
{
    for (QWindow* candidate : QGuiApplication::allWindows()) {
        auto* tooltip = qobject_cast<TileTooltipWindow*>(candidate);
        if (tooltip && tooltip->isVisible()) {
            const QString path = shots.pathOf(QStringLiteral("tile-tooltip.png"));
            if (tooltip->picture().save(path))
                shots.wrote(path);
        }
    }
}

// The window previews of an application's tile, in the dock's one preview panel,
// and the window switcher over the screen.
void shootWindowPreviews(Shots& shots)
{
    MainWindow& window = shots.window;
    shots.pointerLeaves();
    settle(300);
    WindowPreviewWindowController* previews = WindowPreviewWindowController::installed();
    if (!previews)
        previews = &WindowPreviewWindowController::install();
    QString bundle;
    for (const auto& w : WindowRegistry::shared().windows().get()) {
        bundle = w.bundleIdentifier;
        if (WindowRegistry::shared().windowsForBundleIdentifier(bundle).size() > 1)
            break;
    }
    const QRect dockFrame = window.geometry();
    auto screens = Platform::find<Screens>();
    const QList<Screen> list = screens ? screens->screens() : QList<Screen> {};
    const double firstScreenHeight = list.isEmpty() ? 900 : list.front().frame.height();
    const Rect tile = Rect(dockFrame.center().x() - 32, dockFrame.y() + 6, 64, 64).flipped(firstScreenHeight);
    settle(500);
    const QString path = shots.pathOf(QStringLiteral("window-previews.png"));
    if (!bundle.isEmpty() && previews->showPreview({ bundle }, QStringLiteral("snapshot"), tile, RectEdge::maxY)) {
        settle(500);
        if (writePicture(window, path, previews->window()))
            shots.wrote(path);
        previews->dismissPreview(QStringLiteral("snapshot"));
    } else {
        shots.couldNotWrite(path);
    }
    settle(300);
    WindowSwitcherService::shared().hotKeyPressed();
    settle(800);
    const QString switcherPath = shots.pathOf(QStringLiteral("window-switcher.png"));
    WindowSwitcherOverlayWindowController* switcher = shots.host.controller()->windowSwitcherOverlayWindowController();
    shots.report(switcher && switcher->window() && writePicture(window, switcherPath, switcher->window()), switcherPath);
    WindowSwitcherService::shared().cancel();
    settle(300);
    shots.out.flush();
}

// In the middle of a tile drag: the first pinned application carried past the next
// two, with the second picked up under it; then let go where it started, which
// changes nothing.
void shootTileDrag(Shots& shots)
{
    MainWindow& window = shots.window;
    DockSettingsService& dockSettings = DockSettingsService::shared();
    shots.pointerLeaves();
    dockSettings.magnification.set(false);
    settle(500);
    TileDragController& drag = *window.containerModel()->tileDrag();
    // The pinned tiles that are shown and may be dragged.
    QList<Tile> pinned;
    for (const Tile& tile : TileStore::shared().pinnedTiles())
        if (drag.isDraggable(tile)
            && std::any_of(window.containerModel()->structure().tiles.begin(), window.containerModel()->structure().tiles.end(),
                [&tile](const DockLayoutTile& shown) { return shown.id == tile.id; }))
            pinned.append(tile);
    // A point of a shown tile in the window: `along` of its length from its start.
    auto pointOn = [&window](const QString& id, double along) -> std::optional<Point> {
        const TileContainerViewModel& container = *window.containerModel();
        const Rect canvas = DockLayoutService::shared().tileCanvasFrame().get();
        for (size_t i = 0; i < container.structure().tiles.size(); ++i)
            if (container.structure().tiles[i].id == id) {
                const Rect frame = container.layout().frames[i].frame.offsetBy(canvas.x(), canvas.y());
                return Point { frame.x() + frame.width() * along, frame.midY() };
            }
        return std::nullopt;
    };
    if (pinned.size() >= 4) {
        const QString dragged = pinned[0].id;
        const std::optional<Point> start = pointOn(dragged, 0.5);
        auto moveTo = [&](const std::optional<Point>& point) {
            if (start && point)
                drag.changed(dragged, TileDragEvent { Size { point->x - start->x, point->y - start->y }, *point });
            settle(300);
        };
        moveTo(start);
        moveTo(pointOn(pinned[1].id, 0.5));
        drag.pickUpCandidateTile();
        settle(300);
        moveTo(pointOn(pinned[3].id, 0.95));
        shots.shoot(QStringLiteral("dock-tile-drag.png"));
        drag.ended(dragged, TileDragEvent { Size {}, start.value_or(Point {}) });
        settle(400);
    }
}

// Under each built-in theme, activated as the themes pane does: the dock follows at once.
void shootThemes(Shots& shots)
{
    DockSettingsService& dockSettings = DockSettingsService::shared();
    dockSettings.magnification.set(false);
    ThemeManager& themes = ThemeManager::shared();
    const auto installed = themes.installedThemes.peek();
    for (const auto& [id, theme] : installed) {
        if (!theme.isBundled)
            continue;
        themes.activateTheme(id);
        shots.shoot(QStringLiteral("dock-theme-%1.png").arg(id));
    }
    themes.deactivateTheme();
}

// Autohide: the pointer leaves and the dock slides beyond the edge, leaving its
// strip; the pointer on the strip brings it back.
void shootAutohide(Shots& shots)
{
    MainWindow& window = shots.window;
    PalvoPreferences& prefs = PalvoPreferences::shared();
    shots.pointerLeaves();
    prefs.autohidesWindow.set(true);
    shots.shoot(QStringLiteral("dock-hidden.png"));
    const QPointF strip(window.width() / 2.0, 1);
    QEnterEvent onStrip(strip, strip, window.mapToGlobal(strip));
    QCoreApplication::sendEvent(&window, &onStrip);
    shots.shoot(QStringLiteral("dock-revealed.png"));
}

} // namespace palvo::snapshot

#include "dock_window/DockWindowStartup.h"

#include "app/services/PermissionsService.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowController.h"
#include "foundation/Cancellable.h"
#include "platform/LoginItem.h"
#include "platform/Platform.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemDockControl.h"
#include "platform/Workspace.h"
#include "platform/linux/LinuxProcessLauncher.h"
#include "platform/linux/LinuxSystemDockControl.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "workspace/WorkspaceService.h"

#include <QGuiApplication>
#include <QScreen>

namespace palvo {

namespace {

// Qt's screens in the screen space (origin at the bottom left of the first screen).
QList<Screen> qtScreens()
{
    QList<Screen> result;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return result;
    const double firstHeight = screens.front()->geometry().height();
    for (QScreen* screen : screens) {
        Screen s;
        s.identifier = screen->name();
        s.localizedName = screen->model().isEmpty() ? screen->name() : screen->model();
        s.frame = Rect::fromQt(QRectF(screen->geometry())).flipped(firstHeight);
        s.visibleFrame = Rect::fromQt(QRectF(screen->availableGeometry())).flipped(firstHeight);
        s.backingScaleFactor = screen->devicePixelRatio();
        result.push_back(s);
    }
    return result;
}

void adoptScreens(const std::weak_ptr<SimDesktop>& weakDesktop)
{
    if (auto desktop = weakDesktop.lock()) {
        const QList<Screen> screens = qtScreens();
        if (!screens.isEmpty() && screens != desktop->screens())
            desktop->setScreens(screens);
    }
}

void followQtScreens(const std::shared_ptr<SimDesktop>& desktop)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    std::weak_ptr<SimDesktop> weak = desktop;
    auto watch = [weak](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, screen, [weak] { adoptScreens(weak); });
        QObject::connect(screen, &QScreen::availableGeometryChanged, screen, [weak] { adoptScreens(weak); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, app, [weak, watch](QScreen* screen) {
        watch(screen);
        adoptScreens(weak);
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, app, [weak] { adoptScreens(weak); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, [weak] { adoptScreens(weak); });
    adoptScreens(weak);
}

// Until the tile store publishes the dock's tiles: the Finder, the other running
// applications and the Trash, in the store's sections.
void feedRunningApplications()
{
    auto workspace = Platform::find<Workspace>();
    if (!workspace)
        return;
    DockTileSnapshot snapshot;
    auto add = [&](DockLayoutTile tile) {
        tile.sourceIndex = static_cast<int>(snapshot.tiles.size());
        snapshot.tiles.push_back(std::move(tile));
    };
    DockLayoutTile finder;
    finder.id = kFinderTileID;
    finder.bundleIdentifier = QStringLiteral("com.apple.finder");
    add(finder);
    for (const RunningApplication& app : workspace->runningApplications()) {
        if (app.activationPolicy != ActivationPolicy::regular || !app.bundleIdentifier
            || *app.bundleIdentifier == finder.bundleIdentifier)
            continue;
        DockLayoutTile tile;
        tile.id = QStringLiteral("pinned:") + *app.bundleIdentifier;
        tile.bundleIdentifier = *app.bundleIdentifier;
        snapshot.pinnedIDs.insert(tile.id);
        add(tile);
    }
    DockLayoutTile divider;
    divider.id = kTrailingDividerID;
    divider.kind = DockTileKind::divider;
    add(divider);
    DockLayoutTile trash;
    trash.id = QStringLiteral("trailing:trash");
    trash.kind = DockTileKind::trash;
    snapshot.trailingIDs.insert(trash.id);
    add(trash);
    DockTileFeed::shared().setSnapshot(std::move(snapshot));
}

} // namespace

std::shared_ptr<SimDesktop> installDemoDesktop(bool adoptQtScreens)
{
    std::shared_ptr<SimDesktop> desktop = SimDesktopBuilder::demo().install();
    Platform::install<LoginItem>(std::make_shared<XdgAutostartLoginItem>());
    Platform::install<ProcessLauncher>(std::make_shared<LinuxProcessLauncher>());
    Platform::install<SystemDockControl>(std::make_shared<LinuxSystemDockControl>());
    if (adoptQtScreens)
        followQtScreens(desktop);
    return desktop;
}

std::unique_ptr<MainWindowController> showDockWindow()
{
    static std::shared_ptr<SimDesktop> demoDesktop;
    if (!Platform::find<Workspace>())
        demoDesktop = installDemoDesktop(QGuiApplication::platformName() != QLatin1String("offscreen"));

    // The services the dock window reads, in the order the start-up brings them up.
    PermissionsService::shared();
    PalvoPreferences::shared();
    DockSettingsService::shared();
    WorkspaceService::shared();
    feedRunningApplications();

    auto controller = std::make_unique<MainWindowController>(std::make_unique<MainWindow>());
    controller->showWindow();
    return controller;
}

} // namespace palvo

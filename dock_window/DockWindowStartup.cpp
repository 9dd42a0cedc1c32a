#include "dock_window/DockWindowStartup.h"

#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowController.h"
#include "platform/sim/SimDesktop.h"
#include "tiles/TileNeighbours.h"

#include <QGuiApplication>
#include <QPointer>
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

} // namespace

DockWindowHost::DockWindowHost(std::shared_ptr<SimDesktop> desktopFollowingQtScreens)
    : desktop_(std::move(desktopFollowingQtScreens))
{
    if (desktop_)
        followQtScreens(desktop_);
}

DockWindowHost::~DockWindowHost() = default;

bool DockWindowHost::show()
{
    if (!controller_) {
        DockTileFeed::shared().followTileStore();
        controller_ = std::make_unique<MainWindowController>(std::make_unique<MainWindow>());
    }
    MainWindow* window = controller_->window();
    if (!window || window->status() != QQuickView::Ready)
        return false;
    controller_->showWindow();
    return true;
}

} // namespace palvo

#include "app/QtScreensFollower.h"

#include "platform/sim/SimDesktop.h"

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

} // namespace

void followQtScreens(const std::shared_ptr<SimDesktop>& desktop)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !desktop)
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

} // namespace palvo

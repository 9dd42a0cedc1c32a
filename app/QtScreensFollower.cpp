/*
 * Keeps a simulated desktop's screens equal to Qt's by reading the whole list again on each signal
 * instead of applying single changes. The signals of the screens and of the application lead to
 * adoptScreens, and a direct call at the end sets the first state. The connections hold the
 * desktop weakly, so they do not keep it alive and do nothing once it is gone.
 */
#include "app/QtScreensFollower.h"

#include "platform/QtScreens.h"
#include "platform/sim/SimDesktop.h"

#include <QGuiApplication>
#include <QScreen>

namespace palvo {

namespace {

// Qt's screens in the screen space, in Qt's order.
QList<Screen> qtScreens() { return screensFromQt(QGuiApplication::screens()); }

void adoptScreens(const std::weak_ptr<SimDesktop>& weakDesktop)
{
    if (auto desktop = weakDesktop.lock()) {
        const QList<Screen> screens = qtScreens();
        // When Qt reports no screens the desktop keeps its last ones.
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
        // With the screen as context, the connection ends when the screen is destroyed.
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

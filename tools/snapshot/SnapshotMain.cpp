// palvo-snapshot [folder]
//
// Starts the dock on the simulated demo desktop with Qt's offscreen platform and writes
// pictures of it into `folder` (default "snapshots" in the current directory): the dock
// on the bottom, left and right edges, and magnified with the pointer over a tile. Each
// picture shows the whole demo screen with the dock over a plain wallpaper. Then the
// launchpad over the same wallpaper: a page, a search, and the continuous layout.
// Nothing is read from or written to the user's settings.

#include "dock_model/DockLayoutService.h"
#include "app/DesktopPlatform.h"
#include "dock_model/DockBadgeService.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockWindowStartup.h"
#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowController.h"
#include "dock_window/MainWindowViewModel.h"
#include "dock_window/TileContainerViewModel.h"
#include "foundation/QtRunLoop.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "launchpad/LaunchpadOverlayViewModel.h"
#include "launchpad/LaunchpadOverlayWindowController.h"
#include "platform/DesktopPictures.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QTextStream>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace palvo;

namespace {

// Lets timers, animations and posted work run for a while in real time.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QImage wallpaper(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient base(0, 0, size.width(), size.height());
    base.setColorAt(0, QColor(0x1d, 0x3b, 0x6e));
    base.setColorAt(0.55, QColor(0x4a, 0x3f, 0x8f));
    base.setColorAt(1, QColor(0xc0, 0x6c, 0x84));
    painter.fillRect(image.rect(), base);
    QRadialGradient glow(size.width() * 0.7, size.height() * 0.3, size.width() * 0.5);
    glow.setColorAt(0, QColor(255, 214, 170, 110));
    glow.setColorAt(1, QColor(255, 214, 170, 0));
    painter.fillRect(image.rect(), glow);
    return image;
}

bool writePicture(MainWindow& window, const QString& path)
{
    auto screens = Platform::find<Screens>();
    const QList<Screen> list = screens ? screens->screens() : QList<Screen> {};
    const Rect screenFrame = list.isEmpty() ? Rect { 0, 0, 1440, 900 } : list.front().frame;
    // The root item drawn on its own keeps the transparency around the chrome.
    QImage dock;
    if (QQuickItem* root = window.rootObject()) {
        QSharedPointer<QQuickItemGrabResult> grab = root->grabToImage();
        if (grab) {
            QEventLoop wait;
            QObject::connect(grab.data(), &QQuickItemGrabResult::ready, &wait, &QEventLoop::quit);
            QTimer::singleShot(2000, &wait, &QEventLoop::quit);
            wait.exec();
            dock = grab->image();
        }
    }
    if (dock.isNull())
        dock = window.grabWindow();
    QImage picture = wallpaper(QSize(int(screenFrame.width()), int(screenFrame.height())));
    QPainter painter(&picture);
    painter.drawImage(QRectF(window.geometry()), dock);
    painter.end();
    // A close-up of the dock beside the whole screen.
    const QRect around = window.geometry().adjusted(-24, -24, 24, 24).intersected(picture.rect());
    QString detail = path;
    detail.replace(QStringLiteral(".png"), QStringLiteral("-detail.png"));
    return picture.save(path) && picture.copy(around).save(detail);
}

// The demo desktop's picture: the wallpaper the pictures are drawn over, from a file.
class FileDesktopPictures final : public DesktopPictures {
public:
    explicit FileDesktopPictures(QString path) : path_(std::move(path)) {}
    std::optional<QUrl> desktopImageURL(const QString&) const override { return QUrl::fromLocalFile(path_); }

private:
    QString path_;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Palvo"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("verinalt"));

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("snapshots");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "palvo-snapshot: cannot create %s\n", qPrintable(folder));
        return 1;
    }

    auto loop = std::make_shared<QtRunLoop>();
    RunLoop::install(loop);
    // The pictures show the defaults: settings live in memory only.
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());

    int status = 0;
    {
        installDesktopPlatform();
        // As at start-up: the system Dock's items are imported before the dock shows.
        TileStore::shared().importSystemDockPreferencesIfNeeded();
        DockWindowHost host;
        if (!host.show()) {
            std::fprintf(stderr, "palvo-snapshot: the dock window did not load\n");
            for (const QQmlError& error : host.controller()->window()->errors())
                std::fprintf(stderr, "palvo-snapshot: %s\n", qPrintable(error.toString()));
            RunLoop::install(nullptr);
            return 1;
        }
        MainWindow& window = *host.controller()->window();
        // The badges as one poll of the system Dock finds them.
        DockBadgeService::shared().refreshBadges();
        PalvoPreferences& prefs = PalvoPreferences::shared();
        DockSettingsService& dockSettings = DockSettingsService::shared();
        settle(400);

        QTextStream out(stdout);
        auto shoot = [&](const QString& name) {
            settle(500);
            // On a busy machine the chrome's move may not have ended yet: wait for it.
            const QQuickItem* chrome = window.rootObject() ? window.rootObject()->findChild<QQuickItem*>(QStringLiteral("chrome")) : nullptr;
            for (int tries = 0; chrome && tries < 50; ++tries) {
                const QRectF target = window.viewModel()->chromeRect();
                if (QRectF(chrome->x(), chrome->y(), chrome->width(), chrome->height()) == target)
                    break;
                settle(100);
            }
            const QString path = QDir(folder).filePath(name);
            if (writePicture(window, path)) {
                out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
            } else {
                out << "palvo-snapshot: could not write " << path << '\n';
                status = 1;
            }
            out.flush();
        };

        prefs.windowPosition.set(DockWindowPosition::bottom);
        shoot(QStringLiteral("dock-bottom.png"));
        prefs.windowPosition.set(DockWindowPosition::left);
        shoot(QStringLiteral("dock-left.png"));
        prefs.windowPosition.set(DockWindowPosition::right);
        shoot(QStringLiteral("dock-right.png"));

        // Magnified: the pointer over the third tile of a bottom dock.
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
        shoot(QStringLiteral("dock-magnified.png"));

        // The hovered tile's tooltip, a window of its own beside the dock.
        for (QWindow* candidate : QGuiApplication::allWindows()) {
            auto* tooltip = qobject_cast<QQuickWindow*>(candidate);
            if (tooltip && tooltip->objectName() == QStringLiteral("tileTooltip") && tooltip->isVisible()) {
                const QString path = QDir(folder).filePath(QStringLiteral("tile-tooltip.png"));
                if (tooltip->grabWindow().save(path))
                    out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
            }
        }
        out.flush();

        // The launchpad over the demo's applications and the wallpaper.
        QTemporaryDir pictures;
        const QString wallpaperPath = pictures.filePath(QStringLiteral("wallpaper.png"));
        wallpaper(QSize(1440, 900)).save(wallpaperPath);
        Platform::install<DesktopPictures>(std::make_shared<FileDesktopPictures>(wallpaperPath));
        LaunchpadOverlayWindowController* launchpad = host.controller()->launchpadOverlayWindowController();
        if (!launchpad || !launchpad->window()->errors().isEmpty()) {
            std::fprintf(stderr, "palvo-snapshot: the launchpad window did not load\n");
            if (launchpad)
                for (const QQmlError& error : launchpad->window()->errors())
                    std::fprintf(stderr, "palvo-snapshot: %s\n", qPrintable(error.toString()));
            RunLoop::install(nullptr);
            return 1;
        }
        auto shootLaunchpad = [&](const QString& name) {
            settle(900);
            const QString path = QDir(folder).filePath(name);
            if (launchpad->window()->grabWindow().save(path)) {
                out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
            } else {
                out << "palvo-snapshot: could not write " << path << '\n';
                status = 1;
            }
            out.flush();
        };
        LaunchpadOverlayService::shared().present();
        settle(300);
        // A folder of three of the demo's applications, to show a folder card.
        if (const auto folderID = LaunchpadLayoutService::shared().createFolder(
                QStringLiteral("com.apple.Notes"), QStringLiteral("com.apple.iCal"), QStringLiteral("Productivity")))
            LaunchpadLayoutService::shared().addToFolder(QStringLiteral("com.apple.mail"), *folderID);
        settle(300);
        launchpad->window()->setGeometry(0, 0, 1440, 900);
        shootLaunchpad(QStringLiteral("launchpad-page.png"));
        launchpad->viewModel()->setSearchText(QStringLiteral("ma"));
        shootLaunchpad(QStringLiteral("launchpad-search.png"));
        launchpad->viewModel()->setSearchText(QString());
        // Small pages, to show the page dots and arrows, on the second page.
        prefs.launchpadGridRowCount.set(1);
        prefs.launchpadGridColumnCount.set(5);
        settle(100);
        launchpad->viewModel()->goToPage(1);
        shootLaunchpad(QStringLiteral("launchpad-pages.png"));
        prefs.launchpadGridRowCount.set(5);
        prefs.launchpadGridColumnCount.set(7);
        prefs.launchpadLayoutAxis.set(LaunchpadLayoutAxis::vertical);
        shootLaunchpad(QStringLiteral("launchpad-continuous.png"));
        LaunchpadOverlayService::shared().setPresented(false);
        settle(300);
    }

    RunLoop::install(nullptr);
    return status;
}

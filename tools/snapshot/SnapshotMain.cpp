// palvo-snapshot [--each-theme] [folder]
//
// Starts the dock on the simulated demo desktop with Qt's offscreen platform and writes
// pictures of it into `folder` (default "snapshots" in the current directory): the dock
// on the bottom, left and right edges, magnified with the pointer over a tile, in the
// middle of a tile drag ("dock-tile-drag.png"), a
// tile's and the dock's context menus, and the settings window on each of its panes that
// has a view; with --each-theme also the bottom dock under each built-in theme
// ("dock-theme-<id>.png"). Each picture shows the whole demo screen with the dock over a
// plain wallpaper. Then the launchpad over the same wallpaper: a
// page, a search, and the continuous layout. Nothing is read from or written to the user's settings.
//
// This file starts the demo and runs the steps in order; SnapshotSteps.h lists them.

#include "tools/snapshot/SnapshotSteps.h"

#include "app/DesktopPlatform.h"
#include "dock_model/DockBadgeService.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockWindowStartup.h"
#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowController.h"
#include "foundation/QtRunLoop.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimPowerCommands.h"
#include "settings_window/SettingsWindowController.h"
#include "widget_tiles/WidgetTilesInstall.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <cstdio>
#include <memory>

using namespace palvo;
using namespace palvo::snapshot;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // Context menus are widgets.
    QApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Palvo"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("verinalt"));

    QString folder = QStringLiteral("snapshots");
    bool eachTheme = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--each-theme"))
            eachTheme = true;
        else
            folder = argument;
    }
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
        const auto desktop = installDesktopPlatform();
        installWidgetTiles();
        // The demo's recently used documents.
        QTemporaryDir recentFolder;
        {
            const QString recentPath = recentFolder.path() + QStringLiteral("/recently-used.xbel");
            QFile recent(recentPath);
            if (recent.open(QIODevice::WriteOnly)) {
                recent.write("<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n");
                const char* names[] = { "Quarterly Report.pdf", "Holiday Plans.odt", "Budget 2027.ods", "Notes.txt", "Slides.odp" };
                int minute = 50;
                for (const char* name : names)
                    recent.write(QStringLiteral("<bookmark href=\"%1\" modified=\"2026-12-17T10:%2:00Z\"/>\n")
                                     .arg(QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Documents/") + QString::fromUtf8(name)).toString(QUrl::FullyEncoded))
                                     .arg(minute--)
                                     .toUtf8());
                recent.write("</xbel>\n");
            }
            Platform::install<RecentItemsFile>(std::make_shared<SimRecentItemsFile>(recentPath));
        }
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
        // The badges as one poll of the system Dock finds them.
        DockBadgeService::shared().refreshBadges();
        settle(400);

        QTextStream out(stdout);
        Shots shots { host, *host.controller()->window(), folder, out };
        shootEditHint(shots);
        shootDockEdges(shots);
        shootStartMenu(shots);
        const int hovered = shootMagnified(shots);
        shootTooltip(shots);
        shootWindowPreviews(shots);
        shootTileDrag(shots);
        if (eachTheme)
            shootThemes(shots);
        out.flush();

        shootTileMenu(shots, hovered);
        shootAppMenu(shots);
        shootFolderTiles(shots);
        shootDockMenu(shots);
        shootProfileStrip(shots);
        // The settings window stays open for the rest of the run, as a user leaves it.
        SettingsWindowHost settings;
        shootSettingsWindow(shots, settings);
        shootOnboarding(shots, *desktop);
        shootAppFolder(shots);
        shootAutohide(shots);
        // The wallpaper file stays for the rest of the run: the desktop's picture is read from it.
        QTemporaryDir pictures;
        if (!shootLaunchpad(shots, pictures)) {
            RunLoop::install(nullptr);
            return 1;
        }
        shootEditor(shots);
        if (!shootWidgets(shots))
            shots.status = 1;
        status = shots.status;
    }

    // The services' own windows (the launchpad, the start menu, the widgets' expansions)
    // go before the application does, their QML engines with them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SharedInstances::resetForTesting();
    RunLoop::install(nullptr);
    return status;
}

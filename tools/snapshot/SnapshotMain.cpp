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

#include "dock_model/DockLayoutService.h"
#include "app/DesktopPlatform.h"
#include "dock_model/DockBadgeService.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockWindowStartup.h"
#include "dock_window/MainWindow.h"
#include "dock_window/ProfileSwitcherWindowController.h"
#include "profiles/ProfileService.h"
#include "dock_window/MainWindowController.h"
#include "platform/sim/SimPowerCommands.h"
#include "start_menu/StartMenuOverlayWindowController.h"
#include "start_menu/StartMenuService.h"
#include "window_previews/WindowPreviewWindowController.h"
#include "window_previews/WindowSwitcherOverlayWindowController.h"
#include "window_previews/WindowSwitcherService.h"
#include "workspace/WindowRegistry.h"
#include "dock_window/MainWindowViewModel.h"
#include "folders/AppFolderPopoverViewModel.h"
#include "folders/AppFolderPresenters.h"
#include "folders/SmartOrganizeProgressChip.h"
#include "folders/SmartOrganizeProgressService.h"
#include "dock_window/TileContainerViewModel.h"
#include "dock_window/TileDragController.h"
#include "foundation/QtRunLoop.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "dock_editor/DockEditModeService.h"
#include "dock_window/DockEditorHintWindowController.h"
#include "dock_window/DockEditorOverlayWindowController.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "launchpad/LaunchpadOverlayViewModel.h"
#include "launchpad/LaunchpadOverlayWindowController.h"
#include "platform/DesktopPictures.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "themes/ThemeManager.h"
#include "tiles/DockBackgroundMenuModel.h"
#include "tiles/FolderQuickLookController.h"
#include "tiles/TileViewModel.h"
#include "tiles/TileTooltipWindow.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "tiles/menus/TileContextMenus.h"
#include "workspace/WindowRegistry.h"
#include "settings_window/SettingsRootViewModel.h"
#include "settings_window/SettingsWindowController.h"
#include "platform/sim/SimCalendars.h"
#include "widget_data/BatteriesService.h"
#include "widget_data/CalendarService.h"
#include "widget_data/MediaPlaybackService.h"
#include "widget_data/RemindersService.h"
#include "widget_tiles/DataWidgetViewModels.h"
#include "widget_tiles/NowPlayingModel.h"
#include "widget_tiles/NowPlayingWidgetTileViewModel.h"
#include "widget_tiles/WidgetExpansionWindow.h"
#include "widget_tiles/WidgetExpansionWindowController.h"
#include "widget_tiles/WidgetTilesInstall.h"
#include "app/onboarding/PermissionsViewModel.h"
#include "app/onboarding/PermissionsWindowController.h"
#include "app/services/PermissionsService.h"
#include "platform/sim/SimDesktop.h"

#include <QDir>
#include <functional>
#include <QFile>
#include <QBuffer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQuickView>
#include <QTextStream>
#include "tiles/DockBackgroundMenuModel.h"
#include "tiles/menus/ContextMenuPresenter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QTextStream>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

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

bool writePicture(MainWindow& window, const QString& path, QQuickWindow* overlay = nullptr)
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
    if (overlay) {
        // Its root item drawn on its own keeps the transparency of what it leaves empty.
        QImage image;
        auto* view = qobject_cast<QQuickView*>(overlay);
        // A plain window: its one top item (the window's own item paints its colour).
        QQuickItem* root = view ? view->rootObject() : overlay->contentItem()->childItems().value(0);
        if (root) {
            if (QSharedPointer<QQuickItemGrabResult> grab = root->grabToImage()) {
                QEventLoop wait;
                QObject::connect(grab.data(), &QQuickItemGrabResult::ready, &wait, &QEventLoop::quit);
                QTimer::singleShot(2000, &wait, &QEventLoop::quit);
                wait.exec();
                image = grab->image();
            }
        }
        painter.drawImage(QRectF(overlay->geometry()), image.isNull() ? overlay->grabWindow() : image);
    }
    painter.end();
    if (overlay)
        return picture.save(path);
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

// A cover picture for the demo's track.
QByteArray coverArt()
{
    QImage image(240, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 240, 240);
    gradient.setColorAt(0, QColor(0xe8, 0x5d, 0x3f));
    gradient.setColorAt(1, QColor(0x6b, 0x1f, 0x5e));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(QColor(255, 230, 200), 10));
    painter.drawEllipse(QPointF(120, 120), 60, 60);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What the widgets show in the pictures: a playing track with synced lyrics, a few
// events and reminders, the weather; batteries and load are this machine's own.
void seedWidgetData()
{
    const QDateTime now = QDateTime::currentDateTime();
    MediaPlaybackState track;
    track.bundleIdentifier = QStringLiteral("com.apple.Music");
    track.displayName = QStringLiteral("Music");
    track.title = QStringLiteral("Lanterns on the Water");
    track.artist = QStringLiteral("The Quiet Harbour");
    track.artworkData = coverArt();
    track.lastUpdated = now;
    MediaPlaybackService::shared().publishStates({ { track.bundleIdentifier, track } });
    if (const std::optional<QString> key = NowPlayingLyrics::shared().trackKey(nowPlayingCurrentPlayerOwner))
        NowPlayingLyrics::shared().store(*key, { LyricsLoadState::Kind::loaded, { QString(), {
            { 0, QStringLiteral("Lanterns drifting, one by one") }, { 4, QStringLiteral("Over water, under sun") },
            { 8, QString() }, { 12, QStringLiteral("Every light a word unsaid") }, { 16, QStringLiteral("Carried home before the dark") },
            { 20, QStringLiteral("Carried home") } } } });

    if (auto calendars = std::dynamic_pointer_cast<SimCalendars>(Platform::find<Calendars>())) {
        auto add = [&](const QString& id, const QString& title, QDateTime start, int minutes, QColor color, std::optional<QUrl> url = std::nullopt) {
            CalendarEventRecord event;
            event.eventIdentifier = id;
            event.title = title;
            event.startDate = start;
            event.endDate = start.addSecs(minutes * 60);
            event.calendarTitle = QStringLiteral("Work");
            event.calendarColor = color;
            event.url = url;
            calendars->addEvent(event);
        };
        add("e1", QStringLiteral("Design review"), now.addSecs(25 * 60), 45, QColor(0x0a, 0x84, 0xff), QUrl("https://www.meet.example.com/design"));
        add("e2", QStringLiteral("Lunch with Sam"), now.addSecs(3 * 3600), 60, QColor(0x30, 0xd1, 0x58));
        add("e3", QStringLiteral("Quarterly planning"), now.addDays(1), 90, QColor(0xff, 0x9f, 0x0a));
        add("e4", QStringLiteral("Dentist"), now.addDays(3), 30, QColor(0xbf, 0x5a, 0xf2));
        ReminderRecord reminder;
        reminder.identifier = QStringLiteral("r1");
        reminder.title = QStringLiteral("Send the slides to Ana");
        reminder.listTitle = QStringLiteral("Work");
        reminder.dueDate = now.addSecs(2 * 3600);
        reminder.hasDueTime = true;
        calendars->addReminder(reminder);
    }
    CalendarService::shared().refresh(true);
    RemindersService::shared().refresh(true);

    WeatherSnapshot weather;
    weather.locationName = QStringLiteral("Lisbon");
    weather.temperature = 21.4;
    weather.highTemperature = 24;
    weather.lowTemperature = 15;
    weather.symbolName = QStringLiteral("sun.max.fill");
    weather.conditionDescription = QStringLiteral("Clear");
    for (int day = 1; day <= 5; ++day)
        weather.forecast.append({ now.date().addDays(day).startOfDay(), day % 2 ? QStringLiteral("cloud.sun.fill") : QStringLiteral("cloud.rain.fill"), 20.0 + day, 12.0 + day });
    WeatherWidgetData::shared().publish(weather, false, std::nullopt);
}

WidgetTile widgetOf(WidgetKind kind, const QString& title, TileSpan span)
{
    return WidgetTile { QStringLiteral("snapshot:") + kind.id(), title, kind, nowPlayingCurrentPlayerOwner, span };
}

// Every widget at every span, then the dock with widget tiles and a smart stack, then
// each widget enlarged in the expansion window (the now-playing one also with its lyrics).
bool shootWidgets(MainWindow& window, const QString& folder, QTextStream& out)
{
    seedWidgetData();
    settle(300);
    bool ok = true;
    auto report = [&](bool written, const QString& path) {
        out << (written ? "palvo-snapshot: wrote " : "palvo-snapshot: could not write ") << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
        out.flush();
        ok = ok && written;
    };

    const QList<std::pair<WidgetKind, QString>> kinds { { WidgetKind::nowPlaying(), QStringLiteral("Now Playing") },
        { WidgetKind::calendar(), QStringLiteral("Calendar") }, { WidgetKind::calendarDate(), QStringLiteral("Date") },
        { WidgetKind::reminders(), QStringLiteral("Reminders") }, { WidgetKind::batteries(), QStringLiteral("Batteries") },
        { WidgetKind::search(), QStringLiteral("Search") }, { WidgetKind::weather(), QStringLiteral("Weather") },
        { WidgetKind::systemStatus(), QStringLiteral("System Status") } };
    {
        QVariantList widgets;
        for (const auto& [kind, title] : kinds)
            widgets.append(QVariant::fromValue(widgetOf(kind, title, TileSpan::one)));
        QQuickView gallery;
        gallery.setColor(QColor(0x2b, 0x2d, 0x33));
        QQmlComponent component(gallery.engine());
        component.setData(R"(
import QtQuick
import Palvo.WidgetTiles
Item {
    id: root
    required property var widgets
    width: 20 + 60 + 130 + 200 + 270 + 3 * 12
    height: 20 + root.widgets.length * 76
    Column {
        x: 10; y: 10; spacing: 16
        Repeater {
            model: root.widgets
            delegate: Row {
                id: row
                required property var modelData
                spacing: 12
                Repeater {
                    model: 4
                    delegate: WidgetTileView {
                        required property int index
                        width: 60 * (index + 1) + 10 * index
                        height: 60
                        tile: row.modelData
                        cornerRadius: 14
                        renderedSpan: index + 1
                    }
                }
            }
        }
    }
})", QUrl());
        QObject* root = component.isReady() ? component.createWithInitialProperties({ { QStringLiteral("widgets"), widgets } }) : nullptr;
        auto* item = qobject_cast<QQuickItem*>(root);
        if (!item) {
            std::fprintf(stderr, "palvo-snapshot: the widget gallery did not load: %s\n", qPrintable(component.errorString()));
            return false;
        }
        item->setParentItem(gallery.contentItem());
        gallery.resize(int(item->width()), int(item->height()));
        gallery.show();
        settle(900);
        const QString path = QDir(folder).filePath(QStringLiteral("widgets-gallery.png"));
        report(gallery.grabWindow().save(path), path);
        delete root;
    }

    // The dock with widget tiles and a smart stack of three.
    PalvoPreferences& prefs = PalvoPreferences::shared();
    std::vector<PinnedTileItem> items = prefs.pinnedItems.get();
    const std::vector<PinnedTileItem> original = items;
    items.push_back(PinnedTileItem::makeWidget(WidgetKind::nowPlaying(), nowPlayingCurrentPlayerOwner, TileSpan::three));
    items.push_back(PinnedTileItem::makeWidget(WidgetKind::calendar(), QStringLiteral("com.apple.iCal"), TileSpan::two));
    items.push_back(PinnedTileItem::makeWidget(WidgetKind::reminders(), QStringLiteral("com.apple.reminders"), TileSpan::two));
    items.push_back(PinnedTileItem::makeWidget(WidgetKind::batteries(), QStringLiteral("verinalt.Palvo"), TileSpan::one));
    items.push_back(PinnedTileItem::makeWidget(WidgetKind::search(), QStringLiteral("verinalt.Palvo"), TileSpan::two));
    items.push_back(PinnedTileItem::makeCustom(PinnedTileItemKind::smartStack));
    prefs.pinnedItems.set(items);
    settle(900);
    {
        const QString path = QDir(folder).filePath(QStringLiteral("dock-widgets.png"));
        report(writePicture(window, path), path);
    }

    auto* controller = WidgetExpansionWindowController::installed();
    const QList<std::pair<WidgetKind, QString>> expanded { kinds[0], kinds[1], kinds[3], kinds[4], kinds[6], kinds[7] };
    for (const auto& [kind, title] : expanded) {
        const QString tileID = QStringLiteral("snapshot:") + kind.id();
        controller->presentExpansion(widgetOf(kind, title, TileSpan::two), tileID, 16, TileSpan::two, Rect(560, 0, 140, 64));
        settle(700);
        auto* surface = dynamic_cast<WidgetExpansionWindow*>(controller->surface());
        if (!surface) {
            report(false, QStringLiteral("widget-expansion"));
            break;
        }
        const QString path = QDir(folder).filePath(QStringLiteral("widget-expansion-%1.png").arg(kind.id()));
        report(surface->view()->grabWindow().save(path), path);
        if (kind.kindCase() == WidgetKind::Case::nowPlaying) {
            if (auto* model = surface->view()->rootObject()->findChild<NowPlayingWidgetTileViewModel*>()) {
                model->toggleLyricsPanel();
                settle(900);
                const QString lyrics = QDir(folder).filePath(QStringLiteral("widget-expansion-nowPlaying-lyrics.png"));
                report(surface->view()->grabWindow().save(lyrics), lyrics);
            }
        }
        controller->dismissExpansion(tileID);
        settle(400);
    }
    prefs.pinnedItems.set(original);
    settle(300);
    return ok;
}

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
        MainWindow& window = *host.controller()->window();
        // The badges as one poll of the system Dock finds them.
        DockBadgeService::shared().refreshBadges();
        PalvoPreferences& prefs = PalvoPreferences::shared();
        DockSettingsService& dockSettings = DockSettingsService::shared();
        settle(400);

        QTextStream out(stdout);
        auto shootWith = [&](QQuickWindow* overlay, const QString& name) {
            const QString path = QDir(folder).filePath(name);
            if (writePicture(window, path, overlay)) {
                out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
            } else {
                out << "palvo-snapshot: could not write " << path << '\n';
                status = 1;
            }
            out.flush();
        };
        // The edit-mode hint comes up once, beside the dock, after its delay; dismissed
        // afterwards so that it holds the dock no longer.
        if (DockEditorHintWindowController* hint = host.controller()->dockEditorHintWindowController()) {
            settle(1400);
            if (hint->window()->isVisible())
                shootWith(hint->window(), QStringLiteral("edit-hint.png"));
            hint->dismissHint();
            settle(300);
        }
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

        // The start menu beside a bottom dock and beside a left one.
        for (const auto& [position, name] : { std::pair { DockWindowPosition::bottom, "start-menu-bottom.png" }, std::pair { DockWindowPosition::left, "start-menu-left.png" } }) {
            prefs.windowPosition.set(position);
            settle(500);
            StartMenuService::shared().open();
            StartMenuService::shared().setShowsAllApps(position == DockWindowPosition::left);
            settle(800);
            const QString path = QDir(folder).filePath(QString::fromLatin1(name));
            StartMenuOverlayWindowController* menu = host.controller()->startMenuOverlayWindowController();
            if (menu && writePicture(window, path, menu->window())) {
                out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
            } else {
                out << "palvo-snapshot: could not write " << path << '\n';
                status = 1;
            }
            StartMenuService::shared().close();
            settle(400);
        }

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
            auto* tooltip = qobject_cast<TileTooltipWindow*>(candidate);
            if (tooltip && tooltip->isVisible()) {
                const QString path = QDir(folder).filePath(QStringLiteral("tile-tooltip.png"));
                if (tooltip->picture().save(path))
                    out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
            }
        }
        // The window previews of an application's tile, in the dock's one preview panel,
        // and the window switcher over the screen.
        {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&window, &leave);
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
            const QString path = QDir(folder).filePath(QStringLiteral("window-previews.png"));
            if (!bundle.isEmpty() && previews->showPreview({ bundle }, QStringLiteral("snapshot"), tile, RectEdge::maxY)) {
                settle(500);
                if (writePicture(window, path, previews->window()))
                    out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
                previews->dismissPreview(QStringLiteral("snapshot"));
            } else {
                out << "palvo-snapshot: could not write " << path << '\n';
                status = 1;
            }
            settle(300);
            WindowSwitcherService::shared().hotKeyPressed();
            settle(800);
            const QString switcherPath = QDir(folder).filePath(QStringLiteral("window-switcher.png"));
            WindowSwitcherOverlayWindowController* switcher = host.controller()->windowSwitcherOverlayWindowController();
            if (switcher && switcher->window() && writePicture(window, switcherPath, switcher->window())) {
                out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(switcherPath)) << '\n';
            } else {
                out << "palvo-snapshot: could not write " << switcherPath << '\n';
                status = 1;
            }
            WindowSwitcherService::shared().cancel();
            settle(300);
            out.flush();
        }
        // In the middle of a tile drag: the first pinned application carried past the next
        // two, with the second picked up under it; then let go where it started, which
        // changes nothing.
        {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&window, &leave);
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
                shoot(QStringLiteral("dock-tile-drag.png"));
                drag.ended(dragged, TileDragEvent { Size {}, start.value_or(Point {}) });
                settle(400);
            }
        }

        // Under each built-in theme, activated as the themes pane does: the dock follows at once.
        if (eachTheme) {
            dockSettings.magnification.set(false);
            ThemeManager& themes = ThemeManager::shared();
            const auto installed = themes.installedThemes.peek();
            for (const auto& [id, theme] : installed) {
                if (!theme.isBundled)
                    continue;
                themes.activateTheme(id);
                shoot(QStringLiteral("dock-theme-%1.png").arg(id));
            }
            themes.deactivateTheme();
        }

        out.flush();

        // The hovered tile's context menu, opened by a secondary click as a user opens it,
        // and the dock's own menu.
        auto shootMenu = [&](const QString& name) {
            settle(200);
            QMenu* menu = ContextMenuPresenter::shared().openMenu();
            const QString path = QDir(folder).filePath(name);
            if (menu && menu->grab().save(path)) {
                out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
            } else {
                out << "palvo-snapshot: no menu for " << path << '\n';
                status = 1;
            }
            out.flush();
            ContextMenuPresenter::shared().dismiss();
        };
        if (target >= 0) {
            const Rect tile = tiles.layout().frames[target].frame;
            const Rect canvas = DockLayoutService::shared().tileCanvasFrame().get();
            const QPointF point(canvas.x() + tile.midX(), canvas.y() + tile.maxY() - 20);
            for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
                QMouseEvent click(type, point, window.mapToGlobal(point), Qt::RightButton,
                    type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&window, &click);
            }
            shootMenu(QStringLiteral("tile-menu.png"));
        }
        // The menu of the application with the most windows, its window list first.
        {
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
            shootMenu(QStringLiteral("app-menu.png"));
        }
        // The folder tiles clicked as a user clicks them: the fan of the small folder and
        // the grid popover of the larger one, each over the dock, then the preview of the
        // popover's selected item on Space.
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
                    const QString path = QDir(folder).filePath(name);
                    if (writePicture(window, path, surface))
                        out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
                    if (surface->objectName() != QStringLiteral("folderPopover"))
                        continue;
                    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                    QCoreApplication::sendEvent(surface, &space);
                    settle(500);
                    for (QWindow* other : QGuiApplication::allWindows()) {
                        auto* preview = qobject_cast<QQuickWindow*>(other);
                        if (preview && preview->objectName() == QStringLiteral("folderPreview") && preview->isVisible()) {
                            const QString previewPath = QDir(folder).filePath(QStringLiteral("folder-preview.png"));
                            if (preview->grabWindow().save(previewPath))
                                out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(previewPath)) << '\n';
                            FolderQuickLookController::shared().close();
                        }
                    }
                }
                model->setFolderPopoverPresented(false);
                settle(700);
            }
            if (fans == 0 || popovers == 0) {
                out << "palvo-snapshot: the demo's folder tiles showed " << fans << " fan(s) and " << popovers << " popover(s)\n";
                status = 1;
            }
            out.flush();
        }
        DockBackgroundMenuModel background;
        background.open(Qt::RightButton, Qt::NoModifier, window.mapToGlobal(QPointF(window.width() / 2.0, window.height() - 4.0)));
        shootMenu(QStringLiteral("dock-menu.png"));
        // Two more profiles, one with triggers, and the strip beside the dock revealed.
        {
            ProfileService& profiles = ProfileService::shared();
            const DockProfile work = profiles.createProfile(QStringLiteral("Work"), QStringLiteral("briefcase.fill"));
            profiles.addTrigger(TimeOfDayTrigger { QStringLiteral("snapshot-time"), 540, 1080, { 2, 3, 4, 5, 6 } }, work.id);
            profiles.addTrigger(FrontmostAppTrigger { QStringLiteral("snapshot-app"), QStringLiteral("com.apple.mail") }, work.id);
            profiles.createProfile(QStringLiteral("Evening"), QStringLiteral("moon.stars.fill"));
            settle(200);
            ProfileSwitcherWindowController& switcher = *host.controller()->profileSwitcherWindowController();
            switcher.viewModel()->setHoveringZone(true);
            settle(400);
            const QString path = QDir(folder).filePath(QStringLiteral("profile-strip.png"));
            if (switcher.window()->isVisible() && switcher.window()->grabWindow().save(path)) {
                out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
            } else {
                out << "palvo-snapshot: could not write " << path << '\n';
                status = 1;
            }
            switcher.viewModel()->setHoveringZone(false);
            out.flush();
        }
        // The settings window on each pane that has a view of its own, and on one pane
        // that has none yet.
        prefs.setAppHidden(QStringLiteral("com.apple.TextEdit"), true);
        prefs.setAppHidden(QStringLiteral("com.example.Retired"), true);
        SettingsWindowHost settings;
        if (!settings.show()) {
            out << "palvo-snapshot: the settings window did not load\n";
            status = 1;
        } else {
            SettingsWindowController& controller = *settings.controller();
            const char* panes[] = { "behaviorGeneral", "behaviorPlacement", "behaviorVisibility", "behaviorAppTileClick",
                "behaviorAppFolders", "behaviorWidgets", "behaviorLaunch", "behaviorSystemDock", "hiddenApps", "profiles",
                "appIcons", "feedback", "actions", "startMenu", "launchpad", "windowManagement", "permissions", "updates", "externalWidgets" };
            for (const char* pane : panes) {
                controller.model()->select(QString::fromLatin1(pane));
                settle(300);
                const QString path = QDir(folder).filePath(QStringLiteral("settings-%1.png").arg(QLatin1StringView(pane)));
                if (controller.window()->grabWindow().save(path)) {
                    out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
                } else {
                    out << "palvo-snapshot: could not write " << path << '\n';
                    status = 1;
                }
                out.flush();
            }
            // The appearance panes, in a taller window so that most of each pane shows.
            const QSize shortSize = controller.window()->size();
            controller.window()->resize(QSize(shortSize.width(), 1100));
            const char* appearancePanes[] = { "appearanceGeneral", "appearanceIndicators", "appearanceTileLayout",
                "appearanceWindowShape", "appearanceWindowBackground", "appearanceWidgets", "appearanceThemes" };
            for (const char* pane : appearancePanes) {
                controller.model()->select(QString::fromLatin1(pane));
                settle(300);
                const QString path = QDir(folder).filePath(QStringLiteral("settings-%1.png").arg(QLatin1StringView(pane)));
                if (controller.window()->grabWindow().save(path)) {
                    out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
                } else {
                    out << "palvo-snapshot: could not write " << path << '\n';
                    status = 1;
                }
                out.flush();
            }
            controller.window()->resize(shortSize);
            // The behaviour reset's confirmation over its pane.
            controller.model()->select(QStringLiteral("behaviorGeneral"));
            settle(300);
            QQuickItem* root = controller.window()->rootObject();
            if (QObject* confirmation = root ? root->findChild<QObject*>(QStringLiteral("resetConfirmation")) : nullptr) {
                QMetaObject::invokeMethod(confirmation, "open");
                settle(400);
                const QString path = QDir(folder).filePath(QStringLiteral("settings-behaviorReset.png"));
                if (controller.window()->grabWindow().save(path))
                    out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
                QMetaObject::invokeMethod(confirmation, "reject");
            }
        }
        // The onboarding window on each of its steps, every permission still open.
        for (Permission permission : PermissionsService::allPermissions())
            desktop->setPermission(permission, PermissionStatus::denied);
        PermissionsService::shared().refreshAllStatuses();
        {
            auto onboarding = PermissionsWindowController::make(PermissionsService::allPermissions());
            onboarding->onComplete = [] {};
            onboarding->window()->show();
            for (int step = 0; step < onboarding->model()->stepCount(); ++step) {
                settle(1200);
                const QString name = PermissionsService::rawValue(onboarding->model()->currentPermission());
                const QString path = QDir(folder).filePath(QStringLiteral("onboarding-%1-%2.png").arg(step + 1).arg(name));
                if (onboarding->window()->grabWindow().save(path)) {
                    out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
                } else {
                    out << "palvo-snapshot: could not write " << path << '\n';
                    status = 1;
                }
                out.flush();
                onboarding->model()->skipCurrentStep();
            }
        }
        // An application folder: its tile's face, its popover opened by a click as a user
        // opens it (then in reorder mode with an icon on its way), and the smart
        // organizer's progress chip while the progress state says it shows.
        {
            QEvent leaveDock(QEvent::Leave);
            QCoreApplication::sendEvent(&window, &leaveDock);
            dockSettings.magnification.set(false);
            TileStore::shared().groupApps({ QStringLiteral("com.apple.reminders"), QStringLiteral("com.apple.iCal"), QStringLiteral("com.apple.Music") },
                QStringLiteral("pinned:app:com.apple.Notes"));
            shoot(QStringLiteral("dock-app-folder.png"));
            const auto& visible = tiles.structure().tiles;
            const auto folderTile = std::find_if(visible.begin(), visible.end(), [](const DockLayoutTile& t) { return t.kind == DockTileKind::appFolder; });
            auto* surfaces = dynamic_cast<AppFolderSurfaces*>(&TileAppFolderSurfaces::shared());
            if (folderTile != visible.end() && surfaces) {
                const Rect tile = tiles.layout().frames[folderTile - visible.begin()].frame;
                const Rect canvas = DockLayoutService::shared().tileCanvasFrame().get();
                const QPointF point(canvas.x() + tile.midX(), canvas.y() + tile.midY());
                QMouseEvent press(QEvent::MouseButtonPress, point, window.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&window, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, point, window.mapToGlobal(point), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&window, &release);
                settle(800);
                QString folderTileID;
                for (const Tile& t : TileStore::shared().tiles().get())
                    if (t.content.appFolder())
                        folderTileID = t.id;
                AppFolderPopoverPresenter* popover = surfaces->popoverPresenter(folderTileID);
                const QString path = QDir(folder).filePath(QStringLiteral("app-folder-popover.png"));
                if (popover && popover->isShown() && writePicture(window, path, popover->window())) {
                    out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
                    AppFolderPopoverViewModel& model = *popover->viewModel();
                    model.toggleReorderMode();
                    const QList<AppTile> apps = model.tile().apps;
                    if (apps.size() >= 3) {
                        const Rect from = model.cellFrames().value(apps[0].bundleIdentifier);
                        const Rect over = model.cellFrames().value(apps[2].bundleIdentifier);
                        model.updateReorderDrag(apps[0], Point { from.midX(), from.midY() });
                        model.updateReorderDrag(apps[0], Point { over.midX() - 10, over.midY() + 12 });
                    }
                    settle(500);
                    const QString reorderPath = QDir(folder).filePath(QStringLiteral("app-folder-popover-reorder.png"));
                    if (writePicture(window, reorderPath, popover->window()))
                        out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(reorderPath)) << '\n';
                    if (apps.size() >= 3)
                        model.endReorderDrag(apps[0]);
                    model.beginRename();
                    settle(300);
                    model.setEditingTitle(QStringLiteral("Planning"));
                    const QString renamePath = QDir(folder).filePath(QStringLiteral("app-folder-popover-rename.png"));
                    if (writePicture(window, renamePath, popover->window()))
                        out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(renamePath)) << '\n';
                    model.commitRename();
                    model.close();
                } else {
                    out << "palvo-snapshot: the application folder's popover did not open\n";
                    status = 1;
                }
                settle(400);
                // The same folder as a pile of cards.
                TileStore::shared().setAppFolderDisplayMode(folderTileID, AppFolderTileDisplayMode::stack);
                shoot(QStringLiteral("dock-app-folder-stack.png"));
                TileStore::shared().setAppFolderDisplayMode(folderTileID, AppFolderTileDisplayMode::grid);
            }
            SmartOrganizeProgressService::shared().setPresented(true);
            settle(600);
            const QString chipPath = QDir(folder).filePath(QStringLiteral("smart-organize-chip.png"));
            SmartOrganizeProgressChipWindowController* chip = host.controller()->smartOrganizeProgressChipWindowController();
            if (chip && writePicture(window, chipPath, chip->window())) {
                out << "palvo-snapshot: wrote " << QDir::cleanPath(QDir::current().absoluteFilePath(chipPath)) << '\n';
            } else {
                out << "palvo-snapshot: could not write " << chipPath << '\n';
                status = 1;
            }
            SmartOrganizeProgressService::shared().setPresented(false);
            settle(400);
            out.flush();
        }
        // Autohide: the pointer leaves and the dock slides beyond the edge, leaving its
        // strip; the pointer on the strip brings it back.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&window, &leave);
        prefs.autohidesWindow.set(true);
        shoot(QStringLiteral("dock-hidden.png"));
        const QPointF strip(window.width() / 2.0, 1);
        QEnterEvent onStrip(strip, strip, window.mapToGlobal(strip));
        QCoreApplication::sendEvent(&window, &onStrip);
        shoot(QStringLiteral("dock-revealed.png"));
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

        // Edit mode: the editor overlay with its gallery beside the dock, a search, a
        // search that finds nothing, a left dock, and a palette item over the dock.
        if (DockEditorOverlayWindowController* editor = host.controller()->dockEditorOverlayWindowController()) {
            prefs.windowPosition.set(DockWindowPosition::bottom);
            settle(500);
            DockEditModeService::shared().setActive(true);
            settle(900);
            shootWith(editor->window(), QStringLiteral("editor-bottom.png"));
            editor->viewModel()->setSearchText(QStringLiteral("cal"));
            settle(300);
            shootWith(editor->window(), QStringLiteral("editor-search.png"));
            editor->viewModel()->setSearchText(QStringLiteral("zebra"));
            settle(300);
            shootWith(editor->window(), QStringLiteral("editor-empty.png"));
            editor->viewModel()->setSearchText(QStringLiteral("utility"));
            settle(300);
            shootWith(editor->window(), QStringLiteral("editor-utilities.png"));
            editor->viewModel()->setSearchText(QString());
            prefs.windowPosition.set(DockWindowPosition::left);
            settle(900);
            shootWith(editor->window(), QStringLiteral("editor-left.png"));
            prefs.windowPosition.set(DockWindowPosition::bottom);
            settle(600);
            // A two-tile calendar held over the pinned section, before its second tile.
            DockEditModeService::shared().setPaletteDrag(DockEditPaletteDrag {
                DockEditPaletteItem::widget(QStringLiteral("com.apple.iCal"), WidgetKind::calendar()), TileSpan::two, Point {} });
            DockEditModeService::shared().setPaletteDropDestination(DockEditDropDestination { DockEditDropSection::pinned, 2 });
            settle(900);
            shootWith(editor->window(), QStringLiteral("editor-palette-drag.png"));
            DockEditModeService::shared().endEditing();
            settle(300);
        }

        if (!shootWidgets(window, folder, out))
            status = 1;
    }

    RunLoop::install(nullptr);
    return status;
}

// The widgets in the pictures: every widget at every span, the dock with widget tiles,
// and each widget enlarged, over the demo data they are fed here.

#include "tools/snapshot/SnapshotSteps.h"

#include "dock_window/MainWindow.h"
#include "platform/Platform.h"
#include "platform/sim/SimCalendars.h"
#include "settings_store/PalvoPreferences.h"
#include "widget_data/CalendarService.h"
#include "widget_data/MediaPlaybackService.h"
#include "widget_data/RemindersService.h"
#include "widget_tiles/DataWidgetViewModels.h"
#include "widget_tiles/NowPlayingModel.h"
#include "widget_tiles/NowPlayingWidgetTileViewModel.h"
#include "widget_tiles/WidgetExpansionWindow.h"
#include "widget_tiles/WidgetExpansionWindowController.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>

namespace palvo::snapshot {

namespace {

// A cover picture for the demo's track.
QByteArray coverArt()
{
    QImage image(240, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    // The gradient runs corner to corner, from (0, 0) to (240, 240), so its two end colours fall
    // exactly on opposite corners of the picture.
    QLinearGradient gradient(0, 0, 240, 240);
    gradient.setColorAt(0, QColor(0xe8, 0x5d, 0x3f));
    gradient.setColorAt(1, QColor(0x6b, 0x1f, 0x5e));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(QColor(255, 230, 200), 10));
    painter.drawEllipse(QPointF(120, 120), 60, 60);
    // Painting is ended by hand because the image is saved below while the painter is still in
    // scope.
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
    // One clock reading serves the track, the events, the reminder and the forecast, so their
    // distances from each other stay fixed however long the seeding takes.
    const QDateTime now = QDateTime::currentDateTime();
    MediaPlaybackState track;
    track.bundleIdentifier = QStringLiteral("com.apple.Music");
    track.displayName = QStringLiteral("Music");
    track.title = QStringLiteral("Lanterns on the Water");
    track.artist = QStringLiteral("The Quiet Harbour");
    track.artworkData = coverArt();
    track.lastUpdated = now;
    MediaPlaybackService::shared().publishStates({ { track.bundleIdentifier, track } });
    // Lyrics are filed under the key that trackKey() gives for nowPlayingCurrentPlayerOwner, the
    // owner widgetOf() also puts on its tiles. Without a key no lyrics are stored.
    if (const std::optional<QString> key = NowPlayingLyrics::shared().trackKey(nowPlayingCurrentPlayerOwner))
        NowPlayingLyrics::shared().store(*key, { LyricsLoadState::Kind::loaded, { QString(), {
            { 0, QStringLiteral("Lanterns drifting, one by one") }, { 4, QStringLiteral("Over water, under sun") },
            { 8, QString() }, { 12, QStringLiteral("Every light a word unsaid") }, { 16, QStringLiteral("Carried home before the dark") },
            { 20, QStringLiteral("Carried home") } } } });

    // Events and the reminder go in only when the platform's calendars are the simulated ones.
    // With any other implementation, or none, the cast gives null and this block is skipped.
    if (auto calendars = std::dynamic_pointer_cast<SimCalendars>(Platform::find<Calendars>())) {
        auto add = [&](const QString& id, const QString& title, QDateTime start, int minutes, QColor color, std::optional<QUrl> url = std::nullopt) {
            CalendarEventRecord event;
            event.eventIdentifier = id;
            event.title = title;
            event.startDate = start;
            // Minutes become seconds: the design review starts 25 minutes from now and lasts 45 *
            // 60 = 2700 seconds, so it ends 70 minutes from now.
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
    // Both services are refreshed after the records are added, since an earlier refresh could not
    // have found them.
    CalendarService::shared().refresh(true);
    RemindersService::shared().refresh(true);

    WeatherSnapshot weather;
    weather.locationName = QStringLiteral("Lisbon");
    weather.temperature = 21.4;
    weather.highTemperature = 24;
    weather.lowTemperature = 15;
    weather.symbolName = QStringLiteral("sun.max.fill");
    weather.conditionDescription = QStringLiteral("Clear");
    // Odd days get sun behind cloud and even days rain. The temperatures rise by a degree a day,
    // from 21 and 13 on day 1 to 25 and 17 on day 5.
    for (int day = 1; day <= 5; ++day)
        weather.forecast.append({ now.date().addDays(day).startOfDay(), day % 2 ? QStringLiteral("cloud.sun.fill") : QStringLiteral("cloud.rain.fill"), 20.0 + day, 12.0 + day });
    WeatherWidgetData::shared().publish(weather, false, std::nullopt);
}

WidgetTile widgetOf(WidgetKind kind, const QString& title, TileSpan span)
{
    // The identifier is "snapshot:" plus the kind's id. shootWidgets() builds the same string when
    // it opens and closes an expansion, so the two places must change together.
    return WidgetTile { QStringLiteral("snapshot:") + kind.id(), title, kind, nowPlayingCurrentPlayerOwner, span };
}

} // namespace

// Every widget at every span, then the dock with widget tiles and a smart stack, then
// each widget enlarged in the expansion window (the now-playing one also with its lyrics).
bool shootWidgets(Shots& shots)
{
    MainWindow& window = shots.window;
    QTextStream& out = shots.out;
    // The data is seeded before any widget is created, and the wait lets posted work from the
    // services run before the first picture.
    seedWidgetData();
    settle(300);
    bool ok = true;
    // Besides telling the path, this gathers the result that shootWidgets() returns: one failed
    // picture keeps `ok` false, while the later pictures are still taken.
    auto report = [&](bool written, const QString& path) {
        out << (written ? "palvo-snapshot: wrote " : "palvo-snapshot: could not write ") << QDir::cleanPath(QDir::current().absoluteFilePath(path)) << '\n';
        out.flush();
        ok = ok && written;
    };

    // The order matters twice: it is the order of the gallery's rows, and `expanded` below picks
    // its kinds by index, so an entry inserted in the middle shifts those picks.
    const QList<std::pair<WidgetKind, QString>> kinds { { WidgetKind::nowPlaying(), QStringLiteral("Now Playing") },
        { WidgetKind::calendar(), QStringLiteral("Calendar") }, { WidgetKind::calendarDate(), QStringLiteral("Date") },
        { WidgetKind::reminders(), QStringLiteral("Reminders") }, { WidgetKind::batteries(), QStringLiteral("Batteries") },
        { WidgetKind::search(), QStringLiteral("Search") }, { WidgetKind::weather(), QStringLiteral("Weather") },
        { WidgetKind::systemStatus(), QStringLiteral("System Status") } };
    {
        QVariantList widgets;
        for (const auto& [kind, title] : kinds)
            widgets.append(QVariant::fromValue(widgetOf(kind, title, TileSpan::one)));
        // The view is declared before the component, so the component is destroyed first, while
        // the engine it was made with still exists. The enclosing block ends both before the dock
        // is drawn.
        QQuickView gallery;
        gallery.setColor(QColor(0x2b, 0x2d, 0x33));
        QQmlComponent component(gallery.engine());
        // The root's size repeats the delegate's arithmetic. Spans 1 to 4 are 60, 130, 200 and 270
        // wide, which with three gaps of 12 and 20 of margin makes 716. A row takes 60 plus 16 of
        // spacing, so eight kinds need 20 + 8 * 76 = 628. Change the tile sizes and the root's
        // formulas together.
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
        // `widgets` is a required property, so it has to be given at creation; setting it
        // afterwards would be too late.
        QObject* root = component.isReady() ? component.createWithInitialProperties({ { QStringLiteral("widgets"), widgets } }) : nullptr;
        auto* item = qobject_cast<QQuickItem*>(root);
        // Null here covers QML that did not compile, a creation that failed and a root that is not
        // an item. Returning at once leaves no preferences to put back, because the pinned items
        // have not been touched yet.
        if (!item) {
            std::fprintf(stderr, "palvo-snapshot: the widget gallery did not load: %s\n", qPrintable(component.errorString()));
            return false;
        }
        // A component's object has no visual parent, so without this the window would stay empty.
        // The parent item does not take ownership, which is why `root` is deleted by hand below.
        item->setParentItem(gallery.contentItem());
        gallery.resize(int(item->width()), int(item->height()));
        gallery.show();
        // The tiles need time to load and draw before the window is grabbed.
        settle(900);
        const QString path = shots.pathOf(QStringLiteral("widgets-gallery.png"));
        report(gallery.grabWindow().save(path), path);
        delete root;
    }

    // The dock with widget tiles and a smart stack of three.
    PalvoPreferences& prefs = PalvoPreferences::shared();
    std::vector<PinnedTileItem> items = prefs.pinnedItems.get();
    // This copy is taken before the widget tiles are appended; it is what the dock gets back at
    // the end.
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
        const QString path = shots.pathOf(QStringLiteral("dock-widgets.png"));
        // This picture has a close-up beside it, so it is reported through `shots`, and the local
        // `ok` is left as it was.
        shots.reportWithDetail(writePicture(window, path), path);
    }

    auto* controller = WidgetExpansionWindowController::installed();
    // Date (index 2) and Search (index 5) are not enlarged.
    const QList<std::pair<WidgetKind, QString>> expanded { kinds[0], kinds[1], kinds[3], kinds[4], kinds[6], kinds[7] };
    for (const auto& [kind, title] : expanded) {
        const QString tileID = QStringLiteral("snapshot:") + kind.id();
        controller->presentExpansion(widgetOf(kind, title, TileSpan::two), tileID, 16, TileSpan::two, Rect(560, 0, 140, 64));
        settle(700);
        // The cast gives null when no surface is up or it is of another type. The loop is then
        // left with `break` rather than `return`, so that the pinned items are still restored
        // below.
        auto* surface = dynamic_cast<WidgetExpansionWindow*>(controller->surface());
        if (!surface) {
            report(false, QStringLiteral("widget-expansion"));
            break;
        }
        const QString path = shots.pathOf(QStringLiteral("widget-expansion-%1.png").arg(kind.id()));
        report(surface->view()->grabWindow().save(path), path);
        if (kind.kindCase() == WidgetKind::Case::nowPlaying) {
            if (auto* model = surface->view()->rootObject()->findChild<NowPlayingWidgetTileViewModel*>()) {
                // This is a toggle, so it counts on the lyrics panel being closed here. The plain
                // picture is therefore taken first.
                model->toggleLyricsPanel();
                settle(900);
                const QString lyrics = shots.pathOf(QStringLiteral("widget-expansion-nowPlaying-lyrics.png"));
                report(surface->view()->grabWindow().save(lyrics), lyrics);
            }
        }
        // Each expansion is closed under the identifier it was opened with, and given time to go,
        // before the next one opens.
        controller->dismissExpansion(tileID);
        settle(400);
    }
    // The shared preferences outlive this step, so the saved pins go back and the dock gets time
    // to follow.
    prefs.pinnedItems.set(original);
    settle(300);
    return ok;
}

} // namespace palvo::snapshot

#include "app/DesktopPlatform.h"

#include "app/RealDesktop.h"
#include "app/UrlSchemeRegistration.h"
#include "foundation/Paths.h"
#include "platform/ApplicationFolders.h"
#include "platform/FavoriteApplications.h"
#include "platform/linux/DesktopFavoriteApplications.h"
#include "platform/DesktopPictures.h"
#include "platform/GlobalHotKeys.h"
#include "platform/linux/XdgApplicationFolders.h"
#include "platform/linux/XdgUserFolders.h"
#include "platform/LoginItem.h"
#include "platform/Platform.h"
#include "platform/ProcessLauncher.h"
#include "platform/Scripting.h"
#include "platform/SystemDockControl.h"
#include "platform/UsageReporting.h"
#include "platform/PopupWindowMover.h"
#include "platform/ScreenAreaCapture.h"
#include "platform/WindowBackgroundBlur.h"
#include "platform/linux/AtspiAccessibleTree.h"
#include "platform/linux/LinuxMediaRemote.h"
#include "platform/linux/LinuxProcessLauncher.h"
#include "platform/linux/UPowerPeripherals.h"
#include "platform/linux/GeoClueLocation.h"
#include "platform/linux/GioTrash.h"
#include "platform/linux/LoadedCalendars.h"
#include "platform/linux/LocationServicePermissions.h"
#include "platform/linux/NominatimGeocoder.h"
#include "platform/linux/LogindSystemPower.h"
#include "platform/linux/LinuxScripting.h"
#include "platform/linux/XdgMailComposer.h"
#include "platform/linux/LinuxSystemDockControl.h"
#include "platform/linux/SessionDesktopPictures.h"
#include "platform/linux/X11Pictures.h"
#include "platform/linux/LinuxUsageReporter.h"
#include "platform/linux/X11GlobalHotKeys.h"
#include "platform/linux/X11PopupWindowMover.h"
#include "platform/linux/X11WindowBackgroundBlur.h"
#include "platform/linux/X11PointerMonitor.h"
#include "platform/linux/X11DragPositionRepair.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/sim/SimApplicationFolders.h"
#include "platform/sim/SimGlobalHotKeys.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimLoginItem.h"
#include "settings_store/PalvoPreferences.h"

#include "app/services/AppcastUpdater.h"
#include "platform/sim/SimApplicationInstallation.h"
#include "foundation/RunLoop.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>

namespace palvo {

namespace {

// The demo's calendar: a few events and reminders around the time the demo starts.
void addDemoCalendar(SimDesktop& desktop)
{
    SimCalendars& calendars = desktop.calendars();
    calendars.setAuthorizationStatus(CalendarEntity::events, CalendarAuthorizationStatus::fullAccess);
    calendars.setAuthorizationStatus(CalendarEntity::reminders, CalendarAuthorizationStatus::fullAccess);
    const QDateTime now = RunLoop::main().wallClock();
    const QDateTime hour = now.addSecs(3600 - now.time().minute() * 60 - now.time().second());
    auto event = [&](const char* id, const char* title, const QDateTime& start, int minutes, const char* calendar, QColor color, const char* url = nullptr) {
        CalendarEventRecord record;
        record.eventIdentifier = QString::fromLatin1(id);
        record.calendarItemIdentifier = QString::fromLatin1(id);
        record.title = QString::fromUtf8(title);
        record.startDate = start;
        record.endDate = start.addSecs(minutes * 60);
        record.calendarTitle = QString::fromLatin1(calendar);
        record.calendarColor = color;
        if (url)
            record.url = QUrl(QString::fromLatin1(url));
        calendars.addEvent(record);
    };
    event("demo-review", "Design Review", hour, 45, "Work", QColor(0x3b, 0x82, 0xf6), "https://meet.example.com/design-review");
    event("demo-lunch", "Lunch with Sam", hour.addSecs(3 * 3600), 60, "Personal", QColor(0x22, 0xc5, 0x5e));
    event("demo-standup", "Team Standup", hour.addDays(1), 15, "Work", QColor(0x3b, 0x82, 0xf6));
    auto reminder = [&](const char* id, const char* title, std::optional<QDateTime> due, int priority) {
        ReminderRecord record;
        record.identifier = QString::fromLatin1(id);
        record.title = QString::fromUtf8(title);
        record.dueDate = due;
        record.hasDueTime = due.has_value();
        record.listTitle = QStringLiteral("Reminders");
        record.priority = priority;
        calendars.addReminder(record);
    };
    reminder("demo-plumber", "Call the plumber", now.addDays(-1), 1);
    reminder("demo-coffee", "Buy coffee beans", hour.addSecs(2 * 3600), 0);
    reminder("demo-flights", "Book flights", now.addDays(3), 5);
    reminder("demo-book", "Return the library book", std::nullopt, 0);
}

} // namespace

void installHostFacilities()
{
    Platform::install<ProcessLauncher>(std::make_shared<LinuxProcessLauncher>());
    Platform::install<SystemDockControl>(std::make_shared<LinuxSystemDockControl>());
    Platform::install<UsageReporter>(std::make_shared<LinuxUsageReporter>());
    Platform::install<Scripting>(std::make_shared<LinuxScripting>());
    // The running desktop's picture; a root window's picture is saved among the caches.
    Platform::install<DesktopPictures>(std::make_shared<SessionDesktopPictures>(std::make_shared<SessionDesktopPictureSources>(),
        QDir(paths::cachesDirectory()).filePath(QStringLiteral("desktop-pictures"))));
    Platform::install<MailComposer>(std::make_shared<XdgMailComposer>());
    // The freedesktop Trash of the data home, which the Trash tile watches.
    Platform::install<Trash>(std::make_shared<GioTrash>());
    // Updates are only looked for: the appcast at the address in the settings.
    Platform::install<SoftwareUpdater>(std::make_shared<AppcastUpdater>(QCoreApplication::applicationVersion()));
}

void installSessionFacilities(DesktopKind kind)
{
    if (kind == DesktopKind::real)
        Platform::install<LoginItem>(std::make_shared<XdgAutostartLoginItem>());
    else
        Platform::install<LoginItem>(std::make_shared<SimLoginItem>());
    // The session's media players and peripherals; the demo keeps its scripted player.
    if (kind == DesktopKind::real) {
        if (LinuxMediaRemote::sessionBusAvailable())
            Platform::install<MediaRemote>(std::make_shared<LinuxMediaRemote>());
        Platform::install<PowerPeripherals>(std::make_shared<UPowerPeripherals>());
        // Other applications' menus, for menu clicks, through the session's accessibility bus.
        Platform::install<AccessibleTree>(std::make_shared<AtspiAccessibleTree>(QDBusConnection::sessionBus()));
        // The location from GeoClue where it is installed; without it the weather has no
        // location and the permissions say so too.
        const QDBusConnection systemBus = QDBusConnection::systemBus();
        std::shared_ptr<GeoClueLocation> location;
        if (GeoClueLocation::isServiceAvailable(systemBus)) {
            // GeoClue names no places: the geocoding service in the settings does.
            auto geocoder = std::make_shared<NominatimGeocoder>(
                [] { return PalvoPreferences::shared().geocodingServiceAddress.get().value_or(QString()); });
            location = std::make_shared<GeoClueLocation>(systemBus, palvoDesktopEntryId(),
                [geocoder](const LocationCoordinate& coordinate, std::function<void(std::optional<Placemark>)> completion) {
                    geocoder->reverseGeocode(coordinate, std::move(completion));
                });
            Platform::install<Location>(location);
        }
        // GeoClue's agent asks the user for the location: the permission is theirs.
        if (auto permissions = Platform::find<PrivacyPermissions>())
            Platform::install<PrivacyPermissions>(std::make_shared<LocationServicePermissions>(permissions, location));
#ifdef PALVO_HAS_CALENDARS_MODULE
        // The calendars and task lists the desktop's calendar service keeps.
        Platform::install<Calendars>(std::make_shared<LoadedCalendars>(LoadedCalendars::installedModulePath()));
#endif
        // Waking from sleep, as logind tells it.
        if (auto power = std::make_shared<LogindSystemPower>(systemBus); power->isListening())
            Platform::install<SystemPower>(power);
    }
}

void installDisplayFacilities()
{
    // Hot keys are the session's own wherever there is an X display.
    auto hotKeys = std::make_shared<X11GlobalHotKeys>();
    if (hotKeys->isConnected())
        Platform::install<GlobalHotKeys>(hotKeys);
    else
        Platform::install<GlobalHotKeys>(std::make_shared<SimGlobalHotKeys>());
    Platform::install<WindowBackgroundBlur>(std::make_shared<X11WindowBackgroundBlur>());
    Platform::install<PopupWindowMover>(std::make_shared<X11PopupWindowMover>());
    // The pointer of the X11 session the dock is shown on.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto pointer = X11PointerMonitor::connect())
            Platform::install<PointerMonitor>(pointer);
    // Drags from other applications pass from the dock into the popovers it opens.
    repairDragPositionsOnQtConnection();
}

std::shared_ptr<SimDesktop> installDesktopPlatform()
{
    auto desktop = SimDesktopBuilder::demo().install();
    desktop->mediaPlayers().setPlayer(SimMediaRemote::demoPlayer());
    addDemoCalendar(*desktop);
    // Installed after the demo desktop, so that these win where both exist.
    installHostFacilities();
    installSessionFacilities(DesktopKind::simulated);
    installDisplayFacilities();
    // The demo's Palvo lies in its Applications folder.
    Platform::install<ApplicationInstallation>(std::make_shared<SimApplicationInstallation>());
    // The launchpad lists the demo's applications, as the dock shows the demo's.
    Platform::install<ApplicationFolders>(std::make_shared<SimApplicationFolders>(*desktop));
    return desktop;
}

std::shared_ptr<SimDesktop> installDesktopPlatform(const LaunchOptions& options)
{
    if (options.demo) {
        // Before anything reads a setting: the demo's tile size, recent applications and
        // caches are its own, and the user's never show in it.
        paths::useFoldersBelow(paths::demoFoldersRoot());
        return installDesktopPlatform();
    }
    if (!installRealDesktopPlatform())
        return installDesktopPlatform();
    installHostFacilities();
    installSessionFacilities(DesktopKind::real);
    installDisplayFacilities();
    // The launchpad lists the session's own applications: the desktop entries.
    Platform::install<ApplicationFolders>(std::make_shared<XdgApplicationFolders>());
    // What a first start brings into the dock: the favourites the desktop already keeps.
    Platform::install<FavoriteApplications>(std::make_shared<DesktopFavoriteApplications>());
    // The start menu's folders are the session's XDG user directories.
    Platform::install<UserFolders>(std::make_shared<XdgUserFolders>());
    // Where no compositor blurs behind windows, the glass of the launchpad and the start
    // menu stands on a blurred picture of the screen behind them.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        Platform::install<ScreenAreaCapture>(std::make_shared<X11ScreenAreaCapture>());
    return nullptr;
}

} // namespace palvo

// What Palvo's surfaces leave to the desktop and what stands above them: a click on a
// clear part of the start menu reaches the window below, Palvo's confirmations stand
// above its overlays and take their clicks, and a folder dragged in from the file
// manager shows its own icon where it would land.

#include "tests/journeys/FileManagerDrag.h"
#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QColor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

#include <cmath>
#include <memory>

namespace palvo::journey {

namespace {

const QString kStartMenu = QStringLiteral("Start Menu");

// The session's power service as the desktop's login manager offers it, on the system
// bus the session gives the journey: it takes the requests Palvo sends and keeps them,
// and carries none out.
class FakeLoginManager final : public QDBusVirtualObject {
public:
    static constexpr const char* service = "org.freedesktop.login1";
    static constexpr const char* path = "/org/freedesktop/login1";

    FakeLoginManager() : bus_(QDBusConnection::systemBus()) {}
    ~FakeLoginManager() override
    {
        if (registered_) {
            bus_.unregisterObject(QString::fromLatin1(path));
            bus_.unregisterService(QString::fromLatin1(service));
        }
    }

    // Takes the service's name; false when the bus is not the session's own or the name
    // is someone else's (a real login manager's).
    bool registerOnBus()
    {
        registered_ = bus_.isConnected() && bus_.registerVirtualObject(QString::fromLatin1(path), this)
            && bus_.registerService(QString::fromLatin1(service));
        return registered_;
    }

    // "Suspend(true)", one for each request, in order.
    const QStringList& requests() const { return requests_; }

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.login1.Manager\">"
                              "<method name=\"Suspend\"><arg type=\"b\" direction=\"in\"/></method>"
                              "<method name=\"Reboot\"><arg type=\"b\" direction=\"in\"/></method>"
                              "<method name=\"PowerOff\"><arg type=\"b\" direction=\"in\"/></method></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        QStringList arguments;
        for (const QVariant& argument : message.arguments())
            arguments << argument.toString();
        requests_ << QStringLiteral("%1(%2)").arg(message.member(), arguments.join(QStringLiteral(", ")));
        connection.send(message.createReply());
        return true;
    }

private:
    QDBusConnection bus_;
    QStringList requests_;
    bool registered_ = false;
};

// Opens the start menu from its tile and waits for it to be drawn; its frame on the screen.
QRect openStartMenu(Journey& journey)
{
    journey.clickTile(tiles::startMenu);
    journey.waitForDrawnWindow(kStartMenu);
    const UiSnapshot ui = journey.ui();
    const UiWindow* menu = ui.windowTitled(kStartMenu);
    journey.expect(menu != nullptr, QStringLiteral("the start menu shown"));
    return menu->frame;
}

bool startMenuShown(Journey& journey) { return journey.ui().windowTitled(kStartMenu) != nullptr; }

// Waits until Palvo has heard that another application took the keyboard, and answered
// once more: what it does about it has been done by then.
void waitForPalvoInactive(Journey& journey)
{
    journey.waitForUi([](const UiSnapshot& ui) { return ui.applicationState != int(Qt::ApplicationActive); }, 10,
        QStringLiteral("Palvo to hear that it lost the keyboard"));
    journey.ui();
}

// The share of a picture's pixels that are coloured (not white, grey or black), and their
// mean hue in degrees.
struct Colouring {
    double colouredShare = 0;
    double hue = 0;
};

Colouring colouring(const QImage& image)
{
    double x = 0;
    double y = 0;
    int coloured = 0;
    const int all = std::max(1, image.width() * image.height());
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width(); ++column) {
            const QColor colour = image.pixelColor(column, row).toHsv();
            if (colour.hsvSaturationF() < 0.3 || colour.valueF() < 0.25)
                continue;
            ++coloured;
            const double angle = colour.hsvHueF() * 2 * M_PI;
            x += std::cos(angle);
            y += std::sin(angle);
        }
    double hue = std::atan2(y, x) * 180 / M_PI;
    if (hue < 0)
        hue += 360;
    return { double(coloured) / all, hue };
}

// The ids of the dock's tiles (the placeholder's aside).
QStringList tileIDs(const UiSnapshot& ui)
{
    QStringList ids;
    for (const UiWindow& w : ui.windows)
        if (w.className.contains(QLatin1String("MainWindow")))
            for (const UiItem& i : w.items)
                if (i.type.startsWith(QLatin1String("TileView")) && !i.tileId.isEmpty() && i.tileId != QLatin1String("drop-preview"))
                    ids << i.tileId;
    return ids;
}

double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

} // namespace

QList<Step> surfaceSteps()
{
    QList<Step> steps;

    steps << Step { "A click on the start menu's clear part reaches the terminal below, and the menu stays open", [](Journey& journey) {
        // A terminal across the screen, under where the menu opens, in a folder of its own.
        const QString folder = journey.home() + QStringLiteral("/Below the menu");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString title = QStringLiteral("Below the start menu");
        journey.expect(QProcess::startDetached(QStringLiteral("xterm"),
                           { QStringLiteral("-T"), title, QStringLiteral("-geometry"), QStringLiteral("240x80+0+0"), QStringLiteral("-e"), QStringLiteral("sh") }, folder),
            QStringLiteral("the terminal to start"));
        const XWindow terminal = journey.waitForClient(QStringLiteral("^") + title + QStringLiteral("$"), 20);

        const QRect panel = openStartMenu(journey);
        // The all-applications column's place, hidden: only the main column is drawn there.
        journey.expect(!journey.ui().item([](const UiWindow& w, const UiItem& i) {
            return w.title == QLatin1String("Start Menu") && i.objectName == QLatin1String("allAppsColumn");
        }), QStringLiteral("the all-applications column hidden"));
        const QPoint clear(panel.left() + 440 + 8 + 140, panel.center().y());
        const std::optional<XWindow> below = journey.x().window(terminal.id);
        journey.expect(below && below->frame.contains(clear), QStringLiteral("the terminal under the menu's clear part"));
        journey.x().movePointer(clear);
        journey.x().sync();
        journey.expect(journey.x().stackingPlace(journey.x().windowUnderPointer()) == journey.x().stackingPlace(terminal.id),
            QStringLiteral("the server to hand the pointer over the menu's clear part to the terminal"));
        journey.screenshot(QStringLiteral("start-menu-over-terminal"));

        journey.x().click(clear);
        // The window manager hands the keyboard to the terminal it was clicked in: Palvo
        // hears it lost it (and the menu's search field takes no key from here on).
        waitForPalvoInactive(journey);
        journey.expect(startMenuShown(journey), QStringLiteral("the start menu still open after a click within its frame"));
        // What is typed runs in the terminal.
        journey.x().type(QStringLiteral("touch through"));
        journey.pressKey(QStringLiteral("Return"));
        journey.waitUntil([&] { return QFile::exists(folder + QStringLiteral("/through")); }, 10,
            QStringLiteral("the terminal below to take the click and the keyboard"));
        journey.expect(startMenuShown(journey), QStringLiteral("the start menu still open while the terminal below has the keyboard"));
        journey.screenshot(QStringLiteral("start-menu-after-click-through"));

        // A click in the terminal outside the menu's frame closes the menu.
        journey.x().click(QPoint(std::max(20, panel.left() - 120), panel.top() + 40));
        journey.waitForNoWindow(kStartMenu);
        journey.closeClients(QStringLiteral("^") + title + QStringLiteral("$"));
        QDir(folder).removeRecursively();
    } };

    steps << Step { "Sleep asks first, above the start menu, and a click on Cancel sends nothing", [](Journey& journey) {
        auto manager = std::make_unique<FakeLoginManager>();
        journey.expect(manager->registerOnBus(), QStringLiteral("the session's own system bus to stand in for the login manager"));
        const auto confirmation = [](const UiSnapshot& ui) {
            return ui.window([](const UiWindow& w) { return w.widgetClass == QLatin1String("QMessageBox"); });
        };
        for (const QString& answer : { QStringLiteral("Cancel"), QStringLiteral("Sleep") }) {
            QRect panel;
            if (!startMenuShown(journey))
                panel = openStartMenu(journey);
            else
                panel = journey.ui().windowTitled(kStartMenu)->frame;
            const UiItem power = journey.settledItem([](const UiWindow& w, const UiItem& i) {
                return w.title == QLatin1String("Start Menu") && i.objectName == QLatin1String("powerButton");
            }, QStringLiteral("the start menu's power button"));
            journey.x().click(power.frame.center());
            journey.clickText(QStringLiteral("Sleep"), kStartMenu);
            const UiItem button = journey.settledItem([&](const UiWindow& w, const UiItem& i) {
                return w.widgetClass == QLatin1String("QMessageBox") && i.type == QLatin1String("QPushButton") && i.text == answer;
            }, QStringLiteral("the button \"%1\" of the confirmation").arg(answer));
            const UiSnapshot asking = journey.ui();
            const UiWindow* box = confirmation(asking);
            const UiWindow* menu = asking.windowTitled(kStartMenu);
            journey.expect(box && menu, QStringLiteral("the confirmation beside the open start menu"));
            journey.expect(journey.x().stackingPlace(box->windowId) > journey.x().stackingPlace(menu->windowId),
                QStringLiteral("the confirmation above the start menu"));
            journey.screenshot(QStringLiteral("sleep-confirmation"));
            // A pointer's click, not a key: the button takes it only where nothing covers it.
            journey.x().click(button.frame.center());
            journey.waitForUi([&](const UiSnapshot& ui) { return !confirmation(ui); }, 10, QStringLiteral("the confirmation to close"));
            if (answer == QLatin1String("Cancel")) {
                // The start menu's own rule for a click in another of Palvo's windows:
                // within its frame it stays, elsewhere it closes.
                journey.ui();
                journey.expect(startMenuShown(journey) == panel.contains(button.frame.center()),
                    QStringLiteral("the start menu to follow its rule for a click in another window of Palvo"));
            }
        }
        // The request sent for the confirmed sleep is the only one: the cancelled one sent
        // nothing before it.
        journey.waitUntil([&] { return !manager->requests().isEmpty(); }, 10, QStringLiteral("the confirmed sleep to be requested"));
        journey.ui();
        journey.expect(manager->requests() == QStringList { QStringLiteral("Suspend(true)") },
            QStringLiteral("one request, the confirmed one (got: %1)").arg(manager->requests().join(QStringLiteral(", "))));
        if (startMenuShown(journey)) {
            journey.pressKeyIn(kStartMenu, QStringLiteral("Escape"));
            journey.waitForNoWindow(kStartMenu);
        }
    } };

    steps << Step { "A folder dragged from the file manager shows its own icon where it would land, and goes without a word", [](Journey& journey) {
        // A folder of a few files and a named pipe, the only item of the folder the file
        // manager shows.
        const QString parent = journey.home() + QStringLiteral("/Downloads/To the dock");
        QDir(parent).removeRecursively();
        const QString carried = parent + QStringLiteral("/Carried");
        QDir().mkpath(carried);
        for (const char* name : { "one.txt", "two.txt", "three.txt" }) {
            QFile file(carried + QLatin1Char('/') + QLatin1String(name));
            journey.expect(file.open(QIODevice::WriteOnly) && file.write("text\n") > 0, QStringLiteral("a file in the dragged folder"));
        }
        journey.expect(::mkfifo(QFile::encodeName(carried + QStringLiteral("/pipe")).constData(), 0600) == 0, QStringLiteral("a named pipe in it"));
        journey.expect(QProcess::startDetached(QStringLiteral("thunar"), { parent }), QStringLiteral("the file manager to start"));
        const XWindow manager = journey.waitForClient(folderWindow(QStringLiteral("To the dock")), 20);
        const QPoint item = fileManagerItem(journey, manager);
        // The folder's icon as the file manager draws it, let go again: the colours the
        // placeholder must show. (Another click on the view's empty end, so soon before the
        // press that drags, reaches a loaded file manager as the start of a rubber band.)
        Colouring reference;
        journey.waitUntil([&] {
            reference = colouring(journey.x().screenshot(QRect(item - QPoint(24, 32), QSize(48, 48))));
            return reference.colouredShare > 0.1;
        }, 10, QStringLiteral("the file manager to show the folder's icon in colour"));

        const QRect trash = journey.tile(tiles::trash).frame;
        const QPoint over(trash.left() + trash.width() / 4, trash.center().y());
        const qsizetype mark = journey.logMark();
        journey.x().movePointer(item);
        journey.x().sync();
        HeldButton button(journey.x());
        moveHeld(journey, item, over, 24);
        journey.waitUntil([&] {
            // The drag reaches the dock with the pointer's next moves.
            journey.x().movePointer(over + QPoint(journey.x().pointer().x() == over.x() ? 1 : 0, 0));
            journey.x().sync();
            return logShows(journey, mark, QStringLiteral("drag entered: kind=folder"));
        }, 10, QStringLiteral("the drag to reach the dock"));
        const auto isPlaceholder = [](const UiWindow&, const UiItem& i) {
            return i.tileId == QLatin1String("drop-preview") && i.type.startsWith(QLatin1String("TileView"));
        };
        journey.settledItem(isPlaceholder, QStringLiteral("the placeholder where the folder would land"));
        // Down to the screen's edge, still over the dock and at the same place along it:
        // the picture the file manager drags along with the pointer goes off the screen,
        // and leaves the placeholder to be looked at.
        moveHeld(journey, journey.x().pointer(), QPoint(over.x(), journey.x().screenSize().height() - 2), 6);
        const UiItem placeholder = journey.settledItem(isPlaceholder, QStringLiteral("the placeholder where the folder would land"));
        Colouring shown;
        try {
            journey.waitUntil([&] {
                shown = colouring(journey.x().screenshot(placeholder.frame));
                return shown.colouredShare > 0.1 && hueDistance(shown.hue, reference.hue) < 30;
            }, 10, QStringLiteral("the placeholder to show the folder's icon"));
        } catch (const StepFailure& failure) {
            journey.screenshot(QStringLiteral("folder-placeholder"), placeholder.frame.adjusted(-60, -20, 60, 20));
            throw StepFailure(QStringLiteral("%1 (%2 of it coloured, hue %3; the file manager's icon hue %4)")
                                  .arg(QString::fromUtf8(failure.what())).arg(shown.colouredShare).arg(shown.hue).arg(reference.hue).toStdString());
        }
        journey.screenshot(QStringLiteral("folder-placeholder"), placeholder.frame.adjusted(-60, -20, 60, 20));

        // Dropped, the placeholder gives way to the folder's tile, which shows its items.
        const QStringList before = tileIDs(journey.ui());
        button.release();
        QString added;
        journey.waitForUi([&](const UiSnapshot& ui) {
            for (const QString& id : tileIDs(ui))
                if (!before.contains(id))
                    added = id;
            return !added.isEmpty() && !ui.tile(QStringLiteral("drop-preview"));
        }, 10, QStringLiteral("the dropped folder's tile"));
        const QRect dropped = journey.settledItem([&](const UiWindow&, const UiItem& i) { return i.tileId == added && i.type.startsWith(QLatin1String("TileView")); },
            QStringLiteral("the dropped folder's tile in its place")).frame;
        journey.screenshot(QStringLiteral("folder-dropped"), dropped.adjusted(-60, -20, 60, 20));
        // The folder leaves the dock again, its pictures with it.
        journey.openTileMenu(added);
        journey.chooseMenuEntry(QStringLiteral("Remove from Dock"));
        journey.waitForUi([&](const UiSnapshot& ui) { return !ui.tile(added); }, 10, QStringLiteral("the folder to leave the dock"));
        journey.x().closeWindow(manager.id);
        journey.waitForNoClient(folderWindow(QStringLiteral("To the dock")));
        QDir(parent).removeRecursively();
    } };

    return steps;
}

} // namespace palvo::journey

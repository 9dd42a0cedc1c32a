// Clicks on another application's menu items: a catalog of the user's own gives the text
// editor's tile an entry that clicks Document › Word Wrap in the editor's menu bar,
// through the session's accessibility bus, and one whose item does not exist.

#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace palvo::journey {

namespace {

const QString kEditor = QStringLiteral("org.xfce.mousepad");
const QString kWrapWords = QStringLiteral("Wrap Words");
const QString kMissingItem = QStringLiteral("Click a Missing Item");

// A program's output, once it has ended.
QString output(Journey& journey, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    journey.expect(process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
        QStringLiteral("%1 %2 to run (%3)").arg(program, arguments.join(QLatin1Char(' ')), QString::fromUtf8(process.readAllStandardError())));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Whether assistive technologies are on, as the accessibility bus tells it.
bool assistiveTechnologiesOn(Journey& journey)
{
    return output(journey, QStringLiteral("gdbus"),
               { QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), QStringLiteral("org.a11y.Bus"), QStringLiteral("--object-path"),
                   QStringLiteral("/org/a11y/bus"), QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                   QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled") })
        .contains(QLatin1String("true"));
}

// Turns assistive technologies on or off as the alert tells the user to, and waits
// until the bus says so.
void setAssistiveTechnologies(Journey& journey, bool on)
{
    output(journey, QStringLiteral("gsettings"),
        { QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("toolkit-accessibility"), on ? QStringLiteral("true") : QStringLiteral("false") });
    journey.waitUntil([&] { return assistiveTechnologiesOn(journey) == on; }, 10, QStringLiteral("assistive technologies to turn %1").arg(on ? "on" : "off"));
}

bool wordWrap(Journey& journey)
{
    return output(journey, QStringLiteral("gsettings"), { QStringLiteral("get"), QStringLiteral("org.xfce.mousepad.preferences.view"), QStringLiteral("word-wrap") })
        == QLatin1String("true");
}

QJsonObject menuClickAction(const QString& id, const QString& title, const QStringList& path)
{
    return QJsonObject { { "id", id }, { "title", title }, { "kind", "menuClick" }, { "tileTypes", QJsonArray { "app" } }, { "destructive", false },
        { "permissions", QJsonArray { "accessibility", "systemEventsAutomation" } }, { "inputs", QJsonArray {} }, { "targetApp", kEditor },
        { "path", QJsonArray::fromStringList(path) }, { "requiresFrontmost", true }, { "holdOption", false },
        { "when", QJsonObject { { "bundleIdentifierEquals", kEditor } } } };
}

// The user's own catalog: two entries for the text editor's tile.
void writeUserCatalog(Journey& journey)
{
    const QString folder = journey.home() + QStringLiteral("/.local/share/palvo/MenuCatalog");
    QDir().mkpath(folder);
    const QJsonObject actions { { "version", 1 },
        { "packages", QJsonArray { QJsonObject { { "id", "journey.editor" }, { "title", "Editor Commands" }, { "author", "The journey's user" },
                          { "version", "1.0" }, { "reviewStatus", "My own" },
                          { "actions", QJsonArray { menuClickAction("journey.wrap", kWrapWords, { "Document", "Word Wrap" }),
                                           menuClickAction("journey.missing", kMissingItem, { "Document", "No Such Item" }) } } } } } };
    const QJsonObject menus { { "version", 1 },
        { "menus", QJsonArray { QJsonObject { { "tileType", "app" },
                       { "items", QJsonArray { QJsonObject { { "type", "action" }, { "action", "journey.wrap" } },
                                      QJsonObject { { "type", "action" }, { "action", "journey.missing" } } } } } } } };
    for (const auto& [name, document] : { std::pair { QStringLiteral("actions.json"), actions }, std::pair { QStringLiteral("menus.json"), menus } }) {
        QFile file(folder + QLatin1Char('/') + name);
        journey.expect(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(document).toJson()) > 0,
            QStringLiteral("the user's %1").arg(name));
    }
}

void chooseEditorEntry(Journey& journey, const QString& entry)
{
    const QStringList entries = journey.openTileMenu(tiles::editor);
    journey.expect(entries.contains(entry), QStringLiteral("\"%1\" in the editor's menu: %2").arg(entry, entries.join(QStringLiteral(", "))));
    journey.chooseMenuEntry(entry);
}

// Waits for Palvo's alert with that title and text, and answers it with OK.
void expectAlert(Journey& journey, const QString& title, const QString& text, const QString& screenshot)
{
    journey.waitForUi([&](const UiSnapshot& ui) {
        const UiWindow* alert = ui.windowTitled(QStringLiteral("Palvo"));
        return alert && ui.texts().contains(title) && ui.texts().contains(text);
    }, 15, QStringLiteral("the alert \"%1\" / \"%2\"").arg(title, text));
    journey.screenshot(screenshot);
    journey.clickText(QStringLiteral("OK"), QStringLiteral("Palvo"));
    journey.waitForUi([&](const UiSnapshot& ui) { return !ui.texts().contains(title); }, 10, QStringLiteral("the alert to close"));
}

} // namespace

QList<Step> menuClickSteps()
{
    QList<Step> steps;

    steps << Step { "A catalog action of the user's clicks a menu item of the text editor through the accessibility bus", [](Journey& journey) {
        // The catalog is read when Palvo starts.
        writeUserCatalog(journey);
        journey.quitPalvo();
        journey.startPalvo();
        journey.expect(!assistiveTechnologiesOn(journey), QStringLiteral("assistive technologies off to begin with"));
        journey.clickTile(tiles::editor);
        journey.waitForClient(QStringLiteral("Mousepad$"), 20);
        journey.expect(!wordWrap(journey), QStringLiteral("the editor not wrapping words to begin with"));

        // Off, the click says how to turn them on; on, it goes ahead.
        chooseEditorEntry(journey, kWrapWords);
        expectAlert(journey, QStringLiteral("Accessibility is required"),
            QStringLiteral("Turn on assistive technologies in your desktop's settings so Palvo can perform wrap words. Where the settings have no such switch, "
                           "run “gsettings set org.gnome.desktop.interface toolkit-accessibility true”. Applications that were already running show their "
                           "menus once they are started again."),
            QStringLiteral("menu-click-accessibility-off"));
        journey.expect(!wordWrap(journey), QStringLiteral("nothing clicked while assistive technologies are off"));
        setAssistiveTechnologies(journey, true);

        chooseEditorEntry(journey, kWrapWords);
        journey.waitUntil([&] { return wordWrap(journey); }, 10, QStringLiteral("Document › Word Wrap to turn word wrap on"));
        journey.screenshot(QStringLiteral("menu-click-word-wrap"));

        // A title the editor's menus do not have: nothing is clicked, and the alert says
        // which item is missing where.
        chooseEditorEntry(journey, kMissingItem);
        expectAlert(journey, QStringLiteral("Script action failed"), QStringLiteral("The menu “Document” of Mousepad has no item “No Such Item”."),
            QStringLiteral("menu-click-missing-item"));
        journey.expect(wordWrap(journey), QStringLiteral("word wrap left as it was"));

        // The same entry again turns it off: each click goes through the menu.
        chooseEditorEntry(journey, kWrapWords);
        journey.waitUntil([&] { return !wordWrap(journey); }, 10, QStringLiteral("Document › Word Wrap to turn word wrap off"));

        journey.closeClients(QStringLiteral("Mousepad$"));
        setAssistiveTechnologies(journey, false);
    } };

    return steps;
}

} // namespace palvo::journey

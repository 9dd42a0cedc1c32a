// Folders open in the file manager also where the file manager's D-Bus service does not
// answer (a session whose activation of it never completes): the start menu's home
// folders and a folder tile's "Open in …" open through the default application for
// folders.

#include "tests/journeys/FileManagerDrag.h"
#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>

namespace palvo::journey {

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// Owns the file manager's service name on the session bus and never answers a call to
// it; records the calls. While it lives, the file manager that owned the name is gone.
class SilentFileManager final : public QDBusVirtualObject {
public:
    explicit SilentFileManager(Journey& journey)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("journey-silent-file-manager")))
    {
        journey.expect(bus_.isConnected(), QStringLiteral("the session bus"));
        QDBusConnectionInterface* names = bus_.interface();
        // The file manager that answers now goes first: the name becomes free for ours.
        if (names->isServiceRegistered(kFileManagerService)) {
            const uint owner = names->servicePid(kFileManagerService);
            journey.expect(owner > 0 && ::kill(pid_t(owner), SIGTERM) == 0, QStringLiteral("the file manager's service to be stopped"));
            journey.waitUntil([&] { return !names->isServiceRegistered(kFileManagerService).value(); }, 10,
                QStringLiteral("the file manager to leave the bus"));
        }
        journey.expect(bus_.registerVirtualObject(kFileManagerPath, this) && bus_.registerService(kFileManagerService),
            QStringLiteral("the silent file manager on the bus"));
    }
    ~SilentFileManager() override
    {
        bus_.unregisterService(kFileManagerService);
        bus_.unregisterObject(kFileManagerPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("journey-silent-file-manager"));
    }

    // The calls it received, read as they arrive ("ShowFolders file:///…").
    QStringList calls()
    {
        QCoreApplication::processEvents();
        return calls_;
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        calls_.append(message.member() + QLatin1Char(' ') + message.arguments().value(0).toStringList().join(QLatin1Char(' ')));
        return true; // and no answer, ever
    }

private:
    QDBusConnection bus_;
    QStringList calls_;
};

// Waits until the silent service was asked for the folder and the file manager shows it
// anyway, and closes its window.
void expectOpenedDespiteSilence(Journey& journey, SilentFileManager& silent, const QString& folder, const QString& screenshot)
{
    const QString uri = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
    journey.waitUntil([&] { return silent.calls().contains(QStringLiteral("ShowFolders ") + uri); }, 10,
        QStringLiteral("the file manager's service to be asked for %1").arg(folder));
    const XWindow window = journey.waitForClient(folderWindow(QFileInfo(folder).fileName()), 20);
    journey.screenshot(screenshot);
    journey.expect(!journey.ui().window([](const UiWindow& w) { return w.widgetClass == QLatin1String("QMessageBox"); }),
        QStringLiteral("no alert when the folder opened another way"));
    journey.x().closeWindow(window.id);
    journey.waitUntil([&] { return !journey.x().window(window.id) || !journey.x().window(window.id)->viewable; }, 10,
        QStringLiteral("the window \"%1\" to close").arg(window.title));
}

} // namespace

QList<Step> folderFallbackSteps()
{
    QList<Step> steps;

    steps << Step { "Folders open through the default application for folders when the file manager's service is silent", [](Journey& journey) {
        journey.closeClients(QStringLiteral("[Tt]hunar"));
        SilentFileManager silent(journey);

        journey.clickTile(tiles::startMenu);
        journey.waitForDrawnWindow(QStringLiteral("Start Menu"));
        journey.clickText(QStringLiteral("Downloads"), QStringLiteral("Start Menu"));
        expectOpenedDespiteSilence(journey, silent, journey.home() + QStringLiteral("/Downloads"), QStringLiteral("silent-file-manager-downloads"));

        journey.openTileMenu(tiles::documents);
        const QString openIn = QStringLiteral("Open in ") + fileManagerName;
        journey.chooseMenuEntry(openIn);
        expectOpenedDespiteSilence(journey, silent, journey.home() + QStringLiteral("/Documents"), QStringLiteral("silent-file-manager-documents"));
    } };

    return steps;
}

} // namespace palvo::journey

/*
 * Turns a power command into one D-Bus method call to logind and sends it without waiting. Sleep,
 * restart and shutdown go to the manager object, logging out to the caller's session object. A
 * true result says only that the message was queued, not that logind accepted it; without a system
 * bus the result is false.
 */
#include "platform/linux/LogindPowerCommands.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStandardPaths>

namespace palvo {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

bool LogindPowerCommands::perform(PowerCommand command)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage message;
    switch (command) {
    case PowerCommand::sleep:
        message = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Suspend"));
        // Logind's `interactive` argument: with true, the user may be asked to authorize the
        // action where it would otherwise be refused. Terminate below takes no argument.
        message << true;
        break;
    case PowerCommand::restart:
        message = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Reboot"));
        message << true;
        break;
    case PowerCommand::shutDown:
        message = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("PowerOff"));
        message << true;
        break;
    case PowerCommand::logOut: {
        // The session this process belongs to; logind resolves "auto" from the caller.
        message = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/login1/session/auto"),
            QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Terminate"));
        break;
    }
    }
    // No reply is awaited: the request is queued and the session carries it out.
    return bus.send(message);
}

QString XdgRecentItemsFile::path() const
{
    // The data home is `~/.local/share` unless XDG_DATA_HOME names another.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/recently-used.xbel");
}

} // namespace palvo

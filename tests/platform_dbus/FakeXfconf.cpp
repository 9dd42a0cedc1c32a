/*
 * Serves fixed channels of settings over the session bus from a worker thread, so that a client
 * blocking its own thread still gets an answer. The constructor starts the thread and moves the
 * object there before registering it; handleMessage then runs on that thread and reads the
 * channels, which do not change after construction.
 */
#include "tests/platform_dbus/FakeXfconf.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace palvo::test {

namespace {
const QString xfconfService = QStringLiteral("org.xfce.Xfconf");
const QString xfconfPath = QStringLiteral("/org/xfce/Xfconf");
const QString connectionName = QStringLiteral("palvo-fake-xfconf");
} // namespace

FakeXfconf::FakeXfconf(QHash<QString, QVariantMap> channels)
    : channels_(std::move(channels))
    , bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    thread_.start();
    // Qt delivers calls in the thread the object lives in, so the move precedes registration.
    moveToThread(&thread_);
    registered_ = bus_.isConnected() && bus_.registerVirtualObject(xfconfPath, this) && bus_.registerService(xfconfService);
}

FakeXfconf::~FakeXfconf()
{
    bus_.unregisterService(xfconfService);
    bus_.unregisterObject(xfconfPath);
    QDBusConnection::disconnectFromBus(connectionName);
    // Calls are cut off first, then the thread is ended and awaited, because destroying a running
    // QThread aborts the program.
    thread_.quit();
    thread_.wait();
}

QString FakeXfconf::introspect(const QString&) const { return {}; }

bool FakeXfconf::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.interface() != xfconfService || message.member() != QLatin1String("GetAllProperties")) {
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), message.member()));
        return true;
    }
    const QString channel = message.arguments().value(0).toString();
    const QString base = message.arguments().value(1).toString();
    // Checked first because operator[] below would insert an empty channel for an unknown name.
    if (!channels_.contains(channel)) {
        connection.send(message.createErrorReply(QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound"), channel));
        return true;
    }
    // Keys are returned whole: base "/a" yields "/a/b" under that same key, not "/b".
    QVariantMap below;
    const QVariantMap& properties = channels_[channel];
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        if (it.key().startsWith(base))
            below.insert(it.key(), it.value());
    connection.send(message.createReply(QVariant::fromValue(below)));
    return true;
}

} // namespace palvo::test

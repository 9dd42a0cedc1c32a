/*
 * Plays three desktop services on the session bus, so that client code meets real D-Bus replies,
 * refusals and silences. The GeoClue and file manager fakes take calls as virtual objects:
 * handleMessage picks the case, records what it saw in public fields and sends the reply itself.
 * The logind fake takes no calls and only emits a signal, which SleepSignalCounter counts on the
 * connection it is given. Each fake holds a fixed connection name and service name for its whole
 * life, so two of one kind must not overlap.
 */
#include "tests/platform_dbus/FakeBusServices.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

namespace palvo::test {

namespace {
const QString geoClueService = QStringLiteral("org.freedesktop.GeoClue2");
const QString clientPath = QStringLiteral("/org/freedesktop/GeoClue2/Client/1");
const QString clientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
} // namespace

FakeGeoClue::FakeGeoClue()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("palvo-fake-geoclue")))
{
    // SubPath brings calls to the paths below, the client's and the locations', to this same
    // handler. The service name is claimed last, so a client that sees it finds the object in
    // place.
    registered_ = bus_.isConnected() && bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/GeoClue2"), this, QDBusConnection::SubPath)
        && bus_.registerService(geoClueService);
}

FakeGeoClue::~FakeGeoClue()
{
    bus_.unregisterService(geoClueService);
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/GeoClue2"), QDBusConnection::UnregisterTree);
    // Qt keeps named connections for the whole process; without this, the next fake of this kind
    // would get the old one back.
    QDBusConnection::disconnectFromBus(QStringLiteral("palvo-fake-geoclue"));
}

QString FakeGeoClue::introspect(const QString&) const { return {}; }

bool FakeGeoClue::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString member = message.member();
    const QString interface = message.interface();
    const QVariantList arguments = message.arguments();
    if (interface == QLatin1String("org.freedesktop.GeoClue2.Manager") && member == QLatin1String("GetClient")) {
        ++getClientCalls;
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(clientPath))));
        return true;
    }
    if (interface == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Set") && message.path() == clientPath) {
        // Set carries the interface, the property name and the value wrapped in a variant. Other
        // property names are acknowledged but not kept.
        const QString name = arguments.value(1).toString();
        const QVariant value = arguments.value(2).value<QDBusVariant>().variant();
        if (name == QLatin1String("DesktopId"))
            desktopId = value.toString();
        else if (name == QLatin1String("RequestedAccuracyLevel"))
            requestedAccuracyLevel = value.toUInt();
        connection.send(message.createReply());
        return true;
    }
    if (interface == clientInterface && member == QLatin1String("Start")) {
        ++starts;
        // Copied before the refusal below, so a denied Start records it too.
        desktopIdAtStart = desktopId;
        if (desktopId.isEmpty() || answer == Answer::deny) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("'app' disallowed by user")));
            return true;
        }
        active = true;
        connection.send(message.createReply());
        // With silent, Start has succeeded but no location follows. The counter is raised before
        // use, so the first fix is announced as Location/1 and the second as Location/2.
        if (answer == Answer::fix) {
            const QString location = clientPath + QStringLiteral("/Location/") + QString::number(++fixes_);
            QDBusMessage signal = QDBusMessage::createSignal(clientPath, clientInterface, QStringLiteral("LocationUpdated"));
            signal << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))) << QVariant::fromValue(QDBusObjectPath(location));
            connection.send(signal);
        }
        return true;
    }
    if (interface == clientInterface && member == QLatin1String("Stop")) {
        ++stops;
        active = false;
        connection.send(message.createReply());
        return true;
    }
    // Every location path gives the coordinates held when it is read, not those held when it was
    // announced.
    if (interface == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("GetAll") && message.path().startsWith(clientPath + QStringLiteral("/Location/"))) {
        const QVariantMap properties { { QStringLiteral("Latitude"), latitude }, { QStringLiteral("Longitude"), longitude }, { QStringLiteral("Accuracy"), 3000.0 } };
        connection.send(message.createReply(QVariant::fromValue(properties)));
        return true;
    }
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
    return true;
}

FakeFileManager::FakeFileManager(bool answers)
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("palvo-fake-file-manager")))
    , answers_(answers)
{
    registered_ = bus_.isConnected() && bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), this)
        && bus_.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

FakeFileManager::~FakeFileManager()
{
    bus_.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("palvo-fake-file-manager"));
}

QString FakeFileManager::introspect(const QString&) const { return {}; }

bool FakeFileManager::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // A call with two URIs still makes one entry, such as "ShowItems" and both URIs separated by
    // spaces.
    calls.append(message.member() + QLatin1Char(' ') + message.arguments().value(0).toStringList().join(QLatin1Char(' ')));
    if (answers_)
        connection.send(message.createReply());
    // True even without a reply: Qt then sends no error of its own, and the caller is left waiting
    // until its timeout.
    return true;
}

FakeLogind::FakeLogind()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("palvo-fake-logind")))
{
    // No object is needed to emit signals, but the name is: subscriptions that name this service
    // match only signals from its owner.
    registered_ = bus_.isConnected() && bus_.registerService(QStringLiteral("org.freedesktop.login1"));
}

FakeLogind::~FakeLogind()
{
    bus_.unregisterService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("palvo-fake-logind"));
}

void FakeLogind::prepareForSleep(bool starting)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << starting;
    bus_.send(signal);
}

SleepSignalCounter::SleepSignalCounter(QDBusConnection bus)
{
    // The slot's bool has to agree with the signal's argument for Qt to deliver it.
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), this, SLOT(received(bool)));
}

} // namespace palvo::test

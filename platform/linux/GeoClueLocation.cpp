/*
 * Runs one location session at a time against GeoClue over asynchronous D-Bus calls. A request
 * sets its wanted flag and enters startSession, which obtains a client if none is known, sets its
 * properties, starts it and waits for the LocationUpdated signal. The new location is then read
 * and checked, and finish ends the session and posts the answers to the main run loop. Refusals,
 * errors and the timeout end in finish too, so it is the one place where waiting requests are
 * answered. The session number ties replies and the timeout to the session that caused them, and
 * the client path outlives a session so that the next one can reuse it.
 */
#include "platform/linux/GeoClueLocation.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

#include <cmath>

namespace palvo {

namespace {

const QString geoclueService = QStringLiteral("org.freedesktop.GeoClue2");
const QString managerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString managerInterface = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString clientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString locationInterface = QStringLiteral("org.freedesktop.GeoClue2.Location");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A check at start-up must not hold the dock up.
constexpr int availabilityTimeoutMilliseconds = 500;

Logger& log()
{
    static Logger logger(QStringLiteral("GeoClueLocation"));
    return logger;
}

// True when nobody owns the name or the bus could not start the service (the Spawn errors).
// callFailed turns these into the restricted status, while a timeout or another error leaves the
// status alone.
bool isMissingService(const QString& errorName)
{
    return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
        || errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
}

// A property missing from the reply arrives as an invalid variant and fails the conversion. NaN is
// refused here because it would pass the range checks in readLocation: every comparison with NaN
// is false.
std::optional<double> finiteNumber(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

GeoClueLocation::GeoClueLocation(QDBusConnection bus, QString desktopId, ReverseGeocoder reverseGeocoder)
    : bus_(std::move(bus))
    , desktopId_(std::move(desktopId))
    , reverseGeocoder_(std::move(reverseGeocoder))
{
}

GeoClueLocation::~GeoClueLocation()
{
    // The call is sent without waiting for a reply. Requests still waiting get no answer from
    // here.
    if (running_ && !clientPath_.isEmpty())
        bus_.asyncCall(QDBusMessage::createMethodCall(geoclueService, clientPath_, clientInterface, QStringLiteral("Stop")));
}

bool GeoClueLocation::isServiceAvailable(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return false;
    const QString daemon = QStringLiteral("org.freedesktop.DBus");
    const QString path = QStringLiteral("/org/freedesktop/DBus");
    // A running service answers at once. Otherwise, or when this call fails, the bus is asked
    // whether it could start the service, so the two blocking calls take at most about 2 × 500 ms
    // = 1 s.
    const QDBusMessage owned = bus.call(QDBusMessage::createMethodCall(daemon, path, daemon, QStringLiteral("NameHasOwner")) << geoclueService,
        QDBus::Block, availabilityTimeoutMilliseconds);
    if (owned.type() == QDBusMessage::ReplyMessage && !owned.arguments().isEmpty() && owned.arguments().constFirst().toBool())
        return true;
    const QDBusMessage activatable = bus.call(QDBusMessage::createMethodCall(daemon, path, daemon, QStringLiteral("ListActivatableNames")),
        QDBus::Block, availabilityTimeoutMilliseconds);
    return activatable.type() == QDBusMessage::ReplyMessage && !activatable.arguments().isEmpty()
        && activatable.arguments().constFirst().toStringList().contains(geoclueService);
}

LocationAuthorizationStatus GeoClueLocation::authorizationStatus()
{
    // A refusal is not final: after a while GeoClue is asked again.
    if (status_ == LocationAuthorizationStatus::denied && refusedAt_ && RunLoop::main().now() - *refusedAt_ >= refusalHoldSeconds) {
        // The status changes without calling the authorizationChanged handler; the caller simply
        // reads the new value. With a refusal at 100 s, the status is still denied at 999 s and
        // authorized from 1000 s on.
        status_ = LocationAuthorizationStatus::authorizedWhenInUse;
        refusedAt_.reset();
    }
    return status_;
}

void GeoClueLocation::requestWhenInUseAuthorization()
{
    // Asking GeoClue for a location is how its agent asks the user.
    authorizationWanted_ = true;
    startSession();
}

void GeoClueLocation::requestLocation()
{
    // The flag is set before startSession so that a session already under way picks the request up
    // when it finishes.
    locationWanted_ = true;
    startSession();
}

void GeoClueLocation::reverseGeocode(const LocationCoordinate& coordinate, std::function<void(std::optional<Placemark>)> completion)
{
    if (reverseGeocoder_) {
        reverseGeocoder_(coordinate, std::move(completion));
        return;
    }
    // Posted rather than called here, so that the completion does not run inside the caller's own
    // call.
    postToMain([completion = std::move(completion)] { completion(std::nullopt); });
}

void GeoClueLocation::startSession()
{
    if (running_)
        return; // the fix under way answers this request too
    statusAnnounced_ = false;
    // Restricted is never left again by this object, so GeoClue is not contacted. running_ must be
    // set first because finish ignores a call outside a session.
    if (status_ == LocationAuthorizationStatus::restricted) {
        running_ = true;
        finish(std::nullopt, deniedErrorCode);
        return;
    }
    running_ = true;
    // The number rises here and again in finish, so no two sessions share one. The first session
    // is 1, its end makes it 2 and the next session is 3; a late reply that carries 1 is dropped.
    const quint64 session = ++session_;
    // Covers the whole chain, including the wait for the signal after Start, which no call timeout
    // bounds.
    timeout_ = RunLoop::main().schedule(fixTimeoutSeconds, [this, session] {
        if (running_ && session == session_) {
            log().info(QStringLiteral("No location from GeoClue in time"));
            finish(std::nullopt, 0);
        }
    });
    // The client of an earlier session is already subscribed to; connecting again would deliver
    // its signals twice.
    if (!clientPath_.isEmpty()) {
        configureAndStart();
        return;
    }
    call(QDBusMessage::createMethodCall(geoclueService, managerPath, managerInterface, QStringLiteral("GetClient")), [this](const QDBusMessage& reply) {
        const QDBusObjectPath path = reply.arguments().value(0).value<QDBusObjectPath>();
        if (path.path().isEmpty()) {
            finish(std::nullopt, 0);
            return;
        }
        clientPath_ = path.path();
        // Subscribed before Start is sent, so that the first location cannot slip by unseen.
        bus_.connect(geoclueService, clientPath_, clientInterface, QStringLiteral("LocationUpdated"), this,
            SLOT(locationUpdated(QDBusObjectPath, QDBusObjectPath)));
        configureAndStart();
    });
}

// Addresses the standard properties interface of the object at `path`. The interface that owns the
// property goes first: Set takes interface, name and value, GetAll the interface alone.
QDBusMessage GeoClueLocation::propertyCall(const QString& method, const QString& path, const QString& interface, QVariantList arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(geoclueService, path, propertiesInterface, method);
    message.setArguments(QVariantList { interface } + arguments);
    return message;
}

void GeoClueLocation::configureAndStart()
{
    // The agent names the application by its desktop entry; GeoClue refuses to start without it.
    const QDBusMessage setDesktopId = propertyCall(QStringLiteral("Set"), clientPath_, clientInterface,
        { QStringLiteral("DesktopId"), QVariant::fromValue(QDBusVariant(desktopId_)) });
    const QDBusMessage setAccuracy = propertyCall(QStringLiteral("Set"), clientPath_, clientInterface,
        { QStringLiteral("RequestedAccuracyLevel"), QVariant::fromValue(QDBusVariant(cityAccuracyLevel)) });
    // The steps are nested so that each is sent only after the previous one succeeded; an error
    // goes to callFailed and Start is never sent. setAccuracy is captured by copy because this
    // function has returned by then.
    call(setDesktopId, [this, setAccuracy](const QDBusMessage&) {
        call(setAccuracy, [this](const QDBusMessage&) {
            call(QDBusMessage::createMethodCall(geoclueService, clientPath_, clientInterface, QStringLiteral("Start")), [](const QDBusMessage&) {
                // The location follows in LocationUpdated.
            });
        });
    });
}

void GeoClueLocation::locationUpdated(const QDBusObjectPath&, const QDBusObjectPath& newPath)
{
    // Updates can still arrive after the session ended, and "/" is the D-Bus way to name no
    // object. If several updates come during one session, the first valid reading finishes it and
    // call drops the others.
    if (!running_ || newPath.path().isEmpty() || newPath.path() == QLatin1String("/"))
        return;
    readLocation(newPath.path());
}

void GeoClueLocation::readLocation(const QString& path)
{
    call(propertyCall(QStringLiteral("GetAll"), path, locationInterface, {}), [this](const QDBusMessage& reply) {
        const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        const std::optional<double> latitude = finiteNumber(properties.value(QStringLiteral("Latitude")));
        const std::optional<double> longitude = finiteNumber(properties.value(QStringLiteral("Longitude")));
        // The limits themselves are valid: a latitude of 90 passes, 90.5 ends the session with
        // error code 0.
        if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180) {
            log().error(QStringLiteral("GeoClue gave a location without valid coordinates"));
            finish(std::nullopt, 0);
            return;
        }
        // Must precede finish: setStatus marks the change as announced, which keeps finish from
        // telling the same asker twice.
        setStatus(LocationAuthorizationStatus::authorizedWhenInUse);
        finish(LocationCoordinate { *latitude, *longitude }, 0);
    });
}

// Sends without blocking and routes the reply to `done` or callFailed. The watcher is a child of
// this object, so neither callback can run after its destruction.
void GeoClueLocation::call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done)
{
    const quint64 session = session_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, callTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, session, done = std::move(done)] {
        watcher->deleteLater();
        // An answer for a session that ended (fixed, failed, timed out) is dropped.
        if (!running_ || session != session_)
            return;
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage)
            callFailed(reply);
        else
            done(reply);
    });
}

// Ends the session for any failed call. A refusal keeps the client for the next attempt; other
// errors forget it before finish, so no Stop goes to a client that may be gone and the next
// session asks for a new one.
void GeoClueLocation::callFailed(const QDBusMessage& error)
{
    const QString name = error.errorName();
    log().info(QStringLiteral("GeoClue: %1 (%2)").arg(error.errorMessage(), name));
    if (name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")) {
        // The user refused, or location is turned off on this machine.
        refusedAt_ = RunLoop::main().now();
        setStatus(LocationAuthorizationStatus::denied);
        finish(std::nullopt, deniedErrorCode);
        return;
    }
    forgetClient();
    if (isMissingService(name)) {
        setStatus(LocationAuthorizationStatus::restricted);
        finish(std::nullopt, deniedErrorCode);
        return;
    }
    finish(std::nullopt, 0);
}

void GeoClueLocation::setStatus(LocationAuthorizationStatus status)
{
    if (status == status_)
        return;
    status_ = status;
    statusAnnounced_ = true;
    // The handler is copied into the posted closure, which therefore does not need this object to
    // be alive when it runs.
    postToMain([handler = handlers_.authorizationChanged] {
        if (handler)
            handler();
    });
}

void GeoClueLocation::finish(std::optional<LocationCoordinate> coordinate, int errorCode)
{
    if (!running_)
        return;
    // State is cleared before anything is posted: late replies and the timeout now find no
    // session, and a handler may start a new one.
    running_ = false;
    ++session_;
    timeout_.cancel();
    if (!clientPath_.isEmpty())
        bus_.asyncCall(QDBusMessage::createMethodCall(geoclueService, clientPath_, clientInterface, QStringLiteral("Stop")), callTimeoutMilliseconds);
    const bool locationWanted = std::exchange(locationWanted_, false);
    if (std::exchange(authorizationWanted_, false) && !statusAnnounced_)
        // The asker hears the answer even when the status stands as it was.
        postToMain([handler = handlers_.authorizationChanged] {
            if (handler)
                handler();
        });
    if (!locationWanted)
        return;
    if (coordinate)
        postToMain([handler = handlers_.didUpdateLocations, coordinate = *coordinate] {
            if (handler)
                handler({ coordinate });
        });
    else
        postToMain([handler = handlers_.didFail, errorCode] {
            if (handler)
                handler(errorCode);
        });
}

void GeoClueLocation::forgetClient()
{
    if (clientPath_.isEmpty())
        return;
    // The arguments must match those of the connect in startSession, and the path is cleared only
    // afterwards because it is one of them.
    bus_.disconnect(geoclueService, clientPath_, clientInterface, QStringLiteral("LocationUpdated"), this,
        SLOT(locationUpdated(QDBusObjectPath, QDBusObjectPath)));
    clientPath_.clear();
}

} // namespace palvo

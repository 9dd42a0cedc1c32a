#pragma once

#include "foundation/Cancellable.h"
#include "platform/Location.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace palvo {

// The machine's location from GeoClue on the given bus (the system bus on a desktop).
//
// GeoClue cannot be asked whether the dock may know the location without asking for it:
// its agent decides when a client starts, prompting the user the first time. So the
// status is what GeoClue said last: authorized until it refuses; a refusal (by the
// user, or location turned off on this machine) holds for `refusalHoldSeconds`, then
// GeoClue is asked again (its agent remembers the user's choice, so no prompt comes
// back); a service that turns out to be missing makes the status restricted.
//
// One fix per request: the client starts, the first location answers every request
// made meanwhile and the client stops. A request answers within `fixTimeoutSeconds`.
// GeoClue names no places: reverse geocoding is the geocoder's it is given (without one,
// it finds nothing and the place is named by its coordinates).
class GeoClueLocation final : public QObject, public Location {
    Q_OBJECT

public:
    // City level is enough for the weather.
    static constexpr uint cityAccuracyLevel = 4;
    static constexpr double fixTimeoutSeconds = 25.0;
    static constexpr double refusalHoldSeconds = 900.0;
    static constexpr int callTimeoutMilliseconds = 5000;

    // Names the place at a coordinate; answers once, on a later turn of the main run loop.
    using ReverseGeocoder = std::function<void(const LocationCoordinate&, std::function<void(std::optional<Placemark>)>)>;

    // `desktopId`: the desktop entry (without ".desktop") the agent shows the user.
    GeoClueLocation(QDBusConnection bus, QString desktopId, ReverseGeocoder reverseGeocoder = {});
    ~GeoClueLocation() override;

    // Whether GeoClue runs on `bus` or can be started there (a bounded check).
    static bool isServiceAvailable(const QDBusConnection& bus);

    void setHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    LocationAuthorizationStatus authorizationStatus() override;
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;
    void reverseGeocode(const LocationCoordinate& coordinate, std::function<void(std::optional<Placemark>)> completion) override;

private Q_SLOTS:
    void locationUpdated(const QDBusObjectPath& oldPath, const QDBusObjectPath& newPath);

private:
    void startSession();
    void configureAndStart();
    void readLocation(const QString& path);
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> done);
    QDBusMessage propertyCall(const QString& method, const QString& path, const QString& interface, QVariantList arguments) const;
    void callFailed(const QDBusMessage& error);
    void setStatus(LocationAuthorizationStatus status);
    // Ends the session: stops the client, tells the waiting callers.
    void finish(std::optional<LocationCoordinate> coordinate, int errorCode);
    void forgetClient();

    QDBusConnection bus_;
    QString desktopId_;
    ReverseGeocoder reverseGeocoder_;
    Handlers handlers_;
    LocationAuthorizationStatus status_ = LocationAuthorizationStatus::authorizedWhenInUse;
    std::optional<double> refusedAt_;
    QString clientPath_;
    bool running_ = false;
    bool locationWanted_ = false; // a location request waits (else only the authorization)
    bool authorizationWanted_ = false;
    bool statusAnnounced_ = false; // this session already told of a new status
    quint64 session_ = 0;
    Cancellable timeout_;
};

} // namespace palvo

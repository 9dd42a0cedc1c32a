#pragma once

#include "foundation/Cancellable.h"
#include "platform/Location.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace palvo {

namespace nominatim {

// The public service, used when no other address is set.
inline constexpr const char* defaultServiceAddress = "https://nominatim.openstreetmap.org";

// The request for the place at a coordinate, named in `languages` (BCP 47 tags, most
// wanted first, separated by commas; none: the service's choice), at the detail of a town; invalid when the service address is
// not a usable http(s) address or the coordinate lies off the globe.
QUrl reverseUrl(const QUrl& serviceAddress, const LocationCoordinate& coordinate, const QString& languages);

// The place a reply names. Absent, with the reason in `error`, when the reply is not an
// answer of the service (not a JSON object, an address that is no object); an empty
// placemark when the service found nothing there.
std::optional<Placemark> decodeReply(const QByteArray& body, QString* error);

} // namespace nominatim

// Names places by reverse geocoding at a Nominatim-compatible service, as the public
// service asks to be used: a User-Agent that names Palvo, at most one request a second
// (a request that comes sooner waits its turn), and one request per place: an answer is
// kept, for the life of the process, for the coordinate rounded to two decimals (about a
// kilometre), which is also all the service is told. A failure (no connection, an error
// status, a reply that is not an answer, a download over `maximumAnswerBytes` or still
// running `fetchDeadline` seconds after it started) is not kept: the next request asks
// again. Main thread only.
class NominatimGeocoder final : public QObject {
public:
    // The bounds of every download from a web service the widgets read.
    static constexpr qint64 maximumAnswerBytes = 2 * 1024 * 1024;
    static constexpr double fetchDeadline = 30.0;
    static constexpr double minimumInterval = 1.0;
    static constexpr const char* userAgent = "Palvo/1.0 (weather place names)";

    // `serviceAddress` is asked at each request: the address to use, empty for the
    // public service.
    explicit NominatimGeocoder(std::function<QString()> serviceAddress = {});
    ~NominatimGeocoder() override;

    // The place at the coordinate: a placemark with at least one name, or absent when the
    // service could not be asked, failed or found nothing. Answers once, on a later turn
    // of the main run loop.
    void reverseGeocode(const LocationCoordinate& coordinate, std::function<void(std::optional<Placemark>)> completion);

    // The coordinate as the service is asked about it.
    static LocationCoordinate rounded(const LocationCoordinate& coordinate);

    // Downloads made so far (each one a request to the service).
    int requestCount() const { return requests_; }

private:
    struct Lookup {
        QString key;
        QUrl url;
        QList<std::function<void(std::optional<Placemark>)>> waiters;
    };

    void startNext();
    void finish(QNetworkReply* reply);
    void answer(Lookup lookup, const std::optional<Placemark>& placemark);

    std::function<QString()> serviceAddress_;
    QNetworkAccessManager* network_ = nullptr; // made on the first download
    QHash<QString, Placemark> answers_;
    QList<Lookup> queue_; // the first one is under way while `current_` is set
    QPointer<QNetworkReply> current_;
    std::optional<double> lastStart_;
    Cancellable nextStart_;
    int requests_ = 0;
};

} // namespace palvo

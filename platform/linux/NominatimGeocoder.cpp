/*
 * Turns coordinates into place names through a Nominatim service, with one request at a time and a
 * minimum interval between starts. A lookup is rounded and made into a URL, which is also its key:
 * a kept answer is returned, a queued lookup with that key gains a waiter, and otherwise a new one
 * joins the queue. `startNext` sends the front entry, `finish` decodes and keeps the reply,
 * answers the waiters and starts the next. The queue, answers and timer have no lock, so all of it
 * has to run on one thread.
 */
#include "platform/linux/NominatimGeocoder.h"

#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "platform/HttpReplyLimits.h"

#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <cmath>
#include <initializer_list>

namespace palvo {

namespace {

// Far more places than a machine visits in one run; the oldest go when it is full.
constexpr qsizetype kMaximumKeptAnswers = 256;

const Logger& geocoderLog()
{
    static const Logger log(QStringLiteral("NominatimGeocoder"));
    return log;
}

bool hasName(const Placemark& placemark)
{
    // A placemark without any name is kept as an answer but handed to callers as no place.
    return !placemark.locality.isEmpty() || !placemark.administrativeArea.isEmpty() || !placemark.name.isEmpty();
}

// The first of the keys that holds a text, made one line.
QString firstText(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            continue;
        const QString text = value.toString().simplified();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// The user's language, with its territory first ("de-DE,de"); none for the C locale.
QString acceptedLanguages()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return {};
    const QString tag = locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
    const QString language = QLocale::languageToCode(locale.language());
    // A locale name that is only a language is sent once, not as `de,de`.
    return tag == language ? tag : tag + QLatin1Char(',') + language;
}

} // namespace

namespace nominatim {

// Builds the request address, or an invalid URL when the service is not an http(s) address with a
// host or the coordinate is out of range. The limits themselves, 90 and 180, are allowed.
QUrl reverseUrl(const QUrl& serviceAddress, const LocationCoordinate& coordinate, const QString& languages)
{
    const QString scheme = serviceAddress.scheme().toLower();
    if (!serviceAddress.isValid() || serviceAddress.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return {};
    // The finite test is needed besides the range test: comparing NaN with 90 is false, so NaN
    // would pass.
    if (!std::isfinite(coordinate.latitude) || !std::isfinite(coordinate.longitude) || std::abs(coordinate.latitude) > 90
        || std::abs(coordinate.longitude) > 180)
        return {};
    QUrl url = serviceAddress;
    QString path = url.path();
    // Without this, a service path `/geo/` would give `/geo//reverse` instead of `/geo/reverse`.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/reverse"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
    query.addQueryItem(QStringLiteral("lat"), QString::number(coordinate.latitude, 'f', 2));
    query.addQueryItem(QStringLiteral("lon"), QString::number(coordinate.longitude, 'f', 2));
    // A town's detail: the weather names a place, not a street.
    query.addQueryItem(QStringLiteral("zoom"), QStringLiteral("10"));
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
    if (!languages.isEmpty())
        query.addQueryItem(QStringLiteral("accept-language"), languages);
    url.setQuery(query);
    return url;
}

// Tells two outcomes apart: nullopt with an error text for a reply that makes no sense, and an
// empty placemark for a valid reply without names. `finish` keeps the second, so the same place is
// not asked about again, but not the first.
std::optional<Placemark> decodeReply(const QByteArray& body, QString* error)
{
    const auto fail = [&](const QString& why) -> std::optional<Placemark> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const std::optional<QJsonObject> parsed = json::parseObject(body);
    if (!parsed)
        return fail(QStringLiteral("the reply is not a JSON object"));
    const QJsonObject& root = *parsed;
    // The service's own word for a place it has no data for (the open sea).
    if (root.contains(QLatin1String("error")))
        return Placemark {};
    const QJsonValue address = root.value(QLatin1String("address"));
    // A missing address is accepted and leaves the locality and area empty; the name may still be
    // there.
    if (!address.isUndefined() && !address.isObject())
        return fail(QStringLiteral("the address is not an object"));
    const QJsonObject parts = address.toObject();
    Placemark placemark;
    // The order of the keys decides: with both `town` and `village` present, the town is taken.
    placemark.locality = firstText(parts, { "city", "town", "village", "municipality", "hamlet" });
    placemark.administrativeArea = firstText(parts, { "state", "province", "region" });
    placemark.name = firstText(root, { "name" });
    return placemark;
}

} // namespace nominatim

NominatimGeocoder::NominatimGeocoder(std::function<QString()> serviceAddress)
    : serviceAddress_(std::move(serviceAddress))
{
}

// The timer's callback uses `this`, so it is cancelled. The reply is disconnected before abort(),
// because abort() emits finished() and would run `finish` on an object being destroyed.
// Completions still waiting are dropped without a call.
NominatimGeocoder::~NominatimGeocoder()
{
    nextStart_.cancel();
    if (current_) {
        current_->disconnect(this);
        current_->abort();
    }
}

// Two decimals, about 1.1 km of latitude, so that nearby points share one key: 52.5167 becomes
// 5251.67, then 5252, then 52.52.
LocationCoordinate NominatimGeocoder::rounded(const LocationCoordinate& coordinate)
{
    // Adding 0 turns a rounded -0 into 0: "-0.00" would be another place.
    const auto round = [](double degrees) { return std::round(degrees * 100) / 100 + 0.0; };
    return { round(coordinate.latitude), round(coordinate.longitude) };
}

void NominatimGeocoder::reverseGeocode(const LocationCoordinate& coordinate, std::function<void(std::optional<Placemark>)> completion)
{
    // Read at each lookup, so a changed address applies from the next one; answers kept from the
    // old service stay under their own keys. Blank text selects the default.
    const QString stored = serviceAddress_ ? serviceAddress_().trimmed() : QString();
    const QUrl address(stored.isEmpty() ? QString::fromLatin1(nominatim::defaultServiceAddress) : stored);
    const QUrl url = nominatim::reverseUrl(address, rounded(coordinate), acceptedLanguages());
    if (!url.isValid()) {
        geocoderLog().error(QStringLiteral("No place names: the geocoding service's address \"%1\" is not a web address").arg(stored));
        postToMain([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    // The request names the service, the place and the language: one answer for each.
    const QString key = url.toString();
    if (const auto kept = answers_.constFind(key); kept != answers_.constEnd()) {
        const std::optional<Placemark> placemark = hasName(*kept) ? std::optional<Placemark>(*kept) : std::nullopt;
        postToMain([completion = std::move(completion), placemark] { completion(placemark); });
        return;
    }
    // The entry being fetched stays at the front of the queue until its reply is in, so a request
    // for the same place joins it too.
    for (Lookup& lookup : queue_)
        if (lookup.key == key) {
            lookup.waiters.append(std::move(completion));
            return;
        }
    queue_.append(Lookup { key, url, { std::move(completion) } });
    startNext();
}

void NominatimGeocoder::startNext()
{
    // Makes the call harmless at any moment: it does nothing while a request runs, a delayed start
    // is pending or the queue is empty.
    if (current_ || nextStart_.isActive() || queue_.isEmpty())
        return;
    const double now = RunLoop::main().now();
    // Measured from start to start, whether or not the last request succeeded. With an interval of
    // 1 s, a last start at 10.0 and now at 10.4, the timer is set for 0.6 s.
    if (lastStart_ && now - *lastStart_ < minimumInterval) {
        nextStart_ = RunLoop::main().schedule(*lastStart_ + minimumInterval - now, [this] {
            // Cleared first: this token is the timer that is running now.
            nextStart_ = Cancellable();
            startNext();
        });
        return;
    }
    lastStart_ = now;
    ++requests_;
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(queue_.first().url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(userAgent));
    // Qt's transfer timeout ends a transfer that stalls; the deadline given to boundedGet covers
    // the answer as a whole.
    request.setTransferTimeout(static_cast<int>(fetchDeadline * 1000));
    QNetworkReply* reply = boundedGet(*network_, request, maximumAnswerBytes, fetchDeadline);
    current_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void NominatimGeocoder::finish(QNetworkReply* reply)
{
    // Cleared before anything else, or the startNext() calls below would find a request still
    // running.
    current_ = nullptr;
    reply->deleteLater();
    if (queue_.isEmpty())
        return;
    // Taken out before the waiters run, since one of them may ask for a new lookup and change the
    // queue.
    Lookup lookup = queue_.takeFirst();
    QString error;
    std::optional<Placemark> placemark;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Limits are checked first so that a breach is logged as such. Then come connection and proxy
    // errors, whose codes lie below ContentAccessDenied; HTTP refusals lie at or above it and are
    // reported by their status.
    if (const ReplyLimit limit = exceededLimit(reply); limit != ReplyLimit::none)
        error = limit == ReplyLimit::tooLarge ? QStringLiteral("the answer is larger than %1 bytes").arg(maximumAnswerBytes)
                                              : QStringLiteral("no complete answer within %1 s").arg(fetchDeadline);
    else if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)
        error = reply->errorString();
    else if (status != 200)
        // Refusals too (too many requests, blocked): asked again at the next request.
        error = QStringLiteral("the service answered with status %1").arg(status);
    else
        placemark = nominatim::decodeReply(limitedReplyBody(reply), &error);
    if (placemark) {
        if (answers_.size() >= kMaximumKeptAnswers)
            answers_.clear();
        answers_.insert(lookup.key, *placemark);
    } else {
        geocoderLog().error(QStringLiteral("No place name from %1: %2").arg(reply->url().host(), error));
    }
    // Waiters get nullopt both for a failure and for a place without a name; only the latter has
    // been kept.
    answer(std::move(lookup), placemark && hasName(*placemark) ? placemark : std::nullopt);
    startNext();
}

void NominatimGeocoder::answer(Lookup lookup, const std::optional<Placemark>& placemark)
{
    for (const auto& waiter : std::as_const(lookup.waiters))
        waiter(placemark);
}

} // namespace palvo

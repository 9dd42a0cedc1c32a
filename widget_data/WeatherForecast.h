#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace palvo {

// The measurement system the forecast is asked in.
enum class WeatherUnits { metric, uk, us };

// One day after today.
struct WeatherForecastDay {
    QDateTime date; // the start of that day, local time
    QString symbolName; // always the daytime symbol
    std::optional<double> highTemperature;
    std::optional<double> lowTemperature;
    bool operator==(const WeatherForecastDay&) const = default;
};

// The weather at one place.
struct WeatherSnapshot {
    QString locationName;
    double temperature = 0;
    std::optional<double> highTemperature;
    std::optional<double> lowTemperature;
    QString symbolName;
    QString conditionDescription;
    QList<WeatherForecastDay> forecast;
    bool operator==(const WeatherSnapshot&) const = default;
};

namespace weather {

inline constexpr const char* defaultServiceAddress = "https://api.open-meteo.com";

// Symbol and text of a weather interpretation code.
QString weatherSymbolName(int code, bool isDay);
QString weatherConditionDescription(int code);

// A coordinate as the shortest plain decimal text that reads back as the same number,
// never in exponent form ("52.52", "52.0", "0.00005").
QString coordinateText(double degrees);

// The forecast request for a place; invalid when the service address is not a usable
// http(s) address.
QUrl forecastUrl(const QUrl& serviceAddress, double latitude, double longitude, WeatherUnits units);

// The decoded reply; absent with a reason in `error` when it lacks a key or holds a
// null or a value of the wrong type.
struct ForecastReply {
    double temperature = 0;
    int weatherCode = 0;
    int isDay = 0;
    QStringList dailyTimes;
    QList<double> dailyMax;
    QList<double> dailyMin;
    QList<int> dailyCodes;
};
std::optional<ForecastReply> decodeReply(const QByteArray& body, QString* error);

// The days after today (by `now`'s local date) from the daily lists, up to their
// common length; unreadable dates are left out.
QList<WeatherForecastDay> makeForecast(const ForecastReply& reply, const QDateTime& now);

// The snapshot of a decoded reply.
WeatherSnapshot makeSnapshot(const ForecastReply& reply, const QString& locationName, const QDateTime& now);

} // namespace weather

// Downloads forecasts. One request at a time per call; each can be cancelled. An answer
// larger than `maximumAnswerBytes`, and a download still running `fetchDeadline` seconds
// after it started (however steadily a server drips it), end with an error.
// Main thread only.
class ForecastClient : public QObject {
public:
    static constexpr qint64 maximumAnswerBytes = 2 * 1024 * 1024;
    static constexpr double fetchDeadline = 30.0;

    struct Result {
        std::optional<weather::ForecastReply> reply;
        QString error; // set when `reply` is absent
    };

    explicit ForecastClient(QUrl serviceAddress = QUrl(QString::fromLatin1(weather::defaultServiceAddress)), int timeoutMilliseconds = 30000);
    ~ForecastClient() override;

    const QUrl& serviceAddress() const { return serviceAddress_; }

    // Starts a download; `completion` runs once on the main thread unless the request
    // is cancelled first. Returns the request's number for `cancel`.
    int fetch(double latitude, double longitude, WeatherUnits units, std::function<void(Result)> completion);
    void cancel(int request);

private:
    QUrl serviceAddress_;
    int timeoutMilliseconds_;
    QNetworkAccessManager* network_;
    QHash<int, QPointer<QNetworkReply>> replies_;
    int nextRequest_ = 0;
};

} // namespace palvo

#pragma once

#include <QByteArray>
#include <QHash>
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

// One timed line of synced lyrics.
struct SyncedLyricsLine {
    double time = 0; // seconds from the start of the track
    QString text;
    bool operator==(const SyncedLyricsLine&) const = default;
};

struct LyricsContent {
    QString plain;
    QList<SyncedLyricsLine> lines; // sorted by time
    bool operator==(const LyricsContent&) const = default;
};

// The lyrics of one track: being looked up, found, or not found.
struct LyricsLoadState {
    enum class Kind { loaded, loading, unavailable };
    Kind kind = Kind::loading;
    LyricsContent content; // for `loaded`

    static LyricsLoadState loaded(LyricsContent content) { return { Kind::loaded, std::move(content) }; }
    static LyricsLoadState loading() { return { Kind::loading, {} }; }
    static LyricsLoadState unavailable() { return { Kind::unavailable, {} }; }
    bool operator==(const LyricsLoadState&) const = default;
};

// One record of the lyrics service.
struct LRCEntry {
    std::optional<QString> plainLyrics;
    std::optional<QString> syncedLyrics;
    std::optional<bool> instrumental;
    bool operator==(const LRCEntry&) const = default;
};

namespace lyrics {

inline constexpr const char* defaultServiceAddress = "https://lrclib.net";
inline constexpr const char* userAgent = "Palvo/1.0 (lyrics fetcher)";
inline constexpr const char* instrumentalText = "♪ Instrumental ♪";

// LRC text ("[mm:ss.xx]words") as timed lines, sorted by time (stable).
QList<SyncedLyricsLine> parseSyncedLyrics(const QString& text);

// What an entry gives to show; absent when it holds nothing.
std::optional<LyricsContent> contentOf(const LRCEntry& entry);

// Answers of the service: absent when the body is not an entry (an array of entries).
std::optional<LRCEntry> decodeEntry(const QByteArray& body);
std::optional<QList<LRCEntry>> decodeEntries(const QByteArray& body);

// A duration in whole seconds, halves away from zero; absent when it does not fit.
std::optional<qint64> wholeSeconds(double seconds);

// The two requests; invalid when the address is not an http(s) address.
QUrl exactLookupUrl(const QUrl& service, const QString& title, const QString& artist, const QString& album, std::optional<qint64> seconds);
QUrl searchUrl(const QUrl& service, const QString& title, const QString& artist);

} // namespace lyrics

// Looks lyrics up: the exact lookup, then the search when that finds nothing. At most
// two requests per lookup. An answer larger than `maximumAnswerBytes` counts as none,
// and a lookup still running `lookupDeadline` seconds after it started ends without
// lyrics, however steadily a server drips its answer. Main thread only.
class LyricsClient : public QObject {
public:
    static constexpr qint64 maximumAnswerBytes = 2 * 1024 * 1024;
    static constexpr double lookupDeadline = 30.0;

    struct Result {
        std::optional<LyricsContent> content;
        // Whether any request got an HTTP answer (a lookup that got none may be retried).
        bool answered = false;
    };

    explicit LyricsClient(QUrl serviceAddress = QUrl(QString::fromLatin1(lyrics::defaultServiceAddress)), int timeoutMilliseconds = 8000);
    ~LyricsClient() override;

    const QUrl& serviceAddress() const { return serviceAddress_; }

    // `completion` runs once, later, on the main thread.
    void lookup(const QString& title, const QString& artist, const QString& album, std::optional<qint64> seconds, std::function<void(Result)> completion);

private:
    struct Answer {
        bool answered = false; // an HTTP answer arrived
        bool ok = false; // status 200
        QByteArray body;
    };
    // `deadline`: the lookup's end, on the main run loop's clock.
    void get(const QUrl& url, double deadline, std::function<void(Answer)> completion);

    QUrl serviceAddress_;
    int timeoutMilliseconds_;
    QNetworkAccessManager* network_;
    QList<QPointer<QNetworkReply>> replies_;
};

} // namespace palvo

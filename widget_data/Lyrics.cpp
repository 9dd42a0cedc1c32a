/*
 * Fetches lyrics over HTTP and turns the service's JSON into plain text and timed lines. A lookup
 * builds both addresses, sends the exact request and, unless that yields something to show, the
 * search request under the same deadline. Bodies pass through strict decoding into entries, and
 * contentOf then decides what an entry offers, parsing its LRC text where present. Failures of
 * transport, status, size or format all end as a result without content; only the answered flag
 * tells a silent server from one that had nothing.
 */
#include "widget_data/Lyrics.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "platform/HttpReplyLimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace palvo {

namespace lyrics {

namespace {

// Spaces and tabs, not line breaks.
QString trimSpaces(const QString& text)
{
    // The Unicode space category also covers the no-break and ideographic spaces.
    auto isSpace = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text.at(start)))
        ++start;
    while (end > start && isSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The stamp pattern's \d accepts digits of every script, but only 0 to 9 can be computed here, so
// others give no number. There is no overflow check: callers pass at most three digits. An empty
// view gives 0.
std::optional<int> asciiNumber(QStringView digits)
{
    int value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// A missing or null field stays unset, while a field of the wrong type rejects the whole entry. So
// {"plainLyrics": null} is a valid empty entry, and {"plainLyrics": 5} is none.
std::optional<LRCEntry> entryFrom(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    LRCEntry entry;
    for (const auto& [key, field] : { std::pair { "plainLyrics", &entry.plainLyrics }, std::pair { "syncedLyrics", &entry.syncedLyrics } }) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isString())
            *field = v.toString();
        else if (!v.isUndefined() && !v.isNull())
            return std::nullopt;
    }
    const QJsonValue instrumental = object.value(QLatin1String("instrumental"));
    if (instrumental.isBool())
        entry.instrumental = instrumental.toBool();
    else if (!instrumental.isUndefined() && !instrumental.isNull())
        return std::nullopt;
    return entry;
}

QString queryComponent(const QString& value)
{
    // Everything but the unreserved characters is escaped: a "+" must not reach the
    // server as a space.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl requestUrl(const QUrl& service, const QString& path, const QList<std::pair<const char*, QString>>& items)
{
    // An empty QUrl is invalid, which get() answers without sending anything.
    if (!service.isValid() || (service.scheme() != QLatin1String("https") && service.scheme() != QLatin1String("http")) || service.host().isEmpty())
        return {};
    QUrl url = service;
    QString base = url.path();
    // The paths added here start with a slash, so a base of "/v1/" must become "/v1" to give
    // "/v1/api/get" and not "/v1//api/get".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    // The query is joined by hand from escaped values: an ampersand in a title travels as %26 and
    // cannot begin another item.
    QStringList query;
    for (const auto& [name, value] : items)
        query << QLatin1String(name) + QLatin1Char('=') + queryComponent(value);
    url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

} // namespace

// A line may carry several stamps, as a repeated chorus does, and gives one entry for each:
// "[00:12.50][01:05]Hey" becomes 12.5 s and 65 s, both with "Hey". Lines without a stamp, such as
// "[ar:Name]", are dropped.
QList<SyncedLyricsLine> parseSyncedLyrics(const QString& text)
{
    static const QRegularExpression stamp(QStringLiteral("\\[(\\d{1,2}):(\\d{1,2})(?:\\.(\\d{1,3}))?\\]"), QRegularExpression::UseUnicodePropertiesOption);
    QList<SyncedLyricsLine> lines;
    // Lines end with a line feed, a carriage return or both: a carriage return never
    // belongs to the words, and lines ended by one alone keep their own words.
    QString unified = text;
    // A CR LF pair turns into two line feeds; the empty line between them is skipped below.
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : unified.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        QList<QRegularExpressionMatch> stamps;
        for (auto it = stamp.globalMatch(line); it.hasNext();)
            stamps << it.next();
        if (stamps.isEmpty())
            continue;
        // The words start after the last stamp, wherever it stands in the line, so text between
        // stamps is lost. A stamp with nothing after it still makes an entry with empty text,
        // which marks a pause.
        const QString words = trimSpaces(line.mid(stamps.last().capturedEnd()));
        for (const QRegularExpressionMatch& match : stamps) {
            const std::optional<int> minutes = asciiNumber(match.capturedView(1));
            const std::optional<int> seconds = asciiNumber(match.capturedView(2));
            if (!minutes || !seconds)
                continue;
            double fraction = 0;
            if (match.hasCaptured(3)) {
                // The number of digits sets the scale: ".5" is 5/10, ".05" is 5/100 and ".050" is
                // 50/1000. Dividing by a fixed 100 would misread the first and the last.
                if (const std::optional<int> digits = asciiNumber(match.capturedView(3)))
                    fraction = *digits / std::pow(10.0, match.capturedLength(3));
            }
            lines.append({ *minutes * 60.0 + *seconds + fraction, words });
        }
    }
    // Repeated stamps leave the list out of order. Stability keeps lines with equal times in the
    // order of the text.
    std::stable_sort(lines.begin(), lines.end(), [](const SyncedLyricsLine& a, const SyncedLyricsLine& b) { return a.time < b.time; });
    return lines;
}

std::optional<LyricsContent> contentOf(const LRCEntry& entry)
{
    // The instrumental flag wins over any lyrics in the same entry.
    if (entry.instrumental.value_or(false))
        return LyricsContent { QString::fromUtf8(instrumentalText), {} };
    LyricsContent content;
    if (entry.syncedLyrics)
        content.lines = parseSyncedLyrics(*entry.syncedLyrics);
    const QString plain = entry.plainLyrics.value_or(QString()).trimmed();
    if (!plain.isEmpty()) {
        content.plain = plain;
    } else {
        // Without plain lyrics the timed words stand in for them, one per line in order of time,
        // not in order of the text.
        QStringList texts;
        for (const SyncedLyricsLine& line : std::as_const(content.lines))
            texts << line.text;
        content.plain = texts.join(QLatin1Char('\n')).trimmed();
    }
    // Timed lines whose words are all empty still count as content, though the plain text is then
    // empty too.
    if (content.plain.isEmpty() && content.lines.isEmpty())
        return std::nullopt;
    return content;
}

std::optional<LRCEntry> decodeEntry(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return entryFrom(document.object());
}

std::optional<QList<LRCEntry>> decodeEntries(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<LRCEntry> entries;
    // One malformed entry rejects the whole array, while an empty array decodes to an empty list.
    for (const QJsonValue& value : document.array()) {
        std::optional<LRCEntry> entry = entryFrom(value);
        if (!entry)
            return std::nullopt;
        entries << *entry;
    }
    return entries;
}

// 215.5 gives 216 and -0.5 gives -1. NaN and infinities are turned away first, and the magnitude
// limit lies well inside qint64, because casting a double that does not fit is undefined.
std::optional<qint64> wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    const double rounded = std::round(seconds);
    if (std::fabs(rounded) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

QUrl exactLookupUrl(const QUrl& service, const QString& title, const QString& artist, const QString& album, std::optional<qint64> seconds)
{
    QList<std::pair<const char*, QString>> items { { "track_name", title }, { "artist_name", artist } };
    if (!album.isEmpty())
        items.append({ "album_name", album });
    // An unknown length, given as zero or less, is left out of the request instead of being sent
    // as a value to match.
    if (seconds && *seconds > 0)
        items.append({ "duration", QString::number(*seconds) });
    return requestUrl(service, QStringLiteral("/api/get"), items);
}

QUrl searchUrl(const QUrl& service, const QString& title, const QString& artist)
{
    return requestUrl(service, QStringLiteral("/api/search"), { { "track_name", title }, { "artist_name", artist } });
}

} // namespace lyrics

namespace {

const Logger& lyricsLog()
{
    static const Logger log(QStringLiteral("Lyrics"));
    return log;
}

} // namespace

LyricsClient::LyricsClient(QUrl serviceAddress, int timeoutMilliseconds)
    : serviceAddress_(std::move(serviceAddress))
    , timeoutMilliseconds_(timeoutMilliseconds)
    , network_(new QNetworkAccessManager(this))
{
}

LyricsClient::~LyricsClient()
{
    // Disconnecting comes first because abort() emits finished, which would run the handler, and
    // with it a completion, on a client being destroyed. Replies already deleted read as null.
    for (const auto& reply : std::as_const(replies_))
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
}

// Sends one request and reports exactly one Answer unless the client is destroyed first. With an
// invalid address or no time left the empty Answer is posted, not delivered inside the call, so
// callers can rely on completion running later in both cases.
void LyricsClient::get(const QUrl& url, double deadline, std::function<void(Answer)> completion)
{
    const double remaining = deadline - RunLoop::main().now();
    if (!url.isValid() || remaining <= 0) {
        postToMain([completion = std::move(completion)] { completion({}); });
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(lyrics::userAgent));
    // The transfer timeout only ends a connection on which nothing moves; the remaining time
    // passed below bounds the request as a whole.
    request.setTransferTimeout(timeoutMilliseconds_);
    QNetworkReply* reply = boundedGet(*network_, request, maximumAnswerBytes, remaining);
    replies_.append(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, completion = std::move(completion)] {
        replies_.removeAll(reply);
        // The reply is emitting the signal being handled, so it must not be deleted directly.
        reply->deleteLater();
        Answer answer;
        // The status attribute is set only if an HTTP response came. A 404 is therefore answered
        // but not ok, and a refused connection is neither.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        answer.answered = status.isValid();
        answer.ok = status.toInt() == 200 && reply->error() == QNetworkReply::NoError;
        if (answer.ok)
            answer.body = limitedReplyBody(reply);
        switch (exceededLimit(reply)) {
        case ReplyLimit::tooLarge:
            lyricsLog().error(QStringLiteral("Refused the lyrics answer of %1: larger than %2 bytes").arg(reply->url().host()).arg(maximumAnswerBytes));
            break;
        case ReplyLimit::tooSlow:
            lyricsLog().error(QStringLiteral("Gave up the lyrics lookup at %1 after %2 s").arg(reply->url().host()).arg(lookupDeadline));
            break;
        case ReplyLimit::none: break;
        }
        completion(std::move(answer));
    });
}

// Both requests share one deadline, taken at the start: if the exact lookup uses 25 of the 30
// seconds, the search gets the remaining 5. The search address is built now because title and
// artist are references that may be gone when the first answer arrives.
void LyricsClient::lookup(const QString& title, const QString& artist, const QString& album, std::optional<qint64> seconds, std::function<void(Result)> completion)
{
    const QUrl search = lyrics::searchUrl(serviceAddress_, title, artist);
    const double deadline = RunLoop::main().now() + lookupDeadline;
    get(lyrics::exactLookupUrl(serviceAddress_, title, artist, album, seconds), deadline, [this, search, deadline, completion = std::move(completion)](Answer exact) {
        if (exact.ok)
            if (const std::optional<LRCEntry> entry = lyrics::decodeEntry(exact.body))
                if (std::optional<LyricsContent> content = lyrics::contentOf(*entry)) {
                    completion({ std::move(content), true });
                    return;
                }
        get(search, deadline, [answeredBefore = exact.answered, completion](Answer found) {
            Result result;
            // Either request having been answered is enough, so a failed search after an exact 404
            // still counts as answered.
            result.answered = answeredBefore || found.answered;
            // The first entry in the service's order that holds anything to show is taken; later
            // ones are not compared with it.
            if (found.ok)
                if (const std::optional<QList<LRCEntry>> entries = lyrics::decodeEntries(found.body))
                    for (const LRCEntry& entry : *entries)
                        if (std::optional<LyricsContent> content = lyrics::contentOf(entry)) {
                            result.content = std::move(content);
                            break;
                        }
            completion(std::move(result));
        });
    });
}

} // namespace palvo

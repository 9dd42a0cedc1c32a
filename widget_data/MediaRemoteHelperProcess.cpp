/*
 * Runs the now-playing helper, cuts its output into lines and decodes each line into a snapshot
 * for onSnapshot. Bytes pass from drainOutput, which joins lines split across reads, to handleLine
 * and on to a JSON reader that works directly on the bytes. Every launch has a number, and stop()
 * moves that number on, so output or an end that arrives late from an earlier helper is ignored.
 * An ended helper is not started again here; that takes another call of startIfNeeded.
 */
#include "widget_data/MediaRemoteHelperProcess.h"

#include "foundation/RunLoop.h"
#include "platform/MediaRemote.h"
#include "platform/Platform.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <cstring>

namespace palvo {

namespace media_remote {

namespace {

// Reads one line of the helper straight from its bytes: strict JSON (no byte order mark,
// valid UTF-8, escapes as the grammar has them, no lone surrogates, finite numbers),
// without building a document first. A key given twice counts with its last value.
class LineReader {
public:
    // The reader borrows the bytes and copies none, so the line must outlive it. The cursor only
    // moves forward; after a failed read it stays somewhere inside the line and the reader is of
    // no further use.
    explicit LineReader(const QByteArray& line)
        : at_(line.constData())
        , end_(line.constData() + line.size())
    {
    }

    // Accepts one object with a payload object in it and nothing but white space after it.
    // {"diff":true,"payload":{"playing":false}} gives a diff with one field set. A bare null is no
    // object and gives nothing, just as broken text does, so handleLine tells the two apart.
    std::optional<MediaRemoteSnapshot> snapshot()
    {
        MediaRemoteSnapshot snapshot;
        bool hasPayload = false;
        const bool ok = readObject([&](const QString& key) {
            if (key == QLatin1String("payload")) {
                skipSpace();
                // The last payload given decides: one that is a number or null after a good one
                // makes the whole line fail.
                hasPayload = at_ < end_ && *at_ == '{';
                if (!hasPayload)
                    return skipValue(1);
                // Starts from an empty payload so that fields of an earlier "payload" key do not
                // mix into this one.
                snapshot.payload = {};
                return readPayload(snapshot.payload);
            }
            Value value;
            if (!readValue(value, 1))
                return false;
            if (key == QLatin1String("type"))
                return assign(value, snapshot.type);
            if (key == QLatin1String("diff"))
                return assign(value, snapshot.diff);
            // Unknown keys are ignored, but their values were still read and checked, so bad JSON
            // in them refuses the line.
            return true;
        });
        skipSpace();
        if (!ok || at_ != end_ || !hasPayload)
            return std::nullopt;
        return snapshot;
    }

private:
    // Each level of nesting is a further recursive call, so a line of nothing but opening brackets
    // would otherwise use up the stack.
    static constexpr int maximumDepth = 256;

    // Only the member that matches the kind has a meaning. A container is checked but its content
    // is not kept.
    struct Value {
        enum class Kind { string, number, boolean, null, container } kind = Kind::null;
        QString string;
        double number = 0;
        bool boolean = false;
    };

    // Null clears the field, also one set by an earlier duplicate key. A value of the wrong kind
    // returns false, which travels up through readObject and refuses the whole line: "title":5
    // does not become "5".
    static bool assign(const Value& value, std::optional<QString>& field)
    {
        if (value.kind == Value::Kind::null)
            field.reset();
        else if (value.kind == Value::Kind::string)
            field = value.string;
        else
            return false;
        return true;
    }
    static bool assign(const Value& value, std::optional<double>& field)
    {
        if (value.kind == Value::Kind::null)
            field.reset();
        else if (value.kind == Value::Kind::number)
            field = value.number;
        else
            return false;
        return true;
    }
    // Only true and false are taken; 1 and 0 are numbers and refuse the line.
    static bool assign(const Value& value, std::optional<bool>& field)
    {
        if (value.kind == Value::Kind::null)
            field.reset();
        else if (value.kind == Value::Kind::boolean)
            field = value.boolean;
        else
            return false;
        return true;
    }

    // Fields that are not mentioned stay absent, which is what lets a diff be merged over an older
    // payload. The keys have to match those that encodeSnapshot writes.
    bool readPayload(MediaRemotePayload& p)
    {
        return readObject([&](const QString& key) {
            Value value;
            // Depth 2, as these values lie one level below the members of the top object, which
            // are read at depth 1.
            if (!readValue(value, 2))
                return false;
            if (key == QLatin1String("bundleIdentifier"))
                return assign(value, p.bundleIdentifier);
            if (key == QLatin1String("parentApplicationBundleIdentifier"))
                return assign(value, p.parentApplicationBundleIdentifier);
            if (key == QLatin1String("title"))
                return assign(value, p.title);
            if (key == QLatin1String("artist"))
                return assign(value, p.artist);
            if (key == QLatin1String("album"))
                return assign(value, p.album);
            if (key == QLatin1String("duration"))
                return assign(value, p.duration);
            if (key == QLatin1String("elapsedTime"))
                return assign(value, p.elapsedTime);
            if (key == QLatin1String("playing"))
                return assign(value, p.playing);
            if (key == QLatin1String("artworkData"))
                return assign(value, p.artworkData);
            if (key == QLatin1String("artworkMimeType"))
                return assign(value, p.artworkMimeType);
            if (key == QLatin1String("timestamp"))
                return assign(value, p.timestamp);
            return true;
        });
    }

    void skipSpace()
    {
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r'))
            ++at_;
    }

    // White space is skipped even when the character is not there. That costs nothing, since the
    // callers are between two tokens at this point.
    bool take(char c)
    {
        skipSpace();
        if (at_ < end_ && *at_ == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // Does not look at what follows the word. "trueX" passes here and fails at the next step,
    // where a comma, a closing bracket or the end of the line is expected.
    bool takeWord(const char* word)
    {
        const auto length = static_cast<qsizetype>(std::strlen(word));
        if (end_ - at_ < length || std::memcmp(at_, word, static_cast<size_t>(length)) != 0)
            return false;
        at_ += length;
        return true;
    }

    // An object whose members `member` reads, each value included.
    template <class Member>
    bool readObject(Member&& member)
    {
        if (!take('{'))
            return false;
        // The empty object is settled here, because the loop below insists on a key. That is also
        // why a trailing comma fails: after it, readString finds "}" and not a quote.
        if (take('}'))
            return true;
        do {
            skipSpace();
            QString key;
            // The member function is called with the cursor just after the colon and must consume
            // exactly one value, or the next take(',') looks in the wrong place.
            if (!readString(key) || !take(':') || !member(key))
                return false;
        } while (take(','));
        return take('}');
    }

    // The first byte decides the kind. Anything unexpected falls to the number case and is refused
    // there.
    bool readValue(Value& value, int depth)
    {
        skipSpace();
        if (at_ >= end_)
            return false;
        switch (*at_) {
        case '"':
            value.kind = Value::Kind::string;
            return readString(value.string);
        case '{':
        case '[':
            value.kind = Value::Kind::container;
            // The bracket has not been consumed: skipValue needs to see it to choose between
            // object and array.
            return skipValue(depth);
        case 't':
            value.kind = Value::Kind::boolean;
            value.boolean = true;
            return takeWord("true");
        case 'f':
            value.kind = Value::Kind::boolean;
            value.boolean = false;
            return takeWord("false");
        case 'n':
            value.kind = Value::Kind::null;
            return takeWord("null");
        default:
            value.kind = Value::Kind::number;
            return readNumber(value.number);
        }
    }

    // Any value, checked and passed over.
    bool skipValue(int depth)
    {
        // With members of the top object at depth 1, the check fails on a value at depth 257.
        if (depth > maximumDepth)
            return false;
        skipSpace();
        if (at_ < end_ && *at_ == '{')
            return readObject([&](const QString&) { return skipValue(depth + 1); });
        if (at_ < end_ && *at_ == '[') {
            ++at_;
            if (take(']'))
                return true;
            do {
                if (!skipValue(depth + 1))
                    return false;
            } while (take(','));
            return take(']');
        }
        Value value;
        // Only plain values get here, as both brackets were handled above, so readValue does not
        // call back into skipValue.
        return readValue(value, depth);
    }

    // The grammar is checked by hand first, because from_chars also takes forms JSON forbids, such
    // as "inf", "nan" or "01". It then converts only the checked stretch, independent of the
    // locale: "-5.25e1" gives -52.5.
    bool readNumber(double& number)
    {
        const char* start = at_;
        auto digits = [this] {
            const char* first = at_;
            while (at_ < end_ && *at_ >= '0' && *at_ <= '9')
                ++at_;
            return at_ > first;
        };
        if (at_ < end_ && *at_ == '-')
            ++at_;
        // A leading zero stands alone. For "01" the number ends after the 0, and the caller fails
        // on the 1 that is left.
        if (at_ < end_ && *at_ == '0')
            ++at_;
        else if (!digits())
            return false;
        if (at_ < end_ && *at_ == '.') {
            ++at_;
            if (!digits())
                return false;
        }
        if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ < end_ && (*at_ == '+' || *at_ == '-'))
                ++at_;
            if (!digits())
                return false;
        }
        // "1e999" does not fit: no time or length the helper could mean.
        const auto [end, error] = std::from_chars(start, at_, number);
        return error == std::errc() && end == at_ && std::isfinite(number);
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u" (`at_` on the "u").
    bool readUnit(char16_t& unit)
    {
        // Five bytes are needed: the "u" itself and its four digits.
        if (end_ - at_ < 5)
            return false;
        int value = 0;
        for (int i = 1; i <= 4; ++i) {
            const int digit = hexDigit(at_[i]);
            if (digit < 0)
                return false;
            // For "00e9" the value runs 0, 0, 14 and then 14 * 16 + 9 = 233, which is U+00E9.
            value = value * 16 + digit;
        }
        // Moves to the byte after the last digit, and only once all four were valid.
        at_ += 5;
        unit = static_cast<char16_t>(value);
        return true;
    }

    // One UTF-8 sequence of a character beyond ASCII; false when it is not a valid one.
    bool readUtf8(QString& text)
    {
        // The lead byte gives the number of continuation bytes and the first bits of the code. For
        // C3 A9 that is one more byte and the bits 3, then 3 * 64 + 41 = 233, U+00E9.
        const auto lead = static_cast<unsigned char>(*at_);
        int more = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, code = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, code = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The sequence takes the lead byte and `more` others, so having just `more` bytes left
        // means it is cut off.
        if (end_ - at_ <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            const auto next = static_cast<unsigned char>(at_[i]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses characters written longer than needed, surrogates and codes past the end of
        // Unicode. E0 80 80 would decode to 0, below the least value 0x800 for three bytes; ED A0
        // 80 would give the surrogate D800.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        at_ += more + 1;
        const char32_t units[] = { code };
        // A character above U+FFFF becomes two UTF-16 units here.
        text += QString::fromUcs4(units, 1);
        return true;
    }

    // Replaces `text` and leaves the cursor after the closing quote. The first loop only scans and
    // copies nothing; at the first byte it can't take as it is, the second loop carries on from
    // the same place, appending piece by piece.
    bool readString(QString& text)
    {
        if (at_ >= end_ || *at_ != '"')
            return false;
        const char* start = ++at_;
        // Plain ASCII without escapes, the usual case, in one piece.
        while (at_ < end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                text = QString::fromLatin1(start, at_ - start);
                ++at_;
                return true;
            }
            // Control characters leave the loop too, and the second loop then refuses them.
            if (c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++at_;
        }
        text = QString::fromLatin1(start, at_ - start);
        while (at_ < end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                if (!readUtf8(text))
                    return false;
                continue;
            }
            if (c != '\\') {
                text += QLatin1Char(static_cast<char>(c));
                ++at_;
                continue;
            }
            // Steps on to the letter of the escape; a line that ends right after the backslash is
            // refused.
            if (++at_ >= end_)
                return false;
            switch (*at_) {
            case '"': text += QLatin1Char('"'); break;
            case '\\': text += QLatin1Char('\\'); break;
            case '/': text += QLatin1Char('/'); break;
            case 'b': text += QLatin1Char('\b'); break;
            case 'f': text += QLatin1Char('\f'); break;
            case 'n': text += QLatin1Char('\n'); break;
            case 'r': text += QLatin1Char('\r'); break;
            case 't': text += QLatin1Char('\t'); break;
            case 'u': {
                char16_t unit = 0;
                if (!readUnit(unit))
                    return false;
                // A low surrogate is valid only as the second half of a pair, which is read below.
                if (QChar::isLowSurrogate(unit))
                    return false;
                if (QChar::isHighSurrogate(unit)) {
                    char16_t low = 0;
                    // The other half must follow at once as an escape of its own: D83D followed by
                    // DE00 gives the one character U+1F600.
                    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u')
                        return false;
                    // Puts the cursor on the "u", where readUnit expects it.
                    ++at_;
                    if (!readUnit(low) || !QChar::isLowSurrogate(low))
                        return false;
                    text += QChar(unit);
                    text += QChar(low);
                } else {
                    text += QChar(unit);
                }
                continue; // `readUnit` moved past the digits
            }
            default:
                return false;
            }
            // For the one-letter escapes, whose letter is still under the cursor.
            ++at_;
        }
        // The line ended before the closing quote.
        return false;
    }

    // The next unread byte; `end_` lies one past the last. Every read compares the two first, as
    // the bytes need not end in a zero.
    const char* at_;
    const char* end_;
};

// An absent field is left out, not written as null.
template <class T>
void writeField(QJsonObject& object, const char* key, const std::optional<T>& field)
{
    if (field)
        object.insert(QLatin1String(key), *field);
}

} // namespace

std::optional<MediaRemoteSnapshot> decodeSnapshot(const QByteArray& line)
{
    return LineReader(line).snapshot();
}

QByteArray encodeSnapshot(const MediaRemoteSnapshot& snapshot)
{
    const MediaRemotePayload& p = snapshot.payload;
    QJsonObject payload;
    writeField(payload, "bundleIdentifier", p.bundleIdentifier);
    writeField(payload, "parentApplicationBundleIdentifier", p.parentApplicationBundleIdentifier);
    writeField(payload, "title", p.title);
    writeField(payload, "artist", p.artist);
    writeField(payload, "album", p.album);
    writeField(payload, "duration", p.duration);
    writeField(payload, "elapsedTime", p.elapsedTime);
    writeField(payload, "playing", p.playing);
    writeField(payload, "artworkData", p.artworkData);
    writeField(payload, "artworkMimeType", p.artworkMimeType);
    writeField(payload, "timestamp", p.timestamp);
    QJsonObject top;
    writeField(top, "type", snapshot.type);
    writeField(top, "diff", snapshot.diff);
    // Written even when it has no fields, since decodeSnapshot refuses a line without a payload
    // object.
    top.insert(QLatin1String("payload"), payload);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

} // namespace media_remote

namespace {

std::optional<QString> validUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder does its work on conversion to QString, so the error flag can only be asked
    // after this line.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

MediaRemoteHelperProcess::MediaRemoteHelperProcess(qsizetype lineLimit)
    : lineLimit_(lineLimit)
{
}

MediaRemoteHelperProcess::~MediaRemoteHelperProcess()
{
    // The channel ends the helper as it goes.
    *alive_ = false;
}

bool MediaRemoteHelperProcess::isRunning() const { return process_ && process_->isRunning(); }

bool MediaRemoteHelperProcess::hasLaunchConfiguration() const
{
    auto remote = Platform::find<MediaRemote>();
    return remote && remote->helperLaunchConfiguration().has_value();
}

bool MediaRemoteHelperProcess::writeCommand(const QByteArray& line)
{
    return isRunning() && process_->writeCommand(line);
}

// Does nothing while a helper runs, so it can be called repeatedly. A missing configuration or a
// failed launch is logged and leaves no process; a later call tries again.
void MediaRemoteHelperProcess::startIfNeeded()
{
    if (isRunning()) {
        log_.debug(QStringLiteral("startIfNeeded skipped; helper already running"));
        return;
    }
    log_.debug(QStringLiteral("startIfNeeded beginning helper launch"));
    // Clears what an ended helper left behind, above all half a line that would otherwise be glued
    // to the new helper's first output.
    stop();
    auto remote = Platform::find<MediaRemote>();
    const std::optional<NowPlayingHelperLaunch> launch = remote ? remote->helperLaunchConfiguration() : std::nullopt;
    if (!launch) {
        log_.error(QStringLiteral("Failed to resolve helper launch configuration"));
        return;
    }
    log_.debug(QStringLiteral("Using bundled MediaRemote adapter"));
    log_.debug(QStringLiteral("Launching helper executable: %1").arg(launch->executable));
    // stop() has already raised the number once, so from 0 this launch gets 2. The handlers keep
    // that 2, and the next stop() makes them stale.
    const quint64 launchNumber = ++launch_;
    std::weak_ptr<bool> alive = alive_;
    MediaRemote::Handlers handlers;
    handlers.output = [this, alive, launchNumber](const QByteArray& bytes) {
        if (alive.lock() && launchNumber == launch_)
            drainOutput(bytes);
    };
    handlers.terminated = [this, alive, launchNumber] {
        if (!alive.lock())
            return;
        log_.debug(QStringLiteral("Helper terminated"));
        // Posted, so that the channel's own callback can return before handleTermination destroys
        // the channel. The object may go in between, hence the second test of `alive`.
        postToMain([this, alive, launchNumber] {
            if (alive.lock())
                handleTermination(launchNumber);
        });
    };
    log_.debug(QStringLiteral("Installing output reader"));
    QString error;
    process_ = remote->launchHelper(*launch, std::move(handlers), &error);
    if (process_) {
        log_.debug(QStringLiteral("Helper process launched successfully"));
    } else {
        log_.error(QStringLiteral("Helper process failed to launch: %1").arg(error));
        // Moves the launch number on again, so handlers of the failed launch have no effect.
        stop();
    }
}

void MediaRemoteHelperProcess::stop()
{
    log_.debug(QStringLiteral("Stopping helper process"));
    bufferedOutput_.clear();
    discardingLongLine_ = false;
    // Output or an end still on its way belongs to the launch that is going.
    ++launch_;
    // The number was raised before this, so whatever the helper reports while it is being ended
    // already counts as old.
    if (process_)
        process_->terminate();
    process_.reset();
}

void MediaRemoteHelperProcess::handleTermination(quint64 launch)
{
    if (launch != launch_)
        return; // a helper that is no longer the current one
    process_.reset();
}

// Reads may end anywhere. "ab" followed by "c", a line feed and "de" hands on the line "abc" and
// keeps "de" in the buffer until its own line feed arrives.
void MediaRemoteHelperProcess::drainOutput(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    if (Logger::isEnabled(LogLevel::Debug))
        log_.debug(QStringLiteral("drainOutput received %1 bytes").arg(bytes.size()));
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype feed = bytes.indexOf('\n', start);
        // The line feed is not part of the line and does not count towards the limit.
        const qsizetype end = feed < 0 ? bytes.size() : feed;
        if (discardingLongLine_) {
            // The line feed ends the dropped line, and the next line is read normally.
            if (feed >= 0)
                discardingLongLine_ = false;
        } else if (bufferedOutput_.size() + (end - start) > lineLimit_) {
            // A line of exactly the limit still passes. With a limit of 10 and 8 bytes buffered, 3
            // more are too many, and the buffered part is dropped with them.
            log_.error(QStringLiteral("Dropped a helper line longer than %1 bytes").arg(lineLimit_));
            bufferedOutput_.clear();
            // If the line feed is already in this read the long line is over; otherwise its
            // remaining bytes still have to be skipped.
            discardingLongLine_ = feed < 0;
        } else if (feed < 0) {
            bufferedOutput_.append(bytes.constData() + start, end - start);
        } else if (bufferedOutput_.isEmpty()) {
            // A whole line within this read is handled where it lies, without a copy.
            if (end > start)
                handleLine(QByteArray::fromRawData(bytes.constData() + start, end - start));
        } else {
            bufferedOutput_.append(bytes.constData() + start, end - start);
            // The buffer is emptied before the call, so a subscriber that calls stop() in the
            // middle of it does not clear the line being handled.
            handleLine(std::exchange(bufferedOutput_, {}));
        }
        if (feed < 0)
            break;
        start = feed + 1;
    }
}

// The line may only borrow its bytes from the current read, so nothing may keep it after the call;
// the decoded snapshot holds its own strings.
void MediaRemoteHelperProcess::handleLine(const QByteArray& line)
{
    const bool debug = Logger::isEnabled(LogLevel::Debug);
    if (debug)
        if (const std::optional<QString> text = validUtf8(line))
            log_.debug(QStringLiteral("Helper raw line: %1").arg(*text));
    if (std::optional<MediaRemoteSnapshot> snapshot = media_remote::decodeSnapshot(line)) {
        if (debug) {
            const MediaRemotePayload& payload = snapshot->payload;
            log_.debug(QStringLiteral("Decoded helper snapshot for %1").arg(payload.parentApplicationBundleIdentifier.value_or(payload.bundleIdentifier.value_or(QString()))));
        }
        if (onSnapshot)
            onSnapshot(snapshot);
        return;
    }
    // Must match exactly: "null" with a space around it ends up as an undecodable line.
    if (line == "null") {
        log_.debug(QStringLiteral("Decoded helper null snapshot"));
        if (onSnapshot)
            onSnapshot(std::nullopt);
        return;
    }
    // Such a line is dropped without calling onSnapshot, so the states stay as they were. Its text
    // is logged only if it is valid UTF-8.
    if (const std::optional<QString> text = validUtf8(line))
        log_.error(QStringLiteral("Failed to decode helper line: %1").arg(*text));
}

} // namespace palvo

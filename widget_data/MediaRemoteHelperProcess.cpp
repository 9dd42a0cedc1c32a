#include "widget_data/MediaRemoteHelperProcess.h"

#include "foundation/RunLoop.h"
#include "platform/MediaRemote.h"
#include "platform/Platform.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <cmath>

namespace palvo {

namespace media_remote {

namespace {

// A key that is missing or null leaves the field absent; any other type fails the line.
bool readString(const QJsonValue& value, std::optional<QString>& field)
{
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

bool readNumber(const QJsonValue& value, std::optional<double>& field)
{
    if (value.isUndefined() || value.isNull())
        return true;
    // "1e999" reads as infinity: no time or length the helper could mean.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return false;
    field = value.toDouble();
    return true;
}

bool readBool(const QJsonValue& value, std::optional<bool>& field)
{
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isBool())
        return false;
    field = value.toBool();
    return true;
}

template <class T>
void writeField(QJsonObject& object, const char* key, const std::optional<T>& field)
{
    if (field)
        object.insert(QLatin1String(key), *field);
}

} // namespace

std::optional<MediaRemoteSnapshot> decodeSnapshot(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();
    MediaRemoteSnapshot snapshot;
    if (!readString(top.value(QLatin1String("type")), snapshot.type) || !readBool(top.value(QLatin1String("diff")), snapshot.diff))
        return std::nullopt;
    const QJsonValue payloadValue = top.value(QLatin1String("payload"));
    if (!payloadValue.isObject())
        return std::nullopt;
    const QJsonObject payload = payloadValue.toObject();
    MediaRemotePayload& p = snapshot.payload;
    // One pass over the keys the line has (a diff names two or three of the eleven).
    for (auto it = payload.constBegin(); it != payload.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        bool ok = true;
        if (key == QLatin1String("bundleIdentifier"))
            ok = readString(value, p.bundleIdentifier);
        else if (key == QLatin1String("parentApplicationBundleIdentifier"))
            ok = readString(value, p.parentApplicationBundleIdentifier);
        else if (key == QLatin1String("title"))
            ok = readString(value, p.title);
        else if (key == QLatin1String("artist"))
            ok = readString(value, p.artist);
        else if (key == QLatin1String("album"))
            ok = readString(value, p.album);
        else if (key == QLatin1String("duration"))
            ok = readNumber(value, p.duration);
        else if (key == QLatin1String("elapsedTime"))
            ok = readNumber(value, p.elapsedTime);
        else if (key == QLatin1String("playing"))
            ok = readBool(value, p.playing);
        else if (key == QLatin1String("artworkData"))
            ok = readString(value, p.artworkData);
        else if (key == QLatin1String("artworkMimeType"))
            ok = readString(value, p.artworkMimeType);
        else if (key == QLatin1String("timestamp"))
            ok = readString(value, p.timestamp);
        if (!ok)
            return std::nullopt;
    }
    return snapshot;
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
    top.insert(QLatin1String("payload"), payload);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

} // namespace media_remote

namespace {

std::optional<QString> validUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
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

void MediaRemoteHelperProcess::startIfNeeded()
{
    if (isRunning()) {
        log_.debug(QStringLiteral("startIfNeeded skipped; helper already running"));
        return;
    }
    log_.debug(QStringLiteral("startIfNeeded beginning helper launch"));
    stop();
    auto remote = Platform::find<MediaRemote>();
    const std::optional<NowPlayingHelperLaunch> launch = remote ? remote->helperLaunchConfiguration() : std::nullopt;
    if (!launch) {
        log_.error(QStringLiteral("Failed to resolve helper launch configuration"));
        return;
    }
    log_.debug(QStringLiteral("Using bundled MediaRemote adapter"));
    log_.debug(QStringLiteral("Launching helper executable: %1").arg(launch->executable));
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

void MediaRemoteHelperProcess::drainOutput(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    if (Logger::isEnabled(LogLevel::Debug))
        log_.debug(QStringLiteral("drainOutput received %1 bytes").arg(bytes.size()));
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype feed = bytes.indexOf('\n', start);
        const qsizetype end = feed < 0 ? bytes.size() : feed;
        if (discardingLongLine_) {
            if (feed >= 0)
                discardingLongLine_ = false;
        } else if (bufferedOutput_.size() + (end - start) > lineLimit_) {
            log_.error(QStringLiteral("Dropped a helper line longer than %1 bytes").arg(lineLimit_));
            bufferedOutput_.clear();
            discardingLongLine_ = feed < 0;
        } else if (feed < 0) {
            bufferedOutput_.append(bytes.constData() + start, end - start);
        } else if (bufferedOutput_.isEmpty()) {
            // A whole line within this read is handled where it lies, without a copy.
            if (end > start)
                handleLine(QByteArray::fromRawData(bytes.constData() + start, end - start));
        } else {
            bufferedOutput_.append(bytes.constData() + start, end - start);
            handleLine(std::exchange(bufferedOutput_, {}));
        }
        if (feed < 0)
            break;
        start = feed + 1;
    }
}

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
    if (line == "null") {
        log_.debug(QStringLiteral("Decoded helper null snapshot"));
        if (onSnapshot)
            onSnapshot(std::nullopt);
        return;
    }
    if (const std::optional<QString> text = validUtf8(line))
        log_.error(QStringLiteral("Failed to decode helper line: %1").arg(*text));
}

} // namespace palvo

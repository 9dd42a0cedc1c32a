#pragma once

#include "foundation/Log.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

class NowPlayingHelperChannel;

// What one player plays, as the now-playing helper reports it. Every field is optional.
struct MediaRemotePayload {
    std::optional<QString> bundleIdentifier;
    std::optional<QString> parentApplicationBundleIdentifier;
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<double> duration;
    std::optional<double> elapsedTime;
    std::optional<bool> playing;
    std::optional<QString> artworkData; // base64
    std::optional<QString> artworkMimeType;
    std::optional<QString> timestamp;

    bool operator==(const MediaRemotePayload&) const = default;
};

// One decoded line of the helper.
struct MediaRemoteSnapshot {
    std::optional<QString> type;
    std::optional<bool> diff;
    MediaRemotePayload payload;

    bool operator==(const MediaRemoteSnapshot&) const = default;
};

namespace media_remote {

// One line of the helper decoded: absent when it is not strict JSON, not an object with a
// "payload" object, or when a known key holds a value of another type or a number too large to be
// a finite one (a JSON null counts as missing).
std::optional<MediaRemoteSnapshot> decodeSnapshot(const QByteArray& line);

// The snapshot as a line of the protocol (without the line feed).
QByteArray encodeSnapshot(const MediaRemoteSnapshot& snapshot);

} // namespace media_remote

// Runs the now-playing helper (from the platform's `MediaRemote`), cuts its output into
// lines and hands each decoded line to `onSnapshot` (nothing for a "null" line). It is
// started by `startIfNeeded` and never restarted behind the caller's back. It stops the
// helper when it goes, so the helper never outlives the dock. Main thread only.
class MediaRemoteHelperProcess {
public:
    // A line longer than this is dropped whole (the helper never writes one so long).
    static constexpr qsizetype maximumLineBytes = 16 * 1024 * 1024;

    // `lineLimit`: the longest line kept (tests and fuzzing use a small one).
    explicit MediaRemoteHelperProcess(qsizetype lineLimit = maximumLineBytes);
    ~MediaRemoteHelperProcess();
    MediaRemoteHelperProcess(const MediaRemoteHelperProcess&) = delete;
    MediaRemoteHelperProcess& operator=(const MediaRemoteHelperProcess&) = delete;

    std::function<void(const std::optional<MediaRemoteSnapshot>&)> onSnapshot;

    void startIfNeeded();
    void stop();
    bool isRunning() const;
    // Whether the platform has a helper at all.
    bool hasLaunchConfiguration() const;
    // Writes one command line to the running helper; false when none runs.
    bool writeCommand(const QByteArray& line);

    // Output read from the helper (the channel's handler; tests feed bytes here too).
    void drainOutput(const QByteArray& bytes);
    // Output read but not yet ended by a line feed.
    qsizetype bufferedBytes() const { return bufferedOutput_.size(); }

private:
    void handleTermination(quint64 launch);
    void handleLine(const QByteArray& line);

    Logger log_ { QStringLiteral("MediaRemoteHelper") };
    std::unique_ptr<NowPlayingHelperChannel> process_;
    quint64 launch_ = 0; // which launch `process_` is
    qsizetype lineLimit_;
    QByteArray bufferedOutput_;
    bool discardingLongLine_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace palvo

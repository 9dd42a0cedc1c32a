#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

// The program that watches the desktop's media players and writes one line per change
// of what they play (the now-playing line protocol) on its standard output. It reads
// command lines on its standard input.
struct NowPlayingHelperLaunch {
    QString executable;
    QStringList arguments;
};

// One running helper. Its output and its end reach the handlers given at launch, on the
// main thread, in the order they happened.
class NowPlayingHelperChannel {
public:
    virtual ~NowPlayingHelperChannel() = default;
    virtual bool isRunning() const = 0;
    // Asks the helper to end; returns at once. Its end still reaches the handler.
    virtual void terminate() = 0;
    // Writes one command line to the helper; false when it does not run or cannot take it.
    virtual bool writeCommand(const QByteArray& line) = 0;
};

// Where the now-playing helper comes from. Main thread only.
class MediaRemote {
public:
    struct Handlers {
        std::function<void(const QByteArray&)> output; // bytes as read, not yet cut into lines
        std::function<void()> terminated;
    };

    virtual ~MediaRemote() = default;
    // The helper's program and arguments; absent when this desktop has no helper.
    virtual std::optional<NowPlayingHelperLaunch> helperLaunchConfiguration() = 0;
    // Starts the helper; null with a reason in `error` when it cannot be started.
    virtual std::unique_ptr<NowPlayingHelperChannel> launchHelper(const NowPlayingHelperLaunch& launch, Handlers handlers, QString* error) = 0;
};

} // namespace palvo

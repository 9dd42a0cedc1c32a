#pragma once

#include "platform/MediaRemote.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace palvo {

// The media players of the simulated desktop and the now-playing helper that watches
// them. A running helper writes a line of the now-playing protocol for every change,
// as the real one does, and the players follow the commands it is sent.
class SimMediaRemote final : public MediaRemote, public std::enable_shared_from_this<SimMediaRemote> {
public:
    struct Track {
        QString title;
        QString artist;
        QString album;
        double duration = 0;
        QByteArray artwork;
    };
    struct Player {
        QString identifier; // the application's bundle identifier
        QList<Track> tracks; // the play queue
        int current = 0;
        double elapsed = 0;
        bool playing = false;
    };

    // The demo desktop's player: a short play queue, playing.
    static Player demoPlayer();

    // Adds or replaces a player; a running helper reports it.
    void setPlayer(Player player);
    // The player quits; a running helper reports that it shows nothing any more.
    void removePlayer(const QString& identifier);
    std::optional<Player> player(const QString& identifier) const;

    // The helper: how often it was started, whether one runs, and ending it from outside.
    int launchCount() const { return launchCount_; }
    bool helperRunning() const;
    void killHelper();
    // Output written by the running helper as it is (lines, partial lines, rubbish).
    void writeHelperOutput(const QByteArray& bytes);
    // Every command line the helpers were sent.
    const QList<QByteArray>& commandsReceived() const { return commands_; }
    // No helper on this desktop (no configuration), or launches that fail.
    void setHelperAvailable(bool available) { available_ = available; }
    void setLaunchFailure(std::optional<QString> error) { launchFailure_ = std::move(error); }

    std::optional<NowPlayingHelperLaunch> helperLaunchConfiguration() override;
    std::unique_ptr<NowPlayingHelperChannel> launchHelper(const NowPlayingHelperLaunch& launch, Handlers handlers, QString* error) override;

private:
    class Channel;
    friend class Channel;

    void report(const QString& identifier);
    void reportAll();
    void handleCommand(const QByteArray& line);
    void endHelper();

    QList<Player> players_;
    QList<QByteArray> commands_;
    int launchCount_ = 0;
    bool available_ = true;
    std::optional<QString> launchFailure_;
    quint64 generation_ = 0; // which launch runs; 0: none
    Handlers handlers_;
};

} // namespace palvo

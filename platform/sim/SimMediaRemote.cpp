/*
 * Plays the part of a now-playing helper process: changes to the players become JSON lines sent to
 * the output handler, and command lines written to the channel change the players. Each launch
 * gets its own generation number, shared with its Channel, and 0 means that no helper runs.
 * Comparing generations keeps old channels and late output from touching a newer launch. Output
 * and termination are queued on the main loop, and the object must be owned by a shared_ptr for
 * its weak references to work.
 */
#include "platform/sim/SimMediaRemote.h"

#include "foundation/RunLoop.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace palvo {

class SimMediaRemote::Channel final : public NowPlayingHelperChannel {
public:
    Channel(std::weak_ptr<SimMediaRemote> remote, quint64 generation) : remote_(std::move(remote)), generation_(generation) {}
    // Dropping the channel ends its helper. A channel from an earlier launch fails the generation
    // check in isRunning, so destroying it leaves the current helper alone.
    ~Channel() override { terminate(); }

    bool isRunning() const override
    {
        auto remote = remote_.lock();
        return remote && remote->generation_ == generation_;
    }
    void terminate() override
    {
        if (isRunning())
            remote_.lock()->endHelper();
    }
    bool writeCommand(const QByteArray& line) override
    {
        if (!isRunning())
            return false;
        remote_.lock()->handleCommand(line);
        return true;
    }

private:
    std::weak_ptr<SimMediaRemote> remote_;
    quint64 generation_;
};

SimMediaRemote::Player SimMediaRemote::demoPlayer()
{
    Player player;
    player.identifier = QStringLiteral("com.apple.Music");
    player.tracks = { { QStringLiteral("Harbour Lights"), QStringLiteral("The Quiet Tides"), QStringLiteral("Low Water"), 214, {} },
        { QStringLiteral("Northern Line"), QStringLiteral("The Quiet Tides"), QStringLiteral("Low Water"), 187, {} },
        { QStringLiteral("Paper Boats"), QStringLiteral("Mira Solen"), QStringLiteral("Small Hours"), 242, {} } };
    player.elapsed = 63;
    player.playing = true;
    return player;
}

void SimMediaRemote::setPlayer(Player player)
{
    // Copied first because player is moved from before report needs the identifier.
    const QString identifier = player.identifier;
    auto found = std::find_if(players_.begin(), players_.end(), [&](const Player& p) { return p.identifier == identifier; });
    // A known player is replaced in place and a new one goes to the end, where handleCommand looks
    // for its default target.
    if (found != players_.end())
        *found = std::move(player);
    else
        players_.append(std::move(player));
    report(identifier);
}

void SimMediaRemote::removePlayer(const QString& identifier)
{
    if (players_.removeIf([&](const Player& p) { return p.identifier == identifier; }) == 0)
        return;
    // The player is gone by now, so report sends its identifier without track fields, or null when
    // no remaining player has tracks.
    report(identifier);
}

std::optional<SimMediaRemote::Player> SimMediaRemote::player(const QString& identifier) const
{
    for (const Player& p : players_)
        if (p.identifier == identifier)
            return p;
    return std::nullopt;
}

bool SimMediaRemote::helperRunning() const { return generation_ != 0; }

void SimMediaRemote::killHelper()
{
    if (helperRunning())
        endHelper();
}

void SimMediaRemote::endHelper()
{
    // Clearing the generation makes isRunning false at once and invalidates output that is still
    // queued.
    generation_ = 0;
    // The handler is taken out before the handlers are reset, so it is queued once per launch, and
    // the job owns its own copy.
    const auto terminated = std::exchange(handlers_.terminated, {});
    handlers_ = {};
    if (terminated)
        postToMain(terminated);
}

void SimMediaRemote::writeHelperOutput(const QByteArray& bytes)
{
    if (!helperRunning() || !handlers_.output)
        return;
    // Output reaches the reader on a later turn, as a pipe's does.
    postToMain([weak = weak_from_this(), generation = generation_, bytes] {
        auto self = weak.lock();
        // Output queued by a helper that has since ended or been replaced is dropped here.
        if (self && self->generation_ == generation && self->handlers_.output)
            self->handlers_.output(bytes);
    });
}

void SimMediaRemote::report(const QString& identifier)
{
    if (!helperRunning())
        return;
    QJsonObject payload { { QStringLiteral("bundleIdentifier"), identifier } };
    const std::optional<Player> p = player(identifier);
    // A missing player or a track index outside the list leaves a payload with just the
    // identifier.
    if (p && p->current >= 0 && p->current < p->tracks.size()) {
        const Track& track = p->tracks.at(p->current);
        payload.insert(QStringLiteral("title"), track.title);
        payload.insert(QStringLiteral("artist"), track.artist);
        payload.insert(QStringLiteral("album"), track.album);
        payload.insert(QStringLiteral("duration"), track.duration);
        payload.insert(QStringLiteral("elapsedTime"), p->elapsed);
        payload.insert(QStringLiteral("playing"), p->playing);
        if (!track.artwork.isEmpty())
            payload.insert(QStringLiteral("artworkData"), QString::fromLatin1(track.artwork.toBase64()));
    }
    // This looks at all players, not just the reported one: while another still has tracks, an
    // emptied player is reported by its identifier. When none has any, the built payload is
    // discarded for a null line.
    const bool anyContent = std::any_of(players_.begin(), players_.end(), [](const Player& each) { return !each.tracks.isEmpty(); });
    if (!anyContent) {
        writeHelperOutput("null\n");
        return;
    }
    const QJsonObject line { { QStringLiteral("type"), QStringLiteral("data") }, { QStringLiteral("payload"), payload } };
    // Compact JSON contains no line breaks, so the newline marks the end of the message.
    writeHelperOutput(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

void SimMediaRemote::reportAll()
{
    // A helper that starts without players has nothing to say yet.
    for (const Player& p : std::as_const(players_))
        report(p.identifier);
}

void SimMediaRemote::handleCommand(const QByteArray& line)
{
    // Recorded before parsing, so malformed and unknown commands are kept too. Malformed JSON
    // parses to an empty object, whose empty name matches no command.
    commands_.append(line);
    const QJsonObject command = QJsonDocument::fromJson(line).object();
    const QString name = command.value(QStringLiteral("command")).toString();
    QString target = command.value(QStringLiteral("player")).toString();
    // A command that names no player goes to the last one in the list.
    if (target.isEmpty() && !players_.isEmpty())
        target = players_.last().identifier;
    auto found = std::find_if(players_.begin(), players_.end(), [&](const Player& p) { return p.identifier == target; });
    if (found == players_.end())
        return;
    Player& p = *found;
    // A skip beyond either end fails its condition and reaches the final else, so nothing is
    // reported: with three tracks and current at 2, nextTrack tests 3 < 3 and returns. Other known
    // commands are reported even if the value stays the same.
    if (name == QLatin1String("play"))
        p.playing = true;
    else if (name == QLatin1String("pause"))
        p.playing = false;
    else if (name == QLatin1String("togglePlayPause"))
        p.playing = !p.playing;
    else if (name == QLatin1String("nextTrack") && p.current + 1 < p.tracks.size())
        ++p.current, p.elapsed = 0;
    else if (name == QLatin1String("previousTrack") && p.current > 0)
        --p.current, p.elapsed = 0;
    else if (name == QLatin1String("seek"))
        p.elapsed = command.value(QStringLiteral("position")).toDouble();
    else
        return;
    report(target);
}

std::optional<NowPlayingHelperLaunch> SimMediaRemote::helperLaunchConfiguration()
{
    if (!available_)
        return std::nullopt;
    return NowPlayingHelperLaunch { QStringLiteral("/sim/palvo-now-playing"), { QStringLiteral("stream") } };
}

std::unique_ptr<NowPlayingHelperChannel> SimMediaRemote::launchHelper(const NowPlayingHelperLaunch&, Handlers handlers, QString* error)
{
    if (launchFailure_) {
        if (error)
            *error = *launchFailure_;
        return nullptr;
    }
    // Shared by all instances and incremented before use, so the first launch gets 1 and 0 stays
    // reserved for no helper.
    static quint64 generations = 0;
    generation_ = ++generations;
    handlers_ = std::move(handlers);
    ++launchCount_;
    // The generation and handlers must be set by now, or report would send nothing. The lines are
    // queued, so the caller has its channel before the first one arrives.
    reportAll();
    return std::make_unique<Channel>(weak_from_this(), generation_);
}

} // namespace palvo

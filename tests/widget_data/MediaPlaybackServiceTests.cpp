/*
 * Drives the shared playback service from end to end on a simulated desktop. A test changes a
 * simulated player, turns the main loop until it is idle, and then reads the published states,
 * because reports travel through that loop. Commands go the other way: the service shows the
 * expected result at once, and the player's own report later confirms or corrects it. The lyrics
 * tests build on the same world, with the service address in the user defaults pointing at a local
 * stub or a closed port. Intervals are crossed with test::advance instead of real waiting.
 */
#include "widget_data/MediaPlaybackService.h"
#include "widget_data/MediaRemoteBridge.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimScripting.h"
#include "tests/support/TestWorld.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/RoutedHttpStub.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Stands for whichever player is current when a call is made; the same calls also take a real
// bundle identifier.
const QString current = QString::fromLatin1(MediaPlaybackService::currentPlayerOwner);

SimMediaRemote::Player player(const QString& identifier, const QString& title, const QString& artist, bool playing = true)
{
    SimMediaRemote::Player p;
    p.identifier = identifier;
    p.tracks = { { title, artist, QStringLiteral("Album"), 179.5, {} }, { title + " 2", artist, QString(), 60, {} } };
    p.playing = playing;
    return p;
}

// Members are initialised in the order they are declared: the desktop has to be installed before
// its players are taken and the service is fetched. The constructor then turns the loop, so the
// helper's deferred start is over before a test begins.
struct World {
    std::shared_ptr<SimDesktop> desktop = SimDesktopBuilder().installedApp("org.example.Tunes", "Tunes").install();
    SimMediaRemote& players = desktop->mediaPlayers();
    MediaPlaybackService& media = MediaPlaybackService::shared();

    World() { test::runUntilIdle(); }
    // With no command received the index is -1, for which value() gives a default item, and the
    // result is an empty object.
    QJsonObject lastCommand() const { return QJsonDocument::fromJson(players.commandsReceived().value(players.commandsReceived().size() - 1)).object(); }
};

TEST(MediaPlaybackServiceTest, FollowsThePlayersAndChoosesTheCurrentOne)
{
    World w;
    EXPECT_EQ(w.players.launchCount(), 1); // started after creation, once the main queue turns
    EXPECT_FALSE(w.media.currentState());
    EXPECT_FALSE(w.media.playerBundleIdentifier(current));

    w.players.setPlayer(player("org.example.Tunes", "Song", "Singer"));
    test::runUntilIdle();
    auto state = w.media.currentState();
    ASSERT_TRUE(state);
    // The name comes from the installed application, not from the player's report, which carries
    // the identifier.
    EXPECT_EQ(state->displayName, "Tunes");
    EXPECT_EQ(state->album, "Album");
    EXPECT_EQ(state->duration, 179.5);
    EXPECT_TRUE(state->isPlaying);

    // A paused player that reported later is current.
    test::advance(1);
    // The second that has just passed gives this report a later time than the first one, so
    // recency decides although the other player is the one playing.
    w.players.setPlayer(player("other", "Talk", "Host", false));
    test::runUntilIdle();
    EXPECT_EQ(w.media.currentState()->bundleIdentifier, "other");
    EXPECT_EQ(w.media.playerBundleIdentifier(current), "other");
    // A named owner resolves to itself while another player is current; an empty name resolves to
    // nothing.
    EXPECT_EQ(w.media.playerBundleIdentifier("org.example.Tunes"), "org.example.Tunes");
    EXPECT_FALSE(w.media.playerBundleIdentifier(""));
    EXPECT_EQ(w.media.ownerState("org.example.Tunes")->title, "Song");

    // One player quits: only its state is emptied; the other becomes current.
    test::advance(1);
    w.players.removePlayer("other");
    test::runUntilIdle();
    EXPECT_EQ(w.media.currentState()->bundleIdentifier, "org.example.Tunes");
    const MediaPlaybackState gone = w.media.statesByBundleIdentifier().get().value("other");
    EXPECT_FALSE(gone.isAvailable);
    // A key that is not in the map would give a default state with no identifier, so this shows
    // that the entry was emptied and not removed.
    EXPECT_EQ(gone.bundleIdentifier, "other");

    // The last one quits: the helper says nothing plays, every state is emptied and kept.
    w.players.removePlayer("org.example.Tunes");
    test::runUntilIdle();
    EXPECT_FALSE(w.media.currentState());
    const auto states = w.media.statesByBundleIdentifier().get();
    ASSERT_EQ(states.size(), 2);
    const MediaPlaybackState tunes = states.value("org.example.Tunes");
    // Emptying clears what belongs to the track but keeps the display name, so the owner can still
    // be named.
    EXPECT_EQ(tunes.displayName, "Tunes");
    EXPECT_TRUE(tunes.title.isEmpty() && tunes.artist.isEmpty() && tunes.album.isEmpty());
    EXPECT_FALSE(tunes.isPlaying || tunes.isAvailable || tunes.artworkData);
    EXPECT_EQ(tunes.duration, 0);
}

TEST(MediaPlaybackServiceTest, CommandsReachThePlayerAndRestartADeadHelper)
{
    World w;
    w.players.setPlayer(player("org.example.Tunes", "Song", "Singer", false));
    test::runUntilIdle();
    test::advance(5);

    // The new play state shows at once, before the player answers.
    w.media.togglePlayPause(current);
    // Read before the loop turns: the simulated player has not acted yet, so this value is the
    // service's own prediction.
    auto shown = w.media.currentState();
    EXPECT_TRUE(shown->isPlaying);
    // The five seconds passed earlier set the player's report apart from the command; without them
    // this would hold even if the command left the time alone.
    EXPECT_EQ(shown->lastUpdated, RunLoop::main().wallClock());
    EXPECT_EQ(w.lastCommand().value("command").toString(), "togglePlayPause");
    // The marker for the current player is resolved before sending; the helper gets a real
    // identifier.
    EXPECT_EQ(w.lastCommand().value("player").toString(), "org.example.Tunes");
    test::runUntilIdle();
    EXPECT_TRUE(w.players.player("org.example.Tunes")->playing);

    w.media.nextTrack(current);
    test::runUntilIdle();
    EXPECT_EQ(w.media.currentState()->title, "Song 2");
    w.media.previousTrack("org.example.Tunes");
    test::runUntilIdle();
    EXPECT_EQ(w.media.currentState()->title, "Song");
    w.media.seek(current, 30);
    test::runUntilIdle();
    EXPECT_EQ(w.media.currentState()->currentTime, 30);

    // A helper that died comes back 0.12 s after the next command, not before.
    w.players.killHelper();
    test::runUntilIdle();
    // Both counts are taken after the death was delivered, as the base for the comparisons below.
    const int launches = w.players.launchCount();
    const int commands = w.players.commandsReceived().size();
    // The guess now says paused, while the player, which never got the command, is still playing.
    w.media.togglePlayPause(current);
    EXPECT_EQ(w.players.commandsReceived().size(), commands); // nothing runs to take it
    test::advance(0.1);
    EXPECT_EQ(w.players.launchCount(), launches);
    // The two steps bracket the delay: 0.1 s is short of 0.12 s, and 0.1 + 0.03 = 0.13 s is past
    // it.
    test::advance(0.03);
    EXPECT_EQ(w.players.launchCount(), launches + 1);
    // The new helper reports the player's real state, which corrects the guess.
    test::runUntilIdle();
    EXPECT_TRUE(w.media.currentState()->isPlaying);
}

TEST(MediaPlaybackServiceTest, CommandsWithoutAPlayer)
{
    World w;
    // "settles" tells whether the command gets as far as the step that restarts a dead helper. It
    // is separate from "sent": the favourite for Music sends the helper nothing, yet settles.
    const struct {
        const char* label;
        std::function<void()> command;
        const char* sent; // nothing sent when empty
        bool settles;
    } cases[] = {
        { "toggle without a state", [&] { w.media.togglePlayPause(current); }, "", false },
        { "next without a state", [&] { w.media.nextTrack("org.example.Tunes"); }, "", false },
        { "previous for no owner", [&] { w.media.previousTrack(""); }, "", false },
        { "play without a state", [&] { w.media.playOrPause(current); }, "play", true },
        { "favourite for another player", [&] { w.media.setFavorite(true, "org.example.Tunes"); }, "", false },
        { "favourite for Music", [&] { w.media.setFavorite(true, "com.apple.Music"); }, "", true },
    };
    for (const auto& c : cases) {
        // The round before killed the helper, and a case that does not settle leaves it dead, so
        // each round first makes sure that one runs.
        MediaRemoteBridge::shared().helper().startIfNeeded();
        test::runUntilIdle();
        const qsizetype commands = w.players.commandsReceived().size();
        c.command();
        test::advance(1);
        const bool sentSomething = w.players.commandsReceived().size() > commands;
        // Wrapping the text in a QByteArray compares contents; two bare char pointers would
        // compare addresses.
        EXPECT_EQ(sentSomething, QByteArray(c.sent) != "") << c.label;
        if (sentSomething) {
            EXPECT_EQ(w.lastCommand().value("command").toString(), c.sent) << c.label;
        }

        // Only a command that reaches its last step starts a dead helper again.
        w.players.killHelper();
        test::runUntilIdle();
        const int launches = w.players.launchCount();
        // The same command again, now with the helper dead. One second is well past the 0.12 s
        // restart delay, so a count that stays put means no restart was planned.
        c.command();
        test::advance(1);
        EXPECT_EQ(w.players.launchCount(), launches + (c.settles ? 1 : 0)) << c.label;
    }
    // Music's favourite mark goes through the scripting system (the case ran twice).
    EXPECT_EQ(w.desktop->scripting().scripts().filter("set favorited of current track to true").size(), 2);
}

TEST(MediaPlaybackServiceTest, PlayOrPauseOfAPlayingPlayerPauses)
{
    World w;
    w.players.setPlayer(player("org.example.Tunes", "Song", "Singer", true));
    test::runUntilIdle();
    w.media.playOrPause(current);
    // With a known state the command is a toggle, whereas the table above shows "play" being sent
    // when no state is known.
    EXPECT_EQ(w.lastCommand().value("command").toString(), "togglePlayPause");
    EXPECT_FALSE(w.media.currentState()->isPlaying);
}

// --- Lyrics -----------------------------------------------------------------------

struct LyricsWorld : World {
    test::RoutedHttpStub stub;
    LyricsWorld()
    {
        // The base part has been built by now, so the service already exists and has to pick up an
        // address stored after its creation.
        UserDefaults::standard().set(QStringLiteral("palvo.lyricsServiceAddress"), PlistValue(stub.address().toString()));
    }
    void play(const QString& title, const QString& artist)
    {
        players.setPlayer(player("org.example.Tunes", title, artist));
        test::runUntilIdle();
    }
    // Call it after a lookup was started for the current track: any kind other than loading ends
    // the wait. The key is taken once, so the wait stays with one track, and it is dereferenced,
    // so a current track is required.
    LyricsLoadState waitForLyrics()
    {
        const QString key = *media.trackKey(current);
        EXPECT_TRUE(test::processUntil([&] { return media.lyricsByTrackKey().get().value(key).kind != LyricsLoadState::Kind::loading; },
            [] { test::runUntilIdle(); }));
        return media.lyricsByTrackKey().get().value(key);
    }
};

TEST(MediaLyricsTest, ExactLookupHeadersAndKey)
{
    LyricsWorld w;
    w.stub.respond("/api/get", 200, R"({"id": 1, "plainLyrics": "  Hello\nWorld \n", "syncedLyrics": "[00:01.00]Hello\n[00:02.00]World"})");
    w.play("A+B & C", "Singer");
    EXPECT_TRUE(w.media.canLoadLyrics(current));
    EXPECT_EQ(w.media.trackKey(current), "org.example.Tunes|A+B & C|Singer|Album");
    w.media.loadLyricsIfNeeded(current);
    // The loading state is published within the call, before any reply. Later checks rely on this:
    // a kind that is not loading right after a call means no lookup was started.
    EXPECT_EQ(w.media.lyricsByTrackKey().get().value(*w.media.trackKey(current)).kind, LyricsLoadState::Kind::loading);
    w.media.loadLyricsIfNeeded(current); // already loading: nothing more
    const LyricsLoadState state = w.waitForLyrics();
    ASSERT_EQ(state.kind, LyricsLoadState::Kind::loaded);
    // Blank space at both ends is trimmed, the line break inside stays.
    EXPECT_EQ(state.content.plain, "Hello\nWorld");
    EXPECT_EQ(state.content.lines, (QList<SyncedLyricsLine> { { 1, "Hello" }, { 2, "World" } }));
    // A single request proves that the second call, made while loading, started nothing.
    ASSERT_EQ(w.stub.requests().size(), 1);
    // The duration 179.5 is sent as 180, and the +, the spaces and the & of the title are
    // percent-encoded.
    EXPECT_EQ(w.stub.requestLines()[0], "GET /api/get?track_name=A%2BB%20%26%20C&artist_name=Singer&album_name=Album&duration=180 HTTP/1.1");
    EXPECT_TRUE(w.stub.requests()[0].contains("User-Agent: Palvo/1.0 (lyrics fetcher)"));

    // Loaded: never looked up again.
    w.media.loadLyricsIfNeeded(current);
    EXPECT_EQ(w.media.lyricsByTrackKey().get().value(*w.media.trackKey(current)).kind, LyricsLoadState::Kind::loaded);
}

TEST(MediaLyricsTest, NotFoundThenSearchThenUnavailable)
{
    // Entries are tried in order and blank ones are passed over. The first with content wins, so
    // "later" is not reached, and a search body that is not JSON ends as unavailable.
    const struct {
        const char* label;
        QByteArray searchBody;
        LyricsLoadState::Kind kind;
        const char* plain;
    } cases[] = {
        { "empty search", "[]", LyricsLoadState::Kind::unavailable, "" },
        { "instrumental wins", R"([{"plainLyrics": "   \n"}, {"instrumental": true, "plainLyrics": "la"}, {"plainLyrics": "later"}])", LyricsLoadState::Kind::loaded,
            "♪ Instrumental ♪" },
        { "first entry with content", R"([{"plainLyrics": " \n "}, {"syncedLyrics": "[00:03]Only\n[00:01]First"}])", LyricsLoadState::Kind::loaded,
            "First\nOnly" },
        { "broken search", "{", LyricsLoadState::Kind::unavailable, "" },
    };
    LyricsWorld w;
    for (const auto& c : cases) {
        // The stub's log grows through all cases, so each case looks at the requests added since
        // this point.
        const qsizetype before = w.stub.requestLines().size();
        w.stub.respond("/api/get", 404, R"({"message": "not found"})");
        w.stub.respond("/api/search", 200, c.searchBody);
        // A title of its own per case: the service and its cache live through the test.
        const QString title = QString::fromLatin1(c.label).replace(' ', '-');
        w.players.setPlayer(player("org.example.Tunes", title, "Singer"));
        SimMediaRemote::Player p = *w.players.player("org.example.Tunes");
        p.tracks[0].album.clear();
        // Rounds to 0. The changed copy replaces the player before the loop turns, ahead of the
        // lookup.
        p.tracks[0].duration = 0.4;
        w.players.setPlayer(p);
        test::runUntilIdle();
        w.media.loadLyricsIfNeeded(current);
        const LyricsLoadState state = w.waitForLyrics();
        EXPECT_EQ(state.kind, c.kind) << c.label;
        EXPECT_EQ(state.content.plain, QString::fromUtf8(c.plain)) << c.label;
        // Has to stop the case when it fails, because the next checks index the log at before and
        // before + 1.
        ASSERT_EQ(w.stub.requestLines().size() - before, 2) << c.label;
        // No album and a duration that rounds to 0 are left out.
        EXPECT_EQ(w.stub.requestLines()[before], "GET /api/get?track_name=" + title.toUtf8() + "&artist_name=Singer HTTP/1.1") << c.label;
        EXPECT_EQ(w.stub.requestLines()[before + 1], "GET /api/search?track_name=" + title.toUtf8() + "&artist_name=Singer HTTP/1.1") << c.label;
    }
}

TEST(MediaLyricsTest, NoAnswerAtAllIsRetriedAFewTimes)
{
    // A port where nobody listens: every request fails without an HTTP answer.
    quint16 closedPort = 0;
    {
        // Listening without a port number lets the system choose a free one. Leaving the block
        // closes the socket, so the number has to be read inside it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    World w;
    UserDefaults::standard().set(QStringLiteral("palvo.lyricsServiceAddress"), PlistValue(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
    w.players.setPlayer(player("org.example.Tunes", "Song", "Singer"));
    test::runUntilIdle();
    const QString key = *w.media.trackKey(current);
    auto kind = [&] { return w.media.lyricsByTrackKey().get().value(key).kind; };
    int lookups = 0;
    // The limit shows only if there are more rounds than 1 + lyricsRetryLimit; a limit of 5 or
    // more would need more than these six.
    for (int round = 0; round < 6; ++round) {
        w.media.loadLyricsIfNeeded(current);
        // Loading right after the call marks a round that really started a lookup. Once the
        // retries are used up, the kind stays unavailable and the round is not counted.
        if (kind() == LyricsLoadState::Kind::loading) {
            ++lookups;
            ASSERT_TRUE(test::processUntil([&] { return kind() != LyricsLoadState::Kind::loading; }));
            EXPECT_EQ(kind(), LyricsLoadState::Kind::unavailable);
        }
        // Too soon: nothing.
        w.media.loadLyricsIfNeeded(current);
        EXPECT_EQ(kind(), LyricsLoadState::Kind::unavailable);
        test::advance(MediaPlaybackService::lyricsRetryInterval);
    }
    // The first lookup is not a retry, hence the 1.
    EXPECT_EQ(lookups, 1 + MediaPlaybackService::lyricsRetryLimit);
}

TEST(MediaLyricsTest, NotFoundIsFinal)
{
    LyricsWorld other;
    other.stub.respond("/api/get", 404, "{}");
    other.stub.respond("/api/search", 200, "[]");
    other.play("Other", "Singer");
    other.media.loadLyricsIfNeeded(current);
    EXPECT_EQ(other.waitForLyrics().kind, LyricsLoadState::Kind::unavailable);
    // Twice the interval rules out that the call below is refused for coming too soon. What counts
    // is that the service answered: a 404 and an empty search are final, while no answer at all is
    // retried.
    test::advance(MediaPlaybackService::lyricsRetryInterval * 2);
    other.media.loadLyricsIfNeeded(current);
    EXPECT_EQ(other.media.lyricsByTrackKey().get().value(*other.media.trackKey(current)).kind, LyricsLoadState::Kind::unavailable);
}

TEST(MediaLyricsTest, NeedsTitleAndArtist)
{
    World w;
    w.players.setPlayer(player("org.example.Tunes", "Song", ""));
    test::runUntilIdle();
    EXPECT_FALSE(w.media.canLoadLyrics(current));
    // A track without an artist still has a key, with an empty part between the bars, so having a
    // key does not mean that lyrics can be loaded.
    EXPECT_EQ(w.media.trackKey(current), "org.example.Tunes|Song||Album");
    w.media.loadLyricsIfNeeded(current);
    // A refused call leaves no entry at all, not even an unavailable one.
    EXPECT_TRUE(w.media.lyricsByTrackKey().get().isEmpty());
}

} // namespace

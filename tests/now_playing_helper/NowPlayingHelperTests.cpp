/*
 * Runs the now-playing helper as a real child process against a fake player on the session bus,
 * and checks the lines it writes and the commands that reach the player. Helper collects the
 * output while processUntil keeps events flowing, so the fake player can answer from the same
 * thread. One test calls the reading functions directly, without a bus, and the last one goes
 * through Palvo's own media service instead of raw lines.
 */
#include "tests/now_playing_helper/FakeMprisPlayer.h"

#include "platform/Platform.h"
#include "platform/linux/LinuxMediaRemote.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "widget_data/MediaPlaybackService.h"
#include "widget_data/MediaRemoteHelperProcess.h"
#include "widget_data/now_playing_helper/MprisWatcher.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace palvo;

namespace {

const QString helperPath = QStringLiteral(PALVO_NOW_PLAYING_HELPER);
const QString current = QString::fromLatin1(MediaPlaybackService::currentPlayerOwner);

using test::processUntil;

// Metadata in the form MPRIS uses: the length is in microseconds, so 180'000'000 reads back as 180
// seconds. The track id is an object path because SetPosition takes one.
QVariantMap track(const QString& title, const QStringList& artists, const QString& artUrl = {})
{
    QVariantMap metadata { { "xesam:title", title }, { "xesam:artist", artists }, { "xesam:album", "Album" },
        { "mpris:length", qlonglong(180'000'000) }, { "mpris:trackid", QVariant::fromValue(QDBusObjectPath("/track/1")) } };
    if (!artUrl.isEmpty())
        metadata.insert("mpris:artUrl", artUrl);
    return metadata;
}

// The helper program with its output cut into lines.
struct Helper {
    QProcess process;
    QList<QByteArray> lines;
    QByteArray partial;

    Helper()
    {
        // Output arrives in arbitrary chunks, so the unfinished tail waits in partial. If "nu"
        // comes first and "ll" with its newline next, lines gets a single "null"; two lines in one
        // chunk are both taken by the loop.
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            partial += process.readAllStandardOutput();
            qsizetype feed;
            while ((feed = partial.indexOf('\n')) >= 0) {
                lines << partial.left(feed);
                partial.remove(0, feed + 1);
            }
        });
        process.start(helperPath, { "stream" });
    }
    ~Helper()
    {
        process.closeWriteChannel(); // the helper ends when its input closes
        if (!process.waitForFinished(5000))
            process.kill();
    }
    // An index out of range gives an empty object, since value() then returns an empty line.
    QJsonObject payload(qsizetype index) const { return QJsonDocument::fromJson(lines.value(index)).object().value("payload").toObject(); }
    bool waitForLine(const std::function<bool(const QByteArray&)>& matches)
    {
        // Each wait starts again from the first line, so it also succeeds on a line that came
        // earlier; waiting for something new needs a text that has not appeared yet. Within one
        // wait, seen keeps a rejected line from being tested twice.
        qsizetype seen = 0;
        return processUntil([&] {
            for (; seen < lines.size(); ++seen)
                if (matches(lines[seen]))
                    return true;
            return false;
        });
    }
};

class NowPlayingHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    }
};

TEST(MprisReading, RecordedValues)
{
    // Metadata as a player sends it inside a D-Bus argument.
    EXPECT_EQ(now_playing::playerIdentifier("org.mpris.MediaPlayer2.vlc.instance123", ""), "vlc");
    // The desktop entry wins when there is one; without it the bus name is used, less the MPRIS
    // prefix and the instance suffix.
    EXPECT_EQ(now_playing::playerIdentifier("org.mpris.MediaPlayer2.spotify", "spotify-client"), "spotify-client");
    now_playing::PlayerState player;
    player.identifier = "vlc";
    player.metadata = { { "xesam:title", "T" }, { "xesam:artist", QStringList { "A", "B" } }, { "mpris:length", qlonglong(2'500'000) } };
    player.playbackStatus = "Playing";
    player.positionMicroseconds = 1'000'000;
    const QJsonObject payload = QJsonDocument::fromJson(now_playing::payloadLine(player)).object().value("payload").toObject();
    EXPECT_EQ(payload.value("artist").toString(), "A, B");
    EXPECT_EQ(payload.value("duration").toDouble(), 2.5);
    EXPECT_EQ(payload.value("elapsedTime").toDouble(), 1.0);
    EXPECT_TRUE(payload.value("playing").toBool());
    EXPECT_FALSE(payload.contains("artworkData"));
    // Its line reads back through Palvo's own decoder.
    const auto snapshot = media_remote::decodeSnapshot(now_playing::payloadLine(player));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->payload.title, "T");

    // Status and position are still set, yet the payload shrinks to the identifier once the
    // metadata is empty.
    player.metadata.clear();
    EXPECT_FALSE(now_playing::hasContent(player));
    EXPECT_EQ(QJsonDocument::fromJson(now_playing::payloadLine(player)).object().value("payload").toObject().keys(), QStringList { "bundleIdentifier" });
}

TEST_F(NowPlayingHelper, LinesFollowThePlayerAndCommandsReachIt)
{
    test::FakeMprisPlayer player("org.mpris.MediaPlayer2.palvotest", "palvo-test-player");
    ASSERT_TRUE(player.isRegistered());
    // Set directly, with no signal: the helper has not started and must read this as the player's
    // present state.
    player.metadata = track("First", { "Singer" });

    Helper helper;
    ASSERT_TRUE(helper.waitForLine([](const QByteArray& line) { return line.contains("\"First\""); }));
    QJsonObject payload = QJsonDocument::fromJson(helper.lines.last()).object().value("payload").toObject();
    EXPECT_EQ(payload.value("bundleIdentifier").toString(), "palvo-test-player");
    EXPECT_EQ(payload.value("duration").toDouble(), 180);
    EXPECT_FALSE(payload.value("playing").toBool());

    player.setMetadata(track("Second", { "Other" }));
    ASSERT_TRUE(helper.waitForLine([](const QByteArray& line) { return line.contains("\"Second\""); }));

    // A full round trip: the helper calls PlayPause, the fake turns to "Playing" and sends its
    // signal, and the helper writes a new line for it.
    helper.process.write("{\"command\": \"togglePlayPause\", \"player\": \"palvo-test-player\"}\n");
    ASSERT_TRUE(helper.waitForLine([](const QByteArray& line) { return line.contains("\"playing\":true"); }));
    EXPECT_EQ(player.calls, QStringList { "PlayPause" });

    // Three commands in one write must be split at the newlines. The seek is given in seconds and
    // arrives as 12.5 times 1,000,000 = 12500000 microseconds, with the current track id; the
    // unknown command has no place in the expected calls.
    helper.process.write("{\"command\": \"seek\", \"position\": 12.5}\n{\"command\": \"nextTrack\"}\n{\"command\": \"bogus\"}\n");
    ASSERT_TRUE(processUntil([&] { return player.calls.size() >= 3; }));
    EXPECT_EQ(player.calls.mid(1), (QStringList { "SetPosition /track/1 12500000", "Next" }));

    // The player quits: nothing plays anywhere.
    player.quit();
    ASSERT_TRUE(helper.waitForLine([](const QByteArray& line) { return line == "null"; }));
}

TEST_F(NowPlayingHelper, ArtworkThatIsNoRegularFileIsLeftOutAndTheLinesGoOn)
{
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // helper that simply opened the cover would never write this track's line.
    const QString pipe = test::makeNamedPipe(test::temporaryFolder() + "/cover.png");
    const QString cover = test::writeFile(test::temporaryFolder() + "/real.png", QByteArray("\x89PNG real", 9));
    test::FakeMprisPlayer player("org.mpris.MediaPlayer2.palvotest3", "palvo-test-player");
    ASSERT_TRUE(player.isRegistered());
    player.metadata = track("Piped", { "Singer" }, QUrl::fromLocalFile(pipe).toString());

    Helper helper;
    ASSERT_TRUE(helper.waitForLine([](const QByteArray& line) { return line.contains("\"Piped\""); })) << "the pipe held nothing up";
    EXPECT_FALSE(helper.payload(helper.lines.size() - 1).contains("artworkData"));

    player.setMetadata(track("Covered", { "Singer" }, QUrl::fromLocalFile(cover).toString()));
    ASSERT_TRUE(helper.waitForLine([](const QByteArray& line) { return line.contains("\"Covered\""); }));
    EXPECT_EQ(QByteArray::fromBase64(helper.payload(helper.lines.size() - 1).value("artworkData").toString().toLatin1()), QByteArray("\x89PNG real", 9));
}

TEST_F(NowPlayingHelper, EndsWithItsParent)
{
    // A shell starts the helper with an input that stays open, then is killed.
    QProcess shell;
    // The sleep keeps the helper's input open, so the end of that input cannot be what stops it.
    // $! is the pid of the pipeline's last process, and wait keeps the shell alive as the parent
    // until the test kills it.
    shell.start("/bin/sh", { "-c", QStringLiteral("sleep 60 | '%1' stream & echo $!; wait").arg(helperPath) });
    // Its pid, and its first line (it is past its start) come on the shell's output.
    pid_t helperPid = 0;
    bool helperStarted = false;
    ASSERT_TRUE(processUntil([&] {
        // The pid and the "null" line come from two processes and may arrive in either order, so
        // both are gathered before going on.
        while (shell.canReadLine()) {
            const QByteArray line = shell.readLine().trimmed();
            if (line == "null")
                helperStarted = true;
            else if (line.toInt() > 0)
                helperPid = line.toInt();
        }
        return helperPid > 0 && helperStarted;
    }));
    // The pipeline's last process is the helper; it runs until its parent goes.
    EXPECT_EQ(::kill(helperPid, 0), 0);
    // This sends SIGKILL, which leaves the shell no chance to stop its children itself.
    shell.kill();
    shell.waitForFinished(5000);
    // Gone, or a zombie that nobody reaps (a container's first process may not).
    auto ended = [helperPid] {
        QFile status(QStringLiteral("/proc/%1/stat").arg(helperPid));
        if (!status.open(QIODevice::ReadOnly))
            return true;
        const QByteArray stat = status.readAll();
        // The command name in parentheses may itself hold spaces or parentheses, so the state is
        // found from the last closing one: in "42 (a) b) Z 1" the character two places past it is
        // "Z".
        return stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
    };
    EXPECT_TRUE(processUntil(ended));
}

TEST_F(NowPlayingHelper, PalvoFollowsARealPlayer)
{
    const QString artPath = test::temporaryFolder() + "/cover.png";
    QFile art(artPath);
    ASSERT_TRUE(art.open(QIODevice::WriteOnly));
    art.write(QByteArray("\x89PNG fake cover", 15));
    art.close();

    test::FakeMprisPlayer player("org.mpris.MediaPlayer2.palvotest2", "palvo-test-player");
    player.metadata = track("Live", { "Band" }, QUrl::fromLocalFile(artPath).toString());
    Platform::install<MediaRemote>(std::make_shared<LinuxMediaRemote>(helperPath));
    MediaPlaybackService& media = MediaPlaybackService::shared();

    ASSERT_TRUE(processUntil([&] { return media.currentState() && media.currentState()->title == "Live"; }));
    auto state = *media.currentState();
    EXPECT_EQ(state.bundleIdentifier, "palvo-test-player");
    EXPECT_EQ(state.artist, "Band");
    EXPECT_EQ(state.artworkData, QByteArray("\x89PNG fake cover", 15));
    EXPECT_FALSE(state.isPlaying);

    media.togglePlayPause(current);
    ASSERT_TRUE(processUntil([&] { return player.calls.contains("PlayPause"); }));
    // The fake records the call before its status changes, and the service learns of the change
    // later still through the helper, so both ends are waited for.
    ASSERT_TRUE(processUntil([&] { return player.playbackStatus == "Playing" && media.currentState() && media.currentState()->isPlaying; }));
    media.nextTrack(current);
    ASSERT_TRUE(processUntil([&] { return player.calls.contains("Next"); }));

    player.quit();
    ASSERT_TRUE(processUntil([&] { return !media.currentState(); }));
}

} // namespace

/*
 * Follows the helper's output from raw bytes to player states, one layer at a time. The decoder
 * reads one strict JSON line; the helper object cuts reads of any size into lines and looks after
 * the process; the bridge merges each snapshot into what it knows of that player and reports a
 * state. The line tests push bytes in directly with no process running, while the process tests
 * use a simulated player source. A null line means that nothing plays: the decoder gives no value
 * for it, so the helper object recognises it itself and passes on an empty optional.
 */
#include "widget_data/MediaRemoteBridge.h"
#include "widget_data/MediaRemoteHelperProcess.h"

#include "foundation/Log.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimMediaRemote.h"
#include "platform/sim/SimScripting.h"
#include "tests/support/TestWorld.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

const QString helperCategory = QStringLiteral("MediaRemoteHelper");

// A helper object whose decoded lines are collected.
struct Reader {
    MediaRemoteHelperProcess helper;
    // A null line is stored as an empty entry, while a line that cannot be decoded adds none, so
    // the size and the entries together tell the two apart.
    QList<std::optional<MediaRemoteSnapshot>> snapshots;
    Reader()
    {
        // The callback keeps the address of this object, so a Reader has to stay where it was
        // built.
        helper.onSnapshot = [this](const std::optional<MediaRemoteSnapshot>& s) { snapshots.append(s); };
    }
};

TEST(MediaRemoteLines, DecodeTable)
{
    // A payload object is required, and a known field must have its type. Unknown fields are
    // skipped but still have to be valid JSON, as in [1 2]. Numbers must be finite: 1e999
    // overflows a double and is refused, while 1e308 still fits. The sign is not judged here:
    // -0.5e+2, which is -50, decodes as a duration.
    const struct {
        const char* line;
        bool decodes;
    } cases[] = {
        { R"({"payload": {}})", true },
        { R"({"type": "data", "diff": true, "payload": {"title": "A", "elapsedTime": 3.5}})", true },
        { R"({"payload": {"title": null, "playing": null}})", true }, // null counts as missing
        { R"({"payload": {"title": "A"}, "extra": [1, 2], "more": {"x": 1}})", true },
        { R"({})", false }, // no payload
        { R"({"payload": {"playing": "yes"}})", false },
        { R"({"payload": {"duration": "12"}})", false },
        { R"({"payload": {"title": 5}})", false },
        { R"({"diff": "true", "payload": {}})", false },
        { R"({"payload": []})", false },
        { R"([{"payload": {}}])", false },
        { "null", false },
        { "{\"payload\": {\"title\": \"A\"}", false },
        { R"({"payload": {"title": "A", "duration": 1e999}})", false }, // reads as infinity
        { R"({"payload": {"title": "A", "elapsedTime": -1e999}})", false },
        { R"({"payload": {"title": "A", "duration": 1e308}})", true },
        // Strict JSON, read without a document.
        { " {\"payload\":{}} \r\n\t", true },
        { R"({"payload": {}} x)", false },
        { R"({"payload": {},})", false },
        { R"({"payload": {"title": "A",}})", false },
        { "\xEF\xBB\xBF{\"payload\": {}}", false }, // byte order mark
        { R"({"payload": {"duration": 01}})", false },
        { R"({"payload": {"duration": 1.}})", false },
        { R"({"payload": {"duration": .5}})", false },
        { R"({"payload": {"duration": +1}})", false },
        { R"({"payload": {"duration": -0.5e+2}})", true },
        { R"({"payload": {"playing": tru}})", false },
        { R"({"payload": {"title": "\q"}})", false },
        { R"({"payload": {"title": "\ud83d"}})", false }, // lone surrogate
        { R"({"payload": {"title": "\ude00\ud83d"}})", false },
        { "{\"payload\": {\"title\": \"\xC3\"}}", false }, // cut UTF-8
        { "{\"payload\": {\"title\": \"\xC0\xAF\"}}", false }, // overlong
        { "{\"payload\": {\"title\": \"\xED\xA0\x80\"}}", false }, // encoded surrogate
        { "{\"payload\": {\"title\": \"a\tb\"}}", false }, // raw control character
        { R"({"payload": {"x": [[[[{"y": [1, "2", null, true]}]]]]}})", true },
        { R"({"payload": {"x": [1 2]}})", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(media_remote::decodeSnapshot(c.line).has_value(), c.decodes) << c.line;

    // The fields get real values because one left unset would compare equal after the round trip
    // even if encoding had lost it.
    const auto decoded = media_remote::decodeSnapshot(R"({"diff": true, "payload": {"bundleIdentifier": "vlc", "parentApplicationBundleIdentifier": "app",
        "title": "T", "artist": "Ar", "album": "Al", "duration": 200, "elapsedTime": 1.5, "playing": true, "artworkData": "AAEC",
        "artworkMimeType": "image/png", "timestamp": "now"}})");
    ASSERT_TRUE(decoded);
    // Compares decoded values and not text, so encoding is free to order and space the keys
    // differently.
    EXPECT_EQ(media_remote::decodeSnapshot(media_remote::encodeSnapshot(*decoded)), decoded); // every field survives the round trip
    EXPECT_EQ(decoded->payload.parentApplicationBundleIdentifier, "app");
    EXPECT_EQ(decoded->payload.duration, 200);
    EXPECT_EQ(decoded->payload.playing, true);

    // Escapes and characters beyond ASCII, and a key given twice counts with its last value.
    const auto texts = media_remote::decodeSnapshot("{\"payload\": {\"title\": \"caf\xC3\xA9 \\u00e9\\ud83d\\ude00 \\\"\\\\\\/\\n\", "
                                                    "\"artist\": \"Old\", \"artist\": null, \"album\": \"A\", \"album\": \"B\"}, \"type\": \"data\"}");
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->payload.title, QString::fromUtf8("caf\xC3\xA9 \xC3\xA9\xF0\x9F\x98\x80 \"\\/\n"));
    // The last value counts even when it is null: it takes back "Old" instead of being passed
    // over.
    EXPECT_FALSE(texts->payload.artist);
    EXPECT_EQ(texts->payload.album, "B");
    EXPECT_EQ(texts->type, "data");
    const auto replaced = media_remote::decodeSnapshot(R"({"payload": {"artist": "X"}, "payload": {"title": "T"}})");
    ASSERT_TRUE(replaced);
    // A second payload replaces the first as a whole. Merging the two would have kept the artist
    // X.
    EXPECT_FALSE(replaced->payload.artist);
    EXPECT_EQ(replaced->payload.title, "T");
    // The 300 brackets are balanced and legal JSON, so depth alone is the reason for refusal. The
    // table accepts a few levels; an unlimited depth would let the input decide how much stack a
    // recursive reader uses.
    QByteArray deep(300, '[');
    deep += QByteArray(300, ']');
    EXPECT_FALSE(media_remote::decodeSnapshot("{\"payload\": {\"x\": " + deep + "}}")); // bounded nesting
}

TEST(MediaRemoteLines, CutIntoLinesInOrder)
{
    LogCapture logs;
    Reader reader;
    // The read ends inside a string. The finished line is delivered at once, and the rest waits in
    // the buffer for its line feed.
    reader.helper.drainOutput("{\"payload\": {\"title\": \"one\"}}\n{\"payload\": {\"title\": \"tw");
    ASSERT_EQ(reader.snapshots.size(), 1);
    EXPECT_EQ(reader.snapshots[0]->payload.title, "one");
    EXPECT_GT(reader.helper.bufferedBytes(), 0);
    reader.helper.drainOutput("o\"}}\n\n\n\nnull\n{}\n{\"payload\": {\"playing\": \"no\"}}\n{\"payload\": {\"title\": \"three\"}}\n");
    // Four in all: "one", "two" joined from "tw" and "o", the null line, and "three". The two
    // undecodable lines add nothing and do not stop what follows.
    ASSERT_EQ(reader.snapshots.size(), 4);
    EXPECT_EQ(reader.snapshots[1]->payload.title, "two");
    EXPECT_FALSE(reader.snapshots[2]); // the null line
    // ...and the line after the two undecodable ones still arrives.
    EXPECT_EQ(reader.snapshots[3]->payload.title, "three");
    EXPECT_EQ(reader.helper.bufferedBytes(), 0);
    reader.helper.drainOutput("{\"payload\": {\"title\": \"four\"}}\n");
    ASSERT_EQ(reader.snapshots.size(), 5);
    EXPECT_EQ(reader.snapshots[4]->payload.title, "four");

    const QStringList messages = logs.messages(helperCategory);
    EXPECT_TRUE(messages.contains("Failed to decode helper line: {}"));
    EXPECT_TRUE(messages.contains("Failed to decode helper line: {\"payload\": {\"playing\": \"no\"}}"));
    EXPECT_TRUE(messages.contains("Decoded helper null snapshot"));
    // The text ends after "for " because these payloads name no player.
    EXPECT_TRUE(messages.contains("Decoded helper snapshot for "));
    EXPECT_EQ(messages.count("Helper raw line: "), 0); // empty lines are skipped silently
    // One, two, null, {}, the wrongly typed one, three and four make seven; the raw line is logged
    // before decoding, so failures count as well.
    EXPECT_EQ(messages.filter("Helper raw line:").size(), 7);
}

TEST(MediaRemoteLines, BufferIsBounded)
{
    LogCapture logs;
    Reader reader;
    const QByteArray chunk(1024 * 1024, 'x');
    // Twenty chunks of 1 MiB without a line feed; the total has to stay above maximumLineBytes, or
    // nothing would be dropped.
    for (int i = 0; i < 20; ++i)
        reader.helper.drainOutput(chunk);
    EXPECT_LE(reader.helper.bufferedBytes(), MediaRemoteHelperProcess::maximumLineBytes);
    EXPECT_TRUE(logs.messages(helperCategory).contains(QStringLiteral("Dropped a helper line longer than %1 bytes").arg(MediaRemoteHelperProcess::maximumLineBytes)));
    // The rest of the overlong line is dropped up to its line feed; the next line counts.
    reader.helper.drainOutput(chunk + "\n{\"payload\": {\"title\": \"after\"}}\n");
    // A single snapshot: no part of the overlong line is delivered, neither its start nor the tail
    // that came with this last read.
    ASSERT_EQ(reader.snapshots.size(), 1);
    EXPECT_EQ(reader.snapshots[0]->payload.title, "after");
}

TEST(MediaRemoteLines, SameLinesWhateverTheReadSizes)
{
    // A bound of 25 bytes: the 25-byte line stays, the 26-byte ones go whole, whether
    // they arrive in one read or cut across several.
    const QByteArray kept = R"({"payload":{"title":"A"}})"; // 25 bytes
    const QByteArray tooLong = R"({"payload":{"title":"AB"}})";
    ASSERT_EQ(kept.size(), 25);
    // The lines are 25, 26, 0, 4, 52 and 25 bytes long, followed by 15 bytes without an end. The
    // limit counts the text without its line feed, so exactly 25 passes.
    const QByteArray stream = kept + "\n" + tooLong + "\n\nnull\n" + tooLong + tooLong + "\n" + kept + "\n{\"payload\":{\"ti";
    // The sizes cut around the limit (25, 26, 27), within every longer line (1, 3), and not at
    // all: 1000 takes the whole stream in one read.
    for (qsizetype readSize : { 1, 3, 25, 26, 27, 60, 1000 }) {
        LogCapture logs;
        // A new object for each size, so no leftover from the size before can complete a line.
        MediaRemoteHelperProcess helper(25);
        QStringList seen;
        helper.onSnapshot = [&seen](const std::optional<MediaRemoteSnapshot>& s) { seen << (s ? s->payload.title.value_or("-") : "null"); };
        for (qsizetype at = 0; at < stream.size(); at += readSize) {
            helper.drainOutput(stream.mid(at, readSize));
            // Has to hold after each read, also when one read brings more than the limit allows.
            EXPECT_LE(helper.bufferedBytes(), 25) << readSize;
        }
        // An overlong line that got through would show up here as "AB".
        EXPECT_EQ(seen, (QStringList { "A", "null", "A" })) << readSize;
        EXPECT_EQ(helper.bufferedBytes(), 15) << readSize; // the unended last line waits
        // The 52-byte line is more than twice the limit but is reported once, which with the
        // 26-byte line makes two.
        EXPECT_EQ(logs.messages(helperCategory).count("Dropped a helper line longer than 25 bytes"), 2) << readSize;
    }
}

TEST(MediaRemoteHelper, StartsOnceRestartsAfterDeathAndLogs)
{
    // Shared with the platform, so the test can steer the same players the helper object talks to.
    auto players = std::make_shared<SimMediaRemote>();
    Platform::install<MediaRemote>(players);
    LogCapture logs;
    Reader reader;

    reader.helper.startIfNeeded();
    EXPECT_TRUE(reader.helper.isRunning());
    reader.helper.startIfNeeded();
    EXPECT_EQ(players->launchCount(), 1);
    // The whole list is compared, so the order counts: each launch first stops what was there,
    // even the first time, and the output reader is installed before success is logged.
    EXPECT_EQ(logs.messages(helperCategory),
        (QStringList { "startIfNeeded beginning helper launch", "Stopping helper process", "Using bundled MediaRemote adapter",
            "Launching helper executable: /sim/palvo-now-playing", "Installing output reader", "Helper process launched successfully",
            "startIfNeeded skipped; helper already running" }));

    // Both changes are made before the loop turns, yet each gives its own snapshot in order; the
    // later one does not swallow the earlier.
    players->setPlayer({ "vlc", { { "Song", "Singer", "", 10, {} } }, 0, 0, true });
    players->removePlayer("vlc");
    test::runUntilIdle();
    ASSERT_EQ(reader.snapshots.size(), 2); // the player, then nothing plays anywhere
    EXPECT_EQ(reader.snapshots[0]->payload.title, "Song");
    EXPECT_FALSE(reader.snapshots[1]);

    players->killHelper();
    // The end of the process is delivered through the loop; the helper object clears its state and
    // logs the end when it arrives.
    test::runUntilIdle();
    EXPECT_FALSE(reader.helper.isRunning());
    EXPECT_TRUE(logs.messages(helperCategory).contains("Helper terminated"));
    reader.helper.startIfNeeded();
    EXPECT_TRUE(reader.helper.isRunning());
    EXPECT_EQ(players->launchCount(), 2);

    // The end of a helper that is no longer current leaves the new one alone: the old
    // one's end is still on its way when the new one starts.
    players->killHelper();
    // Started before the loop has delivered the death, so the running check has to notice by
    // itself that the old process is gone; otherwise this call would be skipped and the count
    // would stay at 2.
    reader.helper.startIfNeeded();
    EXPECT_EQ(players->launchCount(), 3);
    // Delivers the old helper's end now. The handler has to check which process ended, or it would
    // clear the new one.
    test::runUntilIdle();
    EXPECT_TRUE(reader.helper.isRunning());
    // A successful write shows that the new helper's input is still connected, beyond what the
    // running flag says.
    EXPECT_TRUE(reader.helper.writeCommand("{\"command\": \"play\"}"));
}

TEST(MediaRemoteHelper, MissingOrFailingHelper)
{
    LogCapture logs;
    Reader reader;
    reader.helper.startIfNeeded(); // nothing installed at all
    EXPECT_TRUE(logs.messages(helperCategory).contains("Failed to resolve helper launch configuration"));

    auto players = std::make_shared<SimMediaRemote>();
    Platform::install<MediaRemote>(players);
    // Players are installed but offer no helper, which ends in the same message as having no
    // players at all.
    players->setHelperAvailable(false);
    logs.clear();
    reader.helper.startIfNeeded();
    EXPECT_TRUE(logs.messages(helperCategory).contains("Failed to resolve helper launch configuration"));

    players->setHelperAvailable(true);
    players->setLaunchFailure(QStringLiteral("No such file or directory"));
    // The log is emptied before each attempt, so a message from an earlier one cannot satisfy the
    // checks.
    logs.clear();
    reader.helper.startIfNeeded();
    EXPECT_FALSE(reader.helper.isRunning());
    const QStringList messages = logs.messages(helperCategory);
    EXPECT_TRUE(messages.contains("Helper process failed to launch: No such file or directory"));
    // A failed launch cleans up as its last step, which leaves the object ready for the next
    // start.
    EXPECT_EQ(messages.last(), "Stopping helper process");
    // Without a helper the write reports failure to the caller and does not queue the command.
    EXPECT_FALSE(reader.helper.writeCommand("{}"));

    // Tried again at the next start.
    players->setLaunchFailure(std::nullopt);
    reader.helper.startIfNeeded();
    EXPECT_TRUE(reader.helper.isRunning());
}

TEST(MediaRemoteHelper, EndsTheHelperWhenItGoes)
{
    auto players = std::make_shared<SimMediaRemote>();
    Platform::install<MediaRemote>(players);
    {
        // Lives in its own block so that its destructor runs before the last check; the players
        // outlive it and can still be asked.
        MediaRemoteHelperProcess helper;
        helper.startIfNeeded();
        EXPECT_TRUE(players->helperRunning());
    }
    EXPECT_FALSE(players->helperRunning());
}

// --- The bridge -------------------------------------------------------------------

struct BridgeFixture {
    MediaRemoteBridge& bridge = MediaRemoteBridge::shared();
    QList<std::optional<MediaPlaybackState>> reports;
    BridgeFixture()
    {
        bridge.onStateChange = [this](const std::optional<MediaPlaybackState>& s) { reports.append(s); };
    }
    // Puts one line through decoder and bridge and returns the one report it must cause. An empty
    // result means that the bridge reported nothing playing. Lines that cause no report cannot use
    // it, since the count is checked.
    std::optional<MediaPlaybackState> feed(const char* line)
    {
        reports.clear();
        const auto snapshot = media_remote::decodeSnapshot(line);
        // A broken line and "null" both decode to no value, so this keeps a typing error in a test
        // line from passing as a null snapshot.
        EXPECT_TRUE(snapshot || QByteArray(line) == "null") << line;
        bridge.handleSnapshot(snapshot);
        EXPECT_EQ(reports.size(), 1) << line;
        return reports.isEmpty() ? std::nullopt : reports.last();
    }
};

TEST(MediaRemoteBridgeTest, MergeTable)
{
    BridgeFixture f;
    // A full payload, then a diff with only the time keeps everything else.
    auto a = f.feed(R"({"payload": {"bundleIdentifier": "a", "title": "A1", "artist": "X", "album": "Al", "artworkData": "AAEC", "duration": 100}})");
    ASSERT_TRUE(a);
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would already end.
    EXPECT_EQ(a->artworkData, QByteArray("\x00\x01\x02", 3));
    a = f.feed(R"({"diff": true, "payload": {"bundleIdentifier": "a", "elapsedTime": 42}})");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title, "A1");
    EXPECT_EQ(a->album, "Al");
    EXPECT_EQ(a->currentTime, 42);
    EXPECT_EQ(a->duration, 100);
    EXPECT_TRUE(a->artworkData);

    // A diff of another player never seen before does not take over a's track.
    auto b = f.feed(R"({"diff": true, "payload": {"bundleIdentifier": "b", "title": "B1"}})");
    // A diff is laid over the record of its own player. The bridge has none for b, so artist and
    // artwork stay empty although a has both.
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bundleIdentifier, "b");
    EXPECT_EQ(b->title, "B1");
    EXPECT_EQ(b->artist, "");
    EXPECT_FALSE(b->artworkData);

    // A diff that names no player continues the last active one (b).
    b = f.feed(R"({"diff": true, "payload": {"artist": "Y", "playing": true}})");
    // The identifier is missing from the payload, so the diff goes to b, the player named last,
    // and not to a, which is known for longer.
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bundleIdentifier, "b");
    EXPECT_EQ(b->title, "B1");
    EXPECT_TRUE(b->isPlaying);

    // A full payload replaces a's whole.
    a = f.feed(R"({"payload": {"bundleIdentifier": "a", "title": "A2"}})");
    ASSERT_TRUE(a);
    // Without the diff flag, fields left out count as empty and do not keep their earlier values.
    EXPECT_EQ(a->album, "");
    EXPECT_FALSE(a->artworkData);
    a = f.feed(R"({"diff": true, "payload": {"bundleIdentifier": "a", "elapsedTime": 1}})");
    EXPECT_EQ(a->album, ""); // nothing left of the first payload
}

TEST(MediaRemoteBridgeTest, IdentifiersContentAndEmptying)
{
    BridgeFixture f;
    // The parent's identifier goes before the player's own, so "proc" inside "app" is reported as
    // "app". An empty parent does not fall back to "proc" and leaves no player. Artwork alone is
    // enough content for a state.
    const struct {
        const char* line;
        bool present;
        const char* identifier;
    } cases[] = {
        { R"({"payload": {"bundleIdentifier": "proc", "parentApplicationBundleIdentifier": "app", "title": "T"}})", true, "app" },
        { R"({"payload": {"bundleIdentifier": "proc", "parentApplicationBundleIdentifier": "", "title": "T"}})", false, "" },
        { R"({"payload": {"bundleIdentifier": "art", "artworkData": "AAEC"}})", true, "art" },
        { R"({"payload": {"title": "no player"}})", false, "" },
        { "null", false, "" },
    };
    for (const auto& c : cases) {
        const auto state = f.feed(c.line);
        EXPECT_EQ(state.has_value(), c.present) << c.line;
        // Cases that give no state have no identifier to compare, and the optional must not be
        // read for them.
        if (state) {
            EXPECT_EQ(state->bundleIdentifier, c.identifier) << c.line;
        }
    }
    const auto art = f.feed(R"({"payload": {"bundleIdentifier": "art2", "artworkData": "AAEC", "title": ""}})");
    ASSERT_TRUE(art);
    EXPECT_TRUE(art->hasNowPlayingContent());
    EXPECT_TRUE(art->isAvailable);

    // Invalid base64 is no artwork; without a title or artist that is no content. A
    // player never seen before has nothing to empty: no report at all.
    f.reports.clear();
    // Calls the bridge directly, because feed insists on one report and here none may come. The
    // space inside "AA EC" makes the artwork invalid.
    f.bridge.handleSnapshot(media_remote::decodeSnapshot(R"({"payload": {"bundleIdentifier": "new", "artworkData": "AA EC"}})"));
    EXPECT_TRUE(f.reports.isEmpty());

    // A known player that stops showing anything empties only itself.
    const auto emptied = f.feed(R"({"payload": {"bundleIdentifier": "app"}})");
    // The report holds a state, marked as not available, for this one player. An empty report
    // would instead say that nothing plays anywhere.
    ASSERT_TRUE(emptied);
    EXPECT_EQ(emptied->bundleIdentifier, "app");
    EXPECT_FALSE(emptied->isAvailable);
    EXPECT_FALSE(emptied->hasNowPlayingContent());

    EXPECT_EQ(media_remote::decodeArtwork("AAEC"), QByteArray("\x00\x01\x02", 3));
    // Each text breaks one rule: a length that is no multiple of four, padding before the end, a
    // line break, a trailing space, and letters outside the alphabet, four of them so that the
    // length is right.
    for (const char* bad : { "AAE", "AA=C", "AA\nEC", "AAEC ", "éééé" })
        EXPECT_FALSE(media_remote::decodeArtwork(QString::fromUtf8(bad))) << bad;
}

TEST(MediaRemoteBridgeTest, DisplayNamesAndFavourites)
{
    auto desktop = SimDesktopBuilder().installedApp("org.example.Player", "Example Player").installedApp("com.apple.Music", "Music").install();
    BridgeFixture f;
    auto known = f.feed(R"({"payload": {"bundleIdentifier": "org.example.Player", "title": "T"}})");
    EXPECT_EQ(known->displayName, "Example Player");
    EXPECT_FALSE(known->supportsFavorite);
    // An identifier with no installed application serves as its own display name.
    EXPECT_EQ(f.feed(R"({"payload": {"bundleIdentifier": "org.unknown", "title": "T"}})")->displayName, "org.unknown");
    EXPECT_TRUE(desktop->scripting().scripts().isEmpty()); // no query for other players

    // Music: the query runs in the scripting system; its answer marks the same track.
    desktop->scripting().answerNextScript(ScriptRun { true, std::nullopt, QStringLiteral("true") });
    auto music = f.feed(R"({"payload": {"bundleIdentifier": "com.apple.Music", "title": "Song", "artist": "A"}})");
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->supportsFavorite);
    // The track is reported at once without waiting for the script, so the mark starts as false
    // and may be corrected by a second report.
    EXPECT_FALSE(music->isFavorite); // not known yet
    EXPECT_EQ(desktop->scripting().scripts().value(0), media_remote::favoriteQueryScript());
    f.reports.clear();
    test::runUntilIdle();
    // The list was cleared after the first report, so this one comes from the script's answer.
    ASSERT_EQ(f.reports.size(), 1);
    EXPECT_TRUE(f.reports[0]->isFavorite);
    EXPECT_EQ(f.reports[0]->title, "Song");

    // A failing query counts as not a favourite.
    desktop->scripting().answerNextScript(ScriptRun { true, ScriptErrorInfo { -1743, QStringLiteral("denied") }, QString() });
    // The new title makes this another track: the mark of "Song" does not carry over. The failing
    // answer leaves it at false, which is why no second report follows.
    f.feed(R"({"payload": {"bundleIdentifier": "com.apple.Music", "title": "Other", "artist": "A"}})");
    f.reports.clear();
    test::runUntilIdle();
    EXPECT_TRUE(f.reports.isEmpty()); // nothing changed
    EXPECT_FALSE(f.feed(R"({"diff": true, "payload": {"bundleIdentifier": "com.apple.Music", "elapsedTime": 3}})")->isFavorite);
}

TEST(MediaRemoteBridgeTest, ScriptsAndCommandLines)
{
    // A tell block can launch the application, so the running check comes first. The try block
    // swallows errors such as having no current track.
    EXPECT_EQ(media_remote::setFavoriteScript(true),
        "tell application \"Music\"\n    if it is running then\n        try\n            set favorited of current track to true\n        end try\n    end if\nend tell");
    EXPECT_TRUE(media_remote::setFavoriteScript(false).contains("to false\n"));
    EXPECT_EQ(media_remote::favoriteQueryScript().split('\n').size(), 10);
    // Compared byte for byte, so the compact form and the order of the keys are fixed here. A
    // player or position that is not given is left out, not sent as null.
    EXPECT_EQ(media_remote::commandLine(MediaRemoteCommand::seek, "vlc", 12.5), R"({"command":"seek","player":"vlc","position":12.5})");
    EXPECT_EQ(media_remote::commandLine(MediaRemoteCommand::togglePlayPause, {}, std::nullopt), R"({"command":"togglePlayPause"})");
    // A player name with quotes stays one JSON string.
    const QByteArray tricky = media_remote::commandLine(MediaRemoteCommand::play, "a\"}, {\"command\": \"nextTrack", std::nullopt);
    // Put in unescaped, the quote after "a" would end the string and the brace would close the
    // object, and the line would no longer parse. Reading "play" back shows that the name was
    // escaped.
    EXPECT_EQ(QJsonDocument::fromJson(tricky).object().value("command").toString(), "play");
}

} // namespace

/*
 * Checks lyrics handling from the bottom up: stamped text to sorted lines, JSON entries to
 * content, request addresses and rounding, then complete lookups against local HTTP stubs. The
 * first three tests call plain functions with tables and turn no event loop. The last two go
 * through lookUp, which starts one lookup and turns the loops until the callback stores its
 * result. They hold the client to one rule: an answer that is too large or too slow still ends in
 * a callback, with a result that has no content.
 */
#include "widget_data/Lyrics.h"

#include "foundation/Log.h"
#include "tests/support/StreamingHttpStub.h"
#include "tests/support/TestWorld.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/RoutedHttpStub.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

using Lines = QList<SyncedLyricsLine>;

// A stamp counts as minutes times 60 plus seconds, so [01:02] is 62, and seconds above 59 are
// accepted: [0:75] is 75. The fraction is decimal, so .5 and .05 differ. Each stamp of a line
// yields an entry with the trimmed text after the last stamp; "before" and "mid" are dropped.
TEST(LyricsParser, Table)
{
    // Entries come out sorted by time, and equal times keep their order in the text (A before A2
    // at 10), so the sort has to be stable. A stamp without words still gives an entry with empty
    // text.
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        { "[00:12.34]Hello", { { 12.34, "Hello" } } },
        { "[01:02]Hi", { { 62, "Hi" } } },
        { "[00:10.00][00:40.50] Chorus ", { { 10, "Chorus" }, { 40.5, "Chorus" } } },
        { "[00:05.5]A", { { 5.5, "A" } } },
        { "[00:05.05]A", { { 5.05, "A" } } },
        { "[00:05.500]A", { { 5.5, "A" } } },
        { "[00:12.00]", { { 12, "" } } },
        { "[ti:Title]\nwords without a stamp\n\n", {} },
        { "[00:20]B\n[00:10]A\n[00:10]A2", { { 10, "A" }, { 10, "A2" }, { 20, "B" } } },
        { "[00:01]x\r\n[00:02]y\r\n", { { 1, "x" }, { 2, "y" } } },
        // Lines ended by a carriage return alone, or by a stray one before the line feed.
        { "[00:01]x\r[00:02]y\r", { { 1, "x" }, { 2, "y" } } },
        { "[00:01]x\r\r\n[00:02]y", { { 1, "x" }, { 2, "y" } } },
        { "before[00:03]mid[00:04]\tafter\t", { { 3, "after" }, { 4, "after" } } },
        { "[0:75]late seconds", { { 75, "late seconds" } } },
        { "[000:01]three digits of minutes", {} },
        { "[00:01.1234]too long a fraction", {} },
        // Digits other than ASCII match the pattern but cannot be read: that stamp is skipped.
        { "[٠١:02]arabic minutes[00:03]", { { 3, "" } } },
        { "[00:02.٥]arabic fraction", { { 2, "arabic fraction" } } },
    };
    for (const auto& c : cases) {
        const Lines parsed = lyrics::parseSyncedLyrics(QString::fromUtf8(c.text));
        // Stops the test on a size mismatch, since the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(parsed.size(), c.lines.size()) << c.text;
        for (qsizetype i = 0; i < parsed.size(); ++i) {
            // Times are sums of floating-point parts, so 12 plus 0.34 need not equal the literal
            // 12.34 bit for bit.
            EXPECT_NEAR(parsed[i].time, c.lines[i].time, 1e-9) << c.text;
            EXPECT_EQ(parsed[i].text, c.lines[i].text) << c.text;
        }
    }
}

// The instrumental flag beats both texts. Without plain words, the plain text is joined from the
// sorted stamped lines, so b at 2 and a at 1 give "a\nb".
TEST(LyricsEntries, ContentAndDecoding)
{
    const struct {
        const char* label;
        LRCEntry entry;
        std::optional<LyricsContent> content;
    } cases[] = {
        { "instrumental whatever else", { "words", "[00:01]x", true }, LyricsContent { "♪ Instrumental ♪", {} } },
        { "synced only", { std::nullopt, "[00:02]b\n[00:01]a", std::nullopt }, LyricsContent { "a\nb", { { 1, "a" }, { 2, "b" } } } },
        { "plain trimmed", { " \n words \n\n", std::nullopt, false }, LyricsContent { "words", {} } },
        { "blank plain", { " \n \n", std::nullopt, std::nullopt }, std::nullopt },
        { "nothing", {}, std::nullopt },
        { "stamps without words", { std::nullopt, "[00:01]", std::nullopt }, LyricsContent { "", { { 1, "" } } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lyrics::contentOf(c.entry), c.content) << c.label;

    // A null field equals one left out, and the unknown "id" is ignored; a known field of the
    // wrong type refuses the entry.
    EXPECT_EQ(lyrics::decodeEntry(R"({"plainLyrics": "a", "syncedLyrics": null, "instrumental": false, "id": 4})"), (LRCEntry { "a", std::nullopt, false }));
    EXPECT_FALSE(lyrics::decodeEntry(R"({"instrumental": "yes"})"));
    EXPECT_FALSE(lyrics::decodeEntry("[]"));
    EXPECT_EQ(lyrics::decodeEntries(R"([{"plainLyrics": "a"}, {}])")->size(), 2);
    // One unreadable entry refuses the whole array, while an empty object above counts as an
    // entry.
    EXPECT_FALSE(lyrics::decodeEntries(R"([{"plainLyrics": 1}])"));
    EXPECT_FALSE(lyrics::decodeEntries(R"({"plainLyrics": "a"})"));
}

TEST(LyricsRequests, QueriesAndRounding)
{
    const QUrl service("https://lyrics.example.com/base/");
    // The service's own path is kept, and an empty album and a duration of 0 are left out. A raw &
    // would end the value and a raw + can be read as a space, so both are percent-encoded.
    EXPECT_EQ(lyrics::exactLookupUrl(service, "Tom & Jerry", "A+B", "", 0).toEncoded(),
        "https://lyrics.example.com/base/api/get?track_name=Tom%20%26%20Jerry&artist_name=A%2BB");
    EXPECT_EQ(lyrics::searchUrl(service, "x=y?", "ü").toEncoded(), "https://lyrics.example.com/base/api/search?track_name=x%3Dy%3F&artist_name=%C3%BC");
    EXPECT_FALSE(lyrics::searchUrl(QUrl("file:///tmp"), "a", "b").isValid());
    EXPECT_FALSE(lyrics::searchUrl(QUrl("not a url at all"), "a", "b").isValid());

    // Halves round away from zero: 2.5 gives 3, where rounding to even would give 2. Values
    // outside qint64 and non-finite ones give none, because converting them to an integer is
    // undefined in C++.
    const struct {
        double seconds;
        std::optional<qint64> whole;
    } rounding[] = { { 0.4, 0 }, { 179.5, 180 }, { 2.5, 3 }, { -0.5, -1 }, { 1e300, std::nullopt }, { std::nan(""), std::nullopt },
        { INFINITY, std::nullopt } };
    for (const auto& r : rounding)
        EXPECT_EQ(lyrics::wholeSeconds(r.seconds), r.whole) << r.seconds;
}

} // namespace

namespace {

// One lookup of the client, run until it completes (the Qt events and the manual run
// loop's jobs, and `alongside` on each turn); none when it never does.
std::optional<LyricsClient::Result> lookUp(LyricsClient& client, const std::function<void()>& alongside = {})
{
    std::optional<LyricsClient::Result> result;
    client.lookup("Song", "Singer", "", std::nullopt, [&](LyricsClient::Result r) { result = std::move(r); });
    test::processUntil([&] { return result.has_value(); }, alongside);
    return result;
}

TEST(LyricsClientLimits, AnAnswerLargerThanTheBoundCountsAsNone)
{
    // Good lyrics padded past the bound, with their length announced...
    const QByteArray lyrics = R"({"plainLyrics": "Words"})";
    test::RoutedHttpStub announced;
    // The padding alone is as long as the bound, so the lyrics' own bytes push the body over it.
    // Spaces around JSON values are legal, which leaves size as the reason for refusal.
    announced.respond("/api/get", 200, lyrics + QByteArray(LyricsClient::maximumAnswerBytes, ' '));
    announced.respond("/api/search", 200, "[" + lyrics + QByteArray(LyricsClient::maximumAnswerBytes, ' ') + "]");
    // ...and an answer that never ends.
    test::StreamingHttpStub endless(test::StreamingHttpStub::okHead(), QByteArray(64 * 1024, ' '), 1);
    // The endless body never completes, so for that address the bound has to be applied while
    // bytes arrive, not once the answer is whole.
    for (const QUrl& address : { announced.address(), endless.address() }) {
        LogCapture log;
        LyricsClient client(address);
        const std::optional<LyricsClient::Result> result = lookUp(client);
        ASSERT_TRUE(result) << "the lookup ends";
        EXPECT_FALSE(result->content);
        // An oversized answer still counts as a reply of the service, unlike a request that got
        // none.
        EXPECT_TRUE(result->answered);
        // The number is 2 * 1024 * 1024 written out; the padding follows the constant, but this
        // text has to be changed with it.
        EXPECT_TRUE(log.messages("Lyrics").join('\n').contains("larger than 2097152 bytes")) << log.messages("Lyrics").join('\n').toStdString();
    }

    // Within the bound the same lyrics are found.
    test::RoutedHttpStub small;
    small.respond("/api/get", 200, lyrics);
    LyricsClient client(small.address());
    const std::optional<LyricsClient::Result> found = lookUp(client);
    ASSERT_TRUE(found && found->content);
    EXPECT_EQ(found->content->plain, "Words");
}

TEST(LyricsClientLimits, ALookupEndsAtItsDeadlineHoweverSteadilyTheServerDrips)
{
    // A byte every 20 ms: never idle long enough for the transfer time-out.
    test::StreamingHttpStub dripping(test::StreamingHttpStub::okHead(), " ", 20);
    LyricsClient client(dripping.address());
    LogCapture log;
    bool deadlinePassed = false;
    // The extra step runs on each turn, so the flag lets the deadline pass once. Waiting for the
    // first body byte puts the expiry in the middle of the answer.
    const std::optional<LyricsClient::Result> result = lookUp(client, [&] {
        // Once the answer is under way, the lookup's time runs out.
        if (!deadlinePassed && dripping.bodyBytesSent() > 0) {
            deadlinePassed = true;
            test::advance(LyricsClient::lookupDeadline);
        }
    });
    ASSERT_TRUE(result) << "the lookup ends";
    EXPECT_FALSE(result->content);
    EXPECT_EQ(dripping.requests(), 1) << "the search is not started once the lookup's time is up";
    EXPECT_TRUE(log.messages("Lyrics").join('\n').contains("after 30 s")) << log.messages("Lyrics").join('\n').toStdString();
}

} // namespace

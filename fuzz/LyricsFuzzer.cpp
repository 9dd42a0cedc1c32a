// Lyrics from the lyrics service: its JSON answers and the LRC text they carry.
#include "fuzz/FuzzSupport.h"
#include "widget_data/Lyrics.h"

using namespace palvo;

namespace {

void checkLines(const QList<SyncedLyricsLine>& lines, const QString& text)
{
    FUZZ_CHECK(lines.size() <= text.count(QLatin1Char('[')));
    double previous = 0;
    for (const SyncedLyricsLine& line : lines) {
        // Two digits of minutes and of seconds and a fraction: never beyond 99:99.999.
        FUZZ_CHECK(line.time >= previous && line.time < 99 * 60 + 100);
        previous = line.time;
        FUZZ_CHECK(!line.text.contains(QLatin1Char('\n')));
        // The words of a line are what a line of their own under one stamp gives back.
        const QList<SyncedLyricsLine> again = lyrics::parseSyncedLyrics(QStringLiteral("[00:00]") + line.text);
        FUZZ_CHECK(again.size() == 1 && again.front().text == line.text && again.front().time == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QString text = QString::fromUtf8(bytes);
    checkLines(lyrics::parseSyncedLyrics(text), text);

    const std::optional<LRCEntry> entry = lyrics::decodeEntry(bytes);
    if (!entry)
        return 0;
    // An entry reads the same alone and as the only result of a search.
    const std::optional<QList<LRCEntry>> entries = lyrics::decodeEntries("[" + bytes + "]");
    FUZZ_CHECK(entries && entries->size() == 1 && entries->front() == *entry);

    const std::optional<LyricsContent> content = lyrics::contentOf(*entry);
    if (!content)
        return 0;
    FUZZ_CHECK(!content->plain.isEmpty() || !content->lines.isEmpty());
    FUZZ_CHECK(content->plain == content->plain.trimmed());
    if (entry->instrumental.value_or(false)) {
        FUZZ_CHECK(content->plain == QString::fromUtf8(lyrics::instrumentalText) && content->lines.isEmpty());
    } else {
        FUZZ_CHECK(content->lines == lyrics::parseSyncedLyrics(entry->syncedLyrics.value_or(QString())));
        checkLines(content->lines, entry->syncedLyrics.value_or(QString()));
    }
    return 0;
}

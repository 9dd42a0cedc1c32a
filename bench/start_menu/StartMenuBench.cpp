/*
 * Times two pieces of start menu work: recomputing the search results for a changed query, and
 * reading a bookmark file of about 1 MB. Both benchmarks prepare their input before the timed loop
 * and add up result sizes into a total passed to DoNotOptimize, so the compiler cannot drop the
 * work. The search flattens and sorts the catalog once, then runs four filters per iteration on
 * the calling thread. The bookmark read starts and joins a thread in each iteration, so the cost
 * of the thread is part of the result.
 */
#include "start_menu/RecentFilesService.h"
#include "start_menu/StartMenuCatalog.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <thread>

using namespace palvo;

namespace {

// 500 applications, 20 of them in launchpad folders of five.
QList<LaunchpadEntry> launchpadEntries()
{
    QList<LaunchpadEntry> entries;
    // 480 single applications here and 4 folders of 5 below make 500 applications in 484 entries.
    // The accented word puts text outside ASCII into every one of these names.
    for (int i = 0; i < 480; ++i)
        entries.append(LaunchpadEntry(AppTile { QStringLiteral("org.example.App%1").arg(i), QStringLiteral("Application %1 Écrit").arg(i), std::nullopt }));
    for (int f = 0; f < 4; ++f) {
        AppFolderTile folder { QStringLiteral("virtual:F%1").arg(f), QStringLiteral("Folder %1").arg(f), {}, {}, {} };
        // The number f * 5 + i keeps ids unique across folders: folder 2 holds Tool10 to Tool14.
        for (int i = 0; i < 5; ++i)
            folder.apps.append(AppTile { QStringLiteral("org.example.Tool%1").arg(f * 5 + i), QStringLiteral("Tool %1").arg(f * 5 + i), std::nullopt });
        entries.append(LaunchpadEntry(folder));
    }
    return entries;
}

// One keystroke of a search: everything the view recomputes when the query changes.
void BM_SearchKeystroke500Applications(benchmark::State& state)
{
    const QList<LaunchpadEntry> entries = launchpadEntries();
    QStringList recent;
    // Every seventh application, from App0 to App217, so each recent id exists among the 480
    // single ones.
    for (int i = 0; i < 32; ++i)
        recent << QStringLiteral("org.example.App%1").arg(i * 7);
    const QList<HomeFolderShortcut> shortcuts = StartMenuCatalog::homeFolderShortcuts(QStringLiteral("/home/user"), QStringLiteral("/usr/share/applications"));
    QList<QUrl> files;
    for (int i = 0; i < 50; ++i)
        files << QUrl::fromLocalFile(QStringLiteral("/home/user/Documents/report %1.pdf").arg(i));
    // Seven growing prefixes, as if typed letter by letter, then a digit. The loop cycles through
    // them, so iteration 8 is back at "a" and the reported time is an average over short and long
    // queries.
    const QStringList queries { "a", "ap", "app", "appl", "appli", "applic", "applica", "1" };
    // Flattened and sorted once per change of the launchpad, as the view model does.
    const QList<AppTile> flat = StartMenuCatalog::flattenedAppTiles(entries);
    const QList<AppTile> sorted = StartMenuCatalog::sortedByName(flat);
    // Builds a path for whatever id it gets and does not look at the disk, so file system access
    // by the locator is not measured.
    const StartMenuCatalog::ApplicationLocator locate = [](const QString& id) {
        return std::optional(QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/%1.desktop").arg(id)));
    };
    qsizetype shown = 0;
    int k = 0;
    for (auto _ : state) {
        const QString& query = queries[k++ % queries.size()];
        shown += StartMenuCatalog::visibleApps(recent, flat, query, locate).size();
        shown += StartMenuCatalog::matching(sorted, query).size();
        shown += StartMenuCatalog::visibleRecentFiles(files, query).size();
        shown += StartMenuCatalog::filteredHomeShortcuts(shortcuts, query).size();
    }
    benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_SearchKeystroke500Applications)->Unit(benchmark::kMicrosecond);

// Reading a 1 MB bookmark file of recently used documents, as the background read does.
void BM_ReadOneMegabyteRecentItems(benchmark::State& state)
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                     "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    int i = 0;
    // Stops at the first size of 1 MiB or more, so the file ends up slightly larger, by part of a
    // bookmark and the closing tag.
    while (doc.size() < 1024 * 1024) {
        // QString::arg fills the lowest marker first, and "%20" in the href counts as marker 20.
        // The four calls use up %1 to %4 and leave it alone; a fifth would overwrite it. Month and
        // day stay within 1 to 9 to fit after their literal zero: bookmark 75 gets month 04, day
        // 04 and minute 15.
        doc += QStringLiteral("  <bookmark href=\"file:///home/user/Documents/Project%20%1/notes%1.txt\" added=\"2026-01-01T10:00:00.000000Z\" "
                              "modified=\"2026-0%2-0%3T10:%4:00.123456Z\" visited=\"2026-01-01T10:00:00.000000Z\">\n"
                              "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/>"
                              "<bookmark:applications><bookmark:application name=\"Editor\" exec=\"&apos;editor %u&apos;\" modified=\"2026-01-01T10:00:00Z\" count=\"3\"/>"
                              "</bookmark:applications></metadata></info>\n  </bookmark>\n")
                   .arg(i)
                   .arg(1 + i % 9)
                   .arg(1 + i % 9)
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .toUtf8();
        ++i;
    }
    doc += "</xbel>\n";
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/recently-used.xbel");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return state.SkipWithError("cannot write the fixture");
    out.write(doc);
    // Closing flushes Qt's write buffer, so the readers see the complete file.
    out.close();
    qsizetype urls = 0;
    for (auto _ : state) {
        // Read and parse on a thread of its own, as the service does off the main thread.
        std::thread reader([&] {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                urls += readRecentItems(file.readAll(), RecentFilesService::capacity).urls.size();
        });
        // Joining in the same iteration means one reader at a time touches `urls`, which is why it
        // needs no lock.
        reader.join();
    }
    benchmark::DoNotOptimize(urls);
    // The number of bookmarks written to the file, not the number of URLs the parser returned.
    state.counters["bookmarks"] = i;
}
// By default the CPU time covers just the calling thread, which mostly waits in join; the wall
// time is the figure that includes reading and parsing.
BENCHMARK(BM_ReadOneMegabyteRecentItems)->Unit(benchmark::kMillisecond);

} // namespace

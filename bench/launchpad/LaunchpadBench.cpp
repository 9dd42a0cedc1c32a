#include "bench/support/BenchWorld.h"
#include "foundation/UserDefaults.h"
#include "launchpad/LaunchpadLayoutService.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "launchpad/LaunchpadScan.h"
#include "platform/linux/XdgApplicationFolders.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <thread>

using namespace palvo;

namespace {

constexpr int applications = 1000;

// A desktop's application folder of 1,000 entries: 900 directly in it, 100 in ten
// sub-folders, each with a name in two languages and an Exec line with field codes.
QString writeApplicationFolder(const QTemporaryDir& root)
{
    const QString folder = root.path() + QStringLiteral("/applications");
    for (int i = 0; i < applications; ++i) {
        const QString relative = i < 900 ? QStringLiteral("org.example.App%1.desktop").arg(i)
                                         : QStringLiteral("group%1/org.example.App%2.desktop").arg(i % 10).arg(i);
        const QString path = folder + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Application %1\nName[de]=Anwendung %1\n"
                                  "Exec=true --open %U\nIcon=org.example.App%1\nCategories=Utility;\n")
                       .arg(i)
                       .toUtf8());
    }
    return folder;
}

// The scan of 1,000 desktop entries, run on a thread of its own as the rescans are.
// The first pass warms the file system's cache.
void BM_ScanThousandApplicationsOffTheMainThread(benchmark::State& state)
{
    QTemporaryDir root;
    const QString folder = writeApplicationFolder(root);
    const XdgApplicationFolders folders({ folder });
    (void)LaunchpadScan::scan(folders, {});
    for (auto _ : state) {
        LaunchpadScan scan;
        std::thread worker([&] { scan = LaunchpadScan::scan(folders, {}); });
        worker.join();
        if (scan.appsByBundleID.size() != applications)
            state.SkipWithError("the scan did not find every application");
        benchmark::DoNotOptimize(scan);
    }
    state.SetLabel("1,000 desktop entries");
}
BENCHMARK(BM_ScanThousandApplicationsOffTheMainThread)->Unit(benchmark::kMillisecond);

// Reconciling a scan with an arrangement that already holds every application (nine
// tenths at top level, the rest in folders of ten): prune, append, build the entries.
// At 1,000 applications: 900 at top level and ten folders.
void BM_ReconcileEntries(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int folders = count / 100;
    const int topLevel = count - 10 * folders;
    UserDefaults::setStorage(std::make_shared<MemoryDefaultsStorage>());
    QHash<QString, AppTile> apps;
    QStringList ids;
    LaunchpadLayout layout;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("org.example.App%1").arg(i);
        apps.insert(id, AppTile { id, QStringLiteral("Application %1").arg(i), std::nullopt });
        ids.append(id);
        if (i < topLevel)
            layout.items.append(LaunchpadLayoutItem::app(id));
    }
    for (int group = 0; group < folders; ++group) {
        QStringList members;
        for (int i = topLevel + group * 10; i < topLevel + 10 + group * 10; ++i)
            members.append(ids.at(i));
        layout.items.append(LaunchpadLayoutItem::folder(LaunchpadFolder { QStringLiteral("F%1").arg(group), QStringLiteral("Group %1").arg(group), members }));
    }
    UserDefaults::standard().set(LaunchpadLayoutService::storageKey, PlistValue(layout.encode()));
    LaunchpadLayoutService& service = LaunchpadLayoutService::shared();
    const QSet<QString> installed(ids.cbegin(), ids.cend());
    for (auto _ : state) {
        service.pruneUninstalled(installed);
        service.appendMissing(ids);
        const QList<LaunchpadEntry> entries = LaunchpadOverlayService::buildEntries(service.layout(), apps);
        if (entries.size() != topLevel + folders)
            state.SkipWithError("unexpected entries");
        benchmark::DoNotOptimize(entries);
    }
    state.SetComplexityN(count);
    bench::resetWorld();
}
// 100 to 8,000 applications; 1,000 is a full launchpad.
BENCHMARK(BM_ReconcileEntries)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

// Goals: scanning 50 installed themes takes at most 20 ms; importing a 5 MB theme
// package (unpacking and checking it, as the background queue does, then installing it)
// at most 200 ms.

#include "foundation/ManualRunLoop.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "platform/linux/ZipArchive.h"
#include "themes/ThemeImport.h"
#include "themes/ThemeManager.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace palvo;

namespace {

// Swaps the process-wide state for an empty one: in-memory defaults, a manual run loop and a root
// path in a temporary folder. Since that state is global, only one World may exist at a time, and
// it must be created before the first use of ThemeManager::shared().
struct World {
    QTemporaryDir folder;
    std::shared_ptr<MemoryDefaultsStorage> storage = std::make_shared<MemoryDefaultsStorage>();

    World()
    {
        // Old shared instances go first, so those created afterwards start with the new root and
        // storage.
        SharedInstances::resetForTesting();
        UserDefaults::resetForTesting();
        RunLoop::install(std::make_shared<ManualRunLoop>());
        paths::setRootForTesting(folder.path());
        UserDefaults::setStorage(storage);
    }
    ~World()
    {
        // The destructor's body runs before the members are destroyed, so the temporary folder
        // still exists while the shared instances are dropped.
        SharedInstances::resetForTesting();
        UserDefaults::resetForTesting();
        paths::setRootForTesting({});
    }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders too, which lets callers write "assets/..." paths into a theme
    // folder that does not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A manifest of the size a real theme has: most appearance records filled.
QByteArray manifest(const QString& id)
{
    // A single arg call fills both %1 markers: "theme7" becomes the id, and the name reads "Theme
    // theme7". Any other percent sign followed by a digit in this text would be taken for a marker
    // as well.
    return QStringLiteral(R"({"schemaVersion":1,"id":"%1","name":"Theme %1","author":"A","version":"1.0.0",
        "appearance":{"tile":{"spacing":6,"verticalPadding":8,"hover":{"scale":1.1,"backgroundColor":{"r":0.5,"g":0.6,"b":0.7},"backgroundOpacity":0.2}},
        "window":{"cornerRadius":20,"cornerRadii":{"bottomLeading":0,"bottomTrailing":0},"tintColor":{"name":"accent","r":0.1,"g":0.2,"b":0.3},
                  "tintOpacity":0.6,"backgroundImage":"assets/bg.png","borderColor":{"r":1,"g":1,"b":1},"borderWidth":1},
        "indicators":{"shape":"pill","color":{"r":1,"g":0.5,"b":0},"divider":{"center":"assets/d.png","opacity":0.8}},
        "iconShadow":{"color":{"r":0,"g":0,"b":0},"radius":4,"opacity":0.4}},
        "layout":{"insertions":[{"kind":"divider","after":"com.example.App"}]}})")
        .arg(id)
        .toUtf8();
}

void BM_ScanFiftyThemes(benchmark::State& state)
{
    World world;
    for (int i = 0; i < 50; ++i) {
        // The folder has the same name as the id in its manifest, theme0 to theme49, so no two
        // themes share an id.
        const QString folder = QDir(ThemeManager::userThemesDirectory()).filePath(QStringLiteral("theme%1").arg(i));
        writeFile(QDir(folder).filePath(QStringLiteral("theme.json")), manifest(QStringLiteral("theme%1").arg(i)));
        // Gives the manifest's backgroundImage a file to point at. Its content is three bytes of
        // text, not an image that could be decoded.
        writeFile(QDir(folder).filePath(QStringLiteral("assets/bg.png")), "png");
    }
    ThemeManager& manager = ThemeManager::shared();
    for (auto _ : state) {
        // A fresh map each time, so the rescan does the whole work of a change.
        manager.installedThemes.set({});
        manager.reloadThemes();
        benchmark::DoNotOptimize(manager.installedThemes.peek().size());
    }
}
BENCHMARK(BM_ScanFiftyThemes)->Unit(benchmark::kMillisecond);

void BM_ImportFiveMegabyteTheme(benchmark::State& state)
{
    World world;
    // Images do not compress: random bytes stand in for them.
    const QString source = QDir(world.folder.path()).filePath(QStringLiteral("source/big"));
    writeFile(QDir(source).filePath(QStringLiteral("theme.json")), manifest(QStringLiteral("big")));
    for (int i = 0; i < 5; ++i) {
        QByteArray bytes(1024 * 1024, Qt::Uninitialized);
        // The fixed seeds 7 to 11 give the same package content on every run, yet different bytes
        // in each image. fillRange counts 32-bit words: 1,048,576 bytes are 262,144 words, which
        // covers the uninitialized buffer exactly.
        QRandomGenerator(7 + i).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        writeFile(QDir(source).filePath(QStringLiteral("assets/image%1.png").arg(i)), bytes);
    }
    const QString package = QDir(world.folder.path()).filePath(QStringLiteral("big.palvotheme"));
    QSaveFile out(package);
    // A true result from writeZipOfFolder means failure, unlike open and commit. The order
    // matters: QSaveFile puts the package under its final name only on commit, which is reached
    // only after the whole archive was written.
    if (!out.open(QIODevice::WriteOnly) || writeZipOfFolder(source, out) || !out.commit()) {
        state.SkipWithError("the package could not be written");
        return;
    }
    ThemeManager& manager = ThemeManager::shared();
    // Unpacking and installing are both timed. The theme is not removed between iterations, so
    // after the first one the same id "big" is installed again over an earlier import.
    for (auto _ : state)
        benchmark::DoNotOptimize(installUnpackedTheme(manager, unpackThemePackage(package)));
}
BENCHMARK(BM_ImportFiveMegabyteTheme)->Unit(benchmark::kMillisecond);

} // namespace

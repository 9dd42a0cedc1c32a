// The pictures of a freedesktop desktop over a theme of a real theme's size: reading its
// folders (done once, in the background, as the desktop starts) and the pictures of a
// large folder's files, made once per content type and size and then served from memory.
#include "platform/linux/FreedesktopIconTheme.h"
#include "platform/linux/LinuxDesktopIcons.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace palvo;

namespace {

constexpr int kNamesPerDirectory = 1500;
const char* const kSizes[] = { "16x16", "24x24", "32x32", "48x48", "64x64", "96x96", "256x256", "512x512" };
const char* const kContexts[] = { "apps", "mimetypes", "places" };

// A theme of 8 sizes × 3 contexts × 1,500 names (36,000 files, about what a full theme
// holds), whose mimetypes folders have the pictures a folder of documents asks for.
struct FixtureDesktop {
    QTemporaryDir root;
    FreedesktopIconTheme::Folders folders;

    explicit FixtureDesktop(benchmark::State& state)
    {
        const QString theme = root.filePath(QStringLiteral("icons/Bench"));
        QByteArray index = "[Icon Theme]\nName=Bench\nDirectories=";
        QByteArray groups;
        QImage picture(48, 48, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        {
            QFile out(root.filePath(QStringLiteral("picture.png")));
            if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG"))
                state.SkipWithError("cannot write a picture");
        }
        QFile source(root.filePath(QStringLiteral("picture.png")));
        if (source.open(QIODevice::ReadOnly))
            png = source.readAll();
        bool first = true;
        for (const char* size : kSizes) {
            for (const char* context : kContexts) {
                const QString directory = QStringLiteral("%1/%2").arg(QLatin1String(size), QLatin1String(context));
                index += (first ? "" : ",") + directory.toUtf8();
                first = false;
                groups += "\n[" + directory.toUtf8() + "]\nSize=" + QByteArray(size).split('x').first() + "\nType=Fixed\n";
                QDir().mkpath(theme + u'/' + directory);
                QStringList names;
                for (int i = 0; i < kNamesPerDirectory; ++i)
                    names << QStringLiteral("%1-picture-%2").arg(QLatin1String(context)).arg(i);
                if (QByteArray(context) == "mimetypes")
                    names << QStringLiteral("text-x-generic") << QStringLiteral("text-csv") << QStringLiteral("image-png")
                          << QStringLiteral("application-pdf") << QStringLiteral("text-html");
                if (QByteArray(context) == "places")
                    names << QStringLiteral("folder");
                for (const QString& name : names) {
                    QFile file(theme + u'/' + directory + u'/' + name + QStringLiteral(".png"));
                    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
                        state.SkipWithError("cannot write the theme");
                }
            }
        }
        QFile indexFile(theme + QStringLiteral("/index.theme"));
        if (!indexFile.open(QIODevice::WriteOnly) || indexFile.write(index + "\n" + groups) < 0)
            state.SkipWithError("cannot write the theme's index");
        folders = { { root.filePath(QStringLiteral("icons")) }, { root.filePath(QStringLiteral("pixmaps")) } };
    }
};

FixtureDesktop& fixture(benchmark::State& state)
{
    static std::unique_ptr<FixtureDesktop> desktop;
    if (!desktop)
        desktop = std::make_unique<FixtureDesktop>(state);
    return *desktop;
}

// A folder of `count` documents of five content types, and a few subfolders.
std::unique_ptr<QTemporaryDir> documents(int count, benchmark::State& state)
{
    auto folder = std::make_unique<QTemporaryDir>();
    const char* const extensions[] = { "txt", "csv", "png", "pdf", "html" };
    for (int i = 0; i < count; ++i) {
        if (i % 100 == 0) {
            QDir().mkpath(folder->filePath(QStringLiteral("folder %1").arg(i)));
            continue;
        }
        QFile file(folder->filePath(QStringLiteral("document %1.%2").arg(i).arg(QLatin1String(extensions[i % 5]))));
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot create the folder's files");
    }
    return folder;
}

} // namespace

// Reading the theme's folders once (in the background as the desktop starts); after it
// no lookup touches the disk.
void BM_ThemeFoldersRead(benchmark::State& state)
{
    FixtureDesktop& desktop = fixture(state);
    for (auto _ : state) {
        const FreedesktopIconTheme theme(QStringLiteral("Bench"), desktop.folders);
        theme.readFolders();
        benchmark::DoNotOptimize(theme.searchedThemes());
    }
}
BENCHMARK(BM_ThemeFoldersRead)->Unit(benchmark::kMillisecond);

#if defined(__GLIBC__)
// What the read theme keeps for the rest of the session: the heap in use once the folders
// are read, less what it was before (the goal: well under 100 bytes a picture, so that a
// full theme costs the idle dock a few hundred kilobytes, not megabytes).
void BM_ThemeFoldersHeld(benchmark::State& state)
{
    FixtureDesktop& desktop = fixture(state);
    double held = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        const auto theme = std::make_unique<FreedesktopIconTheme>(QStringLiteral("Bench"), desktop.folders);
        theme->readFolders();
        held = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
        benchmark::DoNotOptimize(theme->find({ QStringLiteral("folder") }, 48));
    }
    const double files = std::size(kSizes) * std::size(kContexts) * kNamesPerDirectory;
    state.counters["held_bytes"] = held;
    state.counters["bytes_per_file"] = held / files;
}
BENCHMARK(BM_ThemeFoldersHeld)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

// The picture of every file of a large folder (a popover or menu showing all of them),
// at the size of a popover's cells, with the theme already read. A picture is made once
// per content type and size, so after the first pass each file costs its type's guess
// and a lookup in memory; the goal is 20 µs a file, and a pass over 5,000 files within
// the 100 ms of a popover's first frame.
void BM_FileIconsOfALargeFolder(benchmark::State& state)
{
    FixtureDesktop& desktop = fixture(state);
    const auto folder = documents(static_cast<int>(state.range(0)), state);
    const QStringList names = QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const LinuxDesktopIcons icons(QStringLiteral("Bench"), desktop.folders, folder->filePath(QStringLiteral("thumbnails")));
    icons.theme().readFolders();
    for (const QString& name : names)
        benchmark::DoNotOptimize(icons.fileIcon(folder->filePath(name), 96));
    for (auto _ : state)
        for (const QString& name : names)
            benchmark::DoNotOptimize(icons.fileIcon(folder->filePath(name), 96));
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_FileIconsOfALargeFolder)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The first pictures of a desktop that has just started: each content type's picture
// made once (its file found in the theme read ahead, read and scaled), over the five
// types of a documents folder.
void BM_FirstPictureOfEachContentType(benchmark::State& state)
{
    FixtureDesktop& desktop = fixture(state);
    const auto folder = documents(10, state);
    const QStringList names = QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (auto _ : state) {
        state.PauseTiming();
        const LinuxDesktopIcons icons(QStringLiteral("Bench"), desktop.folders, folder->filePath(QStringLiteral("thumbnails")));
        icons.theme().readFolders();
        state.ResumeTiming();
        for (const QString& name : names)
            benchmark::DoNotOptimize(icons.fileIcon(folder->filePath(name), 96));
    }
}
BENCHMARK(BM_FirstPictureOfEachContentType)->Unit(benchmark::kMicrosecond);

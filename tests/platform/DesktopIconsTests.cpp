// The pictures of a freedesktop desktop: the icon theme lookup, files by content type,
// special folders and the thumbnail cache, each against fixture themes and caches in a
// temporary folder (never the machine's own).
#include "foundation/OutsideFiles.h"
#include "platform/GenericIcons.h"
#include "platform/linux/FreedesktopIconTheme.h"
#include "platform/linux/FreedesktopThumbnails.h"
#include "platform/linux/LinuxDesktopIcons.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <functional>
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <utime.h>

using namespace palvo;
using palvo::test::temporaryFolder;
using palvo::test::writeFile;

namespace {

// A theme written into a base folder: its index and solid pictures, one colour each.
class FixtureTheme {
public:
    FixtureTheme(QString base, QString name)
        : root_(std::move(base) + u'/' + name)
    {
    }

    // A directory of the index: "48x48/apps" with its group's lines ("Size=48\nType=Fixed").
    FixtureTheme& directory(const QString& path, const QByteArray& group)
    {
        directories_.append(path);
        groups_ += "\n[" + path.toUtf8() + "]\n" + group + "\n";
        return *this;
    }
    FixtureTheme& inherits(const QByteArray& parents)
    {
        inherits_ = parents;
        return *this;
    }
    // A picture `side` pixels square in `colour`, saved as PNG (or drawn as SVG).
    FixtureTheme& icon(const QString& directory, const QString& name, QColor colour, int side, const char* format = "png")
    {
        const QString path = root_ + u'/' + directory + u'/' + name + u'.' + QLatin1String(format);
        QDir().mkpath(QFileInfo(path).path());
        if (QByteArray(format) == "svg") {
            writeFile(path, QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\"><rect width=\"%1\" height=\"%1\" fill=\"%2\"/></svg>")
                                .arg(side)
                                .arg(colour.name())
                                .toUtf8());
        } else {
            QImage image(side, side, QImage::Format_ARGB32);
            image.fill(colour);
            EXPECT_TRUE(image.save(path, format)) << path.toStdString();
        }
        return *this;
    }
    void write() const
    {
        writeFile(root_ + QStringLiteral("/index.theme"),
            "[Icon Theme]\nName=Fixture\n" + (inherits_.isEmpty() ? QByteArray() : "Inherits=" + inherits_ + "\n") + "Directories="
                + directories_.join(u',').toUtf8() + "\n" + groups_);
    }

private:
    QString root_;
    QStringList directories_;
    QByteArray groups_;
    QByteArray inherits_;
};

QColor centre(const QImage& image) { return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2); }

FreedesktopIconTheme::Folders foldersIn(const QString& root)
{
    return { { root + QStringLiteral("/home-icons"), root + QStringLiteral("/icons") }, { root + QStringLiteral("/pixmaps") } };
}

// Sets environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
public:
    void set(const char* name, const QByteArray& value)
    {
        saved_.append({ name, qgetenv(name), qEnvironmentVariableIsSet(name) });
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        for (auto it = saved_.crbegin(); it != saved_.crend(); ++it)
            it->wasSet ? qputenv(it->name, it->value) : qunsetenv(it->name);
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> saved_;
};

} // namespace

// --- The theme lookup --------------------------------------------------------------------------

TEST(FreedesktopIconTheme, TheClosestDirectoryServesEachSize)
{
    const QString root = temporaryFolder();
    FixtureTheme(root + QStringLiteral("/icons"), QStringLiteral("Sizes"))
        .directory(QStringLiteral("16x16/apps"), "Size=16\nType=Fixed")
        .directory(QStringLiteral("48x48/apps"), "Size=48\nType=Threshold\nThreshold=4")
        .directory(QStringLiteral("128x128/apps"), "Size=128\nType=Fixed")
        .directory(QStringLiteral("512x512/apps"), "Size=512\nType=Fixed")
        .directory(QStringLiteral("48x48@2/apps"), "Size=48\nScale=2\nType=Fixed")
        .icon(QStringLiteral("16x16/apps"), QStringLiteral("editor"), Qt::red, 16)
        .icon(QStringLiteral("48x48/apps"), QStringLiteral("editor"), Qt::green, 48)
        .icon(QStringLiteral("128x128/apps"), QStringLiteral("editor"), Qt::blue, 128)
        .icon(QStringLiteral("512x512/apps"), QStringLiteral("editor"), Qt::yellow, 512)
        .icon(QStringLiteral("48x48@2/apps"), QStringLiteral("editor"), Qt::magenta, 96)
        .write();
    const FreedesktopIconTheme theme(QStringLiteral("Sizes"), foldersIn(root));
    const std::pair<int, const char*> cases[] = {
        { 16, "16x16/apps" },
        { 20, "16x16/apps" },   // 4 from 16, 24 from the threshold of 48
        { 45, "48x48/apps" },   // within the threshold
        { 52, "48x48/apps" },
        { 64, "48x48/apps" },   // 12 above the threshold's end, 64 below 128
        { 100, "48x48@2/apps" }, // 96 pixels: 4 away
        { 256, "128x128/apps" },
        { 320, "512x512/apps" }, // as close to 128 as to 512: the larger keeps its detail
        { 600, "512x512/apps" },
    };
    for (const auto& [size, folder] : cases) {
        const auto file = theme.find({ QStringLiteral("editor") }, size);
        ASSERT_TRUE(file) << size;
        EXPECT_TRUE(file->endsWith(QStringLiteral("/Sizes/%1/editor.png").arg(QLatin1String(folder)))) << size << " " << file->toStdString();
    }
}

TEST(FreedesktopIconTheme, ThemesAreSearchedInheritedDepthFirstThenHicolorEachForEveryName)
{
    const QString root = temporaryFolder();
    const QString base = root + QStringLiteral("/icons");
    const QByteArray fixed = "Size=48\nType=Fixed";
    FixtureTheme(base, QStringLiteral("User")).inherits("Middle,Other").directory(QStringLiteral("48/apps"), fixed)
        .icon(QStringLiteral("48/apps"), QStringLiteral("generic-name"), Qt::red, 48).write();
    FixtureTheme(base, QStringLiteral("Middle")).inherits("Deep,User").directory(QStringLiteral("48/apps"), fixed)
        .icon(QStringLiteral("48/apps"), QStringLiteral("middle-only"), Qt::green, 48).write();
    FixtureTheme(base, QStringLiteral("Deep")).directory(QStringLiteral("48/apps"), fixed)
        .icon(QStringLiteral("48/apps"), QStringLiteral("deep-and-other"), Qt::blue, 48).write();
    FixtureTheme(base, QStringLiteral("Other")).directory(QStringLiteral("48/apps"), fixed)
        .icon(QStringLiteral("48/apps"), QStringLiteral("deep-and-other"), Qt::yellow, 48)
        .icon(QStringLiteral("48/apps"), QStringLiteral("specific-name"), Qt::cyan, 48).write();
    FixtureTheme(base, QStringLiteral("hicolor")).directory(QStringLiteral("48/apps"), fixed)
        .icon(QStringLiteral("48/apps"), QStringLiteral("hicolor-only"), Qt::magenta, 48).write();
    const FreedesktopIconTheme theme(QStringLiteral("User"), foldersIn(root));

    // A cycle (Middle inherits User) ends where it began; the missing theme is passed over.
    EXPECT_EQ(theme.searchedThemes(), QStringList({ "User", "Middle", "Deep", "Other", "hicolor" }));
    const std::pair<QStringList, QColor> cases[] = {
        { { "middle-only" }, Qt::green },
        { { "deep-and-other" }, Qt::blue }, // Deep comes before Other
        { { "hicolor-only" }, Qt::magenta },
        // A theme is asked for every name before the themes it inherits from: the user's
        // theme's generic picture beats an inherited theme's specific one.
        { { "specific-name", "generic-name" }, Qt::red },
    };
    for (const auto& [names, colour] : cases) {
        const auto file = theme.find(names, 48);
        ASSERT_TRUE(file) << names.join(u',').toStdString();
        EXPECT_EQ(centre(FreedesktopIconTheme::load(*file, 48)), colour) << names.join(u',').toStdString();
    }
    EXPECT_FALSE(theme.find({ QStringLiteral("nowhere") }, 48));

    // A theme that is not installed searches hicolor alone.
    EXPECT_EQ(FreedesktopIconTheme(QStringLiteral("Missing"), foldersIn(root)).searchedThemes(), QStringList({ "hicolor" }));
    EXPECT_TRUE(FreedesktopIconTheme::isInstalled(QStringLiteral("Deep"), foldersIn(root)));
    for (const char* name : { "Missing", "", "../icons/Deep", "." })
        EXPECT_FALSE(FreedesktopIconTheme::isInstalled(QString::fromLatin1(name), foldersIn(root))) << name;
}

TEST(FreedesktopIconTheme, AThemeSpreadOverBaseFoldersAndLoosePicturesOfAnyExtension)
{
    const QString root = temporaryFolder();
    const QByteArray fixed = "Size=48\nType=Fixed";
    // The theme's index in the system folder; the user's folder adds pictures to it and wins.
    FixtureTheme(root + QStringLiteral("/icons"), QStringLiteral("Spread")).directory(QStringLiteral("48/apps"), fixed)
        .icon(QStringLiteral("48/apps"), QStringLiteral("both"), Qt::red, 48).write();
    FixtureTheme(root + QStringLiteral("/home-icons"), QStringLiteral("Spread"))
        .icon(QStringLiteral("48/apps"), QStringLiteral("both"), Qt::green, 48)
        .icon(QStringLiteral("48/apps"), QStringLiteral("user-only"), Qt::blue, 48);
    QImage loose(32, 32, QImage::Format_RGB32);
    loose.fill(Qt::yellow);
    QDir().mkpath(root + QStringLiteral("/pixmaps"));
    ASSERT_TRUE(loose.save(root + QStringLiteral("/pixmaps/old-app.xpm"), "XPM"));
    ASSERT_TRUE(loose.save(root + QStringLiteral("/pixmaps/photo-app.jpg"), "JPG"));
    loose.fill(Qt::cyan);
    ASSERT_TRUE(loose.save(root + QStringLiteral("/pixmaps/both.png"), "PNG"));
    // A file no image plugin reads, in a folder searched first, does not stand for the name.
    QFile unreadable(root + QStringLiteral("/home-icons/drawn-app.kra"));
    ASSERT_TRUE(unreadable.open(QIODevice::WriteOnly));
    unreadable.write("not a picture Qt reads");
    unreadable.close();
    ASSERT_TRUE(loose.save(root + QStringLiteral("/pixmaps/drawn-app.png"), "PNG"));
    const FreedesktopIconTheme theme(QStringLiteral("Spread"), foldersIn(root));

    const std::pair<const char*, QColor> cases[] = {
        { "both", Qt::green },      // the user's folder first, the theme before loose pictures
        { "user-only", Qt::blue },
        { "old-app", Qt::yellow },  // a loose picture, whatever image format it has
        { "photo-app", Qt::yellow },
        { "old-app.xpm", Qt::yellow }, // named with its extension
        { "drawn-app", Qt::cyan },
    };
    for (const auto& [name, colour] : cases) {
        const auto file = theme.find({ QString::fromLatin1(name) }, 48);
        ASSERT_TRUE(file) << name;
        const QColor found = centre(FreedesktopIconTheme::load(*file, 48));
        // JPEG keeps the colour only roughly.
        EXPECT_LT(std::abs(found.red() - colour.red()) + std::abs(found.green() - colour.green()) + std::abs(found.blue() - colour.blue()), 24)
            << name;
    }
}

TEST(FreedesktopIconTheme, FoldersReadAheadServeEveryLaterLookupWithoutTheDisk)
{
    const QString root = temporaryFolder();
    const QByteArray fixed = "Size=48\nType=Fixed";
    FixtureTheme(root + QStringLiteral("/icons"), QStringLiteral("User")).inherits("Parent").directory(QStringLiteral("48/apps"), fixed)
        .icon(QStringLiteral("48/apps"), QStringLiteral("editor"), Qt::red, 48).write();
    FixtureTheme(root + QStringLiteral("/icons"), QStringLiteral("Parent")).directory(QStringLiteral("48/apps"), fixed)
        .icon(QStringLiteral("48/apps"), QStringLiteral("player"), Qt::green, 48).write();
    FixtureTheme(root + QStringLiteral("/icons"), QStringLiteral("hicolor")).directory(QStringLiteral("48/apps"), fixed)
        .icon(QStringLiteral("48/apps"), QStringLiteral("viewer"), Qt::blue, 48).write();
    QImage loose(32, 32, QImage::Format_RGB32);
    loose.fill(Qt::yellow);
    QDir().mkpath(root + QStringLiteral("/pixmaps"));
    ASSERT_TRUE(loose.save(root + QStringLiteral("/pixmaps/old-app.png"), "PNG"));
    const FreedesktopIconTheme theme(QStringLiteral("User"), foldersIn(root));

    theme.readFolders();
    // Every theme of the chain and the loose pictures were read: with the folders renamed
    // away, each name still leads where its picture was.
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("icons"), QStringLiteral("icons-gone")));
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("pixmaps"), QStringLiteral("pixmaps-gone")));
    for (const char* name : { "editor", "player", "viewer", "old-app" }) {
        const auto file = theme.find({ QString::fromLatin1(name) }, 48);
        ASSERT_TRUE(file) << name;
        EXPECT_TRUE(file->contains(QStringLiteral("/icons/")) || file->contains(QStringLiteral("/pixmaps/"))) << file->toStdString();
    }
    // A theme read without reading ahead finds nothing once its folders are gone.
    EXPECT_FALSE(FreedesktopIconTheme(QStringLiteral("User"), foldersIn(root)).find({ QStringLiteral("editor") }, 48));
}

TEST(FreedesktopIconTheme, EveryNameLeadsToItsOwnFileAmongNeighboursThatShareItsLetters)
{
    // Names that sort next to each other, are prefixes of one another, carry dots or
    // letters beyond ASCII, in two base folders: each leads to exactly its own file.
    const QString root = temporaryFolder();
    const QByteArray fixed = "Size=48\nType=Fixed";
    FixtureTheme(root + QStringLiteral("/icons"), QStringLiteral("Names"))
        .directory(QStringLiteral("48/apps"), fixed)
        .directory(QStringLiteral("48/mimetypes"), fixed)
        .icon(QStringLiteral("48/apps"), QStringLiteral("app"), Qt::red, 48)
        .icon(QStringLiteral("48/apps"), QStringLiteral("app-extra"), Qt::green, 48)
        .icon(QStringLiteral("48/apps"), QStringLiteral("ap"), Qt::blue, 48)
        .icon(QStringLiteral("48/apps"), QStringLiteral("org.example.Viewer"), Qt::yellow, 48)
        .icon(QStringLiteral("48/apps"), QStringLiteral("éditeur"), Qt::cyan, 48)
        .icon(QStringLiteral("48/mimetypes"), QStringLiteral("App"), Qt::magenta, 48)
        .icon(QStringLiteral("48/mimetypes"), QStringLiteral("zeta"), Qt::darkRed, 48, "xpm")
        .write();
    FixtureTheme(root + QStringLiteral("/home-icons"), QStringLiteral("Names"))
        .icon(QStringLiteral("48/mimetypes"), QStringLiteral("app-extra-more"), Qt::darkGreen, 48);
    const FreedesktopIconTheme theme(QStringLiteral("Names"), foldersIn(root));
    theme.readFolders();

    const std::pair<const char*, const char*> found[] = {
        { "app", "/icons/Names/48/apps/app.png" },
        { "app-extra", "/icons/Names/48/apps/app-extra.png" },
        { "ap", "/icons/Names/48/apps/ap.png" },
        { "org.example.Viewer", "/icons/Names/48/apps/org.example.Viewer.png" },
        { "éditeur", "/icons/Names/48/apps/éditeur.png" },
        { "App", "/icons/Names/48/mimetypes/App.png" }, // names are case-sensitive
        { "zeta", "/icons/Names/48/mimetypes/zeta.xpm" },
        { "app-extra-more", "/home-icons/Names/48/mimetypes/app-extra-more.png" },
    };
    for (const auto& [name, path] : found) {
        const auto file = theme.find({ QString::fromUtf8(name) }, 48);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(*file, root + QString::fromUtf8(path)) << name;
        EXPECT_TRUE(QFileInfo(*file).isFile()) << name;
    }
    // Between, before and after the names the theme has, and parts of them: nothing.
    for (const char* name : { "a", "apa", "app-", "app-extra-mor", "org.example", "org", "Viewer", "zz", "", "APP" })
        EXPECT_FALSE(theme.find({ QString::fromUtf8(name) }, 48)) << name;
}

TEST(FreedesktopIconTheme, GenericFallbacksFollowEveryGivenName)
{
    const std::pair<QStringList, QStringList> cases[] = {
        { { "text-x-python" }, { "text-x-python", "text-x", "text" } },
        { { "text-x-python", "text-x-generic" }, { "text-x-python", "text-x-generic", "text-x", "text" } },
        { { "folder" }, { "folder" } },
        { { "-odd", "" }, { "-odd" } },
    };
    for (const auto& [names, expected] : cases)
        EXPECT_EQ(FreedesktopIconTheme::withGenericFallbacks(names), expected) << names.join(u',').toStdString();
}

TEST(FreedesktopIconTheme, PicturesLoadAtTheSizeAskedForWithoutGrowing)
{
    if (!QImageReader::supportedImageFormats().contains("svg"))
        GTEST_SKIP() << "Qt's SVG image format is not installed (scripts/setup installs it)";
    const QString root = temporaryFolder();
    FixtureTheme(root, QStringLiteral("Load"))
        .icon(QStringLiteral("s"), QStringLiteral("drawing"), Qt::red, 16, "svg")
        .icon(QStringLiteral("s"), QStringLiteral("large"), Qt::green, 512)
        .icon(QStringLiteral("s"), QStringLiteral("small"), Qt::blue, 24);
    // Pictures whose names do not say their format: read by their content.
    const QString folder = root + QStringLiteral("/Load/s/");
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("small.png"), folder + QStringLiteral("misnamed.jpg")));
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("small.png"), folder + QStringLiteral("bare")));
    const std::tuple<const char*, int, QSize> cases[] = {
        { "drawing.svg", 256, QSize(256, 256) }, // a drawing is drawn at the size asked for
        { "large.png", 96, QSize(96, 96) },
        { "small.png", 256, QSize(24, 24) },     // never blown up here: the scene graph scales
        { "misnamed.jpg", 256, QSize(24, 24) },
        { "bare", 256, QSize(24, 24) },
    };
    for (const auto& [file, size, expected] : cases) {
        const QImage image = FreedesktopIconTheme::load(root + QStringLiteral("/Load/s/") + QLatin1String(file), size);
        EXPECT_EQ(image.size(), expected) << file;
    }
    EXPECT_TRUE(FreedesktopIconTheme::load(root + QStringLiteral("/nothing.png"), 48).isNull());
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The fonts a drawing's text loads are the drawing thread's for as long as it lives: an
// icon with a line of text would hold a face, its tables and its shaping data (tens to
// hundreds of kilobytes each) in the dock's main thread for good.
TEST(FreedesktopIconTheme, ADrawingsTextKeepsNoFontLoaded)
{
    if (!QImageReader::supportedImageFormats().contains("svg"))
        GTEST_SKIP() << "Qt's SVG image format is not installed (scripts/setup installs it)";
    QStringList families = QFontDatabase::families();
    families.removeAll(QGuiApplication::font().family());
    if (families.isEmpty())
        GTEST_SKIP() << "no font besides the application's";
    long kept = 0;
    for (const QString& family : families) {
        const QString path = temporaryFolder() + QStringLiteral("/text-%1.svg").arg(families.indexOf(family));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
                                  "<text x='4' y='48' font-family='%1' font-size='40' fill='black'>Xy</text></svg>")
                       .arg(family.toHtmlEscaped())
                       .toUtf8());
        file.close();
        const long before = long(mallinfo2().uordblks);
        const QImage image = FreedesktopIconTheme::load(path, 128);
        kept += long(mallinfo2().uordblks) - before - long(image.sizeInBytes());
        ASSERT_EQ(image.size(), QSize(128, 128)) << family.toStdString();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << family.toStdString() << ": the text is drawn";
    }
    // What stays is the font list's own record of each family, a few kilobytes.
    EXPECT_LT(kept / families.size(), 40 * 1024) << "bytes kept per font drawn";
}
#endif

// --- Files, folders and applications -------------------------------------------------------------

namespace {

// A desktop whose theme has a picture for a few content types, the generic ones, the
// special folders and the generic application, each in its own colour.
struct FixtureDesktop {
    QString root = temporaryFolder();
    QString home = root + QStringLiteral("/home");
    ScopedEnvironment environment;

    FixtureDesktop()
    {
        QDir().mkpath(home);
        environment.set("HOME", home.toUtf8());
        environment.set("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
        writeFile(home + QStringLiteral("/.config/user-dirs.dirs"),
            "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_MUSIC_DIR=\"$HOME/\"\n"
            "XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
        for (const char* folder : { "Documents", "Downloads", "Pictures", "Videos", "Desktop", "Projects" })
            QDir().mkpath(home + u'/' + QLatin1String(folder));
        const QByteArray scalable = "Size=64\nMinSize=8\nMaxSize=512\nType=Scalable";
        FixtureTheme(root + QStringLiteral("/icons"), QStringLiteral("Desk"))
            .directory(QStringLiteral("places"), scalable)
            .directory(QStringLiteral("mimetypes"), scalable)
            .icon(QStringLiteral("places"), QStringLiteral("folder"), Qt::blue, 64)
            .icon(QStringLiteral("places"), QStringLiteral("folder-documents"), Qt::darkBlue, 64)
            .icon(QStringLiteral("places"), QStringLiteral("folder-download"), Qt::darkCyan, 64)
            .icon(QStringLiteral("places"), QStringLiteral("user-home"), Qt::darkGreen, 64)
            .icon(QStringLiteral("places"), QStringLiteral("user-desktop"), Qt::darkMagenta, 64)
            .icon(QStringLiteral("mimetypes"), QStringLiteral("text-x-generic"), Qt::gray, 64)
            .icon(QStringLiteral("mimetypes"), QStringLiteral("text-csv"), Qt::green, 64)
            .icon(QStringLiteral("mimetypes"), QStringLiteral("image-x-generic"), Qt::yellow, 64)
            .icon(QStringLiteral("mimetypes"), QStringLiteral("application-x-generic"), Qt::lightGray, 64)
            .icon(QStringLiteral("mimetypes"), QStringLiteral("application-x-executable"), Qt::red, 64)
            .write();
    }
    LinuxDesktopIcons desktop(const QString& theme = QStringLiteral("Desk")) const
    {
        return LinuxDesktopIcons(theme, foldersIn(root), root + QStringLiteral("/thumbnails"));
    }
};

} // namespace

TEST(FreedesktopIconTheme, AnIconPathThatIsNoRegularFileGivesNoPictureWithoutWaiting)
{
    const QString folder = temporaryFolder();
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/icon.png")));
    const QString pipe = folder + QStringLiteral("/pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString path;
        bool drawn;
    } cases[] = {
        { folder + QStringLiteral("/icon.png"), true },
        { pipe, false },
        { QStringLiteral("/dev/zero"), false },
        { folder, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(!FreedesktopIconTheme::load(c.path, 8).isNull(), c.drawn) << c.path.toStdString();
}

TEST(LinuxDesktopIcons, FilesShowTheirContentTypesIconAndFoldersTheirSpecialFoldersIcon)
{
    FixtureDesktop fixture;
    const LinuxDesktopIcons icons = fixture.desktop();
    const QString home = fixture.home;
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::white);
    ASSERT_TRUE(png.save(home + QStringLiteral("/holiday.png")));
    const QString pipe = home + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const std::pair<QString, QColor> cases[] = {
        { writeFile(home + QStringLiteral("/budget.csv"), "month,amount\n"), Qt::green },
        // No picture of text/plain: the generic text picture.
        { writeFile(home + QStringLiteral("/notes.txt"), "hello\n"), Qt::gray },
        // A name that says nothing: the first bytes do.
        { writeFile(home + QStringLiteral("/README"), "Plain words, nothing else.\n"), Qt::gray },
        { home + QStringLiteral("/holiday.png"), Qt::yellow },
        { writeFile(home + QStringLiteral("/blob.bin"), QByteArray("\x00\x01\x02\xff", 4)), Qt::lightGray },
        { home + QStringLiteral("/Documents"), Qt::darkBlue },
        { home + QStringLiteral("/Documents/"), Qt::darkBlue },
        { home + QStringLiteral("/Downloads"), Qt::darkCyan },
        { home, Qt::darkGreen },
        { home + QStringLiteral("/Desktop"), Qt::darkMagenta },
        // A special folder without a picture of its own, and an ordinary folder.
        { home + QStringLiteral("/Pictures"), Qt::blue },
        { home + QStringLiteral("/Projects"), Qt::blue },
        // What is not there is a generic document.
        { home + QStringLiteral("/gone.txt"), Qt::lightGray },
    };
    for (const auto& [path, colour] : cases) {
        const QImage icon = icons.fileIcon(path, 48);
        EXPECT_EQ(icon.size(), QSize(48, 48)) << path.toStdString();
        EXPECT_EQ(centre(icon), colour) << path.toStdString();
    }
    // A named pipe has its kind's picture, made without reading it (its reader would wait
    // for a writer that never comes, and the test with it).
    EXPECT_EQ(icons.fileIcon(pipe, 48).size(), QSize(48, 48));
}

TEST(LinuxDesktopIcons, APictureIsMadeOncePerContentTypeAndSize)
{
    FixtureDesktop fixture;
    const LinuxDesktopIcons icons = fixture.desktop();
    const QImage first = icons.fileIcon(writeFile(fixture.home + QStringLiteral("/a.txt"), "a\n"), 64);
    const QImage second = icons.fileIcon(writeFile(fixture.home + QStringLiteral("/b.txt"), "b\n"), 64);
    // The same pixels, not a second decoded copy: thousands of files cost one picture.
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    const QImage smaller = icons.fileIcon(fixture.home + QStringLiteral("/a.txt"), 32);
    EXPECT_NE(smaller.cacheKey(), first.cacheKey());
    EXPECT_EQ(smaller.size(), QSize(32, 32));
}

TEST(LinuxDesktopIcons, ApplicationsByIconNamePathOrFileNameAndTheGenericApplication)
{
    FixtureDesktop fixture;
    const QString root = fixture.root;
    FixtureTheme(root + QStringLiteral("/icons"), QStringLiteral("hicolor"))
        .directory(QStringLiteral("48x48/apps"), "Size=48\nType=Threshold")
        .icon(QStringLiteral("48x48/apps"), QStringLiteral("org.example.Editor"), Qt::cyan, 48)
        .write();
    QImage loose(48, 48, QImage::Format_RGB32);
    loose.fill(Qt::magenta);
    QDir().mkpath(root + QStringLiteral("/pixmaps"));
    ASSERT_TRUE(loose.save(root + QStringLiteral("/pixmaps/legacy.xpm"), "XPM"));
    ASSERT_TRUE(loose.save(root + QStringLiteral("/absolute.png")));
    const LinuxDesktopIcons icons = fixture.desktop();
    const std::pair<QString, QColor> cases[] = {
        { QStringLiteral("org.example.Editor"), Qt::cyan }, // from hicolor, below the user's theme
        { QStringLiteral("org.example.Editor.png"), Qt::cyan },
        { QStringLiteral("legacy"), Qt::magenta },
        { QStringLiteral("legacy.xpm"), Qt::magenta },
        { root + QStringLiteral("/absolute.png"), Qt::magenta },
    };
    for (const auto& [name, colour] : cases)
        EXPECT_EQ(centre(icons.namedIcon(name, 48)), colour) << name.toStdString();
    for (const char* none : { "", "org.example.Missing", "/nowhere/at/all.png" })
        EXPECT_TRUE(icons.namedIcon(QString::fromLatin1(none), 48).isNull()) << none;

    EXPECT_EQ(centre(icons.genericApplicationIcon(64)), QColor(Qt::red));
    // A theme without the generic application's picture: the drawn one.
    const LinuxDesktopIcons bare = fixture.desktop(QStringLiteral("hicolor"));
    EXPECT_EQ(bare.genericApplicationIcon(64), GenericIcons::application(64));
    EXPECT_EQ(bare.fileIcon(fixture.home + QStringLiteral("/Projects"), 64), GenericIcons::fileSystemItem(true, 64));
    EXPECT_EQ(bare.fileIcon(fixture.home + QStringLiteral("/gone.txt"), 64), GenericIcons::fileSystemItem(false, 64));
}

TEST(LinuxDesktopIcons, TheUsersThemeIsTheSettingsDaemonsThenGtksThenQtsThenAdwaita)
{
    FixtureDesktop fixture;
    const QString base = fixture.root + QStringLiteral("/icons");
    for (const char* name : { "Daemon", "Gtk", "QtTheme", "Adwaita" })
        FixtureTheme(base, QString::fromLatin1(name)).write();
    const auto folders = foldersIn(fixture.root);
    const QString settings = fixture.home + QStringLiteral("/.config/gtk-3.0/settings.ini");
    writeFile(settings, "[Other]\ngtk-icon-theme-name=Wrong\n[Settings]\ngtk-theme-name=Something\ngtk-icon-theme-name = \"Gtk\"\n");
    EXPECT_EQ(LinuxDesktopIcons::userThemeName(QStringLiteral("Daemon"), QStringLiteral("QtTheme"), folders), QStringLiteral("Daemon"));
    // A name the daemon gives that is not installed is passed over.
    EXPECT_EQ(LinuxDesktopIcons::userThemeName(QStringLiteral("Uninstalled"), QStringLiteral("QtTheme"), folders), QStringLiteral("Gtk"));
    QFile::remove(settings);
    EXPECT_EQ(LinuxDesktopIcons::userThemeName({}, QStringLiteral("QtTheme"), folders), QStringLiteral("QtTheme"));
    EXPECT_EQ(LinuxDesktopIcons::userThemeName({}, QStringLiteral("hicolor"), folders), QStringLiteral("Adwaita"));
    QDir(base + QStringLiteral("/Adwaita")).removeRecursively();
    EXPECT_EQ(LinuxDesktopIcons::userThemeName({}, {}, folders), QStringLiteral("hicolor"));
}

// The desktop's files Palvo reads to find the user's icon theme and a file's type may be
// anything their folders hold: a pipe (whose open waits for a writer forever) or a device
// is never opened, and the search goes on as if the file were not there.
TEST(LinuxDesktopIcons, SettingsAndIndexesThatAreNoFilesAreNotWaitedFor)
{
    FixtureDesktop fixture;
    const QString base = fixture.root + QStringLiteral("/icons");
    FixtureTheme(base, QStringLiteral("Gtk")).write();
    FixtureTheme(base, QStringLiteral("Adwaita")).write();
    const auto folders = foldersIn(fixture.root);
    const QString settings = fixture.home + QStringLiteral("/.config/gtk-3.0/settings.ini");
    const QString index = base + QStringLiteral("/Gtk/index.theme");
    const struct {
        const char* what;
        std::function<void()> make;
        QString theme; // the user's theme found
    } cases[] = {
        { "GTK's settings are a pipe", [&] { test::makeNamedPipe(settings); }, "Adwaita" },
        { "GTK's settings link to a device", [&] { QFile::link("/dev/zero", settings); }, "Adwaita" },
        { "GTK's settings are far larger than any", [&] {
              writeFile(settings, "[Settings]\ngtk-icon-theme-name=Gtk\n");
              QFile::resize(settings, outside_files::maximumDesktopFileBytes + 1);
          },
            "Adwaita" },
        { "the theme's index is a pipe", [&] {
              writeFile(settings, "[Settings]\ngtk-icon-theme-name=Gtk\n");
              QFile::remove(index);
              test::makeNamedPipe(index);
          },
            "Gtk" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(settings);
        QDir().mkpath(QFileInfo(settings).path());
        c.make();
        EXPECT_EQ(LinuxDesktopIcons::userThemeName({}, QStringLiteral("hicolor"), folders), c.theme);
        // Its icons are searched without the index, which is no file.
        EXPECT_FALSE(FreedesktopIconTheme(c.theme, folders).find({ QStringLiteral("nowhere") }, 48));
    }
    // A file whose name says nothing of its type is looked into, but a pipe never is.
    const QString pipe = test::makeNamedPipe(fixture.home + QStringLiteral("/Documents/unnamed"));
    EXPECT_FALSE(LinuxDesktopIcons::contentType(pipe).isEmpty());
}

TEST(LinuxDesktopIcons, TheSessionsFoldersComeFromItsEnvironment)
{
    const QString root = temporaryFolder();
    ScopedEnvironment environment;
    environment.set("HOME", (root + QStringLiteral("/home")).toUtf8());
    environment.set("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    environment.set("XDG_DATA_DIRS", (root + QStringLiteral("/system:") + root + QStringLiteral("/more")).toUtf8());
    const auto folders = FreedesktopIconTheme::sessionFolders();
    EXPECT_EQ(folders.bases, QStringList({ root + "/home/.icons", root + "/data/icons", root + "/system/icons", root + "/more/icons" }));
    EXPECT_EQ(folders.pixmaps, QStringList({ root + "/data/pixmaps", root + "/system/pixmaps", root + "/more/pixmaps" }));
}

// --- Thumbnails ---------------------------------------------------------------------------------

namespace {

// Writes a thumbnail of `path` into the cache's `size` folder as a thumbnailer does.
void writeThumbnail(const QString& cache, const char* size, const QString& path, QColor colour, std::optional<qint64> modified = {},
    std::optional<QByteArray> uri = {})
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    const QByteArray recordedURI = uri.value_or(FreedesktopThumbnails::fileURI(path));
    image.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(recordedURI));
    image.setText(QStringLiteral("Thumb::MTime"),
        QString::number(modified.value_or(QFileInfo(path).lastModified().toSecsSinceEpoch())));
    const QString folder = cache + u'/' + QLatin1String(size);
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + u'/' + FreedesktopThumbnails::thumbnailName(FreedesktopThumbnails::fileURI(path)), "PNG"));
}

} // namespace

TEST(FreedesktopThumbnails, NamedByTheMd5OfTheEscapedURI)
{
    // A photo in a home folder: its address and its thumbnail's name.
    EXPECT_EQ(FreedesktopThumbnails::fileURI(QStringLiteral("/home/jens/photos/me.png")), QByteArray("file:///home/jens/photos/me.png"));
    EXPECT_EQ(FreedesktopThumbnails::thumbnailName("file:///home/jens/photos/me.png"), QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
    // Spaces and letters beyond ASCII are escaped as the desktop's thumbnailers escape them.
    EXPECT_EQ(FreedesktopThumbnails::fileURI(QStringLiteral("/tmp/my trip/Åland.jpg")), QByteArray("file:///tmp/my%20trip/%C3%85land.jpg"));
}

TEST(FreedesktopThumbnails, OnlyAThumbnailOfTheFileAsItIsNowAtTheSizeNeeded)
{
    const QString root = temporaryFolder();
    const QString cache = root + QStringLiteral("/thumbnails");
    const QString movie = writeFile(root + QStringLiteral("/holiday movie.mp4"), "not really a movie");
    EXPECT_FALSE(FreedesktopThumbnails::cached(movie, 128, cache)) << "nothing cached yet";

    writeThumbnail(cache, "normal", movie, Qt::red);
    writeThumbnail(cache, "large", movie, Qt::green);
    const std::pair<int, QColor> sizes[] = {
        { 100, Qt::red },   // the smallest large enough
        { 200, Qt::green },
        { 900, Qt::green }, // none large enough: the largest there is
    };
    for (const auto& [size, colour] : sizes) {
        const auto thumbnail = FreedesktopThumbnails::cached(movie, size, cache);
        ASSERT_TRUE(thumbnail) << size;
        EXPECT_EQ(centre(*thumbnail), colour) << size;
    }

    // The file changed since: its old thumbnails are not its pictures any more.
    const qint64 before = QFileInfo(movie).lastModified().toSecsSinceEpoch();
    utimbuf later { static_cast<time_t>(before + 60), static_cast<time_t>(before + 60) };
    ASSERT_EQ(::utime(QFile::encodeName(movie).constData(), &later), 0);
    EXPECT_FALSE(FreedesktopThumbnails::cached(movie, 128, cache));
    // A thumbnail recording another file's address is not this file's.
    writeThumbnail(cache, "normal", movie, Qt::blue, before + 60, QByteArray("file:///somewhere/else.mp4"));
    EXPECT_FALSE(FreedesktopThumbnails::cached(movie, 128, cache));
    writeThumbnail(cache, "normal", movie, Qt::blue);
    ASSERT_TRUE(FreedesktopThumbnails::cached(movie, 128, cache));
    EXPECT_EQ(centre(*FreedesktopThumbnails::cached(movie, 128, cache)), QColor(Qt::blue));

    EXPECT_FALSE(FreedesktopThumbnails::cached(root, 128, cache)) << "a folder has no thumbnail";
    EXPECT_FALSE(FreedesktopThumbnails::cached(root + QStringLiteral("/missing.mp4"), 128, cache));
}


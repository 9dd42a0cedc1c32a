/*
 * Checks how the picture behind the desktop is found on Linux. Several tests hand a FixtureSources
 * to SessionDesktopPictures, ask it for the picture of a named screen and compare the URL that
 * comes back: the file named by the running desktop's settings, a saved copy of the root window's
 * picture, or nothing. One root window test goes on into the icon cache and the overlay service,
 * which must read the saved copy like any other file. The last test goes one layer down and reads
 * GSettings values from a schema compiled on the spot. Files are written under temporaryFolder(),
 * with the saved copies in cacheFolder() inside it.
 */
#include "dock_model/IconCacheService.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "platform/linux/GSettingsValues.h"
#include "platform/linux/SessionDesktopPictures.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <variant>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// A desktop as the chooser reads it: its name, its settings by "schema key", its xfconf
// properties and the picture a tool left on the root window.
class FixtureSources final : public DesktopPictureSources {
public:
    QString desktop;
    QHash<QString, QVariant> settings;
    QVariantMap xfconf;
    std::optional<QImage> root;
    // Mutable because rootWindowPicture() is const. Names are appended in order, so a test can
    // tell both which screen was asked for and how often.
    mutable QStringList rootAskedFor;

    QString currentDesktop() const override { return desktop; }
    // A key the fixture lacks gives nullopt, which differs from a key set to false or to an empty
    // string: MATE's draw-background set to false has to arrive as a value.
    std::optional<QVariant> setting(const QString& schema, const QString& key) const override
    {
        const auto found = settings.constFind(schema + u' ' + key);
        return found == settings.constEnd() ? std::nullopt : std::optional<QVariant>(*found);
    }
    QVariantMap xfconfProperties(const QString& channel, const QString& base) const override
    {
        // Only this channel and base are answered. A caller that asks for anything else gets an
        // empty map, and the cases expecting an Xfce picture then fail.
        return channel == QLatin1String("xfce4-desktop") && base == QLatin1String("/backdrop") ? xfconf : QVariantMap();
    }
    std::optional<QImage> rootWindowPicture(const QString& screenName) const override
    {
        rootAskedFor << screenName;
        return root;
    }
};

QImage solid(QColor colour, QSize size = QSize(48, 30))
{
    // A fixed format matters because QImage's comparison also looks at the format. Pictures read
    // back from disk are converted to RGB32 before they are compared with one made here.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QString pictureFile(const QString& name, QColor colour = Qt::darkBlue)
{
    const QString path = temporaryFolder() + u'/' + name;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a string. The image format follows from the suffix in the name.
    EXPECT_TRUE(solid(colour).save(path));
    return path;
}

QString uri(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

// Nothing in these tests creates this folder, so saving a root window picture has to. It lies two
// levels down on purpose for the failing case below, which puts a plain file where its parent
// `cache` would go.
QString cacheFolder() { return temporaryFolder() + QStringLiteral("/cache/desktop-pictures"); }

TEST(SessionDesktopPictures, ThePictureComesFromTheDesktopThatIsRunning)
{
    const QString gnome = pictureFile("gnome.png");
    const QString gnomeDark = pictureFile("gnome-dark.png");
    const QString cinnamon = pictureFile("cinnamon.png");
    const QString mate = pictureFile("mate picture.png");
    const QString xfce = pictureFile("xfce.png");
    const QString xfceOther = pictureFile("xfce-other.png");
    const QString missing = temporaryFolder() + "/missing.png";
    const QImage rootPicture = solid(QColor(20, 40, 120));
    const QString gnomeKey = QStringLiteral("org.gnome.desktop.background picture-uri");
    // The property path holds the screen's name directly after "monitor". The test asks for the
    // screen called "screen", so "monitorscreen" is that screen's entry and "monitorOther" belongs
    // to another one.
    const QString xfceKey = QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/last-image");

    enum class Expect { none, root };
    struct Case {
        const char* what;
        QString desktop;
        QHash<QString, QVariant> settings;
        QVariantMap xfconf;
        bool rootPixmap;
        // A string is the path of the file that must be chosen. Otherwise Expect::none asks for no
        // URL at all, and Expect::root for a copy of the root picture saved in the cache folder.
        std::variant<QString, Expect> picture;
    };
    // The rows also fix which source wins. A usable setting beats the root window picture (first
    // row has both), while a setting whose file is gone falls through to it. A desktop told to
    // show nothing gives no picture even though a file is still named. Xfce prefers the entry of
    // the requested screen and takes another screen's only when its own has none.
    const Case cases[] = {
        { "GNOME's key set", "GNOME", { { gnomeKey, uri(gnome) } }, {}, true, gnome },
        { "GNOME's dark picture under a dark scheme", "ubuntu:GNOME",
            { { gnomeKey, uri(gnome) }, { "org.gnome.desktop.background picture-uri-dark", uri(gnomeDark) },
                { "org.gnome.desktop.interface color-scheme", "prefer-dark" } },
            {}, false, gnomeDark },
        { "GNOME without a picture shown", "GNOME", { { gnomeKey, uri(gnome) }, { "org.gnome.desktop.background picture-options", "none" } }, {},
            false, Expect::none },
        { "GNOME's picture gone falls to the root window's", "GNOME", { { gnomeKey, uri(missing) } }, {}, true, Expect::root },
        { "Cinnamon's own settings", "X-Cinnamon",
            { { "org.cinnamon.desktop.background picture-uri", uri(cinnamon) }, { gnomeKey, uri(gnome) } }, {}, false, cinnamon },
        { "MATE's file name", "MATE", { { "org.mate.background picture-filename", mate } }, {}, false, mate },
        { "MATE drawing no background", "MATE",
            { { "org.mate.background picture-filename", mate }, { "org.mate.background draw-background", false } }, {}, false, Expect::none },
        { "Xfce's picture of this screen", "XFCE", {},
            { { "/backdrop/screen0/monitorOther/workspace0/last-image", xfceOther }, { xfceKey, xfce } }, false, xfce },
        { "Xfce's picture of another screen", "XFCE", {}, { { "/backdrop/screen0/monitorOther/workspace0/last-image", xfceOther } }, false,
            xfceOther },
        { "Xfce showing no picture", "XFCE", {},
            { { xfceKey, xfce }, { "/backdrop/screen0/monitorscreen/workspace0/image-style", 0 } }, false, Expect::none },
        // A desktop with no picture settings of its own: the schema installed for other
        // programs says nothing about what it shows.
        { "none, with a root window picture", "", { { gnomeKey, uri(gnome) } }, {}, true, Expect::root },
        { "an unknown desktop with a root window picture", "LXDE", {}, {}, true, Expect::root },
        { "none at all", "", {}, {}, false, Expect::none },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets fresh sources, so rootAskedFor starts out empty and the check for exactly
        // one request holds per case.
        auto sources = std::make_shared<FixtureSources>();
        sources->desktop = c.desktop;
        sources->settings = c.settings;
        sources->xfconf = c.xfconf;
        if (c.rootPixmap)
            sources->root = rootPicture;
        const std::optional<QUrl> picture = SessionDesktopPictures(sources, cacheFolder()).desktopImageURL(QStringLiteral("screen"));
        if (const QString* file = std::get_if<QString>(&c.picture)) {
            EXPECT_EQ(picture, QUrl::fromLocalFile(*file));
        } else if (std::get<Expect>(c.picture) == Expect::none) {
            EXPECT_EQ(picture, std::nullopt);
        } else {
            // ASSERT leaves the whole test here, which protects the dereferences below from an
            // empty optional.
            ASSERT_TRUE(picture && picture->isLocalFile());
            EXPECT_TRUE(picture->toLocalFile().startsWith(cacheFolder() + u'/'));
            // Comparing pixels shows that saving and loading lose nothing. The loaded file may
            // come back in another 32-bit format, hence the conversion.
            EXPECT_EQ(QImage(picture->toLocalFile()).convertToFormat(QImage::Format_RGB32), rootPicture);
            EXPECT_EQ(sources->rootAskedFor, QStringList { QStringLiteral("screen") }) << "the part of this screen";
        }
    }
}

// pictureFromURI() must give nullopt, not a URL that later fails to load, for a missing file, a
// folder, a remote address, an empty string and a bare path. The same bare path is accepted by
// pictureFromPath(), as long as it is absolute.
TEST(SessionDesktopPictures, OnlyAnExistingLocalFileIsAPicture)
{
    const QString existing = pictureFile("wallpaper one.png");
    struct Case {
        QString uri;
        std::optional<QUrl> picture;
    };
    const Case cases[] = {
        { uri(existing), QUrl::fromLocalFile(existing) },
        { uri(temporaryFolder() + "/missing.png"), std::nullopt },
        { uri(temporaryFolder()), std::nullopt }, // a folder
        { QStringLiteral("https://example.org/wallpaper.png"), std::nullopt },
        { QString(), std::nullopt },
        { existing, std::nullopt }, // a bare path is not a URI
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        EXPECT_EQ(SessionDesktopPictures::pictureFromURI(c.uri), c.picture);
    }
    EXPECT_EQ(SessionDesktopPictures::pictureFromPath(existing), QUrl::fromLocalFile(existing));
    EXPECT_EQ(SessionDesktopPictures::pictureFromPath(QStringLiteral("wallpaper one.png")), std::nullopt) << "relative to nothing";
}

TEST(SessionDesktopPictures, TheSessionsPictureIsAnExistingFileOrNone)
{
    // Whatever this machine's desktop and settings hold (or no schema, no X server at
    // all): never a crash, and never a picture that is not there.
    const std::optional<QUrl> picture
        = SessionDesktopPictures(std::make_shared<SessionDesktopPictureSources>(), cacheFolder()).desktopImageURL(QStringLiteral("any"));
    if (picture) {
        EXPECT_TRUE(picture->isLocalFile());
        EXPECT_TRUE(QFileInfo(picture->toLocalFile()).isFile());
    }
}

// The root window's picture has no file: it is saved once per picture, under a name of
// its own, and then read and measured like any picture file.
TEST(SessionDesktopPictures, TheRootWindowsPictureIsSavedAndMeasuredLikeAnyPicture)
{
    SimDesktopBuilder().install();
    auto sources = std::make_shared<FixtureSources>();
    // Pure green has an easily checked luminance: with the usual weights 0.2126, 0.7152 and 0.0722
    // for red, green and blue, only the green weight remains, giving 0.7152.
    sources->root = solid(QColor(0, 255, 0));
    // The sources stay shared with this object, so replacing sources->root further down is seen by
    // the next call without building a new one.
    const SessionDesktopPictures pictures(sources, cacheFolder());

    const std::optional<QUrl> first = pictures.desktopImageURL(QStringLiteral("screen"));
    ASSERT_TRUE(first);
    const QFileInfo saved(first->toLocalFile());
    ASSERT_TRUE(saved.isFile());
    // The modification time shows whether the file was written again, which an equal URL alone
    // would not reveal.
    const QDateTime written = saved.lastModified();
    EXPECT_EQ(pictures.desktopImageURL(QStringLiteral("screen")), first) << "the same picture, the same file";
    EXPECT_EQ(QFileInfo(first->toLocalFile()).lastModified(), written) << "not written again";

    // Read like any picture: the icon cache loads it and the launchpad measures it.
    ASSERT_TRUE(IconCacheService::shared().imageFromFile(*first));
    EXPECT_EQ(IconCacheService::shared().imageFromFile(*first)->size(), QSize(48, 30));
    LaunchpadOverlayService& overlay = LaunchpadOverlayService::shared();
    overlay.setWallpaperURL(first);
    // The luminance is read only after pending work has run, since it need not be ready when the
    // setter returns.
    runUntilIdle();
    EXPECT_NEAR(overlay.wallpaperLuminance().get(), 0.7152, 1e-9);

    // A new picture gets a new name (so nothing cached under the old one shows) and the
    // old file goes.
    sources->root = solid(Qt::white);
    const std::optional<QUrl> second = pictures.desktopImageURL(QStringLiteral("screen"));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(QFileInfo::exists(first->toLocalFile()));
    // One file in total: the new copy is there and copies do not pile up as the root picture
    // changes.
    EXPECT_EQ(QDir(cacheFolder()).entryList(QDir::Files).size(), 1);
    overlay.setWallpaperURL(second);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(overlay.wallpaperLuminance().get(), 1.0);
}

TEST(SessionDesktopPictures, ARootWindowPictureThatCannotBeSavedIsNoPicture)
{
    // The cache folder's place is taken by a file.
    QFile blocker(temporaryFolder() + "/cache");
    // The file only has to exist. With a plain file named `cache`, the folder
    // `cache/desktop-pictures` cannot be made, and the result must be nullopt instead of a URL to
    // a file that was never written.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto sources = std::make_shared<FixtureSources>();
    sources->root = solid(Qt::red);
    EXPECT_EQ(SessionDesktopPictures(sources, cacheFolder()).desktopImageURL(QStringLiteral("screen")), std::nullopt);
}

// The session's value is a colon-separated list. In "Budgie:GNOME" the first name has no picture
// settings known here, so the second decides. "xfce" beside "XFCE" shows that the case of the
// letters does not matter for that name, and an unknown or empty value ends as Desktop::other.
TEST(SessionDesktopPictures, TheDesktopIsTheFirstOfTheSessionsListThatKeepsAPicture)
{
    using Desktop = SessionDesktopPictures::Desktop;
    const std::pair<const char*, Desktop> cases[] = {
        { "GNOME", Desktop::gnome },
        { "ubuntu:GNOME", Desktop::gnome },
        { "GNOME-Flashback:GNOME", Desktop::gnome },
        { "Budgie:GNOME", Desktop::gnome },
        { "X-Cinnamon", Desktop::cinnamon },
        { "MATE", Desktop::mate },
        { "XFCE", Desktop::xfce },
        { "xfce", Desktop::xfce },
        { "LXQt", Desktop::other },
        { "", Desktop::other },
    };
    for (const auto& [name, desktop] : cases)
        EXPECT_EQ(SessionDesktopPictures::desktopOf(QString::fromLatin1(name)), desktop) << name;
}

// GSettings as the desktop keeps it, from a fixture: a compiled schema of the background
// settings and a key file with the values a user set.
TEST(GSettingsValues, ReadsTheValuesOfInstalledSchemasOnly)
{
    const QString schemas = temporaryFolder() + "/schemas";
    ASSERT_TRUE(QDir().mkpath(schemas));
    QFile schema(schemas + "/org.gnome.desktop.background.gschema.xml");
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    schema.write(R"(<schemalist>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>'file:///usr/share/backgrounds/default.png'</default></key>
    <key name="picture-options" type="s"><default>'zoom'</default></key>
    <key name="show-desktop-icons" type="b"><default>false</default></key>
  </schema>
</schemalist>
)");
    schema.close();
    QProcess compile;
    // The tool writes its compiled file, gschemas.compiled, into the same folder. GLib reads that
    // file and not the XML, so this step must come before the settings are opened.
    compile.start(QStringLiteral("glib-compile-schemas"), { schemas });
    // The wait also returns false when the program cannot be started, so a missing tool stops the
    // test here with the hint. The limit is 30 seconds.
    ASSERT_TRUE(compile.waitForFinished(30000)) << "glib-compile-schemas (libglib2.0-bin) must be installed";
    ASSERT_EQ(compile.exitCode(), 0) << compile.readAllStandardError().toStdString();

    const QString keyFile = temporaryFolder() + "/keyfile";
    QFile values(keyFile);
    ASSERT_TRUE(values.open(QIODevice::WriteOnly));
    // A group is the schema's path without its outer slashes, and values are in GVariant text
    // form, which is why the string keeps its own quotes inside the file. picture-options is left
    // out so that its default can be seen.
    values.write("[org/gnome/desktop/background]\npicture-uri='file:///home/user/Pictures/lake.jpg'\nshow-desktop-icons=true\n");
    values.close();

    const GSettingsValues settings(schemas, keyFile);
    const QString background = QStringLiteral("org.gnome.desktop.background");
    EXPECT_EQ(settings.value(background, "picture-uri"), QVariant(QStringLiteral("file:///home/user/Pictures/lake.jpg")));
    EXPECT_EQ(settings.value(background, "picture-options"), QVariant(QStringLiteral("zoom"))) << "unset: the schema's default";
    // The default is false, so true can only have come from the key file.
    EXPECT_EQ(settings.value(background, "show-desktop-icons"), QVariant(true));
    EXPECT_EQ(settings.value(background, "picture-uri-dark"), std::nullopt) << "a key the schema does not have";
    // Plain GSettings calls abort the program for a schema or key that is not installed. Here both
    // must come back as nullopt, because which schemas exist differs from one desktop to the next.
    EXPECT_EQ(settings.value(QStringLiteral("org.cinnamon.desktop.background"), "picture-uri"), std::nullopt) << "a schema not installed";
}

} // namespace

/*
 * Checks how a tile's picture is described, carried in a URL and drawn. A TileImageRequest becomes
 * an image URL and is parsed back, and TileImageProvider turns it into pixels, through
 * requestImage or through static helpers for single sources and treatments. The tests first put a
 * simulated desktop, a fake icon source or a temporary icon theme in place, then compare whole
 * images or chosen pixels. The platform, the icon cache and Qt's icon theme are shared by the
 * process, so the setup has to come before the picture is asked for.
 */
#include "tiles/TileImages.h"

#include "dock_model/IconCacheService.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/FakeDesktopIcons.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tiles/TileFaceSelection.h"

#include <QDir>
#include <QFile>
#include <QIcon>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Parses what follows the provider's prefix, which is the id Qt hands to an image provider. A
// wrong prefix is a non-fatal failure, so parsing still runs and the caller's comparison fails as
// well.
std::optional<TileImageRequest> parsed(const QUrl& url)
{
    const QString prefix = QStringLiteral("image://palvo-tile/");
    EXPECT_TRUE(url.toString().startsWith(prefix)) << url.toString().toStdString();
    return TileImageRequest::parse(url.toString().mid(prefix.size()));
}

} // namespace

TEST(TileImages, RequestsSurviveTheirURLs)
{
    // The payloads hold characters with a meaning of their own in a URL: slashes, a space, '#',
    // '?' and ':'. Left unescaped, the '#' in "My Icon #1?.png" would start a fragment and cut the
    // path short. The other fields differ from their defaults in at least one request, so a field
    // dropped from the URL shows up as an inequality.
    const QList<TileImageRequest> requests {
        { TileImageRequest::Source::app, "com.example.editor" },
        { .source = TileImageRequest::Source::file, .payload = "/home/u/Pictures/My Icon #1?.png", .circleRatio = 0.71, .darkened = true },
        { TileImageRequest::Source::fileIcon, "/home/u/Downloads" },
        { .source = TileImageRequest::Source::trash, .payload = "full", .darkened = true },
        { .source = TileImageRequest::Source::app, .payload = "com.example.mail", .shadowRatio = 0.08, .shadowTint = 0x80102030 },
        { .source = TileImageRequest::Source::minimizedWindow, .payload = "ax:1f2e", .revision = 7 },
        { TileImageRequest::Source::preview, "/home/u/Videos/trip 1.mp4" },
    };
    for (const TileImageRequest& request : requests)
        EXPECT_EQ(parsed(request.url()), request) << request.url().toString().toStdString();
    // The first has a separator but a source that does not exist, the second has no separator.
    // Both must give no request rather than a default one.
    EXPECT_FALSE(TileImageRequest::parse("unknown/x").has_value());
    EXPECT_FALSE(TileImageRequest::parse("nothing").has_value());
    // The ratios compared above already have two decimals, which is why they come back exactly. A
    // longer one is rounded first: 0.70588 becomes 0.71.
    EXPECT_DOUBLE_EQ(TileImageRequest::quantizedRatio(0.70588), 0.71);
}

TEST(TileImages, TreatmentsTheSceneGraphCannotDo)
{
    QImage square(100, 100, QImage::Format_ARGB32_Premultiplied);
    square.fill(QColor(200, 100, 50));

    // A ratio of 0.5 keeps half of the 100 pixel side, so the result is 50 by 50 with a radius of
    // 25. Pixel (1, 1) lies about 33 pixels from the centre and is therefore cut.
    const QImage circle = TileImageProvider::clippedToCircle(square, 0.5);
    EXPECT_EQ(circle.size(), QSize(50, 50)) << "the circle's square, cropped from the centre";
    EXPECT_EQ(qAlpha(circle.pixel(1, 1)), 0) << "corners are cut";
    EXPECT_EQ(qAlpha(circle.pixel(25, 25)), 255);

    // Darkening subtracts the same amount from the channels instead of scaling them: red goes from
    // 200 to 111, while blue at 50 would fall to -39 and stops at 0. Scaling would have left some
    // blue.
    const QImage dark = TileImageProvider::darkened(square);
    const QColor darkColor = dark.pixelColor(50, 50);
    EXPECT_NEAR(darkColor.red(), 200 - 89, 1);
    EXPECT_EQ(darkColor.blue(), 0) << "clamped at black";
    EXPECT_EQ(darkColor.alpha(), 255);

    // A blur of 6 adds 6 pixels on both sides, so 50 becomes 62 and the silhouette starts at row
    // 6. Row 5 is thus the first one outside it, where only the blur can leave any alpha.
    const QImage shadow = TileImageProvider::shadow(circle, 6, qRgba(0, 0, 0, 128));
    EXPECT_EQ(shadow.size(), QSize(62, 62)) << "padded by the blur on every side";
    EXPECT_EQ(qAlpha(shadow.pixel(0, 0)), 0);
    EXPECT_NEAR(qAlpha(shadow.pixel(31, 31)), 128, 2) << "the silhouette's middle in the tint's opacity";
    EXPECT_GT(qAlpha(shadow.pixel(31, 5)), 0) << "blurred past the silhouette's edge";

    const QImage full = TileImageProvider::trashArtwork(true, 64);
    const QImage empty = TileImageProvider::trashArtwork(false, 64);
    EXPECT_EQ(full.size(), QSize(64, 64));
    EXPECT_NE(full, empty);
}

TEST(TileImages, TheProviderServesApplicationIconsFromTheCache)
{
    SimDesktopBuilder().app("com.example.editor", "Editor").install();
    TileImageProvider provider;
    QSize size;
    const QImage icon = provider.requestImage(TileImageRequest { TileImageRequest::Source::app, "com.example.editor" }.url().toString().mid(19), &size, QSize(64, 64));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(size, QSize(64, 64));
    // The escaped id stands for the path /missing.png. A file that cannot be loaded gives a null
    // image, not a substitute icon.
    EXPECT_TRUE(provider.requestImage("file/%2Fmissing.png", &size, {}).isNull());
}

TEST(TileImages, TheTrashTakesTheDesktopThemesPicturesAndFallsBackToTheDrawnBin)
{
    // A small icon theme of our own: a blue empty bin and a red full one.
    const QString root = palvo::test::temporaryFolder() + "/icon-themes";
    // Clears what an earlier run may have left, so that the theme holds just the two pictures
    // written below.
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/fixture/64x64/places");
    QFile index(root + "/fixture/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // The Directories entry has to match the folder the pictures are saved in, since Qt looks up
    // icons through this index.
    index.write("[Icon Theme]\nName=fixture\nDirectories=64x64/places\n\n[64x64/places]\nSize=64\nType=Fixed\n");
    // Closing flushes the index to disk before Qt reads the theme.
    index.close();
    // The assertion inside returns from this lambda, not from the test. The test goes on, and the
    // colour checks below then fail too.
    const auto writeIcon = [&](const char* name, QColor colour) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(root + "/fixture/64x64/places/" + name + ".png"));
    };
    writeIcon("user-trash", Qt::blue);
    writeIcon("user-trash-full", Qt::red);

    // The icon theme settings belong to the whole process. They are kept here and put back at the
    // end, because later tests would otherwise look for icons in the fixture folder.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    const QString fallbackTheme = QIcon::fallbackThemeName();
    QIcon::setThemeSearchPaths({ root });
    // Names a theme that does not exist under the search path, so a missing icon cannot be
    // supplied by a fallback theme of the machine running the test.
    QIcon::setFallbackThemeName("fixture-none");
    struct Case {
        const char* theme;
        bool full;
        std::optional<QColor> colour; // none: the drawn bin
    };
    const QList<Case> cases {
        { "fixture", false, QColor(Qt::blue) },
        { "fixture", true, QColor(Qt::red) },
        { "fixture-none", false, std::nullopt },
        { "fixture-none", true, std::nullopt },
    };
    for (const Case& c : cases) {
        QIcon::setThemeName(c.theme);
        const QImage picture = TileImageProvider::trashImage(c.full, 64);
        // The theme's pictures are one flat colour, so the centre pixel is enough to tell which
        // was used. The drawn bin is compared as a whole image.
        if (c.colour)
            EXPECT_EQ(picture.pixelColor(32, 32), *c.colour) << c.theme << " full=" << c.full;
        else
            EXPECT_EQ(picture, TileImageProvider::trashArtwork(c.full, 64)) << c.theme << " full=" << c.full;
    }
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackThemeName(fallbackTheme);
    QIcon::setThemeName(themeName);
}

TEST(TileImages, TheTrashOfADesktopWithPicturesIsItsThemesElseTheDrawnBin)
{
    SimDesktopBuilder().install();
    auto desktop = std::make_shared<test::FakeDesktopIcons>();
    // Has a picture for the full bin alone, so one test covers both a name the desktop knows and
    // one it lacks. The shared pointer lets the test read the same picture after installing it.
    desktop->named.insert("user-trash-full", test::FakeDesktopIcons::solid(Qt::red));
    Platform::install<DesktopIcons>(desktop);
    EXPECT_EQ(TileImageProvider::trashImage(true, 64), desktop->named.value("user-trash-full"));
    EXPECT_EQ(TileImageProvider::trashImage(false, 64), TileImageProvider::trashArtwork(false, 64));
}

TEST(TileImages, PalvosOwnTilesDrawTheirOwnArtworkWhereNoApplicationLendsThemOne)
{
    // A desktop that has neither application (a real desktop, the demo).
    SimDesktopBuilder().app("com.example.editor", "Editor").install();
    // appImage draws the built-in artwork at this size. The expected pictures must use it too, as
    // images of different sizes are never equal.
    const int side = IconCacheService::largestDrawnPixelSize;
    const QImage launchpad = TileImageProvider::appImage(TileFaceSelection::launchpadIconBundleIdentifier);
    const QImage startMenu = TileImageProvider::appImage(PalvoPreferences::ownBundleIdentifier());
    EXPECT_EQ(launchpad, TileImageProvider::launchpadArtwork(side));
    EXPECT_EQ(startMenu, TileImageProvider::startMenuArtwork(side));
    // Each of them distinct from the other and from an application without a picture.
    const QImage missing = TileImageProvider::appImage("com.example.missing");
    EXPECT_EQ(missing, IconCacheService::fallbackAppIcon());
    EXPECT_NE(launchpad, startMenu);
    EXPECT_NE(launchpad, missing);
    EXPECT_NE(startMenu, missing);
}

TEST(TileImages, PalvosOwnTilesShowTheApplicationsThatStandForThemWhereInstalled)
{
    const QString launchpad = TileFaceSelection::launchpadIconBundleIdentifier;
    const QString own = PalvoPreferences::ownBundleIdentifier();
    // The two icons differ in colour and symbol, and the installed application's icon must win
    // over the built-in artwork.
    SimDesktopBuilder()
        .installedApp(launchpad, "Spotlight").icon(SimIcon { Qt::magenta, "ring", {} })
        .installedApp(own, "Palvo").icon(SimIcon { Qt::cyan, "star", {} })
        .install();
    const int side = IconCacheService::largestDrawnPixelSize;
    for (const QString& id : { launchpad, own }) {
        const QImage shown = TileImageProvider::appImage(id);
        EXPECT_EQ(shown, IconCacheService::shared().appIcon(id)) << id.toStdString();
        EXPECT_NE(shown, TileImageProvider::launchpadArtwork(side)) << id.toStdString();
        EXPECT_NE(shown, TileImageProvider::startMenuArtwork(side)) << id.toStdString();
    }
}

TEST(TileImages, APreviewShowsTheDesktopsThumbnailElseTheFilesIcon)
{
    SimDesktopBuilder().install();
    const QString movie = test::writeFile(test::temporaryFolder() + "/trip.mp4", "frames");
    const QString other = test::writeFile(test::temporaryFolder() + "/other.mp4", "frames");
    // Asks for the picture afresh on each call. The movie is asked for before and after the
    // thumbnail exists, so a first answer that stuck would fail the second check.
    const auto preview = [](const QString& path) { return TileImageProvider::image({ TileImageRequest::Source::preview, path }); };
    // Without a desktop that keeps thumbnails: the file's icon.
    EXPECT_EQ(preview(movie), IconCacheService::shared().iconForFile(QUrl::fromLocalFile(movie)));
    auto desktop = std::make_shared<test::FakeDesktopIcons>();
    // Just one of the two files gets a thumbnail. The other shows that a desktop with thumbnails
    // still falls back to the file's icon, file by file.
    desktop->thumbnails.insert(movie, test::FakeDesktopIcons::solid(Qt::blue, 512));
    Platform::install<DesktopIcons>(desktop);
    EXPECT_EQ(preview(movie), desktop->thumbnails.value(movie));
    EXPECT_EQ(preview(other), IconCacheService::shared().iconForFile(QUrl::fromLocalFile(other)));
}

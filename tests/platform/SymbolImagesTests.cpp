// The symbols the views draw come from pictures, never from a font's glyph: each draws a
// shape of its own, from Palvo's picture or from the icon theme's symbolic icon, in the
// colour asked for. The few signs the views still write inside texts are in the fonts
// the setup installs.
#include "platform/linux/FreedesktopIconTheme.h"
#include "platform/symbols/SymbolImages.h"

#include <QFontDatabase>
#include <QIcon>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// The share of the square the picture covers (pixels at least half opaque).
double coverage(const QImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += image.pixelColor(x, y).alpha() >= 128 ? 1 : 0;
    return double(covered) / (image.width() * image.height());
}

// Every pixel that shows is in the colour asked for.
bool isInColour(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && (std::abs(pixel.red() - colour.red()) > 8 || std::abs(pixel.green() - colour.green()) > 8
                                           || std::abs(pixel.blue() - colour.blue()) > 8))
                return false;
        }
    return true;
}

TEST(SymbolImages, EveryShippedSymbolDrawsAShapeInTheColourAskedFor)
{
    const QStringList names = SymbolImages::names();
    ASSERT_GE(names.size(), 80);
    const QColor orange(0xFF, 0x95, 0x00);
    for (const QString& name : names) {
        const QImage image = SymbolImages::shippedImage(name, 24, orange);
        ASSERT_EQ(image.size(), QSize(24, 24)) << name.toStdString();
        const double covered = coverage(image);
        EXPECT_GT(covered, 0.04) << name.toStdString() << ": nearly nothing drawn";
        EXPECT_LT(covered, 0.8) << name.toStdString() << ": a blot, not a shape";
        EXPECT_TRUE(isInColour(image, orange)) << name.toStdString();
    }
}

TEST(SymbolImages, AnUnknownNameDrawsACircleNotNothing)
{
    EXPECT_FALSE(SymbolImages::isKnown(QStringLiteral("no.such.symbol")));
    const QImage unknown = SymbolImages::image(QStringLiteral("no.such.symbol"), 24, Qt::black);
    EXPECT_EQ(unknown, SymbolImages::shippedImage(QStringLiteral("circle"), 24, Qt::black));
}

TEST(SymbolImages, TheIconThemesSymbolicIconsStandInWhereTheThemeHasThem)
{
    // The setup installs this theme; the desktop's own may be another. The theme is
    // looked for where a desktop session looks for themes.
    const QString previous = QIcon::themeName();
    const QStringList previousPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(FreedesktopIconTheme::sessionFolders().bases);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    int themed = 0;
    for (const QString& name : SymbolImages::names()) {
        const std::optional<QString> icon = SymbolImages::themeIconName(name);
        if (!icon)
            continue;
        ++themed;
        EXPECT_TRUE(QIcon::hasThemeIcon(*icon)) << icon->toStdString() << " for " << name.toStdString();
        const QImage image = SymbolImages::image(name, 24, Qt::white);
        EXPECT_GT(coverage(image), 0.04) << name.toStdString();
        EXPECT_TRUE(isInColour(image, Qt::white)) << name.toStdString() << ": a symbolic icon takes the colour asked for";
    }
    EXPECT_GT(themed, 30);
    // Without a theme, Palvo's own pictures.
    QIcon::setThemeName(QString());
    EXPECT_EQ(SymbolImages::image(QStringLiteral("play.fill"), 24, Qt::white), SymbolImages::shippedImage(QStringLiteral("play.fill"), 24, Qt::white));
    QIcon::setThemeName(previous);
    QIcon::setThemeSearchPaths(previousPaths);
}

// Signs the views write inside their texts (a check mark before "Active", arrows beside
// "Show All" and the theme buttons, bullets and dashes of subtitles and lists, the note
// of a lyric's empty line): some installed font has each,
// so none is an empty box.
TEST(SymbolImages, TheSignsInsideTextsAreInTheInstalledFonts)
{
    const char32_t signs[] = { U'\u2714', U'\u2022', U'\u2014', U'\u2026', U'\u25B8', U'\u2039', U'\u203A', U'\u00D7', U'\u2191', U'\u2193', U'\u266A' };
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    for (char32_t sign : signs) {
        bool found = false;
        for (const QString& family : families)
            found = found || QRawFont::fromFont(QFont(family)).supportsCharacter(sign);
        EXPECT_TRUE(found) << "U+" << std::hex << unsigned(sign);
    }
}

} // namespace

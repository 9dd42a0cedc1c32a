/*
 * Checks how a file becomes a small image that fits a given box, and how the preview item in a
 * menu takes it up. The first two tests call FileThumbnails::make directly and compare sizes and
 * colours: first for images made from the file itself, then for those the desktop already has
 * cached. The last one builds the menu item, which starts without a thumbnail and receives it
 * later, so that test has to keep the event loop running.
 */
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/FakeDesktopIcons.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tiles/FileThumbnails.h"
#include "tiles/menus/FileMenus.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Saves a plain red picture; the suffix of the name decides the image format. The colour lets a
// test tell an image made from this file from one that came from elsewhere.
QString picture(const QString& name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    const QString path = temporaryFolder() + "/" + name;
    EXPECT_TRUE(image.save(path));
    return path;
}

// Makes a symbolic link, so a device can appear under a picture's name.
QString linked(const char* target, const QString& path)
{
    QFile::link(QString::fromLatin1(target), path);
    return path;
}

// Pixels that are neither transparent nor white: drawn content.
int inkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Paper at 255 in each channel is left out, and so is faint grey from 200 up; dark
            // text counts.
            if (c.alpha() > 0 && (c.red() < 200 || c.green() < 200))
                ++count;
        }
    return count;
}

} // namespace

TEST(FileThumbnails, FitsPicturesAndPagesOfTextIntoTheBoxAndMakesNothingForOtherFiles)
{
    // The smaller of the two ratios decides. For 1600 × 1200 they are 432/1600 = 0.27 and 288/1200
    // = 0.24, giving 384 × 288; for 2000 × 500 the width decides with 0.216, giving 432 × 108. A
    // page of text fills the height at three to four, 216 × 288.
    const QSize box(432, 288);
    struct Case {
        const char* what;
        QString path;
        QSize expected; // 0 × 0: no thumbnail (a null image)
    } cases[] = {
        { "a large picture, scaled down in its aspect ratio", picture("large.png", { 1600, 1200 }), { 384, 288 } },
        { "a wide picture", picture("wide.png", { 2000, 500 }), { 432, 108 } },
        { "a small picture, never scaled up", picture("small.png", { 50, 40 }), { 50, 40 } },
        { "a text file, as a portrait page", writeFile(temporaryFolder() + "/notes.txt", "Line one\nLine two\n"), { 216, 288 } },
        { "a file of no shown kind", writeFile(temporaryFolder() + "/data.bin", QByteArray("\x00\x01\x02\xff", 4)), { 0, 0 } },
        { "a missing file", temporaryFolder() + "/missing.png", { 0, 0 } },
        // Never opened, whatever their names: a pipe would hold the thumbnail's thread.
        { "a pipe named as a picture", makeNamedPipe(temporaryFolder() + "/pipe.png"), { 0, 0 } },
        { "a pipe named as text", makeNamedPipe(temporaryFolder() + "/pipe.txt"), { 0, 0 } },
        { "a device named as a picture", linked("/dev/zero", temporaryFolder() + "/zero.png"), { 0, 0 } },
    };
    for (const Case& c : cases) {
        const QImage thumbnail = FileThumbnails::make(c.path, box);
        EXPECT_EQ(thumbnail.size(), c.expected) << c.what;
    }
    // The page carries the text.
    EXPECT_GT(inkedPixels(FileThumbnails::make(temporaryFolder() + "/notes.txt", box)), 20);
}

TEST(FileThumbnails, TheDesktopsCachedThumbnailComesFirstFittedIntoTheBox)
{
    const QString photo = picture("photo.png", { 1600, 1200 });
    const QString movie = writeFile(temporaryFolder() + "/trip.mp4", "frames");
    auto desktop = std::make_shared<FakeDesktopIcons>();
    // Blue and twice as wide as high, unlike the red 4:3 photo. A result of 200 × 100 in blue can
    // therefore only come from the cache; one made from the photo would be red and 200 × 150. The
    // movie's bytes are no real video, so its image too has to come from there.
    QImage cached(512, 256, QImage::Format_RGB32);
    cached.fill(Qt::blue);
    desktop->thumbnails.insert(photo, cached);
    desktop->thumbnails.insert(movie, cached);
    Platform::install<DesktopIcons>(desktop);
    const QSize box(200, 200);
    for (const QString& path : { photo, movie }) {
        const QImage thumbnail = FileThumbnails::make(path, box);
        EXPECT_EQ(thumbnail.size(), QSize(200, 100)) << path.toStdString();
        EXPECT_EQ(thumbnail.pixelColor(100, 50), QColor(Qt::blue)) << path.toStdString();
    }
    // Where the desktop has none, one is made.
    EXPECT_EQ(FileThumbnails::make(picture("other.png", { 400, 400 }), box).pixelColor(100, 100), QColor(200, 40, 40));
}

TEST(FileThumbnails, ThePreviewMenuItemShowsTheThumbnailOnceItIsReady)
{
    SimDesktopBuilder().install();
    const QString path = writeFile(temporaryFolder() + "/letter.txt", "Dear reader,\nhello.\n");
    FilePreviewMenuItem item(QUrl::fromLocalFile(path));
    // Kept as a copy before the event loop runs, to compare with the label's later picture.
    const QPixmap first = item.findChild<QLabel*>()->pixmap();
    EXPECT_FALSE(item.hasThumbnail()) << "the menu does not wait for it";
    // Runs pending work again and again until the thumbnail has arrived, and gives up after five
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        runUntilIdle();
        return item.hasThumbnail();
    }, 5000));
    EXPECT_NE(item.findChild<QLabel*>()->pixmap().toImage(), first.toImage());
}

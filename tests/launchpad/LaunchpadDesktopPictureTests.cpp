#include "platform/linux/GnomeDesktopPictures.h"
#include "tests/support/TestWorld.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

TEST(GnomeDesktopPictures, OnlyAnExistingLocalFileIsAPicture)
{
    const QString existing = test::temporaryFolder() + "/wallpaper one.png";
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QString uri;
        std::optional<QUrl> picture;
    };
    const Case cases[] = {
        { QUrl::fromLocalFile(existing).toString(), QUrl::fromLocalFile(existing) },
        { QUrl::fromLocalFile(test::temporaryFolder() + "/missing.png").toString(), std::nullopt },
        { QUrl::fromLocalFile(test::temporaryFolder()).toString(), std::nullopt }, // a folder
        { QStringLiteral("https://example.org/wallpaper.png"), std::nullopt },
        { QString(), std::nullopt },
        { existing, std::nullopt }, // a bare path is not a URI
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        EXPECT_EQ(GnomeDesktopPictures::pictureFromURI(c.uri), c.picture);
    }
}

TEST(GnomeDesktopPictures, TheSessionsPictureIsAnExistingFileOrNone)
{
    // Whatever this machine's settings hold (or no schema at all): never a crash, and
    // never a picture that is not there.
    const std::optional<QUrl> picture = GnomeDesktopPictures().desktopImageURL(QStringLiteral("any"));
    if (picture) {
        EXPECT_TRUE(picture->isLocalFile());
        EXPECT_TRUE(QFileInfo(picture->toLocalFile()).isFile());
    }
}

} // namespace

#include "foundation/OutsideFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

TEST(OutsideFiles, OnlyRegularFilesWithinTheBoundAreReadAndNothingWaits)
{
    const QString root = temporaryFolder();
    writeFile(root + "/small.txt", "twelve bytes");
    writeFile(root + "/empty.txt", "");
    QFile::link(root + "/small.txt", root + "/link.txt");
    makeNamedPipe(root + "/pipe");
    QFile::link(root + "/pipe", root + "/link-to-pipe");
    QDir().mkpath(root + "/folder");
    const struct {
        const char* what;
        QString path;
        qint64 bound;
        std::optional<QByteArray> bytes;
        const char* reason; // part of the error text
    } cases[] = {
        { "a regular file", root + "/small.txt", 100, QByteArray("twelve bytes"), "" },
        { "exactly at the bound", root + "/small.txt", 12, QByteArray("twelve bytes"), "" },
        { "an empty file", root + "/empty.txt", 100, QByteArray(), "" },
        { "a link to a regular file", root + "/link.txt", 100, QByteArray("twelve bytes"), "" },
        { "one byte over the bound", root + "/small.txt", 11, std::nullopt, "larger than 11 bytes" },
        { "a named pipe", root + "/pipe", 100, std::nullopt, "not a regular file" },
        { "a link to a named pipe", root + "/link-to-pipe", 100, std::nullopt, "not a regular file" },
        { "a device that never ends", "/dev/zero", 100, std::nullopt, "not a regular file" },
        { "a folder", root + "/folder", 100, std::nullopt, "not a regular file" },
        { "nothing there", root + "/missing", 100, std::nullopt, "No such file" },
    };
    for (const auto& c : cases) {
        QString error;
        const std::optional<QByteArray> bytes = outside_files::read(c.path, c.bound, &error);
        EXPECT_EQ(bytes, c.bytes) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(outside_files::isRegularFile(c.path), c.bytes.has_value() || QByteArrayView(c.reason).contains("larger")) << c.what;
    }
}

TEST(OutsideFiles, AnOpenedFileReadsFromTheStartAndAFileGivenAgainOpensTheNewPath)
{
    const QString path = writeFile(temporaryFolder() + "/picture.png", "content");
    QFile file;
    ASSERT_TRUE(outside_files::open(file, path, 100));
    EXPECT_EQ(file.readAll(), "content");
    EXPECT_TRUE(file.seek(0));
    EXPECT_EQ(file.read(3), "con");

    const QString other = writeFile(temporaryFolder() + "/other.txt", "other");
    ASSERT_TRUE(outside_files::open(file, other, 100));
    EXPECT_EQ(file.readAll(), "other");
    EXPECT_FALSE(outside_files::open(file, temporaryFolder(), 100));
    EXPECT_FALSE(file.isOpen());
}

/*
 * Checks that files from outside are read only when they are regular files of limited size, and
 * that anything else is refused with a reason. One table of paths goes through read,
 * isRegularFile, specialFile and openDescriptor in turn, so the four must agree about the same
 * path. Links are judged by what they point to. The second test covers open, which works on a
 * QFile the caller keeps and may use again.
 */
#include "foundation/OutsideFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace palvo;
using namespace palvo::test;
using Failure = outside_files::Failure;

TEST(OutsideFiles, OnlyRegularFilesWithinTheBoundAreReadAndNothingWaits)
{
    const QString root = temporaryFolder();
    writeFile(root + "/small.txt", "twelve bytes");
    writeFile(root + "/empty.txt", "");
    QFile::link(root + "/small.txt", root + "/link.txt");
    // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody
    // does here. Code that opened first and checked later would hang this test instead of failing
    // it.
    makeNamedPipe(root + "/pipe");
    QFile::link(root + "/pipe", root + "/link-to-pipe");
    makeSocketFile(root + "/socket");
    QFile::link(root + "/socket", root + "/link-to-socket");
    // Reading this device never reaches an end, so it has to be refused by its kind and not by
    // counting bytes.
    QFile::link("/dev/urandom", root + "/link-to-random");
    // The target is never created, so the link itself exists but counts as missing.
    QFile::link(root + "/missing", root + "/dangling");
    QDir().mkpath(root + "/folder");
    const struct {
        const char* what;
        QString path;
        // The bound is inclusive: small.txt holds 12 bytes, so it is read with a bound of 12 and
        // refused as too large with 11.
        qint64 bound;
        // An empty file gives empty bytes, while a refusal gives no value at all; the optional
        // keeps the two apart.
        std::optional<QByteArray> bytes;
        Failure failure;
        const char* reason; // part of the error text
    } cases[] = {
        { "a regular file", root + "/small.txt", 100, QByteArray("twelve bytes"), Failure::none, "" },
        { "exactly at the bound", root + "/small.txt", 12, QByteArray("twelve bytes"), Failure::none, "" },
        { "an empty file", root + "/empty.txt", 100, QByteArray(), Failure::none, "" },
        { "a link to a regular file", root + "/link.txt", 100, QByteArray("twelve bytes"), Failure::none, "" },
        { "one byte over the bound", root + "/small.txt", 11, std::nullopt, Failure::tooLarge, "larger than 11 bytes" },
        { "a named pipe", root + "/pipe", 100, std::nullopt, Failure::notRegularFile, "not a regular file (a named pipe)" },
        { "a link to a named pipe", root + "/link-to-pipe", 100, std::nullopt, Failure::notRegularFile, "not a regular file (a named pipe)" },
        { "a socket", root + "/socket", 100, std::nullopt, Failure::notRegularFile, "not a regular file (a socket)" },
        { "a link to a socket", root + "/link-to-socket", 100, std::nullopt, Failure::notRegularFile, "not a regular file (a socket)" },
        { "a device that never ends", "/dev/zero", 100, std::nullopt, Failure::notRegularFile, "not a regular file (a device)" },
        { "a link to a device", root + "/link-to-random", 100, std::nullopt, Failure::notRegularFile, "not a regular file (a device)" },
        { "a folder", root + "/folder", 100, std::nullopt, Failure::notRegularFile, "not a regular file (a folder)" },
        { "nothing there", root + "/missing", 100, std::nullopt, Failure::missing, "No such file" },
        { "a link to nothing", root + "/dangling", 100, std::nullopt, Failure::missing, "No such file" },
    };
    for (const auto& c : cases) {
        QString error;
        // No case expects this starting value, so read has to write the result every time, also on
        // success, where it must become none.
        Failure failure = Failure::unreadable;
        const std::optional<QByteArray> bytes = outside_files::read(c.path, c.bound, &error, &failure);
        EXPECT_EQ(bytes, c.bytes) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
        if (!bytes) {
            EXPECT_TRUE(error.startsWith(c.path)) << c.what << ": the reason names the file: " << error.toStdString();
        }
        EXPECT_EQ(failure, c.failure) << c.what << ": " << error.toStdString();
        // A file over the bound is still a regular file; isRegularFile takes no bound and only
        // looks at the kind.
        const bool regular = c.bytes.has_value() || c.failure == Failure::tooLarge;
        EXPECT_EQ(outside_files::isRegularFile(c.path), regular) << c.what;
        // What others open after the check (a lock file) is refused by it, before any
        // open, when opening it could wait or never end.
        const std::optional<QString> refusal = outside_files::specialFile(c.path);
        // Pipes, sockets, devices and links to them get a refusal; the folder and the missing
        // paths do not.
        EXPECT_EQ(refusal.has_value(), !regular && c.failure != Failure::missing && !QFileInfo(c.path).isDir()) << c.what;
        if (refusal) {
            EXPECT_TRUE(refusal->startsWith(c.path + " is not a regular file (")) << c.what << ": " << refusal->toStdString();
        }

        // The bound holds for a bare descriptor too: small.txt opens with 12 and gives a negative
        // number with 11. The caller owns the descriptor and has to close it.
        const int descriptor = outside_files::openDescriptor(c.path, c.bound);
        EXPECT_EQ(descriptor >= 0, c.bytes.has_value()) << c.what;
        if (descriptor >= 0)
            ::close(descriptor);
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
    // The file is still open on the first path, three bytes in. Opening the new path replaces it
    // and starts at the beginning, so all of the text is read.
    ASSERT_TRUE(outside_files::open(file, other, 100));
    EXPECT_EQ(file.readAll(), "other");
    // A failed open also leaves the file closed, so a caller cannot go on reading the previous one
    // by mistake.
    EXPECT_FALSE(outside_files::open(file, temporaryFolder(), 100));
    EXPECT_FALSE(file.isOpen());
}

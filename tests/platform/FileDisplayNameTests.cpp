#include "platform/FileDisplayName.h"

#include "foundation/OutsideFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace palvo;

TEST(FileDisplayName, LastComponentWithTheApplicationExtensionHidden)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/Applications/Safari.app", "Safari" },
        { "/Applications/Safari.app/", "Safari" },
        { "/System/Library/CoreServices/Finder.APP", "Finder" },
        { "/Users/me/Downloads/", "Downloads" },
        { "/Users/me/notes.app.txt", "notes.app.txt" },
        { "/Users/me/.app", ".app" },
        { "Relative", "Relative" },
        { "/", "/" },
        { "", "" },
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(displayNameAtPath(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
}

TEST(FileDisplayName, ADesktopEntryShowsItsName)
{
    const QString folder = test::temporaryFolder();
    const auto link = [](const char* target, const QString& path) {
        QFile::link(QString::fromLatin1(target), path);
        return path;
    };
    const auto large = [](const QString& path) {
        QFile::resize(path, outside_files::maximumDesktopFileBytes + 1); // a hole, no disk
        return path;
    };
    const auto entry = [&](const char* file, const QByteArray& contents) {
        QFile out(folder + QLatin1Char('/') + QString::fromLatin1(file));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
        return out.fileName();
    };
    const std::pair<QString, const char*> cases[] = {
        { entry("org.example.Notes.desktop", "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n"), "Notes" },
        // Another group's name is not the entry's.
        { entry("actions.desktop", "[Desktop Action New]\nName=New Window\n[Desktop Entry]\nName = Browser \n"), "Browser" },
        // Without a name (or unreadable), the file's own name stands.
        { entry("nameless.desktop", "[Desktop Entry]\nType=Application\n"), "nameless.desktop" },
        { folder + QStringLiteral("/missing.desktop"), "missing.desktop" },
        // What is no regular file is never opened (a pipe would hold the caller for good).
        { test::makeNamedPipe(folder + QStringLiteral("/pipe.desktop")), "pipe.desktop" },
        { test::makeSocketFile(folder + QStringLiteral("/socket.desktop")), "socket.desktop" },
        { link("/dev/zero", folder + QStringLiteral("/endless.desktop")), "endless.desktop" },
        // Nor is an entry far larger than any: its name is not searched for.
        { large(entry("huge.desktop", "[Desktop Entry]\nName=Huge\n")), "huge.desktop" },
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(displayNameAtPath(path), QString::fromUtf8(name)) << path.toStdString();
}

#include "actions/AppleScriptService.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxScripting.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/platform_dbus/FakeBusServices.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include "tests/actions/QtPrinting.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

using test::processUntil;

QString uri(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

// The session's file manager service, and the desktop's default application for folders:
// a desktop entry of the test's data home, made the default in its configuration home,
// whose program writes every URI it is started with to a marker file.
class FileManagerFallbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus (run under dbus-run-session)";
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        ASSERT_FALSE(data.isEmpty() || config.isEmpty()) << "the test's own XDG_DATA_HOME and XDG_CONFIG_HOME";
        marker = data + QStringLiteral("/opened-folders");
        QFile::remove(marker);
        const QString program = data + QStringLiteral("/open-folders");
        test::writeFile(program, "#!/bin/sh\nfor uri in \"$@\"; do printf '%s\\n' \"$uri\" >> '" + marker.toUtf8() + "'; done\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        test::writeFile(data + QStringLiteral("/applications/palvo-test-folders.desktop"),
            "[Desktop Entry]\nType=Application\nName=Test Folders\nExec=\"" + program.toUtf8() + "\" %U\nMimeType=inode/directory;\n");
        test::writeFile(config + QStringLiteral("/mimeapps.list"), "[Default Applications]\ninode/directory=palvo-test-folders.desktop\n");

        desktop = SimDesktopBuilder().install();
        Platform::install<Scripting>(std::make_shared<LinuxScripting>());
    }

    std::optional<bool> finder(const FinderCommand& command)
    {
        std::optional<bool> answer;
        AppleScriptService::runFinderCommand(command, [&](bool ok) { answer = ok; });
        processUntil([&] { return answer.has_value(); });
        return answer;
    }
    // The folders the default application was started with (GIO hands it local files
    // by their path or their URI).
    QStringList opened() const
    {
        QFile file(marker);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList folders;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            folders.append(line.startsWith(QLatin1String("file:")) ? QUrl(line).toLocalFile() : line);
        return folders;
    }

    std::shared_ptr<SimDesktop> desktop;
    QString marker;
};

// A service that answers shows the folder itself; one that never answers (a file
// manager whose start never completes) leaves the folder, and for a revealed file the
// folder that holds it, to the default application for folders, silently.
TEST_F(FileManagerFallbackTest, ASilentServiceLeavesTheFolderToTheDefaultApplication)
{
    const QString shown = test::temporaryFolder() + QStringLiteral("/Shown");
    const QString openedFolder = test::temporaryFolder() + QStringLiteral("/Opened folder");
    const QString holder = test::temporaryFolder() + QStringLiteral("/Holder");
    QDir().mkpath(shown);
    QDir().mkpath(openedFolder);
    test::writeFile(holder + QStringLiteral("/item.txt"));
    {
        test::FakeFileManager answering(true);
        ASSERT_TRUE(answering.isRegistered());
        EXPECT_EQ(finder(FinderCommand::openFolder(QUrl::fromLocalFile(shown))), true);
        EXPECT_EQ(answering.calls, QStringList { "ShowFolders " + uri(shown) });
    }
    test::FakeFileManager silent(false);
    ASSERT_TRUE(silent.isRegistered());
    EXPECT_EQ(finder(FinderCommand::openFolder(QUrl::fromLocalFile(openedFolder))), true);
    EXPECT_EQ(finder(FinderCommand::reveal(QUrl::fromLocalFile(holder + QStringLiteral("/item.txt")))), true);
    ASSERT_TRUE(processUntil([&] { return opened().size() >= 2; }));
    // The folder the service showed never reached the default application.
    EXPECT_EQ(opened(), (QStringList { openedFolder, holder }));
    EXPECT_EQ(silent.calls, (QStringList { "ShowFolders " + uri(openedFolder), "ShowItems " + uri(holder + "/item.txt") }));
    EXPECT_TRUE(desktop->alertsShown().isEmpty());
}

} // namespace

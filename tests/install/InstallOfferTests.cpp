// A Palvo run from its build folder offers to install itself into ~/.local: the copy is
// what `cmake --install` lays down, put in place all or nothing, and started once the
// running Palvo has quit.
#include "app/services/ApplicationInstallService.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxApplicationInstallation.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/install/InstalledTree.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Runs the install offer against a simulated desktop and a temporary home: files are really
// copied, while alerts are answered by script and program starts are only recorded. A test calls
// installFor, queues its alert answers, then calls offerToMoveIfNeeded, and afterwards checks the
// files below prefix, the alerts shown, the launched list and the stored deferral. The last test
// needs none of this and calls moveFilesInto directly.
class InstallOffer : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = SimDesktopBuilder().install(); // its alerts answer as the test says
        home = QDir(temporaryFolder()).filePath("home");
        prefix = QDir(home).filePath(".local");
    }

    // Must run before offerToMoveIfNeeded, since it registers the installation the offer works
    // with. The launcher captures this, so it may only be called while the fixture lives.
    void installFor(const QString& program)
    {
        Platform::install<ApplicationInstallation>(std::make_shared<LinuxApplicationInstallation>(program, home,
            [this](const QString& copy, std::function<void(QString)> completion) {
                launched << copy;
                // Completing inside the call lets a test check launched as soon as the offer
                // returns.
                completion({});
            }));
    }

    // Empty optional when no deferral is stored, which is what EXPECT_FALSE(deferral()) checks; a
    // stored empty string would count as present.
    static std::optional<QString> deferral() { return UserDefaults::standard().string(ApplicationInstallService::promptDeferralKey); }

    std::shared_ptr<SimDesktop> desktop;
    QString home;
    QString prefix;
    QStringList launched;
};

TEST_F(InstallOffer, InstallsTheBuildFolderAsCMakeInstallLaysItDownAndStartsTheCopy)
{
    const InstalledTree& tree = installedTree();
    if (!tree.fromThisBuild)
        GTEST_SKIP() << "installs from the build folder";
    ASSERT_TRUE(tree.error.isEmpty()) << tree.error.toStdString();
    installFor(PALVO_BUILD_PROGRAM);
    desktop->answerNextAlert(0); // "Install"

    EXPECT_TRUE(ApplicationInstallService::shared().offerToMoveIfNeeded());

    ASSERT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_EQ(desktop->alertsShown().first().messageText, "Install Palvo?");
    // Only the names are compared: the desktop entry holds the absolute path of its program, so
    // its contents differ from prefix to prefix. The next check covers that path.
    EXPECT_EQ(filesBelow(prefix), filesBelow(tree.root)) << "the same files, and no staging left behind";
    EXPECT_EQ(programOfEntry(QDir(prefix).filePath("share/applications/verinalt.Palvo.desktop")), QDir(prefix).filePath("bin/Palvo"));
    EXPECT_EQ(launched, QStringList { QDir(prefix).filePath("bin/Palvo") });
    EXPECT_FALSE(deferral());
}

TEST_F(InstallOffer, AFailedInstallOfTheBuildFolderSaysWhyAndLeavesTheInstalledCopyAsItWas)
{
    if (!installedTree().fromThisBuild)
        GTEST_SKIP() << "installs from the build folder";
    // An installed Palvo, and a folder where the new desktop entry goes: the copy fails
    // after the programs were moved in.
    writeFile(QDir(prefix).filePath("bin/Palvo"), "the installed one");
    // Writing a file below this path makes the entry's own name a folder, which a file cannot
    // replace.
    writeFile(QDir(prefix).filePath("share/applications/verinalt.Palvo.desktop/in-the-way"), "x");
    // Taken after both writes and before the offer, so it holds exactly what a rollback has to
    // restore.
    const auto before = contentsBelow(prefix);
    installFor(PALVO_BUILD_PROGRAM);
    desktop->answerNextAlert(0); // "Install"
    // The second question comes up only because bin/Palvo already exists below the prefix. Answers
    // are used in the order they are queued.
    desktop->answerNextAlert(0); // "Replace"

    EXPECT_FALSE(ApplicationInstallService::shared().offerToMoveIfNeeded());

    const QList<Alert>& alerts = desktop->alertsShown();
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_EQ(alerts.at(1).messageText, "Replace the installed Palvo?");
    EXPECT_EQ(alerts.at(2).messageText, "Palvo could not be installed");
    EXPECT_TRUE(alerts.at(2).informativeText.contains("verinalt.Palvo.desktop")) << alerts.at(2).informativeText.toStdString();
    // Contents count here, not just names: bin/Palvo must again read "the installed one".
    EXPECT_EQ(contentsBelow(prefix), before) << "nothing half-installed, nothing left behind";
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_FALSE(deferral()) << "the offer comes again at the next start";
}

TEST_F(InstallOffer, NotNowIsRememberedForThisBuildFolder)
{
    const QString build = QDir(temporaryFolder()).filePath("build");
    const QString program = writeFile(QDir(build).filePath("bin/Palvo"));
    // Nothing gets copied in this test, so these two files are enough and no real build is needed.
    writeFile(QDir(build).filePath("CMakeCache.txt"));
    installFor(program);
    desktop->answerNextAlert(1); // "Not Now"
    EXPECT_FALSE(ApplicationInstallService::shared().offerToMoveIfNeeded());
    EXPECT_EQ(deferral(), program);
    // No second answer is queued; the stored deferral must end this call before an alert.
    EXPECT_FALSE(ApplicationInstallService::shared().offerToMoveIfNeeded());
    EXPECT_EQ(desktop->alertsShown().size(), 1) << "not asked again";
    EXPECT_FALSE(QFileInfo::exists(prefix));
}

TEST_F(InstallOffer, AnInstalledPalvoHasNothingToOffer)
{
    installFor(installedTree().path("bin/Palvo"));
    EXPECT_FALSE(ApplicationInstallService::shared().offerToMoveIfNeeded());
    EXPECT_TRUE(desktop->alertsShown().isEmpty());
}

TEST(MovingFilesIn, IsAllOrNothing)
{
    const QString root = temporaryFolder();
    const QString from = QDir(root).filePath("staged"), into = QDir(root).filePath("prefix");
    writeFile(QDir(from).filePath("bin/Palvo"), "new");
    // The prefix has no lib, so this file forces new nested folders, which the failed move must
    // remove.
    writeFile(QDir(from).filePath("lib/deep/folder/file"), "new");
    writeFile(QDir(from).filePath("share/entry"), "new");
    writeFile(QDir(into).filePath("bin/Palvo"), "old");
    writeFile(QDir(into).filePath("share/entry/in-the-way"), "x");
    const auto before = contentsBelow(into);

    const QString error = LinuxApplicationInstallation::moveFilesInto(from, into, QDir(root).filePath("aside"));

    EXPECT_TRUE(error.contains("share/entry")) << error.toStdString();
    EXPECT_EQ(contentsBelow(into), before);
    // Needs its own check because contentsBelow maps files to their bytes, so empty folders left
    // behind would not show up.
    EXPECT_FALSE(QFileInfo::exists(QDir(into).filePath("lib"))) << "the folders it made go again";

    QDir(into).removeRecursively();
    writeFile(QDir(into).filePath("bin/Palvo"), "old");
    // Reuses the staged folder without refilling it, so it succeeds only if the failed move put
    // every staged file back.
    EXPECT_EQ(LinuxApplicationInstallation::moveFilesInto(from, into, QDir(root).filePath("aside")), QString());
    EXPECT_EQ(contentsBelow(into), (QMap<QString, QByteArray> { { "bin/Palvo", "new" }, { "lib/deep/folder/file", "new" }, { "share/entry", "new" } }));
}

} // namespace

/*
 * Checks how Finder commands and scripts are carried out on Linux: which desktop call each command
 * leads to, what is tried when that call fails, and when the user sees an alert. A command enters
 * through AppleScriptService, reaches the LinuxScripting installed by the fixture, and ends in
 * fake desktop functions that log the call and answer from two switches. Answers arrive through
 * the main queue, so a test has to run that queue before it looks at a result. The alerts are read
 * back from the simulated desktop.
 */
#include "actions/AppleScriptService.h"
#include "foundation/Paths.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxScripting.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/LinuxDesktopWords.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"

#include "tests/actions/QtPrinting.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// The Linux desktop with a recording file manager service: it shows what it is asked to
// unless told to be absent (or silent); the default application for folders records
// what it opens.
class LinuxScriptingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = SimDesktopBuilder().install();
        LinuxScripting::Desktop fake;
        fake.showItems = [this](const QStringList& uris, double timeout, std::function<void(bool)> done) {
            calls.append(QStringLiteral("showItems ") + uris.join(QLatin1Char(' ')));
            answerSeconds.append(timeout);
            // Answers later from the main queue, not from inside the call. The switch is read when
            // the answer is delivered, so a test sets it before issuing the command.
            postToMain([this, done] { done(fileManagerPresent); });
        };
        fake.showFolders = [this](const QStringList& uris, double timeout, std::function<void(bool)> done) {
            calls.append(QStringLiteral("showFolders ") + uris.join(QLatin1Char(' ')));
            answerSeconds.append(timeout);
            postToMain([this, done] { done(fileManagerPresent); });
        };
        // Unlike the two service calls, this one answers at once through its return value and
        // takes no timeout, so it adds nothing to answerSeconds.
        fake.launchFileManager = [this](const QStringList& uris) {
            calls.append(QStringLiteral("launch ") + uris.join(QLatin1Char(' ')));
            return defaultFileManagerPresent;
        };
        Platform::install<Scripting>(std::make_shared<LinuxScripting>(fake));
    }

    std::optional<bool> finder(const FinderCommand& command)
    {
        // Stays empty if the command never reports back, so a comparison with false fails for a
        // missing answer as well as for a wrong one.
        std::optional<bool> answer;
        AppleScriptService::runFinderCommand(command, [&](bool ok) { answer = ok; });
        // The completion writes to the local variable above by reference, so the queue has to be
        // drained before this function returns.
        test::runUntilIdle();
        return answer;
    }
    QString onlyAlertText() const
    {
        // This check does not stop the test, hence the guard below against reading the first
        // element of an empty list.
        EXPECT_EQ(desktop->alertsShown().size(), 1);
        return desktop->alertsShown().isEmpty() ? QString() : desktop->alertsShown().first().messageText + " / " + desktop->alertsShown().first().informativeText;
    }

    std::shared_ptr<SimDesktop> desktop;
    QStringList calls;
    QList<double> answerSeconds;
    bool fileManagerPresent = true;
    bool defaultFileManagerPresent = true;
};

TEST_F(LinuxScriptingTest, RevealAndOpenGoToTheFileManager)
{
    // The space, quotes and backslash show that the name travels as a percent-encoded URI and not
    // as script text, where a quote would need escaping. The folder has to exist, since opening a
    // missing one fails before the file manager is asked.
    const QString folder = test::temporaryFolder() + QStringLiteral("/Odd \"name\"\\here");
    QDir().mkpath(folder);
    const QString uri = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
    EXPECT_EQ(finder(FinderCommand::reveal(QUrl::fromLocalFile(folder))), true);
    EXPECT_EQ(finder(FinderCommand::openFolder(QUrl::fromLocalFile(folder))), true);
    EXPECT_EQ(finder(FinderCommand::openTrash()), true);
    EXPECT_EQ(calls, (QStringList { "showItems " + uri, "showFolders " + uri, "launch trash:///" }));
    EXPECT_TRUE(desktop->alertsShown().isEmpty());
}

// The Trash opens as a file manager shows it (where its items can be restored): the
// default file manager, else the session's; never its bare folder.
TEST_F(LinuxScriptingTest, TheTrashOpensInAFileManagerOrNotAtAll)
{
    // Only the launch fails here, so the same URI goes on to the session's file manager service,
    // which accepts it.
    defaultFileManagerPresent = false;
    EXPECT_EQ(finder(FinderCommand::openTrash()), true);
    EXPECT_EQ(calls, (QStringList { "launch trash:///", "showFolders trash:///" }));

    calls.clear();
    fileManagerPresent = false;
    EXPECT_EQ(finder(FinderCommand::openTrash()), false);
    EXPECT_EQ(calls, (QStringList { "launch trash:///", "showFolders trash:///" }));
    // Expecting exactly one alert also shows that the first, successful attempt raised none.
    EXPECT_EQ(onlyAlertText(), "Finder action failed / No file manager could show the Trash.");
}

// A file manager service that is missing or silent leaves the folder to the default
// application for folders: the folder itself, for a revealed item the one that holds
// it, and nothing said. The service is given a short time, never the script's.
TEST_F(LinuxScriptingTest, WithoutAnAnsweringFileManagerTheDefaultApplicationOpensTheFolder)
{
    fileManagerPresent = false;
    const QString folder = test::temporaryFolder() + QStringLiteral("/Inner \"odd\"");
    test::writeFile(folder + QStringLiteral("/item.txt"));
    const auto uri = [](const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); };
    EXPECT_EQ(finder(FinderCommand::reveal(QUrl::fromLocalFile(folder + QStringLiteral("/item.txt")))), true);
    EXPECT_EQ(finder(FinderCommand::openFolder(QUrl::fromLocalFile(folder))), true);
    // Each refused service call is followed by a launch. For the revealed item.txt the launch gets
    // the folder around it, while the opened folder is passed on unchanged.
    EXPECT_EQ(calls, (QStringList { "showItems " + uri(folder + "/item.txt"), "launch " + uri(folder), "showFolders " + uri(folder), "launch " + uri(folder) }));
    // Two values for four calls: only showItems and showFolders are given a timeout.
    EXPECT_EQ(answerSeconds, (QList<double> { LinuxScripting::fileManagerAnswerSeconds, LinuxScripting::fileManagerAnswerSeconds }));
    EXPECT_LT(LinuxScripting::fileManagerAnswerSeconds, AppleScriptService::scriptTimeoutSeconds);
    EXPECT_TRUE(desktop->alertsShown().isEmpty());

    defaultFileManagerPresent = false;
    EXPECT_EQ(finder(FinderCommand::openFolder(QUrl::fromLocalFile(folder))), false);
    // The alert shows the plain path, with its quotes as they are, and not the encoded URI.
    EXPECT_EQ(onlyAlertText(), "Finder action failed / No file manager could show “" + folder + "”.");
}

TEST_F(LinuxScriptingTest, AMissingFolderFailsWithTheFinderAlert)
{
    EXPECT_EQ(finder(FinderCommand::openFolder(QUrl::fromLocalFile("/nonexistent/place"))), false);
    // Existence is checked before any desktop function is called, so neither the service nor the
    // default application hears of the path.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(onlyAlertText(), "Finder action failed / The item “/nonexistent/place” couldn’t be found.");
}

TEST_F(LinuxScriptingTest, OnALinuxDesktopTheAlertNamesItsFileManager)
{
    // Installed before the command runs, so that the alert title is worded with "Files" in place
    // of "Finder".
    test::installLinuxDesktopNames();
    EXPECT_EQ(finder(FinderCommand::openFolder(QUrl::fromLocalFile("/nonexistent/place"))), false);
    EXPECT_EQ(onlyAlertText(), "Files action failed / The item “/nonexistent/place” couldn’t be found.");
}

TEST_F(LinuxScriptingTest, EmptyingTheTrashRemovesItsFilesAndInfoAfterConfirmation)
{
    const QString files = paths::trashFilesDirectory();
    const QString trash = QFileInfo(files).absolutePath();
    test::writeFile(files + "/report.pdf");
    test::writeFile(files + "/folder/inner.txt");
    test::writeFile(trash + "/info/report.pdf.trashinfo");
    test::writeFile(trash + "/directorysizes");
    // The answer is queued before the command, because the confirmation comes up while finder()
    // drains the queue. Answer 1 declines, which reports false and keeps the files; answer 0 below
    // confirms.
    desktop->answerNextAlert(1);
    EXPECT_EQ(finder(FinderCommand::emptyTrash()), false);
    EXPECT_TRUE(QFileInfo::exists(files + "/report.pdf"));

    desktop->answerNextAlert(0);
    EXPECT_EQ(finder(FinderCommand::emptyTrash()), true);
    // Hidden entries are counted too, so a leftover dot file would fail the check.
    EXPECT_TRUE(QDir(files).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(trash + "/info").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(QFileInfo::exists(trash + "/directorysizes"));
}

TEST_F(LinuxScriptingTest, OtherScriptsAreNotAvailableAndSayUsThroughTheirAlerts)
{
    AppleScriptService::runActionScript("tell application \"Mail\" to check for new mail", {}, "Check Mail", QStringLiteral("com.apple.mail"));
    test::runUntilIdle();
    EXPECT_EQ(onlyAlertText(), "Script action failed / " + LinuxScripting::notAvailableMessage());

    std::optional<bool> probed;
    AppleScriptService::probeSystemEventsAutomation([&](bool ok) { probed = ok; });
    test::runUntilIdle();
    EXPECT_EQ(probed, false);
    // The alert from the script above is still listed, so the probe's own is the second. ASSERT
    // stops the test here, because last() must not be called on an empty list.
    ASSERT_EQ(desktop->alertsShown().size(), 2);
    EXPECT_EQ(desktop->alertsShown().last().messageText, "System Events action failed");
    EXPECT_EQ(desktop->alertsShown().last().informativeText, LinuxScripting::notAvailableMessage());
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace

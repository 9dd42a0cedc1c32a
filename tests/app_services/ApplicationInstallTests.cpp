/*
 * Checks the offer to move the application into an Applications folder. Each test installs a
 * simulated desktop, which answers and records alerts, and a simulated installation, which holds
 * paths, trash and launches. Then it calls offerToMoveIfNeeded and reads both back. The service
 * remembers a refusal in the user defaults under a single key, and its answer is true only when a
 * copy was made and launched.
 */
#include "app/services/ApplicationInstallService.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/sim/SimApplicationInstallation.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Keeps shared pointers to both simulations, so a test can change them after they are installed,
// for example to queue an answer, make an operation fail or change the bundle path.
class MoveIntoPlace : public ::testing::Test {
protected:
    // Has to run before the service is used in a test, since it also sets the two pointers. The
    // argument is the path the application appears to run from.
    void install(const QString& bundle)
    {
        desktop = SimDesktopBuilder().install();
        installation = std::make_shared<SimApplicationInstallation>(bundle);
        Platform::install<ApplicationInstallation>(installation);
    }
    static std::optional<QString> deferral() { return UserDefaults::standard().string(ApplicationInstallService::promptDeferralKey); }

    std::shared_ptr<SimDesktop> desktop;
    std::shared_ptr<SimApplicationInstallation> installation;
};

TEST_F(MoveIntoPlace, ABundleBelowAnApplicationsFolderIsInPlace)
{
    // Whole path components count, not a common beginning, so /ApplicationsOld is outside. The
    // path is also resolved first: /Applications/../tmp is /tmp, although its text begins with
    // /Applications. Deeper folders are accepted.
    const std::pair<const char*, bool> cases[] = {
        { "/Applications/Palvo.app", true },
        { "/Applications/Tools/Docks/Palvo.app", true },
        { "/Users/demo/Applications/Palvo.app", true },
        { "/ApplicationsOld/Palvo.app", false },
        { "/Users/demo/Downloads/Palvo.app", false },
        { "/Applications/../tmp/Palvo.app", false },
    };
    install("/Applications/Palvo.app");
    for (const auto& [path, inPlace] : cases)
        EXPECT_EQ(ApplicationInstallService::shared().isInstalledInApplications(QString::fromLatin1(path)), inPlace) << path;
}

TEST_F(MoveIntoPlace, InPlaceAsksNothingAndForgetsAStaleDeferral)
{
    // A deferral left from a time when the application ran elsewhere. Once it is in place the
    // service must remove the entry without asking.
    UserDefaults::standard().set(ApplicationInstallService::promptDeferralKey, PlistValue(QStringLiteral("/tmp/Palvo.app")));
    install("/Applications/Palvo.app");
    EXPECT_FALSE(ApplicationInstallService::shared().offerToMoveIfNeeded());
    EXPECT_TRUE(desktop->alertsShown().isEmpty());
    EXPECT_FALSE(deferral());
}

TEST_F(MoveIntoPlace, NotNowIsRememberedForThisPathOnly)
{
    install("/Users/demo/Downloads/Palvo.app");
    // Answers are button indexes: 0 accepts the move, 1 is the refusal. They are queued, so they
    // must be set before the call that shows the alert.
    desktop->answerNextAlert(1);
    EXPECT_FALSE(ApplicationInstallService::shared().offerToMoveIfNeeded());
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_EQ(desktop->alertsShown().first().messageText, "Move Palvo to Applications?");
    EXPECT_EQ(deferral(), "/Users/demo/Downloads/Palvo.app");

    EXPECT_FALSE(ApplicationInstallService::shared().offerToMoveIfNeeded());
    EXPECT_EQ(desktop->alertsShown().size(), 1) << "the same path is not asked again";

    // The stored deferral is compared with the current path, so running from another place makes
    // it void.
    installation->bundle = "/Volumes/Palvo/Palvo.app";
    ApplicationInstallService::shared().offerToMoveIfNeeded();
    EXPECT_EQ(desktop->alertsShown().size(), 2) << "another path is asked again";
}

TEST_F(MoveIntoPlace, MovesIntoTheApplicationsFolderAndLaunchesTheCopy)
{
    install("/Users/demo/Downloads/Palvo.app");
    desktop->answerNextAlert(0);
    EXPECT_TRUE(ApplicationInstallService::shared().offerToMoveIfNeeded());
    EXPECT_TRUE(installation->exists("/Applications/Palvo.app"));
    EXPECT_TRUE(installation->exists("/Users/demo/Downloads/Palvo.app")) << "a copy: the running one stays";
    EXPECT_EQ(installation->launched, QStringList { "/Applications/Palvo.app" });
    EXPECT_FALSE(deferral());
}

TEST_F(MoveIntoPlace, WithoutAWritableSystemFolderTheHomeFolderIsCreatedAndUsed)
{
    install("/Users/demo/Downloads/Palvo.app");
    // With no writable folder left, the service has to fall back to the Applications folder in the
    // home folder and create it before copying.
    installation->writableFolders.clear();
    desktop->answerNextAlert(0);
    EXPECT_TRUE(ApplicationInstallService::shared().offerToMoveIfNeeded());
    EXPECT_TRUE(installation->operations.contains("createFolder /Users/demo/Applications"));
    EXPECT_EQ(installation->launched, QStringList { "/Users/demo/Applications/Palvo.app" });
}

// One way the replacement of an existing copy can go, with the expected outcome. The trash list
// holds the old copy when it was replaced and is empty in the other cases.
struct ReplaceCase {
    const char* name;
    int replaceAnswer;        // 0 Replace, 1 Cancel
    QString failing;          // an operation that fails
    bool moved;
    QStringList trash;
    const char* failureText;  // of "Palvo could not move to Applications"; empty: none
};

class ReplacingACopy : public MoveIntoPlace, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplacingACopy, KeepsAnInstalledCopyUnlessTheNewOneIsInPlace)
{
    const ReplaceCase& c = GetParam();
    install("/Users/demo/Downloads/Palvo.app");
    // Puts an older copy at the destination, which leads to the second question.
    installation->paths.insert("/Applications/Palvo.app");
    if (!c.failing.isEmpty())
        installation->failingOperations.insert(c.failing);
    // Two alerts follow each other, so two answers are queued in that order: first accept the
    // move, then answer the question about replacing.
    desktop->answerNextAlert(0);
    desktop->answerNextAlert(c.replaceAnswer);

    EXPECT_EQ(ApplicationInstallService::shared().offerToMoveIfNeeded(), c.moved);

    EXPECT_TRUE(installation->exists("/Applications/Palvo.app")) << "an application is always in place";
    EXPECT_EQ(installation->trash, c.trash);
    // The new copy is first written under this temporary name. It must be gone afterwards, whether
    // the replacement succeeded or failed.
    EXPECT_FALSE(installation->exists("/Applications/Palvo.app.palvo-incoming"));
    const QList<Alert>& alerts = desktop->alertsShown();
    ASSERT_GE(alerts.size(), 2);
    EXPECT_EQ(alerts.at(1).messageText, "Replace existing Palvo in Applications?");
    // Tests the first character, so an empty text means that no third alert is expected.
    if (*c.failureText) {
        ASSERT_EQ(alerts.size(), 3);
        EXPECT_EQ(alerts.at(2).messageText, "Palvo could not move to Applications");
        EXPECT_EQ(alerts.at(2).informativeText, c.failureText);
        EXPECT_TRUE(installation->launched.isEmpty());
        EXPECT_FALSE(deferral()) << "the offer comes again at the next launch";
    } else {
        EXPECT_EQ(alerts.size(), 2);
        EXPECT_EQ(installation->launched, QStringList { "/Applications/Palvo.app" });
    }
}

// Cancel counts as a failure with its own alert, unlike a refusal of the first question, and
// stores no deferral. If the copy fails, the old application must not have reached the trash; if
// the trash fails, the old one stays and the new one is not launched.
INSTANTIATE_TEST_SUITE_P(Cases, ReplacingACopy,
    ::testing::Values(ReplaceCase { "Replace", 0, {}, true, { "/Applications/Palvo.app" }, "" },
        ReplaceCase { "Cancel", 1, {}, false, {}, "The operation was cancelled." },
        ReplaceCase { "CopyFails", 0, "copy", false, {}, "The copy failed." },
        ReplaceCase { "TrashFails", 0, "trash", false, {}, "The trash failed." }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

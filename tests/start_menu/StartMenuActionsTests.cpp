/*
 * Tests what the start menu's entries do: power commands, applications, recent files and home
 * folders. The actions are static functions of StartMenuActions, and their effects are read from
 * the simulated desktop and SimPowerCommands, so no real session is touched. A power command first
 * asks through an alert, whose answer the test queues before the call, and leaves the menu open.
 * The opening actions close the menu whether or not something opens.
 */
#include "platform/Platform.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimPowerCommands.h"
#include "platform/sim/SimScripting.h"
#include "start_menu/StartMenuActions.h"
#include "start_menu/StartMenuService.h"
#include "tests/support/TestWorld.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

class StartMenuActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Safari is the one application installed by name here, so an identifier such as
        // com.example.gone can stand for one that has vanished.
        desktop = SimDesktopBuilder().installedApp("com.apple.Safari", "Safari").install();
        power = std::make_shared<SimPowerCommands>();
        Platform::install<PowerCommands>(power);
    }
    std::shared_ptr<SimDesktop> desktop;
    std::shared_ptr<SimPowerCommands> power;
};

TEST_F(StartMenuActionsTest, TitlesEndInThreeFullStops)
{
    // Sleep has no dots although it asks for confirmation like the others. The dots are three
    // separate characters, not the single ellipsis character.
    EXPECT_EQ(StartMenuActions::powerCommandTitle(PowerCommand::sleep), "Sleep");
    EXPECT_EQ(StartMenuActions::powerCommandTitle(PowerCommand::restart), "Restart...");
    EXPECT_EQ(StartMenuActions::powerCommandTitle(PowerCommand::shutDown), "Shut Down...");
    EXPECT_EQ(StartMenuActions::powerCommandTitle(PowerCommand::logOut), "Log Out...");
}

TEST_F(StartMenuActionsTest, EveryPowerCommandRunsOnlyAfterTheUserConfirmsAndLeavesTheMenuOpen)
{
    StartMenuService::shared().open();
    const PowerCommand commands[] = { PowerCommand::sleep, PowerCommand::restart, PowerCommand::shutDown, PowerCommand::logOut };
    for (PowerCommand command : commands) {
        SCOPED_TRACE(StartMenuActions::powerCommandTitle(command).toStdString());
        // The desktop keeps its alerts across the loop, so each round counts from where it began.
        const qsizetype alertsBefore = desktop->alertsShown().size();

        // Answers are button indexes: 0 is the confirm button and 1 is Cancel, in the order of the
        // button list checked below.
        desktop->answerNextAlert(1); // Cancel
        EXPECT_FALSE(StartMenuActions::performPowerCommand(command));
        desktop->answerNextAlert(-1); // dismissed
        EXPECT_FALSE(StartMenuActions::performPowerCommand(command));
        // Looks for this command only, since those confirmed in earlier rounds are still in the
        // list.
        EXPECT_FALSE(power->performed().contains(command));

        desktop->answerNextAlert(0);
        EXPECT_TRUE(StartMenuActions::performPowerCommand(command));
        EXPECT_EQ(power->performed().back(), command);

        // Cancelling, dismissing and confirming must each have asked exactly once.
        ASSERT_EQ(desktop->alertsShown().size(), alertsBefore + 3);
        const Alert& asked = desktop->alertsShown().back();
        EXPECT_EQ(asked.buttons, (QStringList { StartMenuActions::powerConfirmation(command).confirmButton, "Cancel" }));
    }
    // One entry for each of the four commands; the eight declined calls added none.
    EXPECT_EQ(power->performed().size(), 4);
    EXPECT_TRUE(StartMenuService::shared().isPresented().get());
}

TEST_F(StartMenuActionsTest, UnansweredQuestionsAndAMissingSessionRunNothing)
{
    // Without a queued answer the simulated alert picks its last button: Cancel.
    EXPECT_FALSE(StartMenuActions::performPowerCommand(PowerCommand::shutDown));
    EXPECT_TRUE(power->performed().isEmpty());

    power->setRefuses(true);
    // The user confirms this time, so the false result comes from the refused request and not from
    // the alert.
    desktop->answerNextAlert(0);
    EXPECT_FALSE(StartMenuActions::performPowerCommand(PowerCommand::restart)) << "a refused request is not reported as sent";
}

TEST_F(StartMenuActionsTest, OpeningItemsClosesTheMenuAlsoWhenNothingOpens)
{
    StartMenuService& service = StartMenuService::shared();
    const struct {
        const char* name;
        std::function<void()> act;
        QString request;
    } cases[] = {
        { "an application", [] { StartMenuActions::openApplication("com.apple.Safari"); }, "open" },
        { "a vanished application", [] { StartMenuActions::openApplication("com.example.gone"); }, {} },
        { "a recent file", [] { StartMenuActions::openRecentFile(QUrl::fromLocalFile("/home/u/a.txt")); }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.open();
        // Set so that closing has something to reset; the check of showsAllApps below would
        // otherwise prove nothing.
        service.setShowsAllApps(true);
        const qsizetype before = desktop->requests().size();
        c.act();
        runUntilIdle();
        EXPECT_FALSE(service.isPresented().get());
        EXPECT_FALSE(service.showsAllApps().get());
        // Rows without a request text check only that the menu closes. The recent file leaves its
        // trace in openedURLs, which is looked at after the loop.
        if (!c.request.isEmpty()) {
            ASSERT_GT(desktop->requests().size(), before);
            // Requests pile up over the rows, so only those added since this row began are
            // searched.
            EXPECT_TRUE(desktop->requests().mid(before).join('\n').contains(c.request)) << desktop->requests().mid(before).join('\n').toStdString();
        }
    }
    EXPECT_TRUE(desktop->openedURLs().contains(QUrl::fromLocalFile("/home/u/a.txt")));
}

// A folder shortcut opens its folder in the file manager; one whose folder this desktop
// does not have opens nothing and says nothing. The menu closes either way.
TEST_F(StartMenuActionsTest, HomeFoldersOpenWhereTheyExistAndFailSilently)
{
    StartMenuService& service = StartMenuService::shared();
    const QString here = temporaryFolder() + "/Videos";
    // Only Videos is created; Movies stays missing and serves as the folder this desktop lacks.
    QDir().mkpath(here);
    for (const QString& path : { here, temporaryFolder() + "/Movies" }) {
        SCOPED_TRACE(path.toStdString());
        service.open();
        const qsizetype before = desktop->scripting().acts().size();
        // Both rounds use the same title, so the path alone decides whether a folder opens.
        StartMenuActions::openHomeFolder(HomeFolderShortcut { "Movies", QUrl::fromLocalFile(path) });
        runUntilIdle();
        EXPECT_FALSE(service.isPresented().get());
        const QStringList acts = desktop->scripting().acts().mid(before);
        EXPECT_EQ(acts, path == here ? QStringList { "finder open " + here } : QStringList {});
    }
    EXPECT_TRUE(desktop->alertsShown().isEmpty());
}

} // namespace

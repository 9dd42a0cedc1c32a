/*
 * Runs catalog actions against a simulated desktop and checks both the answer given to the
 * completion and the traces left behind: requests, alerts, scripts and scripted acts. The
 * placeholder tests come first and need no desktop. The others use a fixture that installs a fresh
 * desktop for each test, builds a tile's context, executes an action and drains the main queue
 * before looking at the outcome. Menu clicks extend that fixture with menu items and a System
 * Events consent, which individual tests then take away again. Simulated time moves only when a
 * test advances it, which exposes the states between a launch and the step that waits for it.
 */
#include "actions/ActionExecutionService.h"
#include "actions/AppleScriptService.h"
#include "actions/MenuCatalogService.h"
#include "actions/MenuClickService.h"
#include "actions/ScriptPlaceholders.h"
#include "app/services/PermissionsService.h"
#include "dock_model/TileStore.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimScripting.h"
#include "tests/support/TestWorld.h"

#include "tests/actions/QtPrinting.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// ---- Placeholders ----

CatalogActionContext folderContext(const QString& path, const QString& name)
{
    // The path and the display name are set separately, so a test can put quotes, backslashes or
    // placeholder text into either one.
    FolderTile folder;
    folder.url = QUrl::fromLocalFile(path);
    folder.displayName = name;
    return MenuCatalogService::makeContext(Tile { "pinned:f", TileContent(folder) }, 0);
}

TEST(Placeholders, AreFilledInOnePassOverTheOriginalText)
{
    // The display name itself contains {{filePath}}. It must survive as plain text, which shows
    // that inserted values are not scanned again.
    const CatalogActionContext context = folderContext("/tmp/a\\b \"q\" c", "Name {{filePath}} \"x\"");
    const QString script = QStringLiteral("say \"{{displayName}}\" & \"{{filePath}}\" & \"{{bundleIdentifier}}\" & \"{{ displayName }}\"");
    // Quotes and backslashes in the values gain a backslash, so a\b becomes a\\b.
    // {{bundleIdentifier}} stays because it is not among the declared inputs, and {{ displayName
    // }} stays because of its inner spaces.
    EXPECT_EQ(placeholders::fill(script, { CatalogInputKey::displayName, CatalogInputKey::filePath }, context),
        QStringLiteral("say \"Name {{filePath}} \\\"x\\\"\" & \"/tmp/a\\\\b \\\"q\\\" c\" & \"{{bundleIdentifier}}\" & \"{{ displayName }}\""));
}

TEST(Placeholders, AnAbsentValueIsEmptyAndRepeatsAreAllReplaced)
{
    const CatalogActionContext context = folderContext("/tmp/x", "X");
    // A folder has no bundle identifier, so that declared input becomes nothing, while both uses
    // of folderPath are filled: the result is |/tmp/x|/tmp/x between the quotes.
    EXPECT_EQ(placeholders::fill("\"{{bundleIdentifier}}|{{folderPath}}|{{folderPath}}\"", { CatalogInputKey::bundleIdentifier, CatalogInputKey::folderPath }, context),
        QStringLiteral("\"|/tmp/x|/tmp/x\""));
}

TEST(Placeholders, NamesAndThoseOutsideStrings)
{
    // Names are listed in text order with repeats kept; {{c d}} is no placeholder because of the
    // space.
    EXPECT_EQ(placeholders::names("{{a}} \"{{b}}\" {{a}} {{c d}}"), (QStringList { "a", "b", "a" }));
    // Quotes inside a comment do not make a string, so c and d count as outside. The doubled
    // backslash after x is one escaped backslash, so the quote after it closes the string and a is
    // outside too. The line break ends the # comment, which puts e back inside a string. The
    // result is ordered by name, not by position: z comes last.
    EXPECT_EQ(placeholders::namesOutsideStrings("{{z}} \"{{b}}\" (* \"{{c}}\" *) \"x\\\\\" {{a}} # \"{{d}}\"\n\"{{e}}\""), (QStringList { "a", "c", "d", "z" }));
}

// ---- Built-ins against the simulated desktop ----

CatalogActionDefinition builtin(const QString& name, QList<CatalogPermissionRequirement> permissions = {})
{
    // One name serves as identifier, built-in name and title. The title matters where an alert
    // quotes it, as in the accessibility test.
    CatalogActionDefinition action;
    action.id = name;
    action.title = QStringLiteral("Do ") + name;
    action.kind = CatalogActionKind::builtin;
    action.builtinIdentifier = name;
    action.permissions = std::move(permissions);
    return action;
}

// Finder, Safari and TextEdit run from the start, while Notes is only installed, which gives the
// tests an application that exists but has no process.
class ExecutionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = SimDesktopBuilder()
                      .app("com.apple.finder", "Finder")
                      .app("com.apple.Safari", "Safari")
                      .window("Start Page")
                      .app("com.apple.TextEdit", "TextEdit")
                      .installedApp("com.apple.Notes", "Notes")
                      .permission(Permission::finderAutomation, PermissionStatus::granted)
                      .install();
        test::runUntilIdle();
        // Requests made while the desktop was starting are dropped, so a test finds only those its
        // own actions caused.
        desktop->clearRequests();
    }

    std::optional<bool> run(const CatalogActionDefinition& action, const CatalogActionContext& context)
    {
        // Stays empty if the completion has not been called once the queue is idle. Comparing the
        // result with false therefore also proves that the action answered.
        std::optional<bool> answer;
        ActionExecutionService::execute(action, context, [&](bool ok) { answer = ok; });
        test::runUntilIdle();
        return answer;
    }
    CatalogActionContext app(const QString& bundleIdentifier, bool pinned = true, quint64 flags = 0)
    {
        // The prefix of the tile's identifier tells a pinned tile from a running one: Safari is
        // pinned:app:com.apple.Safari or running:com.apple.Safari. The flags carry the modifier
        // keys held at the click.
        return MenuCatalogService::makeContext(
            Tile { (pinned ? "pinned:app:" : "running:") + bundleIdentifier, TileContent(AppTile { bundleIdentifier, bundleIdentifier, std::nullopt }) }, flags);
    }
    CatalogActionContext trash() { return MenuCatalogService::makeContext(Tile { "trash", TileContent::trash() }, 0); }

    std::shared_ptr<SimDesktop> desktop;
};

TEST_F(ExecutionTest, BuiltinsThatNeedAnApplicationDoNothingOnOtherTiles)
{
    for (const char* name : { "openApp", "showAllWindows", "togglePinnedApp", "showAppInFinder", "hideApp", "quitApp" }) {
        EXPECT_EQ(run(builtin(name), folderContext("/tmp", "tmp")), false) << name;
        EXPECT_EQ(run(builtin(name), trash()), false) << name;
    }
    // The reverse case: the folder built-ins refuse an application tile. The checks below make
    // sure that the refusals ran no script and left Safari's process alone.
    EXPECT_EQ(run(builtin("revealFolderInFinder"), app("com.apple.Safari")), false);
    EXPECT_EQ(run(builtin("openFolderInFinder"), app("com.apple.Safari")), false);
    EXPECT_TRUE(desktop->requests().filter("script").isEmpty());
    EXPECT_TRUE(desktop->processIdentifiers("com.apple.Safari").size() == 1);
}

TEST_F(ExecutionTest, HideQuitAndForceQuit)
{
    EXPECT_EQ(run(builtin("hideApp"), app("com.apple.Safari")), true);
    EXPECT_TRUE(desktop->process(*desktop->pidOf("com.apple.Safari"))->hidden);
    EXPECT_EQ(run(builtin("hideApp"), app("com.apple.Notes")), true); // not running: nothing, still true

    EXPECT_EQ(run(builtin("quitApp"), app("com.apple.TextEdit", true, 0)), true);
    EXPECT_TRUE(desktop->requests().contains("terminate com.apple.TextEdit"));
    // The same built-in with the Option flag in the context asks for a forced termination instead
    // of an ordinary one.
    EXPECT_EQ(run(builtin("quitApp"), app("com.apple.Safari", true, catalogOptionKeyFlag)), true);
    EXPECT_TRUE(desktop->requests().contains("forceTerminate com.apple.Safari"));
}

TEST_F(ExecutionTest, OpenLaunchesAndShowAllWindowsWaitsBeforeExpose)
{
    EXPECT_EQ(run(builtin("openApp"), app("com.apple.Notes")), true);
    EXPECT_TRUE(desktop->pidOf("com.apple.Notes").has_value());

    EXPECT_EQ(run(builtin("showAllWindows"), app("com.apple.TextEdit")), true);
    // The action has already answered true, but the Exposé notification is held back until the
    // delay has passed. Only then is it sent, with TextEdit in front.
    EXPECT_TRUE(desktop->dockNotificationsSent().isEmpty());
    test::advance(ActionExecutionService::showAllWindowsDelaySeconds);
    ASSERT_EQ(desktop->dockNotificationsSent().size(), 1);
    EXPECT_EQ(desktop->dockNotificationsSent().first().name, QStringLiteral("com.apple.expose.front.awake"));
    EXPECT_EQ(desktop->frontmostPid(), desktop->pidOf("com.apple.TextEdit"));

    // An application that does not exist still answers true. The count staying at one after a full
    // second shows that no second notification was scheduled.
    EXPECT_EQ(run(builtin("showAllWindows"), app("com.example.none")), true);
    test::advance(1);
    EXPECT_EQ(desktop->dockNotificationsSent().size(), 1);
}

TEST_F(ExecutionTest, TogglePinnedPinsARunningTileAndUnpinsAPinnedOne)
{
    TileStore& store = TileStore::shared();
    ASSERT_FALSE(store.isAppPinned("com.apple.TextEdit"));
    // The tile is passed as a running one here and as a pinned one in the next call, matching the
    // store's state before each toggle.
    EXPECT_EQ(run(builtin("togglePinnedApp"), app("com.apple.TextEdit", false)), true);
    EXPECT_TRUE(store.isAppPinned("com.apple.TextEdit"));
    EXPECT_EQ(run(builtin("togglePinnedApp"), app("com.apple.TextEdit", true)), true);
    EXPECT_FALSE(store.isAppPinned("com.apple.TextEdit"));
    // Finder cannot be toggled, even from a running tile, so the built-in answers false.
    EXPECT_EQ(run(builtin("togglePinnedApp"), app("com.apple.finder", false)), false);
}

// The carried application menu offers "Remove from Dock" on a pinned application only,
// and choosing it takes the application out of the stored list.
TEST_F(ExecutionTest, TheCarriedAppMenuRemovesAPinnedApplication)
{
    TileStore& store = TileStore::shared();
    ASSERT_TRUE(store.setAppPinned("com.apple.TextEdit", true));
    const auto menuOf = [](const QString& tileID, const QString& bundleIdentifier) {
        return MenuCatalogService::shared().contextActions(Tile { tileID, TileContent(AppTile { bundleIdentifier, bundleIdentifier, std::nullopt }) }, 0);
    };
    const struct {
        const char* what;
        QString tileID;
        QString bundleIdentifier;
        bool offered;
    } cases[] = {
        { "a pinned application", "pinned:app:com.apple.TextEdit", "com.apple.TextEdit", true },
        { "a running one that is not pinned", "running:com.apple.Safari", "com.apple.Safari", false },
        { "the file manager, which always stays", "pinned:app:com.apple.finder", "com.apple.finder", false },
    };
    for (const auto& c : cases) {
        const auto menu = menuOf(c.tileID, c.bundleIdentifier);
        // All three applications must have a menu; only the entry may be absent. Without this
        // check a missing menu would be dereferenced on the next line.
        ASSERT_TRUE(menu.has_value()) << c.what;
        EXPECT_EQ(ContextAction::outline(*menu).contains("Remove from Dock"), c.offered) << c.what;
    }

    const auto menu = menuOf("pinned:app:com.apple.TextEdit", "com.apple.TextEdit");
    const auto entry = std::find_if(menu->begin(), menu->end(), [](const ContextAction& action) { return action.title == "Remove from Dock"; });
    ASSERT_NE(entry, menu->end());
    entry->handler();
    test::runUntilIdle();
    EXPECT_FALSE(store.isAppPinned("com.apple.TextEdit"));
}

TEST_F(ExecutionTest, FinderBuiltinsRunTheirScripts)
{
    // This reveal is recorded among the revealed URLs and not as a scripted act, which is why the
    // list of acts further down starts with the folder.
    EXPECT_EQ(run(builtin("showAppInFinder"), app("com.apple.Safari")), true);
    EXPECT_EQ(desktop->revealedURLs(), QList<QUrl> { QUrl::fromLocalFile("/Applications/Safari.app") });
    EXPECT_EQ(run(builtin("revealFolderInFinder"), folderContext("/home/u/My \"Docs\"", "Docs")), true);
    EXPECT_EQ(run(builtin("openFolderInFinder"), folderContext("/home/u/Music", "Music")), true);
    // Opening the Trash does not depend on the tile, so an application's context serves as well as
    // the Trash's own.
    EXPECT_EQ(run(builtin("openTrash"), app("com.apple.Safari")), true);
    desktop->scripting().setTrashItemCount(3);
    // The answer is queued before the run, because run drives the action to its completion and
    // leaves no moment at which to answer.
    desktop->answerNextAlert(0);
    EXPECT_EQ(run(builtin("emptyTrash", { CatalogPermissionRequirement::finderAutomation }), trash()), true);
    EXPECT_EQ(desktop->scripting().acts(),
        (QStringList { "finder reveal /home/u/My \"Docs\"", "finder open /home/u/Music", "finder open trash", "finder empty trash" }));
    EXPECT_EQ(desktop->scripting().trashItemCount(), 0);
}

TEST_F(ExecutionTest, AnUnknownBuiltinFails)
{
    // Identifiers are compared with their case: EmptyTrash is unknown although emptyTrash exists.
    EXPECT_EQ(run(builtin("EmptyTrash"), trash()), false);
    CatalogActionDefinition nameless = builtin("x");
    // The id is still set to x, so this covers an action that has an id but no built-in
    // identifier.
    nameless.builtinIdentifier.reset();
    EXPECT_EQ(run(nameless, trash()), false);
}

// ---- Permissions before running ----

TEST_F(ExecutionTest, AccessibilityIsAskedForWithThePromptThenTheAlert)
{
    desktop->setPermission(Permission::accessibility, PermissionStatus::denied);
    EXPECT_EQ(run(builtin("hideApp", { CatalogPermissionRequirement::accessibility }), app("com.apple.Safari")), false);
    EXPECT_TRUE(desktop->requests().contains("accessibility trust prompt"));
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_EQ(desktop->alertsShown().first().messageText, QStringLiteral("Accessibility is required"));
    // The alert puts the action's title in lower case within the sentence: Do hideApp becomes do
    // hideapp.
    EXPECT_EQ(desktop->alertsShown().first().informativeText, QStringLiteral("Allow Palvo in Privacy & Security so it can perform do hideapp."));
    EXPECT_FALSE(desktop->process(*desktop->pidOf("com.apple.Safari"))->hidden);
}

TEST_F(ExecutionTest, SystemEventsAutomationMustBeRecordedBeforehand)
{
    // The Finder requirement is met by the fixture, so the check passes on to System Events and
    // the alert names that one. No script runs, not even one to ask for the consent, unlike for a
    // menu click.
    EXPECT_EQ(run(builtin("hideApp", { CatalogPermissionRequirement::finderAutomation, CatalogPermissionRequirement::systemEventsAutomation }), app("com.apple.Safari")), false);
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_EQ(desktop->alertsShown().first().messageText, QStringLiteral("Automation (System Events) is required"));
    EXPECT_TRUE(desktop->scripting().scripts().isEmpty());

    // Recording the consent in the service is enough for this built-in; the desktop's own
    // permission is left as it was.
    PermissionsService::shared().setSystemEventsAutomationStatus(PermissionStatus::granted);
    EXPECT_EQ(run(builtin("hideApp", { CatalogPermissionRequirement::systemEventsAutomation }), app("com.apple.Safari")), true);
}

// ---- Script actions ----

CatalogActionDefinition scriptAction(const QString& script, QList<CatalogInputKey> inputs)
{
    CatalogActionDefinition action;
    action.id = "script";
    action.title = "Tell Finder";
    action.kind = CatalogActionKind::applescript;
    action.targetApp = "com.apple.finder";
    action.script = script;
    action.inputs = std::move(inputs);
    // The fixture grants this permission, so the tests below reach the handling of the script
    // itself.
    action.permissions = { CatalogPermissionRequirement::finderAutomation };
    return action;
}

TEST_F(ExecutionTest, AScriptActionRunsWithItsInputsEscaped)
{
    // The folder is named "a\b" with its quotes. Each quote and the backslash get a backslash in
    // front, so the path stays one AppleScript string.
    EXPECT_EQ(run(scriptAction("tell application \"Finder\" to reveal POSIX file \"{{folderPath}}\"", { CatalogInputKey::folderPath }),
                  folderContext("/x/\"a\\b\"", "a")),
        true);
    EXPECT_EQ(desktop->scripting().scripts(), QStringList { "tell application \"Finder\" to reveal POSIX file \"/x/\\\"a\\\\b\\\"\"" });
}

TEST_F(ExecutionTest, AScriptWhosePlaceholderStandsOutsideAStringIsRefusedWithoutRunning)
{
    // Escaping only helps inside a string literal. Here the placeholder stands bare, so the value
    // would be read as script code, and the action is refused before anything is run.
    EXPECT_EQ(run(scriptAction("display dialog {{displayName}}", { CatalogInputKey::displayName }), folderContext("/x", "\" & do shell script \"rm")), false);
    EXPECT_TRUE(desktop->scripting().scripts().isEmpty());
    CatalogActionDefinition scriptless = scriptAction("", {});
    scriptless.script.reset();
    EXPECT_EQ(run(scriptless, folderContext("/x", "x")), false);
}

// ---- Menu clicks ----

CatalogActionDefinition menuClick(const QString& target, QStringList path, bool frontmost = false, bool option = false)
{
    // No permissions are declared here, yet the tests below see accessibility and System Events
    // demanded: a menu click checks them by its kind.
    CatalogActionDefinition action;
    action.id = "click";
    action.title = "Export PDF";
    action.kind = CatalogActionKind::menuClick;
    action.targetApp = target;
    action.path = std::move(path);
    action.requiresFrontmost = frontmost;
    action.holdOption = option;
    return action;
}

class MenuClickTest : public ExecutionTest {
protected:
    void SetUp() override
    {
        ExecutionTest::SetUp();
        // The consent lives in two places, the simulated system and the status recorded by the
        // service. Both are granted here, and tests of the consent must reset both.
        desktop->setPermission(Permission::systemEventsAutomation, PermissionStatus::granted);
        PermissionsService::shared().setSystemEventsAutomationStatus(PermissionStatus::granted);
        desktop->scripting().addMenuItem("com.apple.TextEdit", { "File", "Export", "PDF" });
        // The final true marks an item that can be clicked only while Option is held.
        desktop->scripting().addMenuItem("com.apple.TextEdit", { "File", "Close All" }, true);
        desktop->scripting().addMenuItem("com.apple.Notes", { "File", "New Note" });
    }
};

TEST_F(MenuClickTest, ClicksThroughThePathOfTitles)
{
    EXPECT_EQ(run(menuClick("com.apple.TextEdit", { "File", "Export", "PDF" }), app("com.apple.TextEdit")), true);

    // A path of one title clicks the menu itself. The recorded acts also show whether Option was
    // held, which Close All needs.
    EXPECT_EQ(run(menuClick("com.apple.TextEdit", { "File" }), app("com.apple.TextEdit")), true);
    EXPECT_EQ(run(menuClick("com.apple.TextEdit", { "File", "Close All" }, false, true), app("com.apple.TextEdit")), true);
    EXPECT_EQ(desktop->scripting().acts(), (QStringList { "click com.apple.TextEdit File > Export > PDF option=0", "click com.apple.TextEdit File option=0",
                                               "click com.apple.TextEdit File > Close All option=1" }));
    EXPECT_EQ(desktop->scripting().scripts().first(),
        AppleScriptService::menuClickScript("com.apple.TextEdit", "TextEdit", { "File", "Export", "PDF" }, false, false));
}

TEST_F(MenuClickTest, AnOptionOnlyItemOrAWrongTitleFailsWithTheScriptAlert)
{
    EXPECT_EQ(run(menuClick("com.apple.TextEdit", { "File", "Close All" }), app("com.apple.TextEdit")), false);
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_EQ(desktop->alertsShown().first().messageText, QStringLiteral("Script action failed"));
    EXPECT_TRUE(desktop->alertsShown().first().informativeText.contains("Close All"));
}

TEST_F(MenuClickTest, ANotRunningTargetIsLaunchedWhenItMustBeFrontmost)
{
    std::optional<bool> answer;
    // The helper is not used, because the test has to look between the launch and the click. After
    // the first drain Notes has a process, but no script has run and no answer has come; both
    // follow once the activation wait has passed.
    ActionExecutionService::execute(menuClick("com.apple.Notes", { "File", "New Note" }, true), app("com.apple.Notes"), [&](bool ok) { answer = ok; });
    test::runUntilIdle();
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(desktop->scripting().scripts().isEmpty());
    EXPECT_TRUE(desktop->pidOf("com.apple.Notes").has_value());
    test::advance(MenuClickService::activationWaitSeconds);
    test::runUntilIdle();
    EXPECT_EQ(answer, true);
    EXPECT_TRUE(desktop->scripting().scripts().first().startsWith("tell application id \"com.apple.Notes\" to activate\n"));
}

TEST_F(MenuClickTest, ANotRunningTargetThatNeedNotBeFrontmostFailsInTheScript)
{
    // Without the frontmost requirement Notes is not launched first. Its name is still known from
    // the bundle, so the script is tried and fails there, with the script alert.
    EXPECT_EQ(run(menuClick("com.apple.Notes", { "File", "New Note" }), app("com.apple.Notes")), false);
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_EQ(desktop->alertsShown().first().messageText, QStringLiteral("Script action failed"));
}

TEST_F(MenuClickTest, AnUnknownApplicationHasNoProcess)
{
    // The action's target decides, not the tile: Safari is running, yet the alert names
    // com.example.Nothing. With no process name to be found, the action stops before any script.
    EXPECT_EQ(run(menuClick("com.example.Nothing", { "File" }), app("com.apple.Safari")), false);
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_EQ(desktop->alertsShown().first().messageText, QStringLiteral("Menu action unavailable"));
    EXPECT_EQ(desktop->alertsShown().first().informativeText,
        QStringLiteral("Palvo couldn't find a running process for com.example.Nothing to perform export pdf."));
    EXPECT_TRUE(desktop->scripting().scripts().isEmpty());
}

TEST_F(MenuClickTest, NoTargetOrNoPathFailsSilently)
{
    // An incomplete definition answers false without an alert, whether the target or the path is
    // missing.
    CatalogActionDefinition noTarget = menuClick("x", { "File" });
    noTarget.targetApp.reset();
    EXPECT_EQ(run(noTarget, app("com.apple.Safari")), false);
    EXPECT_EQ(run(menuClick("com.apple.TextEdit", {}), app("com.apple.Safari")), false);
    EXPECT_TRUE(desktop->alertsShown().isEmpty());
}

TEST_F(MenuClickTest, WithoutAccessibilityThePromptAndTheAlertComeFirst)
{
    desktop->setPermission(Permission::accessibility, PermissionStatus::denied);
    test::runUntilIdle();
    EXPECT_EQ(run(menuClick("com.apple.TextEdit", { "File" }), app("com.apple.TextEdit")), false);
    EXPECT_TRUE(desktop->requests().contains("accessibility trust prompt"));
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_EQ(desktop->alertsShown().first().messageText, QStringLiteral("Accessibility is required"));
    EXPECT_TRUE(desktop->scripting().scripts().isEmpty());
}

TEST_F(MenuClickTest, AnUndeterminedSystemEventsConsentIsAskedForInTheSameCall)
{
    // With the consent open on both sides, the probe script runs first and brings up the question.
    // Once it is granted, the click follows within the same execution, so the user need not choose
    // the action again.
    PermissionsService::shared().setSystemEventsAutomationStatus(PermissionStatus::notDetermined);
    desktop->setPermission(Permission::systemEventsAutomation, PermissionStatus::notDetermined);
    EXPECT_EQ(run(menuClick("com.apple.TextEdit", { "File" }), app("com.apple.TextEdit")), true);
    EXPECT_EQ(desktop->scripting().scripts().first(), AppleScriptService::systemEventsProbeScript());
    EXPECT_EQ(desktop->scripting().acts(), (QStringList { "system events name", "click com.apple.TextEdit File option=0" }));
}

TEST_F(MenuClickTest, ARefusedSystemEventsConsentShowsBothAlerts)
{
    PermissionsService::shared().setSystemEventsAutomationStatus(PermissionStatus::notDetermined);
    desktop->setPermission(Permission::systemEventsAutomation, PermissionStatus::denied);
    EXPECT_EQ(run(menuClick("com.apple.TextEdit", { "File" }), app("com.apple.TextEdit")), false);
    QStringList messages;
    for (const Alert& alert : desktop->alertsShown())
        messages.append(alert.messageText);
    // The first alert reports the refused consent, the second the requirement that is therefore
    // unmet. The single script is the probe; a click would have made it two.
    EXPECT_EQ(messages, (QStringList { "System Events automation wasn’t allowed", "Automation (System Events) is required" }));
    EXPECT_EQ(desktop->scripting().scripts().size(), 1);
}

TEST_F(MenuClickTest, TheProcessNameComesFromTheRunningApplicationOrTheBundle)
{
    // TextEdit is running and Notes is merely installed, so the two names come from different
    // sources. An unknown identifier gives no name, which is what leads to the unavailable alert
    // above.
    EXPECT_EQ(MenuClickService::processName("com.apple.TextEdit"), QStringLiteral("TextEdit"));
    EXPECT_EQ(MenuClickService::processName("com.apple.Notes"), QStringLiteral("Notes"));
    EXPECT_EQ(MenuClickService::processName("com.example.none"), std::nullopt);
}

} // namespace

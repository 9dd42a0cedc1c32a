/*
 * Checks how AppleScript text is built, how the outcome of a run becomes an error, and what a run
 * leaves behind in alerts, stored permission records and the simulated desktop. The text and
 * mapping tests are pure calls that compare return values. The others install a simulated desktop,
 * queue its next script answer or alert choice, start an operation, and then drain the event loop
 * with test::runUntilIdle. That order matters: answers must be queued before the operation starts,
 * and results are read after the drain because callbacks arrive later. The last test uses no
 * fixture, to cover the case where this setup has not been done.
 */
#include "actions/AppleScriptService.h"
#include "app/services/PermissionsService.h"
#include "foundation/UserDefaults.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimScripting.h"
#include "tests/support/TestWorld.h"

#include "tests/actions/QtPrinting.h"

#include <gtest/gtest.h>

#include <functional>

using namespace palvo;

namespace {

// ---- Script texts ----

TEST(ScriptTexts, FinderCommandsAreExactWithThePathEscaped)
{
    // The path holds a backslash, two quotes and a real newline. In the expected script the
    // backslash is doubled, each quote gains a backslash, and the newline goes through unchanged
    // inside the AppleScript string.
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/Users/a\\b/say \"hi\"\nthere"));
    EXPECT_EQ(AppleScriptService::finderScript(FinderCommand::reveal(folder)),
        QStringLiteral("tell application id \"com.apple.finder\" to launch\ntell application id \"com.apple.finder\"\n    activate\n    reveal POSIX file \"/Users/a\\\\b/say \\\"hi\\\"\nthere\"\nend tell"));
    EXPECT_EQ(AppleScriptService::finderScript(FinderCommand::openFolder(QUrl::fromLocalFile("/tmp/x"))),
        QStringLiteral("tell application id \"com.apple.finder\" to launch\ntell application id \"com.apple.finder\"\n    activate\n    open POSIX file \"/tmp/x\"\nend tell"));
    // The probe has no activate line, unlike the other Finder commands here, so it talks to Finder
    // without asking it to come to the front.
    EXPECT_EQ(AppleScriptService::finderScript(FinderCommand::permissionProbe()),
        QStringLiteral("tell application id \"com.apple.finder\" to launch\ntell application id \"com.apple.finder\"\n    count Finder windows\nend tell"));
    EXPECT_EQ(AppleScriptService::finderScript(FinderCommand::openTrash()),
        QStringLiteral("tell application id \"com.apple.finder\" to launch\ntell application id \"com.apple.finder\"\n    activate\n    open trash\nend tell"));
    EXPECT_EQ(AppleScriptService::finderScript(FinderCommand::emptyTrash()),
        QStringLiteral("tell application id \"com.apple.finder\" to launch\ntell application id \"com.apple.finder\"\n    activate\n    empty the trash\nend tell"));
    EXPECT_EQ(AppleScriptService::systemEventsProbeScript(), QStringLiteral("tell application id \"com.apple.systemevents\" to get name"));
}

TEST(ScriptTexts, EscapingDoublesBackslashesBeforeQuoting)
{
    // The order of the two replacements matters. The input is a, backslash, quote, b; doubling the
    // backslash first and then escaping the quote gives three backslashes before the quote. Done
    // the other way round, the backslash added for the quote would be doubled too, giving four
    // backslashes and a bare quote that ends the AppleScript string early.
    EXPECT_EQ(AppleScriptService::escapeForString(QStringLiteral("a\\\"b")), QStringLiteral("a\\\\\\\"b"));
    // A newline is legal inside an AppleScript string, so it is kept as it is and not turned into
    // an escape.
    EXPECT_EQ(AppleScriptService::escapeForString(QStringLiteral("line\nbreak")), QStringLiteral("line\nbreak"));
}

// The pieces hold the fixed parts of the script, split where the variable parts go in. This one
// stops inside an open quote, so the escaped process name must follow directly, and then the quote
// that closes it.
const QString kPiece2Start = QStringLiteral("tell application id \"com.apple.systemevents\"\n    tell application process \"");
// Starts with the brace that closes the menuPath list and ends with bare indentation in the branch
// for the first menu title. Whatever is joined next, the option key press or the click, lands on
// that indented line.
const QString kPiece2End = QStringLiteral("}\n        set currentMenuBar to menu bar 1\n        set currentElement to missing value\n        repeat with itemIndex from 1 to count of menuPath\n            set itemTitle to item itemIndex of menuPath\n            if itemIndex is 1 then\n                set currentElement to first menu bar item of currentMenuBar whose title is itemTitle\n                ");
// Goes before the first click, inside the branch for item 1, so the key is pressed once per run
// and not once per menu level. The short delay comes between the press and the click.
const QString kPiece3 = QStringLiteral("key down option\n                delay 0.05\n");
// Ends after the loop with eight spaces of indentation, which become the indent of either the key
// release or the closing end tell. An exact comparison fails if any of this white space is
// changed.
const QString kPiece4 = QStringLiteral("click currentElement\n            else if itemIndex is less than count of menuPath then\n                set currentElement to first menu item of menu 1 of currentElement whose title is itemTitle\n                click currentElement\n            else\n                set currentElement to first menu item of menu 1 of currentElement whose title is itemTitle\n                click currentElement\n            end if\n        end repeat\n        ");
// Counterpart of kPiece3: the two must be present or absent together, or the option key would stay
// down after the script ends.
const QString kPiece5 = QStringLiteral("key up option\n");
const QString kPiece6 = QStringLiteral("end tell\nend tell");

TEST(ScriptTexts, TheMenuClickScriptJoinsItsPieces)
{
    // The second title has quotes and a trailing backslash. Without escaping, that backslash would
    // swallow the quote that closes the list item.
    const QStringList path { QStringLiteral("File"), QStringLiteral("Say \"Hi\"\\") };
    // Built by hand with the escapes written out, not by calling escapeForString, so a mistake in
    // the escaping cannot cancel itself out in the comparison.
    const QString body = kPiece2Start + QStringLiteral("Text Edit\\\\") + QStringLiteral("\"\n        set menuPath to {\"File\", \"Say \\\"Hi\\\"\\\\\"") + kPiece2End;
    // With both flags off, the bundle identifier does not appear in the script at all; the process
    // name alone selects the app.
    EXPECT_EQ(AppleScriptService::menuClickScript("com.apple.TextEdit", QStringLiteral("Text Edit\\"), path, false, false), body + kPiece4 + kPiece6);
    EXPECT_EQ(AppleScriptService::menuClickScript("com.apple.TextEdit", QStringLiteral("Text Edit\\"), path, false, true), body + kPiece3 + kPiece4 + kPiece5 + kPiece6);
    // The first flag puts an activate command and a delay in front of the body and is what brings
    // the bundle identifier into the text. The second flag, tested above, adds the key press and
    // release.
    EXPECT_EQ(AppleScriptService::menuClickScript("com.apple.TextEdit", QStringLiteral("Text Edit\\"), path, true, false),
        QStringLiteral("tell application id \"com.apple.TextEdit\" to activate\n    delay 0.15\n") + body + kPiece4 + kPiece6);
    // An identifier that carries script text stays inside its string.
    EXPECT_TRUE(AppleScriptService::menuClickScript("x\" to quit\n--", "P", { "F" }, true, false)
                    .startsWith(QStringLiteral("tell application id \"x\\\" to quit\n--\" to activate\n")));
}

// ---- Error mapping ----

struct MappingCase {
    // Becomes the last part of the test name, so it must be unique in its suite and use only
    // characters that gtest allows in names.
    const char* name;
    // The leading bool is false when no script object could be made. The optional error info after
    // it carries a number and a message, and either of those may be missing.
    ScriptRun run;
    AppleScriptServiceError expected;
};

class ErrorMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ErrorMapping, FollowsTheErrorNumber)
{
    // Compares whole errors, kind and message together, so a case also fails when the kind is
    // right but the text is wrong.
    EXPECT_EQ(AppleScriptServiceError::from(GetParam().run), GetParam().expected);
}

using E = AppleScriptServiceError::Case;

// The number alone picks a permission error: 1002 gives accessibilityDenied and -1743 gives
// permissionDenied, both with the script's message dropped. Other numbers, even the syntax error
// -2741, give executionFailed with the message kept, or a fixed text when there is none.
// compilationFailed is kept for a run without a script object. The last case has the text -1743 as
// its message but no number, which shows that messages are not searched for codes.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorMapping,
    ::testing::Values(
        MappingCase { "NoScriptObject", ScriptRun { false, std::nullopt, {} }, { E::compilationFailed, {} } },
        MappingCase { "AssistiveAccess", ScriptRun { true, ScriptErrorInfo { 1002, "no" }, {} }, { E::accessibilityDenied, {} } },
        MappingCase { "AutomationRefused", ScriptRun { true, ScriptErrorInfo { -1743, "no" }, {} }, { E::permissionDenied, {} } },
        MappingCase { "SyntaxErrorWithMessage", ScriptRun { true, ScriptErrorInfo { -2741, "Expected end of line." }, {} }, { E::executionFailed, "Expected end of line." } },
        MappingCase { "NoNumberNoMessage", ScriptRun { true, ScriptErrorInfo { std::nullopt, std::nullopt }, {} }, { E::executionFailed, "AppleScript execution failed." } },
        MappingCase { "MessageWithoutNumberIsNeverPermission", ScriptRun { true, ScriptErrorInfo { std::nullopt, "-1743" }, {} }, { E::executionFailed, "-1743" } }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Running, alerts and permission records ----

class ScriptServiceTest : public ::testing::Test {
protected:
    // Both automation permissions start out granted, so a script succeeds unless a test queues
    // another outcome or changes a permission first.
    void SetUp() override
    {
        desktop = SimDesktopBuilder()
                      .app("com.apple.finder", "Finder")
                      .permission(Permission::finderAutomation, PermissionStatus::granted)
                      .permission(Permission::systemEventsAutomation, PermissionStatus::granted)
                      .install();
    }
    SimScripting& scripting() { return desktop->scripting(); }
    // Collects the alert headings for the failure output, so that a wrong number of alerts shows
    // which ones appeared.
    QStringList alertMessages() const
    {
        QStringList messages;
        for (const Alert& alert : desktop->alertsShown())
            messages.append(alert.messageText);
        return messages;
    }
    // Reads the stored record directly and not through PermissionsService. An absent key gives no
    // value, which lets a test tell "nothing recorded" from "denied".
    std::optional<QString> stored(const char* key) const { return UserDefaults::standard().string(QString::fromLatin1(key)); }

    // gtest makes a new fixture object for each test, so each test works on its own desktop.
    std::shared_ptr<SimDesktop> desktop;
};

TEST_F(ScriptServiceTest, AFinderCommandRunsLaterAndRecordsTheGrant)
{
    // Three states are needed here: no value means the callback has not run yet, which a plain
    // bool could not tell apart from a failure.
    std::optional<bool> answer;
    AppleScriptService::runFinderCommand(FinderCommand::reveal(QUrl::fromLocalFile("/Users/me/Odd \"Name\"\\x")), [&](bool ok) { answer = ok; });
    // The callback must not run inside the call itself; callers can rely on it arriving from the
    // event loop.
    EXPECT_FALSE(answer.has_value());
    test::runUntilIdle();
    EXPECT_EQ(answer, true);
    // The simulated Finder reports the path with its quotes and backslash as they were given, so
    // escaping and reading back must cancel out exactly.
    EXPECT_EQ(scripting().acts(), QStringList { "finder reveal /Users/me/Odd \"Name\"\\x" });
    EXPECT_EQ(stored(PermissionsService::finderAutomationStatusKey), QStringLiteral("granted"));
    EXPECT_EQ(PermissionsService::shared().grantMethod(Permission::finderAutomation), GrantMethod::automation);
    EXPECT_TRUE(desktop->alertsShown().isEmpty());
}

struct AlertCase {
    const char* name;
    // Takes only the completion callback, so that Finder commands, the System Events probe and
    // action scripts can all run through one test body.
    std::function<void(std::function<void(bool)>)> operation;
    ScriptRun outcome;
    QString message;
    QString text;
    // No value means that nothing may have been stored for this permission, which is a stricter
    // demand than "not denied".
    std::optional<QString> finderStatus;
    std::optional<QString> systemEventsStatus;
};

// Uses WithParamInterface and not TestWithParam, because the fixture already derives from
// testing::Test and a second Test base would be ambiguous.
class AlertMatrix : public ScriptServiceTest, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(AlertMatrix, ShowsOneAlertAndRecordsWhatTheFailureProves)
{
    const AlertCase& c = GetParam();
    // Must come before the operation, since the queued outcome is taken by the next script that
    // runs.
    scripting().answerNextScript(c.outcome);
    std::optional<bool> answer;
    c.operation([&](bool ok) { answer = ok; });
    test::runUntilIdle();
    EXPECT_EQ(answer, false);
    // An ASSERT, because first() on an empty list in the lines below would be undefined behaviour.
    ASSERT_EQ(desktop->alertsShown().size(), 1) << alertMessages().join(" | ").toStdString();
    EXPECT_EQ(desktop->alertsShown().first().messageText, c.message);
    EXPECT_EQ(desktop->alertsShown().first().informativeText, c.text);
    // Both records are checked in every case, so a denial stored under the wrong permission is
    // caught as well as one that is not stored.
    EXPECT_EQ(stored(PermissionsService::finderAutomationStatusKey), c.finderStatus);
    EXPECT_EQ(stored(PermissionsService::systemEventsAutomationStatusKey), c.systemEventsStatus);
}

const ScriptRun kRefused { true, ScriptErrorInfo { -1743, "Not authorized" }, {} };
const ScriptRun kNoAssistiveAccess { true, ScriptErrorInfo { 1002, "not allowed assistive access" }, {} };
const ScriptRun kNoScriptObject { false, std::nullopt, {} };
// Its number is neither 1002 nor -1743, so it stands for an ordinary failure whose message reaches
// the user.
const ScriptRun kFailed { true, ScriptErrorInfo { -1728, "Can’t get window 1." }, {} };

auto finder() { return [](std::function<void(bool)> done) { AppleScriptService::runFinderCommand(FinderCommand::openTrash(), done); }; }
auto probe() { return [](std::function<void(bool)> done) { AppleScriptService::probeSystemEventsAutomation(done); }; }
// Captures by value because the returned function is kept in the case table and runs long after
// these arguments are gone. The title "Make Note" shows up in lower case within the expected alert
// sentences.
auto action(QList<Permission> permissions, std::optional<QString> target)
{
    return [=](std::function<void(bool)> done) { AppleScriptService::runActionScript("beep", permissions, "Make Note", target, done); };
}

const QString kRequiredText = QStringLiteral("Allow Palvo in Privacy & Security so it can perform ");

// Only a refusal leaves a record; missing accessibility, a script that cannot be prepared and an
// ordinary failure store nothing. For actions, the record follows the permission list while the
// wording also uses the target. With systemEventsAutomation and Finder as target, the text names
// Finder but the denial is stored for System Events. A target with no known name is shown by its
// identifier, and with no automation permission in the list the alert is the general one and
// nothing is stored.
INSTANTIATE_TEST_SUITE_P(Cases, AlertMatrix,
    ::testing::Values(
        AlertCase { "FinderRefused", finder(), kRefused, "Finder automation wasn’t allowed",
            "Allow Palvo to control Finder in Privacy & Security > Automation, or use the Automation (Finder) row in Palvo Settings to request access again.", "denied", std::nullopt },
        AlertCase { "FinderNeedsAccessibility", finder(), kNoAssistiveAccess, "Accessibility is required", kRequiredText + "finder action.", std::nullopt, std::nullopt },
        AlertCase { "FinderCannotCompile", finder(), kNoScriptObject, "Finder action failed", "Palvo couldn't prepare the AppleScript needed for this Finder action.", std::nullopt, std::nullopt },
        AlertCase { "FinderFails", finder(), kFailed, "Finder action failed", "Can’t get window 1.", std::nullopt, std::nullopt },
        AlertCase { "ProbeRefused", probe(), kRefused, "System Events automation wasn’t allowed",
            "Allow Palvo to control System Events in Privacy & Security > Automation, or use the Automation (System Events) row in Palvo Settings to request access again.", std::nullopt, "denied" },
        AlertCase { "ProbeNeedsAccessibility", probe(), kNoAssistiveAccess, "Accessibility is required", kRequiredText + "request system events access.", std::nullopt, std::nullopt },
        AlertCase { "ProbeCannotCompile", probe(), kNoScriptObject, "System Events action failed", "Palvo couldn't prepare the AppleScript needed to request System Events automation.", std::nullopt, std::nullopt },
        AlertCase { "ProbeFails", probe(), kFailed, "System Events action failed", "Can’t get window 1.", std::nullopt, std::nullopt },
        AlertCase { "ActionNeedsAccessibility", action({}, std::nullopt), kNoAssistiveAccess, "Accessibility is required", kRequiredText + "make note.", std::nullopt, std::nullopt },
        AlertCase { "ActionCannotCompile", action({}, std::nullopt), kNoScriptObject, "Script action failed", "Palvo couldn't prepare the AppleScript needed for make note.", std::nullopt, std::nullopt },
        AlertCase { "ActionFails", action({}, std::nullopt), kFailed, "Script action failed", "Can’t get window 1.", std::nullopt, std::nullopt },
        AlertCase { "ActionRefusedWithoutTarget", action({}, std::nullopt), kRefused, "Script action wasn’t allowed", "macOS blocked make note.", std::nullopt, std::nullopt },
        AlertCase { "ActionRefusedFinderWithoutTarget", action({ Permission::finderAutomation }, std::nullopt), kRefused, "Automation wasn’t allowed",
            "Allow Palvo to control the target app in Privacy & Security > Automation, then try make note again.", "denied", std::nullopt },
        AlertCase { "ActionRefusedSystemEventsForFinder", action({ Permission::systemEventsAutomation }, QStringLiteral("com.apple.finder")), kRefused, "Automation wasn’t allowed",
            "Allow Palvo to control Finder in Privacy & Security > Automation, then try make note again.", std::nullopt, "denied" },
        AlertCase { "ActionRefusedWithSystemEventsWording", action({ Permission::accessibility, Permission::systemEventsAutomation }, QStringLiteral("com.example.unknown")),
            kRefused, "Automation wasn’t allowed",
            "Allow Palvo to control System Events and com.example.unknown in Privacy & Security > Automation, then try make note again.", std::nullopt, "denied" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptServiceTest, ASucceedingActionRecordsWhatItProves)
{
    // The service is first used while accessibility is denied, and the desktop changes afterwards.
    // The last check therefore expects the current status, not the one seen at first use.
    desktop->setPermission(Permission::accessibility, PermissionStatus::denied);
    PermissionsService::shared();
    desktop->setPermission(Permission::accessibility, PermissionStatus::granted);
    // One successful run is taken as proof for each automation permission in the list, so both
    // records are expected from a single script. The completion callback is left out, which the
    // call allows.
    AppleScriptService::runActionScript("beep", { Permission::accessibility, Permission::finderAutomation, Permission::systemEventsAutomation }, "Beep", std::nullopt);
    test::runUntilIdle();
    EXPECT_EQ(stored(PermissionsService::finderAutomationStatusKey), QStringLiteral("granted"));
    EXPECT_EQ(stored(PermissionsService::systemEventsAutomationStatusKey), QStringLiteral("granted"));
    EXPECT_EQ(PermissionsService::shared().status(Permission::accessibility), PermissionStatus::granted);
}

TEST_F(ScriptServiceTest, TheAutomationAlertOpensTheAutomationPane)
{
    scripting().answerNextScript(kRefused);
    // Picks the button at index 0. Like the script outcome, the choice is queued beforehand
    // because the alert is answered while the loop drains.
    desktop->answerNextAlert(0);
    AppleScriptService::runActionScript("beep", { Permission::finderAutomation }, "Beep", QStringLiteral("com.apple.finder"));
    test::runUntilIdle();
    ASSERT_EQ(desktop->openedURLs().size(), 1);
    EXPECT_EQ(desktop->openedURLs().first().toString(), QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"));
}

TEST_F(ScriptServiceTest, AScriptThatNeverAnswersIsGivenUpAtTheTimeLimit)
{
    scripting().holdNextScript();
    std::optional<AppleScriptServiceError> error;
    // Kept apart from the error, since a callback without an error would mean success and must not
    // look like no callback at all.
    bool answered = false;
    AppleScriptService::executeScriptSource("delay 600", [&](std::optional<AppleScriptServiceError> e, QString) {
        answered = true;
        error = e;
    });
    // Draining the loop alone must not reach the time limit; only the advance below does. This
    // shows that the timeout, and not some earlier failure, gives the answer.
    test::runUntilIdle();
    EXPECT_FALSE(answered);
    test::advance(AppleScriptService::scriptTimeoutSeconds);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(error.has_value());
    // A timeout has no kind of its own: it is an executionFailed, and only the message tells it
    // apart.
    EXPECT_EQ(error->kind, AppleScriptServiceError::Case::executionFailed);
    EXPECT_TRUE(error->message.contains("did not finish"));
}

TEST_F(ScriptServiceTest, EmptyingTheTrashAsksFirst)
{
    scripting().setTrashItemCount(4);
    desktop->answerNextAlert(1); // Cancel
    std::optional<bool> answer;
    AppleScriptService::runFinderCommand(FinderCommand::emptyTrash(), [&](bool ok) { answer = ok; });
    test::runUntilIdle();
    EXPECT_EQ(answer, false);
    // Cancelling is reported as false, and no script may have been run by then; the count of 4
    // below confirms that nothing was deleted.
    EXPECT_TRUE(scripting().scripts().isEmpty());
    EXPECT_EQ(scripting().trashItemCount(), 4);
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    EXPECT_EQ(desktop->alertsShown().first().buttons, (QStringList { "Empty Trash", "Cancel" }));

    // The same command again with the first button chosen, which shows that an earlier Cancel is
    // not remembered. The answer goes from false to true, so a callback that failed to run would
    // be noticed.
    desktop->answerNextAlert(0);
    AppleScriptService::runFinderCommand(FinderCommand::emptyTrash(), [&](bool ok) { answer = ok; });
    test::runUntilIdle();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(scripting().trashItemCount(), 0);
}

TEST_F(ScriptServiceTest, TheSimulatedUserIsAskedOnceForAutomation)
{
    // Overrides the grant from SetUp, because a prompt appears only while the permission is still
    // undecided.
    desktop->setPermission(Permission::systemEventsAutomation, PermissionStatus::notDetermined);
    scripting().refuseNextAutomationPrompt();
    std::optional<bool> answer;
    AppleScriptService::probeSystemEventsAutomation([&](bool ok) { answer = ok; });
    test::runUntilIdle();
    EXPECT_EQ(answer, false);
    EXPECT_EQ(PermissionsService::shared().status(Permission::systemEventsAutomation), PermissionStatus::denied);
    // Once refused, the system does not ask again.
    AppleScriptService::probeSystemEventsAutomation([&](bool ok) { answer = ok; });
    test::runUntilIdle();
    EXPECT_EQ(answer, false);
    // Counts prompts over both probes: the first asks and is refused, the second fails straight
    // from the denied status, so exactly one is expected.
    EXPECT_EQ(desktop->requests().filter("automation prompt").size(), 1);
}

TEST(ScriptServiceWithoutScripting, ReportsThatScriptsAreNotAvailable)
{
    // No desktop is installed by this test. The call must still answer through its callback with
    // an error, and not stay silent, or a caller would wait for ever.
    std::optional<AppleScriptServiceError> error;
    AppleScriptService::executeScriptSource("beep", [&](std::optional<AppleScriptServiceError> e, QString) { error = e; });
    test::runUntilIdle();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, AppleScriptServiceError::Case::executionFailed);
}

} // namespace

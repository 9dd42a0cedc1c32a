/*
 * Drives the watchdog inside the test process, with the parent probe and the Dock's relaunch
 * replaced by hooks and the preferences held in a storage that counts saves. The fixture fills
 * both domains as they stand while the Dock is hidden. A test then writes a state file, calls
 * check() for a single look or run() for a timed watch, and compares domains, state file, probes
 * and relaunches. Argument parsing and the decision itself are tested without the fixture. The
 * restore tests pin an order: the Dock's domain, the application's snapshot, the relaunch, and
 * last the state file.
 */
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"
#include "tests/app_services/PlistPrinting.h"
#include "tests/app_services/SystemDockTestValues.h"
#include "tests/support/HandBuiltPropertyLists.h"
#include "tests/support/LosingWritesStorage.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "watchdog/DockWatchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <limits>

using namespace palvo;
using namespace palvo::test::systemdock;
using test::defaultsStorage;

namespace {

// No process of this number has to exist, since the probe hook answers for it.
constexpr qint32 kParent = 4242;

// Builds a state in memory for the decision tests, which need no file. The owner is 64 bits wide,
// as in the file, so a case can pass a number no qint32 holds.
SystemDockVisibilityState state(bool active, qint64 ownerPID, QString sessionID)
{
    return { active, ownerPID, std::move(sessionID), encodeStateSnapshot(kUserSnapshot) };
}

class DockWatchdogTest : public ::testing::Test {
protected:
    // setDomain() does not count as a save, so expectUntouched() can demand a save count of 0
    // after it. One test also calls this by hand to start each of its cases afresh.
    void SetUp() override
    {
        defaultsStorage().setDomain(kDock, kHiddenDock);
        defaultsStorage().setDomain(kApp, applicationDomain());
    }

    static QString statePath()
    {
        return QDir(paths::applicationSupportDirectory()).filePath(QStringLiteral("SystemDockVisibilityState.plist"));
    }
    static WatchdogArguments arguments() { return { statePath(), kParent, kSession, kApp }; }

    static void writeState(bool active, qint64 ownerPID, const QString& sessionID, const SystemDockSnapshot& snapshot = kUserSnapshot)
    {
        ASSERT_TRUE(writeSystemDockVisibilityState(statePath(), encodeSystemDockVisibilityState(active, ownerPID, sessionID, snapshot)));
    }
    // Takes raw bytes, so a test can store content that the encoder would not produce.
    static void writeStateFile(const QByteArray& bytes) { ASSERT_TRUE(writeSystemDockVisibilityState(statePath(), bytes)); }
    // A missing file reads as empty bytes, which lets expectUntouched({}) stand for "there is
    // still no state file".
    static QByteArray stateFile() { return test::readFile(statePath()); }

    // The hooks hold `this` and read the members when they are called, so a test can change
    // parentAlive in the middle of a watch. A watchdog made with them must not outlive the
    // fixture.
    WatchdogHooks hooks()
    {
        return {
            [this](qint32 pid) {
                probes.push_back(pid);
                // Runs before the answer is returned and receives parentAlive by reference, so it
                // can change the outcome of this very probe and alter the state file at the moment
                // the parent ends.
                if (onProbe)
                    onProbe(parentAlive);
                return parentAlive;
            },
            [this] {
                ++relaunches;
                if (onRelaunch)
                    onRelaunch();
            },
        };
    }

    // Nothing of the user's was touched.
    static void expectUntouched(const QByteArray& stateBefore)
    {
        // The save counts are checked besides the values because a save that wrote the same values
        // back would leave the domains equal.
        EXPECT_EQ(PlistValue(defaultsStorage().stored(kDock)), PlistValue(kHiddenDock));
        EXPECT_EQ(PlistValue(defaultsStorage().stored(kApp)), PlistValue(applicationDomain()));
        EXPECT_EQ(defaultsStorage().saveCount(kDock), 0);
        EXPECT_EQ(defaultsStorage().saveCount(kApp), 0);
        EXPECT_EQ(stateFile(), stateBefore);
    }

    // False by default, so a single check() meets a parent that is already gone. Tests of a
    // lasting watch set it to true first.
    bool parentAlive = false;
    std::function<void(bool&)> onProbe;
    std::vector<qint32> probes;
    int relaunches = 0;
    std::function<void()> onRelaunch;
};

} // namespace

// ---- The command line ----

TEST(DockWatchdogArguments, ParentIdentifierReadsASigned32BitDecimalAndEverythingElseAsZero)
{
    struct Case {
        const char* text;
        qint32 expected;
    };
    // 0 stands for every text that cannot be read, so a caller cannot tell it from a real "0".
    // Values past the 32-bit limits also give 0 and do not wrap: 2147483647 is kept, while
    // 2147483648 becomes 0 and not -2147483648.
    const Case cases[] = {
        { "4242", 4242 },
        { "+42", 42 },
        { "-7", -7 },
        { "0042", 42 },
        { "2147483647", std::numeric_limits<qint32>::max() },
        { "-2147483648", std::numeric_limits<qint32>::min() },
        { "2147483648", 0 },
        { "-2147483649", 0 },
        { "99999999999999999999", 0 },
        { "", 0 },
        { "+", 0 },
        { "-", 0 },
        { " 42", 0 },
        { "42 ", 0 },
        { "4 2", 0 },
        { "0x10", 0 },
        { "42.0", 0 },
        { "\xd9\xa4\xd9\xa2", 0 }, // Arabic-Indic digits are not 0-9
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseParentIdentifier(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
}

TEST(DockWatchdogArguments, TakesFourValuesInOrderIgnoresMoreAndRefusesFewer)
{
    EXPECT_FALSE(parseWatchdogArguments({}));
    EXPECT_FALSE(parseWatchdogArguments({ "/tmp/state.plist", "12", "session" }));

    const auto four = parseWatchdogArguments({ "/tmp/state.plist", "12", "session", "verinalt.Palvo" });
    ASSERT_TRUE(four);
    EXPECT_EQ(four->statePath, "/tmp/state.plist");
    EXPECT_EQ(four->parentPID, 12);
    EXPECT_EQ(four->sessionID, "session");
    EXPECT_EQ(four->applicationDomain, "verinalt.Palvo");

    // Too few values are refused, but their content is not judged at this point: a parent that is
    // no number and an empty session both pass, and the decision made later has to cope with them.
    const auto more = parseWatchdogArguments({ "/tmp/state.plist", "twelve", "", "verinalt.Palvo", "--extra" });
    ASSERT_TRUE(more);
    EXPECT_EQ(more->parentPID, 0) << "an unreadable identifier is 0";
    EXPECT_EQ(more->sessionID, "");
    EXPECT_EQ(more->applicationDomain, "verinalt.Palvo");
}

TEST(DockWatchdogArguments, DomainNamesStayInsideThePreferencesFolder)
{
    // Dots within a longer name are harmless, as in "a..b". Only a name that is exactly "." or
    // "..", or one with a slash, would lead to another folder.
    for (const char* name : { "verinalt.Palvo", "com.example.Some-App_2", "..palvo", "a..b" })
        EXPECT_TRUE(isPlainDomainName(QString::fromUtf8(name))) << name;
    for (const char* name : { "", ".", "..", "../verinalt.Palvo", "sub/verinalt.Palvo", "/etc/passwd" })
        EXPECT_FALSE(isPlainDomainName(QString::fromUtf8(name))) << name;
    // The U+0000 is joined on as a QChar because a C string literal read through const char* would
    // end there. For the same reason a file function taking a C string would see just
    // "verinalt.Palvo".
    EXPECT_FALSE(isPlainDomainName(QStringLiteral("verinalt.Palvo") + QChar(u'\0') + QStringLiteral("x")));
}

// ---- Deciding ----

TEST(DockWatchdogDecision, RestoresOnlyWhenTheParentIsGoneWhileTheStateStillNamesItAndItsRun)
{
    const WatchdogArguments arguments { "/tmp/state.plist", kParent, kSession, kApp };
    WatchdogArguments unreadableParent = arguments;
    unreadableParent.parentPID = 0;
    // 4294967296 + 4242 = 4294971538, whose low 32 bits are 4242 again. A comparison that first
    // narrowed the owner to 32 bits would take it for kParent.
    constexpr qint64 wrapsTo32Bits = (qint64(1) << 32) + kParent;
    struct Case {
        const char* name;
        std::optional<SystemDockVisibilityState> state;
        // A reference, so both argument sets must be declared before the table and outlive it.
        const WatchdogArguments& arguments;
        WatchdogStep whileAlive;
        WatchdogStep onceGone;
    };
    // The probe's answer matters only when the state is active and names both the parent and the
    // session; every other row gives leaveAlone twice. An unreadable parent gets no special
    // treatment: its 0 matches a state whose owner is 0, and does not match 4242.
    const Case cases[] = {
        { "no state", std::nullopt, arguments, WatchdogStep::leaveAlone, WatchdogStep::leaveAlone },
        { "names this run", state(true, kParent, kSession), arguments, WatchdogStep::keepWatching, WatchdogStep::restore },
        { "inactive", state(false, kParent, kSession), arguments, WatchdogStep::leaveAlone, WatchdogStep::leaveAlone },
        { "another owner", state(true, kParent + 1, kSession), arguments, WatchdogStep::leaveAlone, WatchdogStep::leaveAlone },
        { "another run", state(true, kParent, "0a4e28ba-2fa1-11d2-883f-0016d3cca427"), arguments, WatchdogStep::leaveAlone, WatchdogStep::leaveAlone },
        { "session differs in case only", state(true, kParent, kSession.toUpper()), arguments, WatchdogStep::leaveAlone, WatchdogStep::leaveAlone },
        { "owner beyond 32 bits", state(true, wrapsTo32Bits, kSession), arguments, WatchdogStep::leaveAlone, WatchdogStep::leaveAlone },
        { "unreadable parent, owner 0", state(true, 0, kSession), unreadableParent, WatchdogStep::keepWatching, WatchdogStep::restore },
        { "unreadable parent, real owner", state(true, kParent, kSession), unreadableParent, WatchdogStep::leaveAlone, WatchdogStep::leaveAlone },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decideWatchdogStep(c.state, c.arguments, true), c.whileAlive) << c.name;
        EXPECT_EQ(decideWatchdogStep(c.state, c.arguments, false), c.onceGone) << c.name;
    }
}

TEST_F(DockWatchdogTest, AStateFileItCannotUseEndsTheWatchWithoutTouchingAnything)
{
    struct Case {
        const char* name;
        QByteArray bytes; // empty: no file
    };
    PlistValue::Dictionary withoutSnapshot { { "active", true }, { "ownerPID", kParent }, { "sessionID", kSession } };
    PlistValue::Dictionary snapshotNotADictionary = withoutSnapshot;
    snapshotNotADictionary.emplace("snapshot", PlistValue::Array {});
    // The two deeply nested files, one XML and one binary, would exhaust the stack of a reader
    // that recursed without limit. Both must end as an ordinary unusable file.
    const Case cases[] = {
        { "no file", {} },
        { "not a property list", "not a property list" },
        { "root not a dictionary", plist::toXml(PlistValue(PlistValue::Array { PlistValue(true) })) },
        { "no snapshot", plist::toXml(PlistValue(withoutSnapshot)) },
        { "snapshot not a dictionary", plist::toXml(PlistValue(snapshotNotADictionary)) },
        { "200000 arrays deep", test::nestedXmlArrays(200000) },
        { "binary, 120000 arrays deep", test::nestedBinaryArrays(120000) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(statePath());
        if (!c.bytes.isEmpty())
            writeStateFile(c.bytes);
        DockWatchdog watchdog(arguments(), hooks());
        // The parent is gone in every case, so the unusable state alone holds the restore back.
        // The exit status is the same as after a restore, which is why the relaunches and the
        // domains are checked as well.
        EXPECT_EQ(watchdog.check(), kWatchdogExitStatus);
        EXPECT_EQ(relaunches, 0);
        expectUntouched(c.bytes);
    }
}

// ---- Restoring ----

TEST_F(DockWatchdogTest, RestoresTheDockThenDropsTheSnapshotThenRelaunchesThenRemovesTheStateFile)
{
    writeState(true, kParent, kSession);
    PlistValue::Dictionary dockAtRelaunch, applicationAtRelaunch;
    bool stateFileAtRelaunch = false;
    // Records both domains and the state file in the middle of the restore. Once check() has
    // returned, everything is done and the order of the steps can no longer be seen.
    onRelaunch = [&] {
        dockAtRelaunch = defaultsStorage().stored(kDock);
        applicationAtRelaunch = defaultsStorage().stored(kApp);
        stateFileAtRelaunch = QFile::exists(statePath());
    };
    DockWatchdog watchdog(arguments(), hooks());

    EXPECT_EQ(watchdog.check(), kWatchdogExitStatus);

    ASSERT_EQ(relaunches, 1);
    EXPECT_EQ(PlistValue(dockAtRelaunch), PlistValue(kRestoredDock)) << "the Dock restarts with the user's values on disk";
    // The snapshot is already gone from the application's domain while its unrelated setting
    // remains.
    EXPECT_EQ(PlistValue(applicationAtRelaunch), PlistValue(PlistValue::Dictionary { { "palvo.iconSize", 64 } }));
    EXPECT_TRUE(stateFileAtRelaunch) << "the state file goes last";
    EXPECT_FALSE(QFile::exists(statePath()));
    EXPECT_EQ(PlistValue(defaultsStorage().stored(kDock)), PlistValue(kRestoredDock));
    EXPECT_EQ(probes, std::vector<qint32> { kParent });
}

TEST_F(DockWatchdogTest, EachRecordRestoresTheValueItsTypeSays)
{
    struct Case {
        const char* name;
        PlistValue record; // invalid: no record for the key
        PlistValue restored; // invalid: the key is deleted
    };
    using D = PlistValue::Dictionary;
    // The record's type picks the conversion, and a value that does not fit gives that type's
    // fallback: false, 0.0 or an empty string. Text must be a number as a whole, so "0.75" gives
    // 0.75 but " 0.75" gives 0.0. An unknown, missing or non-text type deletes the key, just as
    // "null" does.
    const Case cases[] = {
        { "bool", D { { "type", "bool" }, { "value", true } }, true },
        { "bool from YES", D { { "type", "bool" }, { "value", "YES" } }, true },
        { "bool from a number", D { { "type", "bool" }, { "value", 2 } }, true },
        { "bool from another word", D { { "type", "bool" }, { "value", "on" } }, false },
        { "bool without value", D { { "type", "bool" } }, false },
        { "number", D { { "type", "number" }, { "value", 0.5 } }, 0.5 },
        { "number from an integer", D { { "type", "number" }, { "value", 3 } }, 3.0 },
        { "number from text", D { { "type", "number" }, { "value", "0.75" } }, 0.75 },
        { "number from text with a space", D { { "type", "number" }, { "value", " 0.75" } }, 0.0 },
        { "number from text with a letter", D { { "type", "number" }, { "value", "0.75s" } }, 0.0 },
        { "number without value", D { { "type", "number" } }, 0.0 },
        { "string", D { { "type", "string" }, { "value", "right" } }, "right" },
        { "string from a number", D { { "type", "string" }, { "value", 1 } }, "" },
        { "string without value", D { { "type", "string" } }, "" },
        { "null", D { { "type", "null" } }, {} },
        { "null with a value", D { { "type", "null" }, { "value", true } }, {} },
        { "another type", D { { "type", "date" }, { "value", 1.0 } }, {} },
        { "type in capitals", D { { "type", "BOOL" }, { "value", true } }, {} },
        { "type not text", D { { "type", 1 }, { "value", true } }, {} },
        { "no type", D { { "value", true } }, {} },
        { "empty record", D {}, {} },
        { "not a dictionary", PlistValue(true), {} },
        { "no record", {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has restored the Dock, so it is hidden again first.
        defaultsStorage().setDomain(kDock, kHiddenDock);
        PlistValue::Dictionary records = encodeStateSnapshot(kUserSnapshot);
        // A default PlistValue is invalid and means that the key has no record. An empty
        // dictionary is valid and is stored as a record without a type.
        if (c.record.isValid())
            records["autohide"] = c.record;
        else
            records.erase("autohide");

        // Called directly, without a watchdog and without a state file being written: the records
        // passed in are all the restore works from.
        EXPECT_EQ(restoreSystemDock(records, arguments(), {}), RestoreOutcome::restored);

        // Only autohide varies, so a bad record for it must not keep the other keys from being
        // restored.
        PlistValue::Dictionary expected = kRestoredDock;
        if (c.restored.isValid())
            expected["autohide"] = c.restored;
        else
            expected.erase("autohide");
        EXPECT_EQ(PlistValue(defaultsStorage().stored(kDock)), PlistValue(expected));
    }
}

TEST_F(DockWatchdogTest, WritesOverWhatIsOnDiskNowNotWhatItReadEarlier)
{
    writeState(true, kParent, kSession);
    // Both domains were open in this process before the application wrote them last.
    UserDefaults::domain(kDock);
    // Opening both domains gives this process a chance to hold their old contents. setDomain()
    // below then changes the storage behind them, as another process would.
    UserDefaults::standard();
    PlistValue::Dictionary dock = kHiddenDock;
    dock["tilesize"] = 64;
    dock["magnification"] = true;
    defaultsStorage().setDomain(kDock, dock);
    PlistValue::Dictionary application = applicationDomain();
    application["palvo.theme"] = "Graphite";
    defaultsStorage().setDomain(kApp, application);

    DockWatchdog watchdog(arguments(), hooks());
    EXPECT_EQ(watchdog.check(), kWatchdogExitStatus);

    // The two added keys are not in the snapshot. A restore that saved an earlier reading would
    // lose them, and the theme in the application's domain with them.
    PlistValue::Dictionary expectedDock = kRestoredDock;
    expectedDock["tilesize"] = 64;
    expectedDock["magnification"] = true;
    EXPECT_EQ(PlistValue(defaultsStorage().stored(kDock)), PlistValue(expectedDock));
    EXPECT_EQ(PlistValue(defaultsStorage().stored(kApp)),
        PlistValue(PlistValue::Dictionary { { "palvo.iconSize", 64 }, { "palvo.theme", "Graphite" } }));
}

TEST_F(DockWatchdogTest, KeepsTheSnapshotAndTheStateFileWhenTheDockDomainDoesNotTakeTheValues)
{
    writeState(true, kParent, kSession);
    const QByteArray stateBefore = stateFile();
    // Makes the Dock's domain lose what is written to it. That has to stop the restore before it
    // gives up anything, since dropping the snapshot, relaunching and removing the state file all
    // come later.
    UserDefaults::setStorage(std::make_shared<test::LosingWritesStorage>(UserDefaults::storage(), kDock, true));
    DockWatchdog watchdog(arguments(), hooks());

    EXPECT_EQ(watchdog.check(), kWatchdogExitStatus);

    EXPECT_EQ(PlistValue(defaultsStorage().stored(kDock)), PlistValue(kHiddenDock));
    EXPECT_EQ(PlistValue(defaultsStorage().stored(kApp)), PlistValue(applicationDomain())) << "the snapshot is the user's only copy";
    EXPECT_EQ(stateFile(), stateBefore) << "left for the application's next start";
    EXPECT_EQ(relaunches, 0);
}

TEST_F(DockWatchdogTest, ADomainNameOutsideThePreferencesFolderIsNotWrittenButTheDockIsRestored)
{
    writeState(true, kParent, kSession);
    WatchdogArguments outside = arguments();
    outside.applicationDomain = "../verinalt.Palvo";

    // The name fails isPlainDomainName(), so the application's domain is skipped, yet the outcome
    // is still `restored` and the state file is still removed. The loaded state and its snapshot
    // can be dereferenced because writeState() has just stored both.
    EXPECT_EQ(restoreSystemDock(*loadSystemDockVisibilityState(statePath())->snapshot, outside, {}), RestoreOutcome::restored);

    EXPECT_EQ(PlistValue(defaultsStorage().stored(kDock)), PlistValue(kRestoredDock));
    EXPECT_EQ(defaultsStorage().saveCount(outside.applicationDomain), 0);
    EXPECT_EQ(PlistValue(defaultsStorage().stored(kApp)), PlistValue(applicationDomain())) << "left to the next start";
    EXPECT_FALSE(QFile::exists(statePath()));
}

// The parent is probed before the state file is read, and the one reading taken then is
// both what the watchdog decides on and what it restores from.
TEST_F(DockWatchdogTest, DecidesAndRestoresFromOneReadingTakenAfterTheParentEnded)
{
    struct Case {
        const char* name;
        // What happens to the state file as the parent ends.
        std::function<void()> asTheParentEnds;
        bool restores;
    };
    // Differs from kUserSnapshot, so restoring from the newer instance's file would show in the
    // Dock's domain.
    const SystemDockSnapshot newerSnapshot { { "orientation", "bottom" }, { "autohide", true } };
    const Case cases[] = {
        { "the file stays", [] {}, true },
        { "the application restored and removed the file", [] { QFile::remove(statePath()); }, false },
        { "a newer instance replaced the file",
            [&] { writeState(true, kParent + 1, "0a4e28ba-2fa1-11d2-883f-0016d3cca427", newerSnapshot); }, false },
        { "the application wrote it inactive", [] { writeState(false, kParent, kSession); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture object, so the domains and the relaunch count are reset by
        // hand.
        SetUp();
        relaunches = 0;
        writeState(true, kParent, kSession);
        QByteArray stateAfterParent;
        // Stands for the moment the parent ends: the file changes during the probe, and its bytes
        // are recorded after that change. Comparing with them later shows whether the watchdog
        // itself touched the file.
        onProbe = [&](bool& alive) {
            alive = false;
            c.asTheParentEnds();
            stateAfterParent = stateFile();
        };

        DockWatchdog watchdog(arguments(), hooks());
        // A watchdog that read the file before probing would still hold the state naming kParent,
        // and would wrongly restore in the last three cases.
        EXPECT_EQ(watchdog.check(), kWatchdogExitStatus);

        if (c.restores) {
            EXPECT_EQ(PlistValue(defaultsStorage().stored(kDock)), PlistValue(kRestoredDock));
            EXPECT_FALSE(QFile::exists(statePath()));
            EXPECT_EQ(relaunches, 1);
        } else {
            EXPECT_EQ(PlistValue(defaultsStorage().stored(kDock)), PlistValue(kHiddenDock));
            EXPECT_EQ(PlistValue(defaultsStorage().stored(kApp)), PlistValue(applicationDomain()));
            EXPECT_EQ(stateFile(), stateAfterParent);
            EXPECT_EQ(relaunches, 0);
        }
    }
}

// ---- Watching ----

TEST_F(DockWatchdogTest, LooksAtOnceThenEveryHalfSecondUntilTheParentEnds)
{
    writeState(true, kParent, kSession);
    parentAlive = true;
    // A list and not a single value, so that a second call of the callback would show.
    std::vector<int> finished;
    DockWatchdog watchdog(arguments(), hooks());

    // run() returns while the watch goes on through timers, so the watchdog must stay alive for as
    // long as the clock is advanced.
    watchdog.run([&](int status) { finished.push_back(status); });
    EXPECT_EQ(probes.size(), 1u) << "the first look comes without waiting";
    test::advance(10.0);
    // One look at the start and one every 0.5 seconds for 10 seconds: 1 + 20 = 21.
    EXPECT_EQ(probes.size(), 21u);
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(defaultsStorage().saveCount(kDock), 0);

    parentAlive = false;
    // The last look was at 10.0 seconds and the next is due at 10.5. At 10.49 the parent's end is
    // still unnoticed, and the remaining 0.01 brings the look that restores.
    test::advance(0.49);
    EXPECT_TRUE(finished.empty());
    test::advance(0.01);
    EXPECT_EQ(finished, std::vector<int> { kWatchdogExitStatus });
    EXPECT_EQ(PlistValue(defaultsStorage().stored(kDock)), PlistValue(kRestoredDock));
    EXPECT_FALSE(QFile::exists(statePath()));

    // Five seconds would bring ten more looks if the timer were still running; the count stays at
    // 21 + 1 = 22.
    test::advance(5.0);
    EXPECT_EQ(probes.size(), 22u) << "the watch has ended";
    EXPECT_EQ(test::runLoop().pendingTimers(), 0u);
}

TEST_F(DockWatchdogTest, TheApplicationsOwnRestoreEndsTheWatchWithinOnePollTouchingNothing)
{
    writeState(true, kParent, kSession);
    parentAlive = true;
    std::vector<int> finished;
    DockWatchdog watchdog(arguments(), hooks());
    watchdog.run([&](int status) { finished.push_back(status); });
    test::advance(1.0);

    // The parent stays alive, so the missing file is the only thing that can end the watch.
    QFile::remove(statePath());
    // One polling interval, the longest the watchdog can take to notice.
    test::advance(0.5);

    EXPECT_EQ(finished, std::vector<int> { kWatchdogExitStatus });
    EXPECT_EQ(relaunches, 0);
    expectUntouched({});
}

TEST_F(DockWatchdogTest, WithoutAStateFileItEndsAtOnce)
{
    std::vector<int> finished;
    DockWatchdog watchdog(arguments(), hooks());
    // The callback is called before run() returns, without the clock being advanced, so whatever
    // it uses must be ready before the call.
    watchdog.run([&](int status) { finished.push_back(status); });
    EXPECT_EQ(finished, std::vector<int> { kWatchdogExitStatus });
    EXPECT_EQ(test::runLoop().pendingTimers(), 0u);
    expectUntouched({});
}

TEST(DockWatchdogHooks, TheSystemProbeFindsRunningProcessesOnly)
{
    const WatchdogHooks hooks = WatchdogHooks::system();
    // The test's own process is the one process certain to be running here.
    EXPECT_TRUE(hooks.isProcessAlive(static_cast<qint32>(QCoreApplication::applicationPid())));
    // On POSIX, kill() accepts 0 and -1 as groups of processes and can succeed for them, so a
    // probe that passed them on would report a living parent. 0 matters most, as an unreadable
    // parent identifier becomes 0 and thus counts as gone.
    EXPECT_FALSE(hooks.isProcessAlive(0)) << "0 addresses the process group";
    EXPECT_FALSE(hooks.isProcessAlive(-1)) << "-1 addresses every process";
}

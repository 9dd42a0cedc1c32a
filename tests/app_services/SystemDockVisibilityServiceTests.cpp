#include "app/services/SystemDockVisibilityService.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "tests/app_services/PlistPrinting.h"
#include "tests/app_services/SystemDockTestValues.h"
#include "tests/support/LosingWritesStorage.h"
#include "tests/support/RecordingProcessLauncher.h"
#include "tests/support/RecordingSystemDockControl.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test::systemdock;
using test::defaultsStorage;

namespace {

// What a user's system Dock domain may hold: a few managed keys set, others never set,
// and keys Palvo does not manage.
const PlistValue::Dictionary kUserDock {
    { "orientation", "left" },
    { "autohide", false },
    { "autohide-time-modifier", 1.0 },
    { "launchanim", true },
    { "tilesize", 48 },
    { "persistent-apps", PlistValue::Array { PlistValue("Mail") } },
};

// Works on a copy: the hiding values replace the managed keys, and the other keys stay as they
// were. This is the domain expected while the Dock is hidden.
PlistValue::Dictionary withHidingValues(PlistValue::Dictionary domain)
{
    for (const auto& [key, value] : SystemDockVisibilityService::hiddenDockValues())
        domain[key] = value;
    return domain;
}

// Also works on a copy, and a key that is absent is no error.
PlistValue::Dictionary without(PlistValue::Dictionary domain, const QString& key)
{
    domain.erase(key);
    return domain;
}

class SystemDockVisibilityServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::install<SystemDockControl>(dock);
        Platform::install<ProcessLauncher>(launcher);
        watchdogProgram = standInWatchdogProgram();
    }

    // The service, created after the test has put the domains it starts from in storage.
    SystemDockVisibilityService& service()
    {
        auto& instance = SystemDockVisibilityService::shared();
        // Set again on each call, so a test that wants another path has to set it after calling
        // service().
        instance.setWatchdogProgramPath(watchdogProgram);
        return instance;
    }

    // What is on disk: what the restarted system Dock, the watchdog and the next start read.
    static PlistValue::Dictionary storedDock() { return defaultsStorage().stored(kDock); }
    static PlistValue::Dictionary storedApp() { return defaultsStorage().stored(kApp); }
    static QString statePath() { return QDir(paths::applicationSupportDirectory()).filePath("SystemDockVisibilityState.plist"); }
    static bool stateFileExists() { return QFile::exists(statePath()); }

    // The session is one that a running service does not use, so the file looks as if an earlier
    // process had written it. The assertion needs a void function, and a failure leaves this
    // helper but does not end the calling test.
    static void writeState(bool active, qint64 ownerPID, const SystemDockSnapshot& snapshot)
    {
        ASSERT_TRUE(writeSystemDockVisibilityState(statePath(), encodeSystemDockVisibilityState(active, ownerPID, "an-earlier-session", snapshot)));
    }

    // A process that died while it kept the Dock hidden: hiding values in the Dock's
    // domain and, unless `stored` is none, the user's values in Palvo's defaults.
    static void leaveStaleHide(std::optional<SystemDockSnapshot> stored)
    {
        // No state file is written here; tests that need one add it with writeState.
        defaultsStorage().setDomain(kDock, withHidingValues(kUserDock));
        // Without a snapshot the application's domain is left untouched, so a test that loops has
        // to empty it itself.
        if (stored)
            defaultsStorage().setDomain(kApp, { { kSnapshot, PlistValue(*stored) } });
    }

    // Shared with Platform, so the tests can read the records and change the behaviour while the
    // service uses the same objects.
    std::shared_ptr<test::RecordingSystemDockControl> dock = std::make_shared<test::RecordingSystemDockControl>();
    std::shared_ptr<test::RecordingProcessLauncher> launcher = std::make_shared<test::RecordingProcessLauncher>();
    QString watchdogProgram;
};

// ---- Hiding and restoring ----

struct UserDockCase {
    const char* name;
    PlistValue::Dictionary domain;
};

// Joins the fixture's set-up with a parameter, so the same round trip runs over several user
// domains.
class HideAndRestore : public SystemDockVisibilityServiceTest, public ::testing::WithParamInterface<UserDockCase> {};

TEST_P(HideAndRestore, RestoreLeavesTheDomainExactlyAsTheUserHadIt)
{
    const PlistValue::Dictionary user = GetParam().domain;
    defaultsStorage().setDomain(kDock, user);
    std::vector<PlistValue::Dictionary> dockAtRelaunch;
    std::vector<bool> snapshotStoredAtRelaunch, stateFileAtRelaunch;
    // Records the disk at the very moment of a relaunch. Checks made after the call could not tell
    // whether the values were written before or after the Dock restarted.
    dock->onRelaunch = [&] {
        dockAtRelaunch.push_back(storedDock());
        snapshotStoredAtRelaunch.push_back(storedApp().count(kSnapshot) > 0);
        stateFileAtRelaunch.push_back(stateFileExists());
    };
    auto& dockVisibility = service();
    EXPECT_FALSE(dockVisibility.hasStoredSnapshot());

    dockVisibility.hideSystemDock();

    // The user's values are saved, exactly as read, before anything is changed.
    SystemDockSnapshot expectedSnapshot;
    // A key the user never set is saved as a marker and not left out, so the restore knows to
    // delete it. In SomeKeysSet, autohide-delay is absent, is saved as the marker, gets a hiding
    // value, and is gone again after the restore.
    for (const char* key : managedDockKeys) {
        auto it = user.find(key);
        expectedSnapshot.emplace(key, it == user.end() ? PlistValue(kSystemDockNullMarker) : it->second);
    }
    ASSERT_TRUE(storedApp().count(kSnapshot)) << "synchronized at once";
    EXPECT_EQ(storedApp().at(kSnapshot), PlistValue(expectedSnapshot));
    EXPECT_TRUE(dockVisibility.hasStoredSnapshot());
    // Read with the watchdog's rules, so the file is shown to be usable by the process that
    // depends on it.
    const auto state = readSystemDockVisibilityState(statePath(), StateReaderRules::watchdog);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->active);
    EXPECT_EQ(state->ownerPID, QCoreApplication::applicationPid());
    EXPECT_EQ(state->sessionID, dockVisibility.sessionID());
    // The file stores the values in an encoded form that differs from the one in the defaults, so
    // the expected snapshot is encoded before comparing.
    EXPECT_EQ(PlistValue(*state->snapshot), PlistValue(encodeStateSnapshot(expectedSnapshot)));
    ASSERT_EQ(launcher->launches.size(), 1u);
    // The Dock restarts with the hiding values on disk; everything else is the user's.
    ASSERT_EQ(dock->relaunches, 1);
    // Index 0 is the relaunch of the hide, index 1 that of the restore.
    EXPECT_EQ(PlistValue(dockAtRelaunch[0]), PlistValue(withHidingValues(user)));

    dockVisibility.restoreSystemDock();

    EXPECT_EQ(PlistValue(storedDock()), PlistValue(user)) << "keys that were absent stay absent";
    EXPECT_FALSE(storedApp().count(kSnapshot));
    EXPECT_FALSE(dockVisibility.hasStoredSnapshot());
    EXPECT_FALSE(stateFileExists());
    EXPECT_FALSE(dockVisibility.isWatchdogLaunchPendingOrRunning());
    // The Dock restarts with the user's values; the state file, which ends the watchdog,
    // goes last, so a crash in between still leaves a copy to restore from.
    ASSERT_EQ(dock->relaunches, 2);
    EXPECT_EQ(PlistValue(dockAtRelaunch[1]), PlistValue(user));
    EXPECT_FALSE(snapshotStoredAtRelaunch[1]);
    EXPECT_TRUE(stateFileAtRelaunch[1]);
}

// The restore copies values without judging them. In the last case autohide is the text 1 and has
// to come back as text, not as a boolean. With NothingEverSet all six keys are saved as markers,
// and the domain ends up empty again.
INSTANTIATE_TEST_SUITE_P(UserDocks, HideAndRestore,
    ::testing::Values(
        UserDockCase { "SomeKeysSet", kUserDock },
        UserDockCase { "NothingEverSet", {} },
        UserDockCase { "AllSixSet",
            { { "orientation", "bottom" }, { "autohide", true }, { "autohide-delay", 0.5 }, { "autohide-time-modifier", 0.0 },
                { "no-bouncing", false }, { "launchanim", false } } },
        UserDockCase { "ValuesOfUnexpectedKinds",
            { { "orientation", 2 }, { "autohide", "1" }, { "autohide-delay", 3 }, { "launchanim", PlistValue(QByteArray("\x01")) },
                { "no-bouncing", PlistValue::Array { PlistValue(true) } } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemDockVisibilityServiceTest, ASecondHideKeepsTheFirstSnapshotAndStartsNoSecondWatchdog)
{
    defaultsStorage().setDomain(kDock, kUserDock);
    auto& dockVisibility = service();
    dockVisibility.hideSystemDock();
    // By now the domain holds the hiding values. Saving them again would overwrite the user's
    // autohide false with true, and the restore would leave the Dock hidden.
    dockVisibility.hideSystemDock();

    EXPECT_EQ(launcher->launches.size(), 1u) << "the first watchdog still runs";
    EXPECT_EQ(dock->relaunches, 2);
    EXPECT_EQ(storedApp().at(kSnapshot), PlistValue(kUserSnapshot)) << "not the hiding values";
    dockVisibility.restoreSystemDock();
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(kUserDock));
}

TEST_F(SystemDockVisibilityServiceTest, AHideAfterADeadProcessKeepsTheSnapshotItLeft)
{
    leaveStaleHide(kUserSnapshot);
    auto& dockVisibility = service();
    // The domain already holds the dead process's hiding values, so the snapshot found in the
    // defaults has to win over what is read from the Dock.
    dockVisibility.hideSystemDock();
    EXPECT_EQ(storedApp().at(kSnapshot), PlistValue(kUserSnapshot));
    dockVisibility.restoreSystemDock();
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(kUserDock));
}

TEST_F(SystemDockVisibilityServiceTest, TheOrientationWrittenWhileHiddenIsUndoneByTheRestore)
{
    for (const auto& user : { kUserDock, without(kUserDock, "orientation") }) {
        SCOPED_TRACE(user.count("orientation") ? "orientation set" : "orientation never set");
        defaultsStorage().setDomain(kDock, user);
        // The second round replaces the stored domain beneath the defaults object, which must read
        // it again or go on with values from the first round.
        UserDefaults::domain(kDock).reload();
        auto& dockVisibility = service();
        dockVisibility.hideSystemDock();
        // The recorder counts across both rounds, so the check compares with the count before the
        // change.
        const int relaunches = dock->relaunches;

        dockVisibility.setSystemDockOrientation("right");
        EXPECT_EQ(storedDock().at("orientation"), PlistValue("right")) << "synchronized before the relaunch";
        EXPECT_EQ(dock->relaunches, relaunches + 1);

        dockVisibility.restoreSystemDock();
        // The saved orientation wins over the one written meanwhile. Where the user had none, the
        // key is deleted and right does not stay behind.
        EXPECT_EQ(PlistValue(storedDock()), PlistValue(user));
    }
}

TEST_F(SystemDockVisibilityServiceTest, TheWatchdogIsToldTheStateFileThisProcessItsRunAndTheDefaultsDomain)
{
    auto& dockVisibility = service();
    dockVisibility.hideSystemDock();
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, watchdogProgram);
    // The watchdog receives its arguments by position, so their order is part of the agreement
    // with that program: state file, owner process, session, defaults domain.
    EXPECT_EQ(launcher->launches[0].arguments,
        QStringList({ statePath(), QString::number(QCoreApplication::applicationPid()), dockVisibility.sessionID(), kApp }));
    // Lowercase and without braces, although QUuid's default text form puts braces around the
    // value.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(dockVisibility.sessionID()).hasMatch());
    EXPECT_TRUE(dockVisibility.isWatchdogLaunchPendingOrRunning());

    dockVisibility.restoreSystemDock();
    // The restore has to clear the launch guard as well; otherwise this hide would count the first
    // watchdog as still in place and start none.
    dockVisibility.hideSystemDock();
    ASSERT_EQ(launcher->launches.size(), 2u) << "the restore removed the state file, which ends the first watchdog";
    EXPECT_EQ(launcher->launches[1].arguments[2], launcher->launches[0].arguments[2]) << "one session per process";
}

// ---- The watchdog launch guard ----

TEST_F(SystemDockVisibilityServiceTest, AfterAFailedWatchdogStartTheNextHideTriesAgain)
{
    auto& dockVisibility = service();
    // The launcher refuses to start anything while this text is set, and hands the text back as
    // the error.
    launcher->failWith = "no such program";
    LogCapture logs;
    dockVisibility.hideSystemDock();

    EXPECT_TRUE(logs.diagnostics().contains("[Palvo] Failed to launch system Dock visibility watchdog: no such program"));
    EXPECT_FALSE(dockVisibility.isWatchdogLaunchPendingOrRunning());
    EXPECT_EQ(storedDock().at("autohide"), PlistValue(true)) << "the Dock is hidden all the same";
    EXPECT_EQ(dock->relaunches, 1);

    launcher->failWith.clear();
    dockVisibility.hideSystemDock();
    // The refused start is not in the list, so 1 means that the second hide made a new attempt.
    EXPECT_EQ(launcher->launches.size(), 1u);
    EXPECT_TRUE(dockVisibility.isWatchdogLaunchPendingOrRunning());
}

// The state file could not be written, so the watchdog found nothing to watch and ended;
// the restore then has no file to remove. A later hide must still get a watchdog.
TEST_F(SystemDockVisibilityServiceTest, AWatchdogThatHasEndedIsStartedAgainByTheNextHide)
{
    auto& dockVisibility = service();
    const QString supportFolder = paths::applicationSupportDirectory();
    // The blocking file needs its parent folder. The support folder itself must not exist yet,
    // because the file takes its name.
    QDir().mkpath(QFileInfo(supportFolder).absolutePath());
    {
        // The block closes the file at its end; the file stays on disk and keeps the support
        // folder from being created.
        QFile blocker(supportFolder); // a file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    LogCapture logs;
    dockVisibility.hideSystemDock();
    ASSERT_EQ(launcher->launches.size(), 1u) << "started even without a state file";
    EXPECT_EQ(logs.diagnostics().filter(QStringLiteral("[Palvo] Failed to write system Dock visibility watchdog state: ")).size(), 1);
    EXPECT_EQ(storedDock().at("autohide-delay"), PlistValue(1000.0)) << "the hide goes on";
    // From here on the launcher reports this process as gone. The next hide must notice that and
    // not rely on having started a watchdog before.
    launcher->end(launcher->launches[0].pid);

    dockVisibility.restoreSystemDock();
    // With the blocking file removed, the folder can be created, and the second hide can write its
    // state file.
    ASSERT_TRUE(QFile::remove(supportFolder));
    dockVisibility.hideSystemDock();

    EXPECT_EQ(launcher->launches.size(), 2u);
    EXPECT_TRUE(stateFileExists());
}

TEST_F(SystemDockVisibilityServiceTest, AMissingWatchdogProgramIsLoggedAndTheDockStillHides)
{
    auto& dockVisibility = service();
    const QString missing = QDir(test::temporaryFolder()).filePath("nowhere/PalvoDockWatchdog");
    dockVisibility.setWatchdogProgramPath(missing);
    LogCapture logs;
    dockVisibility.hideSystemDock();

    EXPECT_TRUE(logs.diagnostics().contains("[Palvo] Failed to locate system Dock visibility watchdog app at " + missing));
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_FALSE(dockVisibility.isWatchdogLaunchPendingOrRunning());
    EXPECT_TRUE(stateFileExists());
    EXPECT_EQ(storedDock().at("autohide"), PlistValue(true));
}

TEST_F(SystemDockVisibilityServiceTest, WithoutAnApplicationSupportFolderThereIsNoStateFileAndNoWatchdog)
{
    // Has to come before the service is used, so that the path of the state file is worked out
    // from this root.
    paths::setRootForTesting("relative-root"); // resolves to no usable folder
    auto& dockVisibility = service();
    EXPECT_EQ(dockVisibility.watchdogStateURL(), std::nullopt);
    LogCapture logs;
    dockVisibility.hideSystemDock();

    // One hide reports the missing location twice, hence a list of two equal messages.
    EXPECT_EQ(logs.diagnostics(), QStringList(2, "[Palvo] Failed to resolve system Dock visibility watchdog state URL"));
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_EQ(storedDock().at("autohide"), PlistValue(true));
    dockVisibility.restoreSystemDock();
    // The user had no Dock values, so the domain must end up empty. The snapshot in the defaults
    // is enough for that, with no state file at all.
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(PlistValue::Dictionary {}));
}

// ---- Restoring without a stored snapshot ----

TEST_F(SystemDockVisibilityServiceTest, ARestoreWithNothingSavedTouchesNothing)
{
    defaultsStorage().setDomain(kDock, kUserDock);
    // Neither the defaults nor a state file holds any values, so there is nothing to write and no
    // reason to restart the Dock.
    service().restoreSystemDock();
    EXPECT_EQ(dock->relaunches, 0);
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(kUserDock));
}

TEST_F(SystemDockVisibilityServiceTest, ARestoreWithoutStoredSnapshotOnlyRemovesTheStateFileOfAnotherRunningInstance)
{
    defaultsStorage().setDomain(kDock, withHidingValues(kUserDock));
    writeState(true, 777, kUserSnapshot);
    // Process 777 counts as running, so the snapshot in its file is not applied by this process.
    // In the next test the file belongs to this process itself, and there the restore does use it.
    launcher->alive.insert(777);
    service().restoreSystemDock();
    EXPECT_FALSE(stateFileExists());
    EXPECT_EQ(dock->relaunches, 0);
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(withHidingValues(kUserDock)));
}

// When the defaults lose the snapshot while the Dock is hidden, the state file holds the
// last copy of the user's values: the restore uses it instead of deleting it unread.
TEST_F(SystemDockVisibilityServiceTest, ARestoreFallsBackToTheStateFileWhenTheStoredSnapshotIsLost)
{
    // Setting an invalid value removes the key, while the text stays under the key as something
    // that is no dictionary. Both have to count as no snapshot.
    for (const PlistValue& damaged : { PlistValue(), PlistValue("not a dictionary") }) {
        SCOPED_TRACE(damaged.isValid() ? "replaced" : "removed");
        defaultsStorage().setDomain(kDock, kUserDock);
        // The second round stores the user's domain afresh, and the defaults object has to drop
        // what it held from the first.
        UserDefaults::domain(kDock).reload();
        auto& dockVisibility = service();
        dockVisibility.hideSystemDock();
        UserDefaults::standard().set(kSnapshot, damaged);

        dockVisibility.restoreSystemDock();

        EXPECT_EQ(PlistValue(storedDock()), PlistValue(kUserDock));
        EXPECT_FALSE(stateFileExists());
        EXPECT_FALSE(storedApp().count(kSnapshot));
    }
}

TEST_F(SystemDockVisibilityServiceTest, AHideAfterTheStoredSnapshotIsLostKeepsTheStateFileCopy)
{
    defaultsStorage().setDomain(kDock, kUserDock);
    auto& dockVisibility = service();
    dockVisibility.hideSystemDock();
    // Leaves the state file as the one remaining copy, while the Dock's domain holds the hiding
    // values. The hide below must take the snapshot from the file and store it again.
    UserDefaults::standard().remove(kSnapshot);

    dockVisibility.hideSystemDock();
    EXPECT_EQ(storedApp().at(kSnapshot), PlistValue(kUserSnapshot)) << "stored again, not the hiding values";
    dockVisibility.restoreSystemDock();

    EXPECT_EQ(PlistValue(storedDock()), PlistValue(kUserDock));
}

// A process that died with the Dock hidden, and a new one started while that process's
// watchdog put the user's values back: the new process read the Dock's domain before the
// watchdog wrote it, and its defaults and the state file after the watchdog removed them.
// Saving the values this process read first would save the hiding values as the user's.
TEST_F(SystemDockVisibilityServiceTest, AHideSavesTheDocksValuesAsTheyAreOnDiskNow)
{
    defaultsStorage().setDomain(kDock, kHiddenDock);
    // Makes this process hold the hiding values in memory. The storage is changed after it, so
    // memory and disk differ; with the two steps swapped, the test would prove nothing.
    UserDefaults::domain(kDock).reload();
    defaultsStorage().setDomain(kDock, kRestoredDock); // the watchdog's restore
    auto& dockVisibility = service();
    // There is no snapshot and no state file, so the recovery leaves the Dock's domain as the
    // watchdog restored it.
    dockVisibility.recoverStaleHide();

    dockVisibility.hideSystemDock();

    EXPECT_EQ(storedApp().at(kSnapshot), PlistValue(kUserSnapshot));
    dockVisibility.restoreSystemDock();
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(kRestoredDock));
}

// ---- Recovering a hide left by an earlier process ----

TEST_F(SystemDockVisibilityServiceTest, AnActiveStateWhoseOwnerRunsIsLeftAlone)
{
    leaveStaleHide(kUserSnapshot);
    writeState(true, 777, kUserSnapshot);
    // The owner still runs and may be hiding the Dock on purpose. Its values, snapshot and file
    // all stay, although each of them looks like a leftover.
    launcher->alive.insert(777);
    service().recoverStaleHide();

    EXPECT_EQ(PlistValue(storedDock()), PlistValue(withHidingValues(kUserDock)));
    EXPECT_TRUE(storedApp().count(kSnapshot));
    EXPECT_TRUE(stateFileExists());
    EXPECT_EQ(dock->relaunches, 0);
}

TEST_F(SystemDockVisibilityServiceTest, AStaleStateIsRestoredFromTheStoredSnapshotFirst)
{
    leaveStaleHide(kUserSnapshot);
    // The file says right and the stored snapshot left, so the result shows which of the two was
    // used.
    writeState(true, 778, { { "orientation", "right" } });
    service().recoverStaleHide();

    // Process 778 is asked about once and is not in the list of running ones, which makes the
    // state stale.
    EXPECT_EQ(launcher->probes, std::vector<qint64> { 778 });
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(kUserDock));
    EXPECT_FALSE(storedApp().count(kSnapshot));
    EXPECT_FALSE(stateFileExists());
    EXPECT_EQ(dock->relaunches, 1);
}

TEST_F(SystemDockVisibilityServiceTest, AStaleStateWithoutStoredSnapshotIsRestoredFromTheFileRecords)
{
    leaveStaleHide(std::nullopt);
    // The records cover the ways a value can be read: YES becomes true and the text 0.75 the
    // number 0.75. A null record, a record of an unknown type and a missing record all end with
    // the key deleted.
    const PlistValue::Dictionary records {
        { "orientation", PlistValue::Dictionary { { "type", "string" }, { "value", "bottom" } } },
        { "autohide", PlistValue::Dictionary { { "type", "bool" }, { "value", "YES" } } },
        { "autohide-delay", PlistValue::Dictionary { { "type", "number" }, { "value", "0.75" } } },
        { "autohide-time-modifier", PlistValue::Dictionary { { "type", "null" } } },
        { "no-bouncing", PlistValue::Dictionary { { "type", "date" }, { "value", 1 } } },
        // "launchanim" has no record
    };
    const PlistValue::Dictionary root { { "active", true }, { "ownerPID", 779 }, { "sessionID", "x" }, { "snapshot", records } };
    // Written as plain XML and not through the encoder, which starts from ordinary values and
    // would not yield such records.
    ASSERT_TRUE(writeSystemDockVisibilityState(statePath(), plist::toXml(PlistValue(root))));
    service().recoverStaleHide();

    PlistValue::Dictionary expected = kUserDock;
    expected["orientation"] = "bottom";
    expected["autohide"] = true;
    expected["autohide-delay"] = 0.75;
    for (const char* deleted : { "autohide-time-modifier", "no-bouncing", "launchanim" })
        expected.erase(deleted);
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(expected));
    EXPECT_FALSE(stateFileExists());
    EXPECT_EQ(dock->relaunches, 1);
}

TEST_F(SystemDockVisibilityServiceTest, AStaleStateWithNothingToRestoreFromIsOnlyRemoved)
{
    leaveStaleHide(std::nullopt);
    // Without a snapshot the user's values are unknown. The recovery does not invent any: the
    // hiding values stay, the Dock is not restarted, and the stale file goes.
    const PlistValue::Dictionary root { { "active", true }, { "ownerPID", 780 } };
    ASSERT_TRUE(writeSystemDockVisibilityState(statePath(), plist::toXml(PlistValue(root))));
    service().recoverStaleHide();

    EXPECT_FALSE(stateFileExists());
    EXPECT_EQ(PlistValue(storedDock()), PlistValue(withHidingValues(kUserDock)));
    EXPECT_EQ(dock->relaunches, 0);
}

TEST_F(SystemDockVisibilityServiceTest, WithoutAnActiveStateOnlyAStoredSnapshotIsRestored)
{
    // An inactive file is no source of values, although the one written here contains a snapshot.
    // It disappears when a stored snapshot is restored (second case) and stays when there is
    // nothing to restore (third case).
    struct Case {
        const char* name;
        bool inactiveStateFile;
        bool storedSnapshot;
        bool restores;
        bool stateFileAfter;
    } cases[] = {
        { "no file, stored snapshot (died before writing the file)", false, true, true, false },
        { "inactive file, stored snapshot", true, true, true, false },
        { "inactive file, nothing stored", true, false, false, true },
        { "no file, nothing stored", false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service and the defaults keep state between rounds. Both are dropped before the
        // domains are stored, so that the next use starts like a new process.
        SharedInstances::resetForTesting();
        UserDefaults::resetForTesting();
        QFile::remove(statePath());
        dock->relaunches = 0;
        // leaveStaleHide(std::nullopt) does not touch this domain, so a snapshot from an earlier
        // round has to be cleared here.
        defaultsStorage().setDomain(kApp, {});
        leaveStaleHide(c.storedSnapshot ? std::optional(kUserSnapshot) : std::nullopt);
        if (c.inactiveStateFile)
            writeState(false, 781, kUserSnapshot);

        service().recoverStaleHide();

        EXPECT_EQ(PlistValue(storedDock()), PlistValue(c.restores ? kUserDock : withHidingValues(kUserDock)));
        EXPECT_EQ(dock->relaunches, c.restores ? 1 : 0);
        EXPECT_EQ(stateFileExists(), c.stateFileAfter);
    }
}

TEST_F(SystemDockVisibilityServiceTest, AnOwnerIdentifierThatNamesNoProcessCountsAsGone)
{
    // If one of these identifiers were probed, its owner would count as running and the stale
    // state would be left alone. The restore below therefore depends on rejecting them first.
    launcher->everyProcessAlive = true;
    // Cut to 32 bits, 2147483648 would become negative and 4294967296 would become 0, so the range
    // has to be checked on the full 64-bit value.
    for (qint64 owner : { 0LL, -1LL, 2147483648LL, 4294967296LL }) {
        SCOPED_TRACE(owner);
        SharedInstances::resetForTesting();
        UserDefaults::resetForTesting();
        defaultsStorage().setDomain(kApp, {});
        leaveStaleHide(std::nullopt);
        // Written anew in each round, because the recovery removes the file.
        writeState(true, owner, kUserSnapshot);

        service().recoverStaleHide();

        EXPECT_EQ(PlistValue(storedDock()), PlistValue(kUserDock));
        EXPECT_FALSE(stateFileExists());
    }
    EXPECT_TRUE(launcher->probes.empty()) << "such identifiers are never probed";
}

// ---- A Dock domain that does not take the restored values ----

class UntakenRestore : public SystemDockVisibilityServiceTest {
protected:
    void SetUp() override
    {
        SystemDockVisibilityServiceTest::SetUp();
        // Wraps the storage in use and names the Dock's domain as the one whose writes can be
        // lost; the application's own domain is still written normally. The base SetUp runs first.
        storage = std::make_shared<test::LosingWritesStorage>(UserDefaults::storage(), kDock);
        UserDefaults::setStorage(storage);
    }
    // Loses what the restore writes into the Dock's domain while `refusing` is on.
    std::shared_ptr<test::LosingWritesStorage> storage;
};

TEST_F(UntakenRestore, KeepsTheSnapshotAndTheStateFileUntilTheDomainHoldsTheValues)
{
    defaultsStorage().setDomain(kDock, kUserDock);
    auto& dockVisibility = service();
    dockVisibility.hideSystemDock();
    ASSERT_EQ(dock->relaunches, 1);

    // Switched on after the hide, so the hiding values are on disk and the restore's writes are
    // the ones that get lost.
    storage->refusing = true;
    // The restore cannot take its own writes for granted. It has to compare the stored domain with
    // the snapshot before it deletes a copy or restarts the Dock.
    dockVisibility.restoreSystemDock();

    EXPECT_EQ(PlistValue(storedDock()), PlistValue(withHidingValues(kUserDock)));
    EXPECT_EQ(storedApp().at(kSnapshot), PlistValue(kUserSnapshot)) << "the only copy of the user's values stays";
    EXPECT_TRUE(dockVisibility.hasStoredSnapshot());
    EXPECT_TRUE(stateFileExists()) << "the watchdog keeps guarding";
    EXPECT_EQ(dock->relaunches, 1) << "no relaunch into the hiding values";

    storage->refusing = false;
    // A second attempt succeeds from the snapshot that the first one kept, and then cleans up and
    // relaunches as usual.
    dockVisibility.restoreSystemDock();

    EXPECT_EQ(PlistValue(storedDock()), PlistValue(kUserDock));
    EXPECT_FALSE(storedApp().count(kSnapshot));
    EXPECT_FALSE(stateFileExists());
    EXPECT_EQ(dock->relaunches, 2);
}

TEST_F(UntakenRestore, ARecoveryAtLaunchKeepsWhatADeadProcessLeft)
{
    leaveStaleHide(kUserSnapshot);
    writeState(true, 782, kUserSnapshot);
    storage->refusing = true;

    // The same rule holds at launch: the owner 782 is gone and a snapshot exists, but as the
    // values do not reach the domain, both copies stay for a later attempt.
    service().recoverStaleHide();

    EXPECT_EQ(PlistValue(storedDock()), PlistValue(withHidingValues(kUserDock)));
    EXPECT_EQ(storedApp().at(kSnapshot), PlistValue(kUserSnapshot));
    EXPECT_TRUE(stateFileExists());
    EXPECT_EQ(dock->relaunches, 0);
}

} // namespace

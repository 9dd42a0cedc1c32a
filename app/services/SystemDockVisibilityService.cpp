#include "app/services/SystemDockVisibilityService.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemDockControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cmath>
#include <limits>

namespace palvo {

namespace {

const QString kSnapshotKey = QString::fromLatin1(kSystemDockSnapshotKey);

qint64 ownPID() { return QCoreApplication::applicationPid(); }

bool isNullMarker(const PlistValue& value)
{
    auto text = value.asString();
    return text && *text == QLatin1String(kSystemDockNullMarker);
}

// What the Dock's domain must hold for `key` after restoring `snapshot`: the saved value,
// or nothing for a key the user never set.
PlistValue restoredValue(const SystemDockSnapshot& snapshot, const QString& key)
{
    auto it = snapshot.find(key);
    if (it == snapshot.end() || !it->second.isValid() || isNullMarker(it->second))
        return {};
    return it->second;
}

// Whether a value read back from storage is the one written (NaN reads back as NaN).
bool holds(const PlistValue& stored, const PlistValue& written)
{
    if (stored.isReal() && written.isReal() && std::isnan(*stored.asReal()) && std::isnan(*written.asReal()))
        return true;
    return stored == written;
}

} // namespace

const PlistValue::Dictionary& SystemDockVisibilityService::hiddenDockValues()
{
    static const PlistValue::Dictionary values {
        { QStringLiteral("autohide"), PlistValue(true) },
        { QStringLiteral("autohide-delay"), PlistValue(1000.0) },
        { QStringLiteral("autohide-time-modifier"), PlistValue(0.0) },
        { QStringLiteral("no-bouncing"), PlistValue(true) },
        { QStringLiteral("launchanim"), PlistValue(false) },
    };
    return values;
}

SystemDockVisibilityService::SystemDockVisibilityService()
    : defaults_(UserDefaults::standard())
    , sessionID_(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower())
{
}

UserDefaults& SystemDockVisibilityService::dockDomain() const
{
    return UserDefaults::domain(QString::fromLatin1(kSystemDockDomain));
}

// ---- Hiding and restoring ----

void SystemDockVisibilityService::hideSystemDock()
{
    assertMainThread("SystemDockVisibilityService::hideSystemDock");
    // While a snapshot is stored it is the user's: the Dock may show the hiding values
    // right now (a second hide, or a hide after a process died with the Dock hidden).
    std::optional<SystemDockSnapshot> snapshot = storedSnapshot();
    if (!snapshot) {
        // Capturing now would read the hiding values if the defaults lost their copy while
        // the Dock is hidden, and the state file written next would then replace the last
        // copy of the user's values with them. Keep that copy, and store it again.
        snapshot = snapshotFromStateFile();
        if (snapshot) {
            defaults_.set(kSnapshotKey, PlistValue(*snapshot));
            defaults_.synchronize();
        } else {
            snapshot = captureDockSnapshot();
        }
    }
    writeWatchdogState(*snapshot);
    launchWatchdog();
    applyHiddenDockValues();
    relaunchSystemDock();
}

void SystemDockVisibilityService::restoreSystemDock()
{
    assertMainThread("SystemDockVisibilityService::restoreSystemDock");
    std::optional<SystemDockSnapshot> snapshot = storedSnapshot();
    if (!snapshot) {
        // The state file may hold the last copy of the user's values: restore from it
        // rather than delete it unread.
        snapshot = snapshotFromStateFile();
    }
    if (!snapshot) {
        clearWatchdogState();
        return;
    }
    restoreFrom(*snapshot);
}

void SystemDockVisibilityService::recoverStaleHide()
{
    assertMainThread("SystemDockVisibilityService::recoverStaleHide");
    const auto state = readWatchdogState();
    if (state && state->active) {
        if (isOwnerAlive(state->ownerPID))
            return; // another running instance keeps the Dock hidden
        std::optional<SystemDockSnapshot> snapshot = storedSnapshot();
        if (!snapshot && state->snapshot)
            snapshot = decodeStateSnapshot(*state->snapshot);
        if (snapshot)
            restoreFrom(*snapshot);
        else
            clearWatchdogState();
        return;
    }
    // No state, or an inactive one (left in place): the process may have died before it
    // wrote the file.
    if (auto snapshot = storedSnapshot())
        restoreFrom(*snapshot);
}

std::optional<SystemDockSnapshot> SystemDockVisibilityService::snapshotFromStateFile() const
{
    // The defaults have lost their copy (removed, or no longer a dictionary) while the
    // state file still holds one that this process, or a process that is gone, wrote.
    // A hide owned by another running instance is not ours to use.
    const auto state = readWatchdogState();
    if (state && state->active && state->snapshot
        && (state->ownerPID == ownPID() || !isOwnerAlive(state->ownerPID)))
        return decodeStateSnapshot(*state->snapshot);
    return std::nullopt;
}

bool SystemDockVisibilityService::restoreFrom(const SystemDockSnapshot& snapshot)
{
    restoreDockValues(snapshot);
    // The stored snapshot and the state file are the only copies of the user's values:
    // they go only once the Dock's domain, read back from storage, holds those values
    // again. Otherwise both stay for the watchdog and the next start to try again.
    if (!dockDomainHolds(snapshot)) {
        diagnostic(QStringLiteral("Failed to restore system Dock preferences; keeping the saved values for the next attempt"));
        return false;
    }
    defaults_.remove(kSnapshotKey);
    defaults_.synchronize();
    relaunchSystemDock();
    clearWatchdogState();
    return true;
}

bool SystemDockVisibilityService::dockDomainHolds(const SystemDockSnapshot& snapshot) const
{
    UserDefaults& dock = dockDomain();
    dock.reload();
    for (const char* key : managedDockKeys) {
        const QString name = QString::fromLatin1(key);
        if (!holds(dock.object(name), restoredValue(snapshot, name)))
            return false;
    }
    return true;
}

void SystemDockVisibilityService::relaunchSystemDock()
{
    Platform::get<SystemDockControl>().relaunch();
}

void SystemDockVisibilityService::setSystemDockOrientation(const QString& orientation)
{
    UserDefaults& dock = dockDomain();
    dock.set(QStringLiteral("orientation"), PlistValue(orientation));
    dock.synchronize();
    relaunchSystemDock();
}

bool SystemDockVisibilityService::hasStoredSnapshot() const
{
    return storedSnapshot().has_value();
}

std::optional<SystemDockSnapshot> SystemDockVisibilityService::storedSnapshot() const
{
    return defaults_.dictionary(kSnapshotKey);
}

SystemDockSnapshot SystemDockVisibilityService::captureDockSnapshot()
{
    // Read from disk, not from what this process read earlier: the watchdog of a process
    // that died may have put the user's values back since, and saving the hiding values
    // this process still holds would lose the user's values for good.
    UserDefaults& dock = dockDomain();
    dock.reload();
    SystemDockSnapshot snapshot;
    for (const char* key : managedDockKeys) {
        const QString name = QString::fromLatin1(key);
        const PlistValue value = dock.object(name);
        snapshot.emplace(name, value.isValid() ? value : PlistValue(kSystemDockNullMarker));
    }
    defaults_.set(kSnapshotKey, PlistValue(snapshot));
    defaults_.synchronize();
    return snapshot;
}

void SystemDockVisibilityService::applyHiddenDockValues()
{
    UserDefaults& dock = dockDomain();
    for (const auto& [key, value] : hiddenDockValues())
        dock.set(key, value);
    dock.synchronize();
}

void SystemDockVisibilityService::restoreDockValues(const SystemDockSnapshot& snapshot)
{
    UserDefaults& dock = dockDomain();
    for (const char* key : managedDockKeys) {
        const QString name = QString::fromLatin1(key);
        dock.set(name, restoredValue(snapshot, name)); // no value removes the key
    }
    dock.synchronize();
}

// ---- The watchdog ----

bool SystemDockVisibilityService::isOwnerAlive(qint64 ownerPID) const
{
    if (ownerPID <= 0 || ownerPID > std::numeric_limits<qint32>::max())
        return false;
    return Platform::get<ProcessLauncher>().isProcessAlive(ownerPID);
}

QString SystemDockVisibilityService::watchdogProgramPath() const
{
    if (!watchdogProgramPath_.isEmpty())
        return watchdogProgramPath_;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PalvoDockWatchdog"));
}

void SystemDockVisibilityService::launchWatchdog()
{
    ProcessLauncher& launcher = Platform::get<ProcessLauncher>();
    if (isWatchdogLaunchPendingOrRunning_) {
        // The flag alone could outlive the watchdog: one that found no state file to watch
        // (its write failed), or that was killed, has ended while the flag stayed set, and
        // every later hide would go unguarded. Only a watchdog that still runs counts.
        if (!watchdogPID_ || launcher.isProcessAlive(*watchdogPID_))
            return;
        isWatchdogLaunchPendingOrRunning_ = false;
        watchdogPID_.reset();
    }
    const auto statePath = watchdogStateURL();
    if (!statePath) {
        diagnostic(QStringLiteral("Failed to resolve system Dock visibility watchdog state URL"));
        return;
    }
    const QString program = watchdogProgramPath();
    if (!QFileInfo(program).isFile()) {
        diagnostic(QStringLiteral("Failed to locate system Dock visibility watchdog app at ") + program);
        return;
    }
    const QStringList arguments {
        *statePath,
        QString::number(ownPID()),
        sessionID_,
        defaults_.name(),
    };
    isWatchdogLaunchPendingOrRunning_ = true;
    QString error;
    const auto pid = launcher.launchDetached(program, arguments, &error);
    if (!pid) {
        diagnostic(QStringLiteral("Failed to launch system Dock visibility watchdog: ") + error);
        isWatchdogLaunchPendingOrRunning_ = false; // the next hide tries again
        return;
    }
    watchdogPID_ = pid;
}

void SystemDockVisibilityService::writeWatchdogState(const SystemDockSnapshot& snapshot)
{
    const auto path = watchdogStateURL();
    if (!path) {
        diagnostic(QStringLiteral("Failed to resolve system Dock visibility watchdog state URL"));
        return;
    }
    QString error;
    if (!writeSystemDockVisibilityState(*path, encodeSystemDockVisibilityState(true, ownPID(), sessionID_, snapshot), &error))
        diagnostic(QStringLiteral("Failed to write system Dock visibility watchdog state: ") + error);
}

std::optional<SystemDockVisibilityState> SystemDockVisibilityService::readWatchdogState() const
{
    const auto path = watchdogStateURL();
    if (!path)
        return std::nullopt;
    return readSystemDockVisibilityState(*path, StateReaderRules::application);
}

void SystemDockVisibilityService::clearWatchdogState()
{
    const auto path = watchdogStateURL();
    if (!path)
        return;
    QFile file(*path);
    if (!file.exists())
        return;
    if (!file.remove()) {
        diagnostic(QStringLiteral("Failed to clear system Dock visibility watchdog state: ") + file.errorString());
        return;
    }
    isWatchdogLaunchPendingOrRunning_ = false;
}

std::optional<QString> SystemDockVisibilityService::watchdogStateURL() const
{
    // An empty Application Support location comes back as a relative path: no folder.
    const QString folder = paths::applicationSupportDirectory();
    if (!QDir::isAbsolutePath(folder))
        return std::nullopt;
    return QDir(folder).filePath(QString::fromLatin1(kSystemDockVisibilityStateFileName));
}

} // namespace palvo

#pragma once

#include "foundation/Shared.h"
#include "watchdog/shared/SystemDockVisibilityState.h"

#include <QString>

#include <optional>

namespace palvo {

class UserDefaults;

// Keeps the system Dock out of sight while Palvo shows its own dock, and gives the user
// their own Dock settings back afterwards, even when Palvo dies.
//
// Hiding goes through the system Dock's own preferences ("com.apple.dock"): auto-hide on
// with a delay of 1000 s and no animation, no bouncing, no launch animation, then a
// relaunch so it reads them. Before the first change the user's values of the six
// managed keys are saved (the snapshot, kept in Palvo's defaults and in the watchdog
// state file), and PalvoDockWatchdog is started to put them back if Palvo dies. The next
// start repairs whatever a dead process left behind (`recoverStaleHide`).
//
// Platform: `SystemDockControl` (relaunch) and `ProcessLauncher` (the watchdog, the
// owner-alive probe). Main thread only; nothing here reports an error to its caller:
// failures are logged and the operation goes on or stops as each one says.
class SystemDockVisibilityService {
    PALVO_SHARED_INSTANCE(SystemDockVisibilityService)

public:
    // The values that hide the system Dock, written into its domain by `hideSystemDock`.
    static const PlistValue::Dictionary& hiddenDockValues();

    // Saves the user's values (unless a snapshot is stored already), writes the watchdog
    // state file, starts the watchdog, writes the hiding values and relaunches the Dock.
    // Calling it again while hidden keeps the first snapshot.
    void hideSystemDock();
    // Writes the saved values back (deleting keys that had none) and, once the Dock's
    // domain holds them again, removes the stored snapshot, relaunches the Dock and removes
    // the state file, which also ends the watchdog. When the domain did not take them, the
    // snapshot and the state file stay, so that the watchdog or the next start tries again.
    void restoreSystemDock();
    // At launch: restores a hide left behind by a process that no longer runs; leaves a
    // hide that belongs to another running instance alone.
    void recoverStaleHide();
    // Terminates the system Dock so that the system starts it again with its preferences.
    void relaunchSystemDock();
    // Writes `orientation` ("bottom", "left" or "right") into the system Dock's domain,
    // synchronizes it and relaunches the Dock, so that the hidden system Dock sits on the
    // same screen edge as Palvo. The settings decide when and which edge.
    void setSystemDockOrientation(const QString& orientation);

    // Whether Palvo's defaults hold a snapshot (a dictionary under the snapshot key): the
    // system Dock is hidden by Palvo, or was left hidden. Termination restores only then.
    bool hasStoredSnapshot() const;
    std::optional<SystemDockSnapshot> storedSnapshot() const;

    // The steps, each usable on its own.
    SystemDockSnapshot captureDockSnapshot();
    void applyHiddenDockValues();
    void restoreDockValues(const SystemDockSnapshot& snapshot);
    void launchWatchdog();
    void writeWatchdogState(const SystemDockSnapshot& snapshot);
    // The state file read with the application's rules (a state may lack the snapshot);
    // nothing when it is missing or unreadable.
    std::optional<SystemDockVisibilityState> readWatchdogState() const;
    void clearWatchdogState();
    // The state file's path in Palvo's Application Support folder; none when there is no
    // such folder.
    std::optional<QString> watchdogStateURL() const;

    // Identifies this process's hides to the watchdog: a random lower-case UUID.
    const QString& sessionID() const { return sessionID_; }
    // True from the request to start a watchdog until that start fails or the state file
    // is removed.
    bool isWatchdogLaunchPendingOrRunning() const { return isWatchdogLaunchPendingOrRunning_; }

    // The watchdog program: "PalvoDockWatchdog" beside the application's executable,
    // unless set otherwise (tests, other layouts).
    QString watchdogProgramPath() const;
    void setWatchdogProgramPath(QString path) { watchdogProgramPath_ = std::move(path); }

private:
    SystemDockVisibilityService();

    UserDefaults& dockDomain() const;
    // The owner named in a state file runs: a positive 32-bit identifier the probe finds.
    bool isOwnerAlive(qint64 ownerPID) const;
    // The state file's copy of the user's values, when the file is active and was written
    // by this process or by one that no longer runs.
    std::optional<SystemDockSnapshot> snapshotFromStateFile() const;
    // Writes the saved values back and, once the Dock's domain holds them, removes the
    // snapshot, relaunches the Dock and removes the state file. False, with everything
    // kept, when the domain did not take the values.
    bool restoreFrom(const SystemDockSnapshot& snapshot);
    // Whether the Dock's domain, read again from storage, holds `snapshot`'s values.
    bool dockDomainHolds(const SystemDockSnapshot& snapshot) const;

    UserDefaults& defaults_;
    QString sessionID_;
    bool isWatchdogLaunchPendingOrRunning_ = false;
    // The watchdog this process started last, so that one that has ended is started again.
    std::optional<qint64> watchdogPID_;
    QString watchdogProgramPath_;
};

} // namespace palvo

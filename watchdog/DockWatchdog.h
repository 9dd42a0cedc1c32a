#pragma once

#include "foundation/Cancellable.h"
#include "watchdog/shared/SystemDockVisibilityState.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// PalvoDockWatchdog's logic: it watches the application's process and the watchdog state
// file, and when the application has died while the file still says that it keeps the
// system Dock hidden, it puts the user's saved Dock values back. Everything here depends
// on the foundation and the state file only; the process probe and the Dock relaunch come
// in as hooks, so that tests can stand in for them.
namespace palvo {

// The watchdog's application identifier.
inline constexpr const char* kDockWatchdogIdentifier = "verinalt.Palvo.DockWatchdog";
// How often the watchdog looks at the application and the state file.
inline constexpr double watchdogPollInterval = 0.5;
// Exit statuses: fewer than four arguments, and every other ending.
inline constexpr int kWatchdogUsageExitStatus = 64;
inline constexpr int kWatchdogExitStatus = 0;

// The four values the application passes, kept for the whole run.
struct WatchdogArguments {
    // The state file's full path, unchanged.
    QString statePath;
    // The application's process identifier; 0 when the argument does not read.
    qint32 parentPID = 0;
    // The application's run, compared with the state file's "sessionID".
    QString sessionID;
    // The application's preferences domain, which holds the snapshot.
    QString applicationDomain;
};

// The arguments after the program path: the state file's path, the application's process
// identifier, its session identifier and its preferences domain. More are ignored; nothing
// when there are fewer than four.
std::optional<WatchdogArguments> parseWatchdogArguments(const QStringList& arguments);
// A signed 32-bit decimal: an optional "+" or "-", then digits 0-9 only. Anything else
// (empty, a lone sign, another character, a value beyond 32 bits) gives 0.
qint32 parseParentIdentifier(const QString& text);
// Whether `domain` can name a preferences file without leaving the preferences folder: not
// empty, not "." or "..", and without a path separator or NUL.
bool isPlainDomainName(const QString& domain);

// The state file read with the watchdog's rules: a file without a "snapshot" dictionary,
// a missing, unreadable or malformed file are all no state.
std::optional<SystemDockVisibilityState> loadSystemDockVisibilityState(const QString& path);

// What one look at the parent and the state file decides.
enum class WatchdogStep {
    // The state still names the parent and its run, and the parent runs.
    keepWatching,
    // No state, or one that is inactive or names another process or run: the application
    // restored the Dock itself, or a newer instance owns the hide. Touch nothing.
    leaveAlone,
    // The parent is gone while the state still names it and its run.
    restore,
};

// Whether `state` is active and names the parent and the session of `arguments`. An
// "ownerPID" beyond the 32-bit range names no parent.
bool stateNamesThisRun(const std::optional<SystemDockVisibilityState>& state, const WatchdogArguments& arguments);
WatchdogStep decideWatchdogStep(const std::optional<SystemDockVisibilityState>& state, const WatchdogArguments& arguments, bool parentAlive);

enum class RestoreOutcome {
    // The Dock domain holds the saved values again; the snapshot and the state file are gone.
    restored,
    // The Dock domain did not take the values (reading it back from disk gives something
    // else): the snapshot and the state file, the only copies of the user's values, stay
    // for the application's next start.
    dockValuesNotWritten,
};

// Puts the user's values back from the state file's records, in this order: writes or
// deletes the six managed keys in "com.apple.dock" and synchronizes it; checks on disk that
// they took; removes the snapshot from the application's domain and synchronizes it;
// `relaunchDock`; removes the state file. Both domains are read again from disk first, so
// that what the application wrote last is kept.
RestoreOutcome restoreSystemDock(const PlistValue::Dictionary& records, const WatchdogArguments& arguments, const std::function<void()>& relaunchDock);

// What the watchdog asks of the system.
struct WatchdogHooks {
    // Whether a process runs (one of another user counts); called with identifiers of 1 or more.
    std::function<bool(qint32)> isProcessAlive;
    // Restarts the system Dock so that it reads its preferences; nothing is waited for.
    std::function<void()> relaunchDock;

    // The probe through kill(pid, 0), and the relaunch of this desktop.
    static WatchdogHooks system();
};

// The watch: one look at once, then one every `watchdogPollInterval` on the main run loop,
// until the parent has gone or the state stops naming it and its run.
class DockWatchdog {
public:
    DockWatchdog(WatchdogArguments arguments, WatchdogHooks hooks);

    // One look: probes the parent first, then reads the state file, and decides from that one
    // reading (and restores from it). Nothing while the watch goes on; the exit status once
    // the watchdog is done.
    std::optional<int> check();
    // Checks at once and then every poll interval until done; then `finished(status)`.
    void run(std::function<void(int)> finished);

    bool isParentAlive() const;
    const WatchdogArguments& arguments() const { return arguments_; }

private:
    WatchdogArguments arguments_;
    WatchdogHooks hooks_;
    Cancellable timer_;
};

} // namespace palvo

#include "watchdog/DockWatchdog.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace palvo {

namespace {

// Whether the domain, read back from disk, holds what was written (NaN reads back as NaN).
bool holds(const PlistValue& stored, const PlistValue& written)
{
    if (stored.isReal() && written.isReal() && std::isnan(*stored.asReal()) && std::isnan(*written.asReal()))
        return true;
    return stored == written;
}

} // namespace

// ---- The command line ----

qint32 parseParentIdentifier(const QString& text)
{
    const auto value = parseIntegerValue(PlistValue(text));
    if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
        return 0;
    return static_cast<qint32>(*value);
}

std::optional<WatchdogArguments> parseWatchdogArguments(const QStringList& arguments)
{
    if (arguments.size() < 4)
        return std::nullopt;
    return WatchdogArguments {
        arguments.at(0),
        parseParentIdentifier(arguments.at(1)),
        arguments.at(2),
        arguments.at(3),
    };
}

bool isPlainDomainName(const QString& domain)
{
    return !domain.isEmpty() && domain != u"." && domain != u".."
        && !domain.contains(u'/') && !domain.contains(QChar(u'\0'));
}

// ---- Deciding ----

std::optional<SystemDockVisibilityState> loadSystemDockVisibilityState(const QString& path)
{
    return readSystemDockVisibilityState(path, StateReaderRules::watchdog);
}

bool stateNamesThisRun(const std::optional<SystemDockVisibilityState>& state, const WatchdogArguments& arguments)
{
    return state && state->active && state->ownerPID == arguments.parentPID && state->sessionID == arguments.sessionID;
}

WatchdogStep decideWatchdogStep(const std::optional<SystemDockVisibilityState>& state, const WatchdogArguments& arguments, bool parentAlive)
{
    if (!stateNamesThisRun(state, arguments))
        return WatchdogStep::leaveAlone;
    return parentAlive ? WatchdogStep::keepWatching : WatchdogStep::restore;
}

// ---- Restoring ----

RestoreOutcome restoreSystemDock(const PlistValue::Dictionary& records, const WatchdogArguments& arguments, const std::function<void()>& relaunchDock)
{
    // The six keys, written over what is on disk now rather than over what this process
    // may have read earlier.
    UserDefaults& dock = UserDefaults::domain(QString::fromLatin1(kSystemDockDomain));
    dock.reload();
    PlistValue::Dictionary written;
    for (const char* key : managedDockKeys) {
        const QString name = QString::fromLatin1(key);
        auto record = records.find(name);
        const PlistValue value = decodeSnapshotEntry(record == records.end() ? PlistValue() : record->second);
        dock.set(name, value); // no value deletes the key
        written.emplace(name, value);
    }
    dock.synchronize();

    // The snapshot and the state file are the only copies of the user's values: they go
    // only once the Dock's domain on disk holds those values again.
    dock.reload();
    for (const auto& [name, value] : written) {
        if (!holds(dock.object(name), value))
            return RestoreOutcome::dockValuesNotWritten;
    }

    // A domain name that would reach outside the preferences folder was not written by
    // the application; leave the snapshot to its next start.
    if (isPlainDomainName(arguments.applicationDomain)) {
        UserDefaults& application = UserDefaults::domain(arguments.applicationDomain);
        application.reload();
        application.remove(QString::fromLatin1(kSystemDockSnapshotKey));
        application.synchronize();
    }

    if (relaunchDock)
        relaunchDock();

    QFile::remove(arguments.statePath); // a failure leaves the file to the next start
    return RestoreOutcome::restored;
}

// ---- Watching ----

DockWatchdog::DockWatchdog(WatchdogArguments arguments, WatchdogHooks hooks)
    : arguments_(std::move(arguments))
    , hooks_(std::move(hooks))
{
}

bool DockWatchdog::isParentAlive() const
{
    return arguments_.parentPID >= 1 && hooks_.isProcessAlive && hooks_.isProcessAlive(arguments_.parentPID);
}

std::optional<int> DockWatchdog::check()
{
    // The parent first, the file second: an application that restores the Dock itself
    // removes the file before it ends, so a reading taken after the parent was found gone
    // shows that. The decision and the restore then use this one reading.
    const bool parentAlive = isParentAlive();
    const auto state = loadSystemDockVisibilityState(arguments_.statePath);
    switch (decideWatchdogStep(state, arguments_, parentAlive)) {
    case WatchdogStep::keepWatching:
        return std::nullopt;
    case WatchdogStep::leaveAlone:
        return kWatchdogExitStatus;
    case WatchdogStep::restore:
        restoreSystemDock(*state->snapshot, arguments_, hooks_.relaunchDock);
        return kWatchdogExitStatus;
    }
    return kWatchdogExitStatus;
}

void DockWatchdog::run(std::function<void(int)> finished)
{
    if (auto status = check()) {
        finished(*status);
        return;
    }
    timer_ = RunLoop::main().scheduleRepeating(watchdogPollInterval, [this, finished = std::move(finished)] {
        if (auto status = check()) {
            timer_.cancel();
            finished(*status);
        }
    });
}

} // namespace palvo

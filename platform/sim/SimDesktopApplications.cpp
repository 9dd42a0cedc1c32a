// The simulated desktop's applications: those installed, and the processes that run them
// (launch, quit, hide, activation and the frontmost one).

#include "platform/sim/SimDesktop.h"

#include "platform/sim/SimDesktopHelpers.h"

#include <QSet>

#include <algorithm>

namespace palvo {

using sim_desktop::currentWallClock;
using sim_desktop::eraseValue;

// --- Installed applications --------------------------------------------------------

void SimDesktop::installApplication(SimAppSetup app)
{
    // An application with a name but no URL gets a path made from the name, so "Notes" becomes
    // /Applications/Notes.app and can be found by installedByURL. One with neither stays without a
    // URL.
    if (!app.bundleURL && app.name)
        app.bundleURL = QUrl::fromLocalFile(QStringLiteral("/Applications/") + *app.name + QStringLiteral(".app"));
    std::lock_guard lock(installedMutex_);
    // Installing an identifier again replaces the earlier setup in place, so its position in the
    // list stays the same. Applications without an identifier can't be matched and are appended
    // each time.
    if (app.bundleIdentifier) {
        for (auto& existing : installed_) {
            if (existing.bundleIdentifier == app.bundleIdentifier) {
                existing = std::move(app);
                return;
            }
        }
    }
    installed_.push_back(std::move(app));
}

std::optional<SimAppSetup> SimDesktop::installedApplication(const QString& bundleIdentifier) const
{
    // The result is a copy made under the lock, so a caller on another thread keeps no reference
    // into `installed_`.
    std::lock_guard lock(installedMutex_);
    for (const auto& app : installed_)
        if (app.bundleIdentifier == bundleIdentifier)
            return app;
    return std::nullopt;
}

QList<SimAppSetup> SimDesktop::installedApplications() const
{
    std::lock_guard lock(installedMutex_);
    return QList<SimAppSetup>(installed_.begin(), installed_.end());
}

std::optional<SimAppSetup> SimDesktop::installedByURL(const QUrl& url) const
{
    // The trailing slash is stripped on both sides, so "/Applications/Safari.app/" finds
    // "/Applications/Safari.app". Only the paths are compared.
    const QString path = QUrl(url).adjusted(QUrl::StripTrailingSlash).path();
    std::lock_guard lock(installedMutex_);
    for (const auto& app : installed_)
        if (app.bundleURL && app.bundleURL->adjusted(QUrl::StripTrailingSlash).path() == path)
            return app;
    return std::nullopt;
}

// --- Processes ---------------------------------------------------------------------

std::int32_t SimDesktop::addProcess(const SimAppSetup& app, std::optional<QDateTime> launchDate, bool hidden, std::optional<std::int32_t> pid,
    std::optional<QList<SimWindowSetup>> windows)
{
    SimProcess process;
    // The argument of value_or is evaluated even when a pid is given, so the counter moves on
    // either way. With the counter at 300 and a given pid of 500, it goes to 301 here and to 501
    // below, which keeps later automatic pids above the given one.
    process.pid = pid.value_or(nextPid_++);
    if (pid && *pid >= nextPid_)
        nextPid_ = *pid + 1;
    process.app = app;
    if (!process.app.bundleURL && process.app.name)
        process.app.bundleURL = QUrl::fromLocalFile(QStringLiteral("/Applications/") + *process.app.name + QStringLiteral(".app"));
    process.launchDate = std::move(launchDate);
    process.hidden = hidden;
    // The new windows go behind every other, in the order given; the first usable one has
    // the focus. (Looked up here rather than by pid, so building a world stays linear.)
    for (const auto& setup : windows.value_or(app.launchWindows)) {
        // An absent `windows` falls back to the launch windows, while an empty list means a
        // process with no windows. The stacking position is set here by the append, at the back.
        const auto number = addWindow(process.pid, setup);
        zOrder_.push_back(number);
        const auto& added = windows_.at(number);
        if (!process.focusedWindow && !added.setup.minimized && added.setup.accessible)
            process.focusedWindow = number;
    }
    // The process joins the list only now, with its focused window already chosen on the local
    // copy. Its place at the end of the activation order makes it the last candidate when the
    // front application goes away.
    processes_.push_back(process);
    activationOrder_.push_back(process.pid);
    invalidatePidIndex();
    return process.pid;
}

// Starts a new process even when the application already runs, so one identifier can have several
// pids.
std::int32_t SimDesktop::launch(const QString& bundleIdentifier, bool activates)
{
    auto app = installedApplication(bundleIdentifier);
    if (!app)
        return -1;
    const auto pid = addProcess(*app, currentWallClock(), false);
    // A launched application's windows come up in front, in their own order.
    const auto launched = windowsOf(pid);
    // Each call puts its window on top, so the list is walked from the back: for windows A, B it
    // raises B, then A, and A ends in front. Minimized windows keep their place at the back.
    for (auto it = launched.rbegin(); it != launched.rend(); ++it)
        if (!windows_.at(*it).setup.minimized)
            bringToFront(*it);
    // The snapshot is taken before the activation below, so it reports the application as not yet
    // active.
    postWorkspace(WorkspaceNotification::didLaunchApplication, runningApplication(*process(pid)));
    if (activates)
        activateProcess(pid, true, true);
    return pid;
}

std::int32_t SimDesktop::startProcess(const SimAppSetup& app, std::optional<QDateTime> launchDate, bool hidden)
{
    const auto pid = addProcess(app, std::move(launchDate), hidden);
    postWorkspace(WorkspaceNotification::didLaunchApplication, runningApplication(*process(pid)));
    return pid;
}

// Palvo's own process can't be ended here, even with `force`. `force` only overrides an
// application's refusal to quit.
bool SimDesktop::terminate(std::int32_t pid, bool force)
{
    const auto* target = process(pid);
    if (!target || pid == ownPid_)
        return false;
    if (target->app.refusesTerminate && !force)
        return false;
    const bool wasDock = target->app.bundleIdentifier == QStringLiteral("com.apple.dock");
    const bool wasFrontmost = frontmost_ == pid;
    // `target` points into `processes_` and is no longer usable after the removal, so everything
    // needed from it is read first.
    const auto snapshot = runningApplication(*target);
    removeProcess(pid);
    postWorkspace(WorkspaceNotification::didTerminateApplication, snapshot);
    if (wasFrontmost) {
        // Cleared before the successor is chosen, so activateProcess sees no previous application
        // and posts no deactivation for a process that has gone.
        frontmost_.reset();
        activateNextAfter(pid);
    }
    if (wasDock)
        relaunchSystemDock();
    return true;
}

void SimDesktop::removeProcess(std::int32_t pid)
{
    // The element token is read from the window before the window is erased, as it is the key of
    // the other map.
    for (auto number : windowsOf(pid)) {
        windowByElementToken_.remove(windows_.at(number).elementToken);
        windows_.erase(number);
    }
    // pidIndex() looks up each stacked number with at(), which throws for an unknown one, so
    // numbers of erased windows must leave the stacking list before the index is rebuilt.
    zOrder_.erase(std::remove_if(zOrder_.begin(), zOrder_.end(), [this](std::uint32_t n) { return !windows_.contains(n); }), zOrder_.end());
    eraseValue(activationOrder_, pid);
    processes_.erase(std::remove_if(processes_.begin(), processes_.end(), [pid](const SimProcess& p) { return p.pid == pid; }), processes_.end());
    invalidatePidIndex();
}

bool SimDesktop::hide(std::int32_t pid)
{
    auto* target = mutableProcess(pid);
    if (!target || target->hidden)
        return false;
    target->hidden = true;
    postWorkspace(WorkspaceNotification::didHideApplication, runningApplication(*target));
    postAccessibility(pid, AXElement(pid, 0), ax::kApplicationHidden);
    // A hidden application can't stay in front. If no other one qualifies, the desktop is left
    // without a frontmost application.
    if (frontmost_ == pid)
        activateNextAfter(pid);
    return true;
}

// Only shows the application again; it neither raises its windows nor brings it to the front.
bool SimDesktop::unhide(std::int32_t pid)
{
    auto* target = mutableProcess(pid);
    if (!target || !target->hidden)
        return false;
    target->hidden = false;
    postWorkspace(WorkspaceNotification::didUnhideApplication, runningApplication(*target));
    postAccessibility(pid, AXElement(pid, 0), ax::kApplicationShown);
    return true;
}

bool SimDesktop::activate(std::int32_t pid)
{
    if (!process(pid))
        return false;
    activateProcess(pid, true, true);
    return true;
}

void SimDesktop::activateProcess(std::int32_t pid, bool unhideFirst, bool notify)
{
    auto* target = mutableProcess(pid);
    if (!target)
        return;
    // This comes before the frontmost check, so a hidden process that is still frontmost is shown
    // as well.
    if (unhideFirst && target->hidden)
        unhide(pid);
    if (frontmost_ == pid)
        return;
    const auto previous = frontmost_;
    frontmost_ = pid;
    // Moves the process to the head of the order: activating C in A, B, C gives C, A, B.
    // activateNextAfter relies on this order.
    eraseValue(activationOrder_, pid);
    activationOrder_.insert(activationOrder_.begin(), pid);
    // Only the focused window is raised; the application's other windows keep their places in the
    // stack.
    if (target->focusedWindow && windows_.contains(*target->focusedWindow))
        bringToFront(*target->focusedWindow);
    if (!notify)
        return;
    // The deactivation is posted before the activation. As `frontmost_` has already changed, the
    // old application's snapshot says inactive and the new one's says active.
    if (previous) {
        if (const auto* old = process(*previous))
            postWorkspace(WorkspaceNotification::didDeactivateApplication, runningApplication(*old));
    }
    postWorkspace(WorkspaceNotification::didActivateApplication, runningApplication(*target));
    postAccessibility(pid, AXElement(pid, 0), ax::kApplicationActivated);
}

void SimDesktop::activateNextAfter(std::int32_t pid)
{
    for (auto candidate : activationOrder_) {
        if (candidate == pid)
            continue;
        const auto* next = process(candidate);
        // Accessory applications such as the system Dock are passed over, and so are hidden ones.
        if (next && next->app.policy == ActivationPolicy::regular && !next->hidden) {
            // This call reorders `activationOrder_`, the list being walked, so the loop must
            // return right after it.
            activateProcess(candidate, false, true);
            return;
        }
    }
    if (frontmost_ == pid)
        frontmost_.reset();
}

void SimDesktop::setProcessUnresponsive(std::int32_t pid, bool unresponsive)
{
    if (auto* target = mutableProcess(pid))
        target->unresponsive = unresponsive;
}

void SimDesktop::setActivationPolicy(std::int32_t pid, ActivationPolicy policy)
{
    // Changes the running process's copy only. The installed setup keeps its policy, and a later
    // launch starts with that one.
    if (auto* target = mutableProcess(pid))
        target->app.policy = policy;
}

const SimDesktop::PidIndex& SimDesktop::pidIndex() const
{
    if (pidIndex_.valid)
        return pidIndex_;
    pidIndex_.processAt.clear();
    pidIndex_.windows.clear();
    pidIndex_.processAt.reserve(static_cast<qsizetype>(processes_.size()));
    for (std::size_t i = 0; i < processes_.size(); ++i)
        pidIndex_.processAt.insert(processes_[i].pid, i);
    // Remembers which windows the stacking list covered, so the pass below adds only the rest and
    // no window is listed twice.
    QSet<std::uint32_t> placed;
    placed.reserve(static_cast<qsizetype>(zOrder_.size()));
    for (auto number : zOrder_) {
        pidIndex_.windows[windows_.at(number).pid].append(number);
        placed.insert(number);
    }
    // Windows not yet placed in the z-order (while a process is being added) come last.
    for (const auto& [number, w] : windows_)
        if (!placed.contains(number))
            pidIndex_.windows[w.pid].append(number);
    pidIndex_.valid = true;
    return pidIndex_;
}

const SimProcess* SimDesktop::process(std::int32_t pid) const
{
    // The returned pointer leads into the `processes_` vector, so it must not be kept across a
    // call that adds or removes a process.
    const auto& index = pidIndex();
    const auto it = index.processAt.constFind(pid);
    return it == index.processAt.cend() ? nullptr : &processes_[*it];
}

SimProcess* SimDesktop::mutableProcess(std::int32_t pid)
{
    // The cast is sound because this method is itself not const. Callers may change fields freely
    // without invalidating the index, as long as the pid stays the same.
    return const_cast<SimProcess*>(std::as_const(*this).process(pid));
}

QList<std::int32_t> SimDesktop::processIdentifiers() const
{
    QList<std::int32_t> result;
    for (const auto& p : processes_)
        result.append(p.pid);
    return result;
}

QList<std::int32_t> SimDesktop::processIdentifiers(const QString& bundleIdentifier) const
{
    QList<std::int32_t> result;
    for (const auto& p : processes_)
        if (p.app.bundleIdentifier == bundleIdentifier)
            result.append(p.pid);
    return result;
}

std::optional<std::int32_t> SimDesktop::pidOf(const QString& bundleIdentifier) const
{
    for (const auto& p : processes_)
        if (p.app.bundleIdentifier == bundleIdentifier)
            return p.pid;
    return std::nullopt;
}

std::optional<std::int32_t> SimDesktop::frontmostPid() const { return frontmost_; }

RunningApplication SimDesktop::runningApplication(const SimProcess& p) const
{
    RunningApplication app;
    app.processIdentifier = p.pid;
    app.bundleIdentifier = p.app.bundleIdentifier;
    app.localizedName = p.app.name;
    app.bundleURL = p.app.bundleURL;
    app.launchDate = p.launchDate;
    app.activationPolicy = p.app.policy;
    app.isHidden = p.hidden;
    // Worked out at the moment of the call, so whether a snapshot is taken before or after
    // `frontmost_` changes matters.
    app.isActive = frontmost_ == p.pid;
    return app;
}

void SimDesktop::setMainBundleIdentifier(std::optional<QString> identifier)
{
    // Copied first, because the move below leaves the parameter without a usable value.
    mainBundleIdentifier_ = identifier;
    if (auto* own = mutableProcess(ownPid_))
        own->app.bundleIdentifier = std::move(identifier);
}

QString SimDesktop::describe(std::int32_t pid) const
{
    if (const auto* p = process(pid)) {
        if (p->app.bundleIdentifier)
            return *p->app.bundleIdentifier;
        return QStringLiteral("pid:") + QString::number(pid);
    }
    return QStringLiteral("pid:") + QString::number(pid);
}

QString SimDesktop::describeWindow(std::uint32_t number) const
{
    if (const auto* w = window(number); w && w->setup.title)
        return *w->setup.title;
    return QStringLiteral("#") + QString::number(number);
}

} // namespace palvo

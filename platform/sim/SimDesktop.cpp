#include "platform/sim/SimDesktop.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace palvo {

const QString SimDesktop::kSkyLightPath = QStringLiteral("/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight");
const QString SimDesktop::kHIServicesPath = QStringLiteral(
    "/System/Library/Frameworks/ApplicationServices.framework/Versions/A/Frameworks/HIServices.framework/Versions/A/HIServices");

namespace {

QDateTime currentWallClock()
{
    return RunLoop::isInstalled() ? RunLoop::main().wallClock() : QDateTime::currentDateTimeUtc();
}

template <class T>
void eraseValue(std::vector<T>& values, const T& value)
{
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

// Tells the active observers of one of the desktop's change lists, later on the main
// queue, as the system delivers its notifications. An observer cancelled before then is
// not called.
template <class Observers>
void postChange(std::weak_ptr<SimDesktop> desktop, Observers SimDesktop::*observers)
{
    if (!RunLoop::isInstalled())
        return;
    postToMain([weak = std::move(desktop), observers] {
        auto self = weak.lock();
        if (!self)
            return;
        const auto current = (*self).*observers;
        for (const auto& observer : current)
            if (observer->active)
                observer->handler();
    });
}

} // namespace

SimDesktop::SimDesktop()
{
    screens_.append(Screen { QStringLiteral("sim-display-1"), QStringLiteral("Built-in Display"), Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), 2.0 });
    permissions_[Permission::accessibility] = PermissionStatus::granted;
    permissions_[Permission::screenCapture] = PermissionStatus::granted;
    permissions_[Permission::userFolders] = PermissionStatus::notDetermined;
    permissions_[Permission::finderAutomation] = PermissionStatus::notDetermined;
    permissions_[Permission::systemEventsAutomation] = PermissionStatus::notDetermined;
    permissions_[Permission::location] = PermissionStatus::notDetermined;
}

SimDesktop::~SimDesktop() = default;

// --- Installed applications --------------------------------------------------------

void SimDesktop::installApplication(SimAppSetup app)
{
    if (!app.bundleURL && app.name)
        app.bundleURL = QUrl::fromLocalFile(QStringLiteral("/Applications/") + *app.name + QStringLiteral(".app"));
    std::lock_guard lock(installedMutex_);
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
        const auto number = addWindow(process.pid, setup);
        zOrder_.push_back(number);
        const auto& added = windows_.at(number);
        if (!process.focusedWindow && !added.setup.minimized && added.setup.accessible)
            process.focusedWindow = number;
    }
    processes_.push_back(process);
    activationOrder_.push_back(process.pid);
    invalidatePidIndex();
    return process.pid;
}

std::int32_t SimDesktop::launch(const QString& bundleIdentifier, bool activates)
{
    auto app = installedApplication(bundleIdentifier);
    if (!app)
        return -1;
    const auto pid = addProcess(*app, currentWallClock(), false);
    // A launched application's windows come up in front, in their own order.
    const auto launched = windowsOf(pid);
    for (auto it = launched.rbegin(); it != launched.rend(); ++it)
        if (!windows_.at(*it).setup.minimized)
            bringToFront(*it);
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

bool SimDesktop::terminate(std::int32_t pid, bool force)
{
    const auto* target = process(pid);
    if (!target || pid == ownPid_)
        return false;
    if (target->app.refusesTerminate && !force)
        return false;
    const bool wasDock = target->app.bundleIdentifier == QStringLiteral("com.apple.dock");
    const bool wasFrontmost = frontmost_ == pid;
    const auto snapshot = runningApplication(*target);
    removeProcess(pid);
    postWorkspace(WorkspaceNotification::didTerminateApplication, snapshot);
    if (wasFrontmost) {
        frontmost_.reset();
        activateNextAfter(pid);
    }
    if (wasDock)
        relaunchSystemDock();
    return true;
}

void SimDesktop::removeProcess(std::int32_t pid)
{
    for (auto number : windowsOf(pid)) {
        windowByElementToken_.remove(windows_.at(number).elementToken);
        windows_.erase(number);
    }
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
    if (frontmost_ == pid)
        activateNextAfter(pid);
    return true;
}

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
    if (unhideFirst && target->hidden)
        unhide(pid);
    if (frontmost_ == pid)
        return;
    const auto previous = frontmost_;
    frontmost_ = pid;
    eraseValue(activationOrder_, pid);
    activationOrder_.insert(activationOrder_.begin(), pid);
    if (target->focusedWindow && windows_.contains(*target->focusedWindow))
        bringToFront(*target->focusedWindow);
    if (!notify)
        return;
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
        if (next && next->app.policy == ActivationPolicy::regular && !next->hidden) {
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
    const auto& index = pidIndex();
    const auto it = index.processAt.constFind(pid);
    return it == index.processAt.cend() ? nullptr : &processes_[*it];
}

SimProcess* SimDesktop::mutableProcess(std::int32_t pid)
{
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
    app.isActive = frontmost_ == p.pid;
    return app;
}

void SimDesktop::setMainBundleIdentifier(std::optional<QString> identifier)
{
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

// --- Windows -----------------------------------------------------------------------

std::uint32_t SimDesktop::addWindow(std::int32_t pid, const SimWindowSetup& setup)
{
    SimWindow window;
    window.number = nextWindowNumber_++;
    window.pid = pid;
    window.elementToken = nextElementToken_++;
    window.setup = setup;
    window.space = setup.space.value_or(activeSpace_);
    windows_[window.number] = window;
    windowByElementToken_.insert(window.elementToken, window.number);
    invalidatePidIndex();
    return window.number;
}

std::uint32_t SimDesktop::openWindow(std::int32_t pid, const SimWindowSetup& setup)
{
    if (!process(pid))
        return 0;
    const auto number = addWindow(pid, setup);
    if (setup.minimized)
        zOrder_.push_back(number);
    else
        zOrder_.insert(zOrder_.begin(), number);
    invalidatePidIndex();
    auto& created = windows_.at(number);
    postAccessibility(pid, AXElement(pid, created.elementToken), ax::kWindowCreated);
    if (!setup.minimized && setup.accessible)
        makeFocused(created, true);
    return number;
}

void SimDesktop::passFocusOn(std::int32_t pid, std::uint32_t leaving)
{
    auto* owner = mutableProcess(pid);
    if (!owner || owner->focusedWindow != leaving)
        return;
    owner->focusedWindow.reset();
    for (auto candidate : windowsOf(pid)) {
        auto& next = windows_.at(candidate);
        if (!next.setup.minimized && next.setup.accessible) {
            makeFocused(next, true);
            return;
        }
    }
}

bool SimDesktop::closeWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    const auto pid = target->pid;
    const AXElement element(pid, target->elementToken);
    windowByElementToken_.remove(target->elementToken);
    windows_.erase(number);
    eraseValue(zOrder_, number);
    invalidatePidIndex();
    postAccessibility(pid, element, ax::kUIElementDestroyed);
    passFocusOn(pid, number);
    return true;
}

bool SimDesktop::setWindowFrame(std::uint32_t number, const Rect& frame)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    const Rect old = target->setup.frame;
    target->setup.frame = frame;
    const AXElement element(target->pid, target->elementToken);
    if (old.origin != frame.origin)
        postAccessibility(target->pid, element, ax::kWindowMoved);
    if (old.size != frame.size)
        postAccessibility(target->pid, element, ax::kWindowResized);
    return true;
}

bool SimDesktop::moveWindow(std::uint32_t number, const Point& origin)
{
    const auto* target = window(number);
    return target && setWindowFrame(number, Rect(origin, target->setup.frame.size));
}

bool SimDesktop::resizeWindow(std::uint32_t number, const Size& size)
{
    const auto* target = window(number);
    return target && setWindowFrame(number, Rect(target->setup.frame.origin, size));
}

bool SimDesktop::minimizeWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target || target->setup.minimized)
        return false;
    target->setup.minimized = true;
    sendToBack(number);
    const auto pid = target->pid;
    postAccessibility(pid, AXElement(pid, target->elementToken), ax::kWindowMiniaturized);
    passFocusOn(pid, number);
    return true;
}

bool SimDesktop::deminiaturizeWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target || !target->setup.minimized)
        return false;
    target->setup.minimized = false;
    bringToFront(number);
    postAccessibility(target->pid, AXElement(target->pid, target->elementToken), ax::kWindowDeminiaturized);
    makeFocused(*target, true);
    return true;
}

bool SimDesktop::raiseWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    bringToFront(number);
    makeFocused(*target, true);
    return true;
}

bool SimDesktop::focusWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    const auto pid = target->pid;
    if (target->setup.minimized)
        deminiaturizeWindow(number);
    if (const auto* owner = process(pid); owner && owner->hidden)
        unhide(pid);
    raiseWindow(number);
    activateProcess(pid, true, true);
    return true;
}

bool SimDesktop::setWindowTitle(std::uint32_t number, std::optional<QString> title)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    target->setup.title = std::move(title);
    postAccessibility(target->pid, AXElement(target->pid, target->elementToken), ax::kTitleChanged);
    return true;
}

bool SimDesktop::zoomWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    if (target->frameBeforeZoom) {
        const Rect previous = *target->frameBeforeZoom;
        target->frameBeforeZoom.reset();
        return setWindowFrame(number, previous);
    }
    target->frameBeforeZoom = target->setup.frame;
    return setWindowFrame(number, visibleFrameInAccessibilitySpace(*target));
}

bool SimDesktop::recreateWindowElement(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    const AXElement old(target->pid, target->elementToken);
    windowByElementToken_.remove(target->elementToken);
    target->elementToken = nextElementToken_++;
    windowByElementToken_.insert(target->elementToken, number);
    postAccessibility(target->pid, old, ax::kUIElementDestroyed);
    postAccessibility(target->pid, AXElement(target->pid, target->elementToken), ax::kWindowCreated);
    return true;
}

const SimWindow* SimDesktop::window(std::uint32_t number) const
{
    auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : &it->second;
}

SimWindow* SimDesktop::mutableWindow(std::uint32_t number)
{
    auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : &it->second;
}

std::optional<std::uint32_t> SimDesktop::windowTitled(const QString& title) const
{
    for (auto number : zOrder_)
        if (windows_.at(number).setup.title == title)
            return number;
    return std::nullopt;
}

QList<std::uint32_t> SimDesktop::windowsOf(std::int32_t pid) const
{
    return pidIndex().windows.value(pid);
}

AXElement SimDesktop::elementOf(std::uint32_t windowNumber) const
{
    if (const auto* w = window(windowNumber))
        return AXElement(w->pid, w->elementToken);
    return {};
}

std::optional<std::uint32_t> SimDesktop::windowNumberOf(const AXElement& element) const
{
    if (const auto* w = windowForElement(element))
        return w->number;
    return std::nullopt;
}

const SimWindow* SimDesktop::windowForElement(const AXElement& element) const
{
    auto it = windowByElementToken_.find(element.token());
    if (it == windowByElementToken_.end())
        return nullptr;
    const auto* w = window(*it);
    return w && w->pid == element.processIdentifier() ? w : nullptr;
}

SimWindow* SimDesktop::windowForElement(const AXElement& element)
{
    return const_cast<SimWindow*>(std::as_const(*this).windowForElement(element));
}

void SimDesktop::bringToFront(std::uint32_t number)
{
    eraseValue(zOrder_, number);
    zOrder_.insert(zOrder_.begin(), number);
    invalidatePidIndex();
}

void SimDesktop::sendToBack(std::uint32_t number)
{
    eraseValue(zOrder_, number);
    zOrder_.push_back(number);
    invalidatePidIndex();
}

void SimDesktop::makeFocused(SimWindow& target, bool notify)
{
    auto* owner = mutableProcess(target.pid);
    if (!owner || owner->focusedWindow == target.number)
        return;
    owner->focusedWindow = target.number;
    if (!notify)
        return;
    const AXElement element(target.pid, target.elementToken);
    postAccessibility(target.pid, element, ax::kMainWindowChanged);
    postAccessibility(target.pid, element, ax::kFocusedWindowChanged);
}

bool SimDesktop::isOnScreen(const SimWindow& w) const
{
    const auto* owner = process(w.pid);
    if (!owner || owner->hidden || w.setup.minimized)
        return false;
    return w.space == 0 || w.space == activeSpace_;
}

Rect SimDesktop::visibleFrameInAccessibilitySpace(const SimWindow& w) const
{
    if (screens_.isEmpty())
        return w.setup.frame;
    const double firstHeight = screens_.first().frame.height();
    const Rect inScreenSpace = w.setup.frame.flipped(firstHeight);
    const Screen* best = &screens_.first();
    double bestArea = 0;
    for (const auto& screen : screens_) {
        const Rect overlap = screen.frame.intersection(inScreenSpace);
        const double area = overlap.isNull() ? 0 : overlap.width() * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    return best->visibleFrame.flipped(firstHeight);
}

// --- Spaces ------------------------------------------------------------------------

std::uint64_t SimDesktop::addSpace()
{
    const std::uint64_t id = spaces_.isEmpty() ? 1 : *std::max_element(spaces_.begin(), spaces_.end()) + 1;
    spaces_.append(id);
    return id;
}

bool SimDesktop::switchToSpace(std::uint64_t space)
{
    if (!spaces_.contains(space) || space == activeSpace_)
        return false;
    activeSpace_ = space;
    postWorkspace(WorkspaceNotification::activeSpaceDidChange, std::nullopt);
    return true;
}

bool SimDesktop::moveWindowToSpace(std::uint32_t number, std::uint64_t space)
{
    auto* target = mutableWindow(number);
    if (!target || (!spaces_.contains(space) && space != 0))
        return false;
    target->space = space;
    return true;
}

// --- Screens -----------------------------------------------------------------------

void SimDesktop::setScreens(QList<Screen> screens)
{
    screens_ = std::move(screens);
    if (mainScreenIndex_ >= screens_.size())
        mainScreenIndex_ = 0;
    postScreenChange();
}

void SimDesktop::setMainScreenIndex(int index)
{
    mainScreenIndex_ = index;
    postScreenChange();
}

std::optional<Screen> SimDesktop::mainScreen() const
{
    if (screens_.isEmpty())
        return std::nullopt;
    if (mainScreenIndex_ >= 0 && mainScreenIndex_ < screens_.size())
        return screens_.at(mainScreenIndex_);
    return screens_.first();
}

// --- Permissions -------------------------------------------------------------------

void SimDesktop::setPermission(Permission which, PermissionStatus status)
{
    if (permission(which) == status)
        return;
    permissions_[which] = status;
    postPermissionChange();
}

PermissionStatus SimDesktop::permission(Permission which) const
{
    auto it = permissions_.find(which);
    return it == permissions_.end() ? PermissionStatus::notDetermined : it->second;
}

// --- The system Dock ---------------------------------------------------------------

std::optional<std::int32_t> SimDesktop::systemDockPid() const { return pidOf(QStringLiteral("com.apple.dock")); }

void SimDesktop::setBadge(const QString& bundleIdentifierOrPath, const QString& text)
{
    const QString key = bundleIdentifierOrPath.startsWith(QLatin1Char('/')) ? QDir::cleanPath(bundleIdentifierOrPath) : bundleIdentifierOrPath;
    if (text.isEmpty())
        badges_.remove(key);
    else
        badges_.insert(key, text);
}

void SimDesktop::readSystemDockPreferences()
{
    auto& domain = UserDefaults::domain(QString::fromLatin1(kSystemDockDomain));
    domain.reload();
    systemDockPreferences_ = domain.dictionaryRepresentation();
    ++systemDockLaunchCount_;
}

void SimDesktop::setSystemDockPreference(const QString& key, const PlistValue& value)
{
    auto& domain = UserDefaults::domain(QString::fromLatin1(kSystemDockDomain));
    if (value.isValid())
        domain.set(key, value);
    else
        domain.remove(key);
    domain.synchronize();
    if (systemDockPid())
        systemDockPreferences_ = domain.dictionaryRepresentation();
    distributedNotifications_->post(QStringLiteral("com.apple.dock.prefchanged"));
}

void SimDesktop::relaunchSystemDock()
{
    if (!RunLoop::isInstalled())
        return;
    std::weak_ptr<SimDesktop> weak = weak_from_this();
    relaunchTimers_.push_back(RunLoop::main().schedule(systemDockRelaunchDelay_, [weak] {
        auto self = weak.lock();
        if (!self || self->systemDockPid() || !self->systemDockEnabled_)
            return;
        auto app = self->installedApplication(QStringLiteral("com.apple.dock"));
        if (!app)
            return;
        const auto pid = self->addProcess(*app, currentWallClock(), false);
        self->readSystemDockPreferences();
        self->postWorkspace(WorkspaceNotification::didLaunchApplication, self->runningApplication(*self->process(pid)));
    }));
}

QList<SimDesktop::DockItem> SimDesktop::dockItems() const
{
    QList<DockItem> items;
    QStringList listed;
    auto entries = [this](const char* key) {
        auto it = systemDockPreferences_.find(QString::fromLatin1(key));
        return it == systemDockPreferences_.end() ? PlistValue::Array {} : it->second.array();
    };
    auto urlOf = [](const PlistValue& tileData) -> std::optional<QUrl> {
        const auto urlString = tileData.value(QStringLiteral("file-data")).value(QStringLiteral("_CFURLString")).asString();
        if (!urlString || urlString->isEmpty())
            return std::nullopt;
        return QUrl(*urlString);
    };
    for (const auto& entry : entries("persistent-apps")) {
        const PlistValue tileData = entry.value(QStringLiteral("tile-data"));
        DockItem item;
        item.subrole = QStringLiteral("AXApplicationDockItem");
        item.title = tileData.value(QStringLiteral("file-label")).asString().value_or(QString());
        const QString bundleIdentifier = tileData.value(QStringLiteral("bundle-identifier")).asString().value_or(QString());
        item.url = urlOf(tileData);
        if (!item.url && !bundleIdentifier.isEmpty()) {
            if (auto app = installedApplication(bundleIdentifier))
                item.url = app->bundleURL;
        }
        item.badgeKey = bundleIdentifier;
        listed.append(bundleIdentifier);
        items.append(item);
    }
    for (const auto& p : processes_) {
        if (p.app.policy != ActivationPolicy::regular || !p.app.bundleIdentifier || listed.contains(*p.app.bundleIdentifier))
            continue;
        listed.append(*p.app.bundleIdentifier);
        items.append(DockItem { p.app.name.value_or(*p.app.bundleIdentifier), QStringLiteral("AXApplicationDockItem"), p.app.bundleURL, *p.app.bundleIdentifier });
    }
    for (const auto& entry : entries("persistent-others")) {
        const PlistValue tileData = entry.value(QStringLiteral("tile-data"));
        DockItem item;
        item.subrole = QStringLiteral("AXFolderDockItem");
        item.title = tileData.value(QStringLiteral("file-label")).asString().value_or(QString());
        item.url = urlOf(tileData);
        if (item.url)
            item.badgeKey = QDir::cleanPath(item.url->toLocalFile());
        items.append(item);
    }
    items.append(DockItem { QStringLiteral("Trash"), QStringLiteral("AXTrashDockItem"), std::nullopt, QStringLiteral("trash") });
    return items;
}

// --- Native libraries --------------------------------------------------------------

void SimDesktop::setNativeLibraryAvailable(const QString& path, bool available) { libraryAvailable_[path] = available; }
void SimDesktop::setNativeSymbolAvailable(const QString& symbol, bool available) { symbolAvailable_[symbol] = available; }

// --- Notifications -----------------------------------------------------------------

void SimDesktop::postWorkspace(WorkspaceNotification name, std::optional<RunningApplication> application)
{
    if (!RunLoop::isInstalled())
        return;
    std::weak_ptr<SimDesktop> weak = weak_from_this();
    postToMain([weak, name, application = std::move(application)] {
        auto self = weak.lock();
        if (!self)
            return;
        const auto observers = self->workspaceObservers_;
        const WorkspaceEvent event { name, application };
        for (const auto& observer : observers)
            if (observer->active && observer->name == name)
                observer->handler(event);
    });
}

void SimDesktop::postPermissionChange() { postChange(weak_from_this(), &SimDesktop::permissionObservers_); }
void SimDesktop::postScreenChange() { postChange(weak_from_this(), &SimDesktop::screenObservers_); }

} // namespace palvo

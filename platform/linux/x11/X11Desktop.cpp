#include "platform/linux/x11/X11Desktop.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "platform/RegisteringAXObserver.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace palvo {

namespace {

constexpr std::uint32_t kIconicState = 3; // ICCCM WM_STATE
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFFu;

// The fixed identifiers Palvo asks for applications by (the calendar a widget opens, the
// browser a link needs), and the content type whose default application answers each on
// this desktop. Only the file manager is also known by its fixed identifier: its tile
// stands for the desktop's file manager, whatever entry that is. Every other entry keeps
// its own id, so that the launchpad, the start menu and a dropped entry name it as its
// windows do.
struct FixedIdentifier {
    const char* identifier;
    const char* contentType;
};
constexpr FixedIdentifier kFixedIdentifiers[] = {
    { "com.apple.finder", "inode/directory" },
    { "com.apple.iCal", "text/calendar" },
    { "com.apple.mail", "x-scheme-handler/mailto" },
    { "com.apple.Safari", "x-scheme-handler/https" },
    { "com.apple.Preview", "application/pdf" },
    { "com.apple.Music", "audio/mpeg" },
};
constexpr const char* kFileManagerIdentifier = "com.apple.finder";

QList<xcb_window_t> windowList(xcb_connection_t* c, xcb_window_t root, xcb_atom_t property)
{
    QList<xcb_window_t> result;
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 65536), nullptr);
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            result.append(values[i]);
    }
    std::free(reply);
    return result;
}

std::optional<std::uint32_t> rootCardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr);
    std::optional<std::uint32_t> value;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        std::uint32_t v = 0;
        std::memcpy(&v, xcb_get_property_value(reply), 4);
        value = v;
    }
    std::free(reply);
    return value;
}

// When the process started (its start in clock ticks after boot, and the boot time),
// or none when /proc does not say.
std::optional<QDateTime> processStartTime(std::int32_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')'); // the command name may hold spaces
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22 of the line is the start time; after the name, state is the first.
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const qulonglong ticks = fields.at(19).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    QFile system(QStringLiteral("/proc/stat"));
    if (!system.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& entry : system.readAll().split('\n')) {
        if (entry.startsWith("btime ")) {
            const qint64 boot = entry.mid(6).trimmed().toLongLong(&ok);
            const long hz = ::sysconf(_SC_CLK_TCK);
            if (!ok || hz <= 0)
                return std::nullopt;
            return QDateTime::fromMSecsSinceEpoch(boot * 1000 + static_cast<qint64>(ticks) * 1000 / hz);
        }
    }
    return std::nullopt;
}

} // namespace

// --- Accessibility observers -------------------------------------------------------------

class X11Observer final : public RegisteringAXObserver {
public:
    using RegisteringAXObserver::RegisteringAXObserver;
};

// --- Start --------------------------------------------------------------------------------

bool X11Desktop::hasEwmhWindowManager(X11Connection& connection)
{
    xcb_connection_t* c = connection.get();
    const xcb_atom_t check = connection.atom("_NET_SUPPORTING_WM_CHECK");
    if (!check)
        return false;
    const auto child = rootCardinal(c, connection.root(), check, XCB_ATOM_WINDOW);
    if (!child || *child == 0)
        return false;
    // A stale property of a window manager that is gone names a window that is gone, or
    // one that does not point at itself.
    const auto self = rootCardinal(c, *child, check, XCB_ATOM_WINDOW);
    return self && *self == *child;
}

X11Desktop::X11Desktop(std::shared_ptr<X11Connection> connection, std::shared_ptr<DesktopEntries> entries, std::optional<QString> mainBundleIdentifier)
    : connection_(std::move(connection))
    , entries_(std::move(entries))
    , mainBundleIdentifier_(std::move(mainBundleIdentifier))
    , ownPid_(static_cast<std::int32_t>(::getpid()))
{
    char name[256] = {};
    if (::gethostname(name, sizeof(name) - 1) == 0)
        hostName_ = QString::fromLocal8Bit(name);
}

X11Desktop::~X11Desktop()
{
    connection_->setEventHandler({});
    if (ewmhReady_)
        xcb_ewmh_connection_wipe(&ewmh_);
}

std::shared_ptr<X11Desktop> X11Desktop::create(std::shared_ptr<X11Connection> connection, std::shared_ptr<DesktopEntries> entries,
    std::optional<QString> mainBundleIdentifier)
{
    if (!connection || !entries)
        return nullptr;
    std::shared_ptr<X11Desktop> desktop(new X11Desktop(std::move(connection), std::move(entries), std::move(mainBundleIdentifier)));
    desktop->start();
    return desktop->ewmhReady_ ? desktop : nullptr;
}

void X11Desktop::start()
{
    xcb_connection_t* c = connection_->get();
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c, &ewmh_);
    ewmhReady_ = cookies && xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr);
    if (!ewmhReady_)
        return;
    markAtom_ = connection_->atom("_PALVO_HIDDEN");
    changeStateAtom_ = connection_->atom("WM_CHANGE_STATE");
    utf8Atom_ = connection_->atom("UTF8_STRING");

    std::weak_ptr<int> weak = alive_;
    connection_->setEventHandler([this, weak](const xcb_generic_event_t& event) {
        if (weak.lock())
            handleEvent(event);
    });
    // Add to whatever this client already selects on the root (Qt's connection selects
    // its own events there).
    const xcb_window_t root = connection_->root();
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr)) {
        mask |= attributes->your_event_mask;
        std::free(attributes);
    }
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    listDirty_ = activeDirty_ = desktopsDirty_ = true;
    refresh(false);
}

// --- Events and refresh ------------------------------------------------------------------

bool X11Desktop::isReadProperty(xcb_atom_t atom) const
{
    // The window manager answers a new title with a visible name of its own, and clients
    // change properties Palvo never reads: those changes cost nothing.
    return atom == ewmh_._NET_WM_NAME || atom == XCB_ATOM_WM_NAME || atom == ewmh_._NET_WM_STATE || atom == ewmh_._NET_WM_WINDOW_TYPE
        || atom == ewmh_._NET_WM_DESKTOP || atom == ewmh_._NET_WM_PID || atom == XCB_ATOM_WM_CLASS || atom == XCB_ATOM_WM_CLIENT_MACHINE
        || atom == markAtom_ || atom == ewmh_._NET_FRAME_EXTENTS;
}

void X11Desktop::handleEvent(const xcb_generic_event_t& event)
{
    const std::uint8_t type = event.response_type & 0x7f;
    const xcb_window_t root = connection_->root();
    switch (type) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (e.window == root) {
            if (e.atom == ewmh_._NET_CLIENT_LIST || e.atom == ewmh_._NET_CLIENT_LIST_STACKING)
                listDirty_ = true;
            else if (e.atom == ewmh_._NET_ACTIVE_WINDOW)
                activeDirty_ = true;
            else if (e.atom == ewmh_._NET_CURRENT_DESKTOP || e.atom == ewmh_._NET_NUMBER_OF_DESKTOPS)
                desktopsDirty_ = true;
            else
                return;
        } else if (followed_.contains(e.window) && isReadProperty(e.atom)) {
            dirtyWindows_.insert(e.window);
        } else {
            return;
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (!followed_.contains(e.window))
            return;
        dirtyWindows_.insert(e.window);
        break;
    }
    case XCB_DESTROY_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
        if (!followed_.contains(e.window))
            return;
        dirtyWindows_.insert(e.window);
        listDirty_ = true;
        break;
    }
    default:
        return;
    }
    scheduleRefresh();
}

void X11Desktop::scheduleRefresh()
{
    if (refreshScheduled_ || !RunLoop::isInstalled())
        return;
    refreshScheduled_ = true;
    std::weak_ptr<X11Desktop> weak = weak_from_this();
    postToMain([weak] {
        if (auto self = weak.lock()) {
            self->refreshScheduled_ = false;
            self->refresh(true);
        }
    });
}

void X11Desktop::processEvents()
{
    connection_->dispatchPending();
}

void X11Desktop::readRoot(bool list, bool active, bool desktops)
{
    xcb_connection_t* c = connection_->get();
    const xcb_window_t root = connection_->root();
    if (list) {
        clients_ = windowList(c, root, ewmh_._NET_CLIENT_LIST);
        stacking_ = windowList(c, root, ewmh_._NET_CLIENT_LIST_STACKING);
        // A window manager that keeps no stacking list: the client list stands in.
        if (stacking_.isEmpty())
            stacking_ = clients_;
    }
    if (active)
        activeWindow_ = rootCardinal(c, root, ewmh_._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW).value_or(0);
    if (desktops) {
        currentDesktop_ = rootCardinal(c, root, ewmh_._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL).value_or(0);
        numberOfDesktops_ = std::max<std::uint32_t>(1, rootCardinal(c, root, ewmh_._NET_NUMBER_OF_DESKTOPS, XCB_ATOM_CARDINAL).value_or(1));
    }
}

void X11Desktop::followWindows(const QList<xcb_window_t>& ids)
{
    xcb_connection_t* c = connection_->get();
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(static_cast<std::size_t>(ids.size()));
    for (xcb_window_t id : ids)
        cookies.push_back(xcb_get_window_attributes(c, id));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        auto* attributes = xcb_get_window_attributes_reply(c, cookies[static_cast<std::size_t>(i)], nullptr);
        if (!attributes)
            continue;
        // Event masks are per client: keep what this connection already selects (Qt
        // selects its own windows' events through the same connection).
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        std::free(attributes);
        xcb_change_window_attributes(c, ids.at(i), XCB_CW_EVENT_MASK, &mask);
        followed_.insert(ids.at(i));
    }
}

void X11Desktop::refresh(bool notify)
{
    ++refreshCount_;
    const auto windowsBefore = windows_;
    const auto appsBefore = applications_;
    const xcb_window_t activeBefore = activeWindow_;
    const std::uint32_t desktopBefore = currentDesktop_;

    const bool listChanged = listDirty_;
    readRoot(listDirty_, activeDirty_, desktopsDirty_);
    listDirty_ = activeDirty_ = desktopsDirty_ = false;

    QSet<xcb_window_t> toRead = std::exchange(dirtyWindows_, {});
    if (listChanged) {
        const QSet<xcb_window_t> listed(stacking_.begin(), stacking_.end());
        QList<xcb_window_t> fresh;
        for (xcb_window_t id : stacking_)
            if (!followed_.contains(id))
                fresh.append(id);
        // Select first, then read: a change between the two is not lost.
        followWindows(fresh);
        for (xcb_window_t id : fresh)
            toRead.insert(id);
        for (auto it = windows_.begin(); it != windows_.end();) {
            if (!listed.contains(it.key()))
                it = windows_.erase(it);
            else
                ++it;
        }
        for (auto it = followed_.begin(); it != followed_.end();) {
            if (!listed.contains(*it))
                it = followed_.erase(it);
            else
                ++it;
        }
    }
    QList<xcb_window_t> ids;
    for (xcb_window_t id : toRead)
        if (followed_.contains(id))
            ids.append(id);
    const QList<X11Window> read = readWindows(ids);
    QSet<xcb_window_t> present;
    for (const auto& w : read) {
        present.insert(w.id);
        windows_.insert(w.id, w);
    }
    for (xcb_window_t id : ids)
        if (!present.contains(id))
            windows_.remove(id);

    // A window Palvo hid that the user showed again by other means is no longer hidden.
    // Only a window seen minimized before counts: the mark goes on before the window
    // manager minimizes the window.
    for (auto& w : windows_) {
        const auto old = windowsBefore.constFind(w.id);
        if (w.markedHidden && !w.iconic && old != windowsBefore.constEnd() && old->iconic) {
            setMarkedHidden(w.id, false);
            w.markedHidden = false;
        }
    }

    applications_ = buildApplications();
    // A process identifier that comes back later names another process.
    QSet<std::int32_t> running;
    for (const auto& application : applications_)
        running.insert(application.pid);
    firstSeen_.removeIf([&](const auto& entry) { return !running.contains(entry.key()); });
    if (notify)
        postChanges(windowsBefore, appsBefore, activeBefore, desktopBefore);
    flush();
}

QList<X11Application> X11Desktop::buildApplications() const
{
    QHash<std::int32_t, X11Application> byPid;
    QList<std::int32_t> order;
    // Front to back, so each application's windows come in that order.
    for (auto it = stacking_.crbegin(); it != stacking_.crend(); ++it) {
        const X11Window* w = window(*it);
        if (!w || w->pid <= 0 || !w->isApplicationWindow())
            continue;
        auto found = byPid.find(w->pid);
        if (found == byPid.end()) {
            X11Application application;
            application.pid = w->pid;
            application.policy = ActivationPolicy::accessory;
            found = byPid.insert(w->pid, application);
            order.append(w->pid);
        }
        X11Application& application = *found;
        application.windows.append(w->id);
        if (!w->skipTaskbar && w->kind != X11Window::Kind::utility)
            application.policy = ActivationPolicy::regular;
        if (application.identifier.isEmpty() || !application.entry) {
            if (w->pid == ownPid_ && mainBundleIdentifier_) {
                application.identifier = *mainBundleIdentifier_;
            } else if (auto entry = entryForClass(w->instance, w->windowClass)) {
                application.entry = entry;
                application.identifier = identifierForEntry(entry->id);
                application.name = entry->name;
            } else if (application.identifier.isEmpty()) {
                application.identifier = !w->windowClass.isEmpty() ? w->windowClass : QStringLiteral("pid:%1").arg(w->pid);
                application.name = !w->windowClass.isEmpty() ? w->windowClass : w->title;
            }
        }
    }
    const X11Window* active = window(activeWindow_);
    QList<X11Application> result;
    for (std::int32_t pid : order) {
        X11Application application = byPid.value(pid);
        if (application.name.isEmpty())
            application.name = application.identifier;
        bool anyHidden = false;
        bool allHidden = true;
        for (xcb_window_t id : application.windows) {
            const X11Window* w = window(id);
            anyHidden = anyHidden || w->markedHidden;
            allHidden = allHidden && w->iconic;
        }
        application.hidden = anyHidden && allHidden;
        application.active = active && active->pid == pid;
        auto seen = firstSeen_.constFind(pid);
        if (seen == firstSeen_.constEnd())
            seen = firstSeen_.insert(pid,
                processStartTime(pid).value_or(RunLoop::isInstalled() ? RunLoop::main().wallClock() : QDateTime::currentDateTime()));
        application.launchDate = *seen;
        result.append(application);
    }
    // The order they started in, as the system lists running applications.
    std::stable_sort(result.begin(), result.end(), [](const X11Application& a, const X11Application& b) { return a.launchDate < b.launchDate; });
    return result;
}

// --- Notifications --------------------------------------------------------------------------

void X11Desktop::postChanges(const QHash<xcb_window_t, X11Window>& before, const QList<X11Application>& appsBefore, xcb_window_t activeBefore,
    std::uint32_t desktopBefore)
{
    QHash<std::int32_t, const X11Application*> oldApps;
    for (const auto& application : appsBefore)
        oldApps.insert(application.pid, &application);
    QHash<std::int32_t, const X11Application*> newApps;
    for (const auto& application : applications_)
        newApps.insert(application.pid, &application);

    for (const auto& application : applications_)
        if (!oldApps.contains(application.pid))
            postWorkspace(WorkspaceNotification::didLaunchApplication, runningApplication(application));
    for (const auto& application : appsBefore)
        if (!newApps.contains(application.pid))
            postWorkspace(WorkspaceNotification::didTerminateApplication, runningApplication(application));

    // Windows of applications: created, gone, moved, resized, minimized, retitled.
    const auto belongs = [](const X11Window& w) { return w.pid > 0 && w.isApplicationWindow() && !w.markedHidden; };
    for (const auto& w : std::as_const(windows_)) {
        if (!belongs(w))
            continue;
        const AXElement element(w.pid, w.id);
        auto old = before.constFind(w.id);
        if (old == before.constEnd() || !belongs(*old)) {
            postAccessibility(w.pid, element, ax::kWindowCreated);
            continue;
        }
        if (old->frame.origin != w.frame.origin)
            postAccessibility(w.pid, element, ax::kWindowMoved);
        if (old->frame.size != w.frame.size)
            postAccessibility(w.pid, element, ax::kWindowResized);
        if (old->isMinimized() != w.isMinimized())
            postAccessibility(w.pid, element, w.isMinimized() ? ax::kWindowMiniaturized : ax::kWindowDeminiaturized);
        if (old->title != w.title)
            postAccessibility(w.pid, element, ax::kTitleChanged);
    }
    for (const auto& old : before) {
        if (!belongs(old))
            continue;
        auto now = windows_.constFind(old.id);
        if (now == windows_.constEnd() || !belongs(*now))
            postAccessibility(old.pid, AXElement(old.pid, old.id), ax::kUIElementDestroyed);
    }

    for (const auto& application : applications_) {
        auto old = oldApps.value(application.pid);
        if (!old || old->hidden == application.hidden)
            continue;
        postWorkspace(application.hidden ? WorkspaceNotification::didHideApplication : WorkspaceNotification::didUnhideApplication,
            runningApplication(application));
        postAccessibility(application.pid, AXElement(application.pid, 0), application.hidden ? ax::kApplicationHidden : ax::kApplicationShown);
    }

    if (activeBefore != activeWindow_) {
        const auto oldWindow = before.constFind(activeBefore);
        const X11Window* now = window(activeWindow_);
        const std::int32_t oldPid = oldWindow != before.constEnd() ? oldWindow->pid : 0;
        const std::int32_t newPid = now ? now->pid : 0;
        if (oldPid != newPid) {
            if (auto old = oldApps.value(oldPid))
                postWorkspace(WorkspaceNotification::didDeactivateApplication, runningApplication(*old));
            if (auto current = newApps.value(newPid)) {
                postWorkspace(WorkspaceNotification::didActivateApplication, runningApplication(*current));
                postAccessibility(newPid, AXElement(newPid, 0), ax::kApplicationActivated);
            }
        }
        if (now && newPid > 0 && now->isApplicationWindow()) {
            postAccessibility(newPid, AXElement(newPid, now->id), ax::kFocusedWindowChanged);
            postAccessibility(newPid, AXElement(newPid, now->id), ax::kMainWindowChanged);
        }
    }
    if (desktopBefore != currentDesktop_)
        postWorkspace(WorkspaceNotification::activeSpaceDidChange, std::nullopt);
}

void X11Desktop::postWorkspace(WorkspaceNotification name, std::optional<RunningApplication> application)
{
    const WorkspaceEvent event { name, std::move(application) };
    auto observers = workspaceObservers_; // a handler may add or cancel registrations
    for (const auto& observer : observers)
        if (observer->active && observer->name == name)
            observer->handler(event);
}

void X11Desktop::postAccessibility(std::int32_t pid, const AXElement& element, const QString& notification)
{
    std::vector<std::shared_ptr<X11Observer>> targets;
    for (const auto& candidate : axObservers_)
        if (auto observer = candidate.lock(); observer && observer->processIdentifier() == pid)
            targets.push_back(observer);
    for (const auto& observer : targets)
        if (observer->wants(element, notification))
            observer->deliver(element, notification);
}

Cancellable X11Desktop::addWorkspaceObserver(WorkspaceNotification name, std::function<void(const WorkspaceEvent&)> handler)
{
    auto entry = std::make_shared<WorkspaceObserver>(WorkspaceObserver { name, std::move(handler), true });
    workspaceObservers_.push_back(entry);
    std::weak_ptr<X11Desktop> weak = weak_from_this();
    return Cancellable([weak, entry] {
        entry->active = false;
        if (auto self = weak.lock())
            std::erase(self->workspaceObservers_, entry);
    });
}

std::shared_ptr<AXObserver> X11Desktop::createObserver(std::int32_t pid, AXObserverCallback callback)
{
    if (!application(pid))
        return nullptr;
    auto observer = std::make_shared<X11Observer>(pid, std::move(callback));
    std::erase_if(axObservers_, [](const auto& weak) { return weak.expired(); });
    axObservers_.push_back(observer);
    return observer;
}

// --- Queries --------------------------------------------------------------------------------

const X11Window* X11Desktop::window(xcb_window_t id) const
{
    auto it = windows_.constFind(id);
    return it == windows_.constEnd() ? nullptr : &*it;
}

const X11Application* X11Desktop::application(std::int32_t pid) const
{
    for (const auto& application : applications_)
        if (application.pid == pid)
            return &application;
    return nullptr;
}

RunningApplication X11Desktop::runningApplication(const X11Application& application) const
{
    RunningApplication result;
    result.processIdentifier = application.pid;
    result.bundleIdentifier = application.identifier;
    result.localizedName = application.name;
    if (application.entry)
        result.bundleURL = QUrl::fromLocalFile(application.entry->path);
    result.launchDate = application.launchDate;
    result.activationPolicy = application.policy;
    result.isHidden = application.hidden;
    result.isActive = application.active;
    return result;
}

bool X11Desktop::isOnScreen(const X11Window& window) const
{
    return !window.iconic && (window.desktop == kAllDesktops || window.desktop == currentDesktop_);
}

void X11Desktop::followEntries() const
{
    const int generation = entries_->generation();
    if (generation == entriesGeneration_)
        return;
    entriesGeneration_ = generation;
    entryByClass_.clear();
    fixedEntryIds_.clear();
    for (const auto& fixed : kFixedIdentifiers)
        if (auto id = entries_->defaultHandler(QString::fromLatin1(fixed.contentType)))
            fixedEntryIds_.insert(QString::fromLatin1(fixed.identifier), *id);
}

std::optional<DesktopEntry> X11Desktop::entryForClass(const QString& instance, const QString& windowClass) const
{
    std::lock_guard lock(entriesMutex_);
    followEntries();
    const QString key = instance + QLatin1Char('\n') + windowClass;
    auto it = entryByClass_.constFind(key);
    if (it == entryByClass_.constEnd())
        it = entryByClass_.insert(key, entries_->matchWindowClass(instance, windowClass));
    return *it;
}

QString X11Desktop::identifierForEntry(const QString& entryId) const
{
    std::lock_guard lock(entriesMutex_);
    return identifierForEntryLocked(entryId);
}

QString X11Desktop::identifierForEntryLocked(const QString& entryId) const
{
    followEntries();
    const QString fileManager = QString::fromLatin1(kFileManagerIdentifier);
    if (fixedEntryIds_.value(fileManager) == entryId)
        return fileManager;
    return entryId;
}

std::optional<DesktopEntry> X11Desktop::entryForIdentifier(const QString& identifier) const
{
    std::lock_guard lock(entriesMutex_);
    followEntries();
    for (const auto& fixed : kFixedIdentifiers) {
        if (identifier == QLatin1String(fixed.identifier)) {
            auto id = fixedEntryIds_.constFind(identifier);
            return id == fixedEntryIds_.constEnd() ? std::nullopt : entries_->byId(*id);
        }
    }
    // An entry is found by its own id too, even the file manager's: the launchpad lists
    // every entry by its id.
    return entries_->byId(identifier);
}

// --- Requests ---------------------------------------------------------------------------------

void X11Desktop::sendRootMessage(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
    std::uint32_t d4)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    event.data.data32[4] = d4;
    xcb_send_event(connection_->get(), 0, connection_->root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&event));
}

void X11Desktop::activateWindow(xcb_window_t id)
{
    // Asked as a pager or task bar, which window managers obey without focus-stealing checks.
    xcb_ewmh_request_change_active_window(&ewmh_, connection_->screenNumber(), id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, 0);
    flush();
}

void X11Desktop::minimizeWindow(xcb_window_t id)
{
    sendRootMessage(id, changeStateAtom_, kIconicState);
    flush();
}

void X11Desktop::restoreWindow(xcb_window_t id)
{
    // A client leaves the iconic state by mapping its window; the window manager sees the
    // request and shows it.
    xcb_map_window(connection_->get(), id);
    flush();
}

void X11Desktop::closeWindow(xcb_window_t id)
{
    xcb_ewmh_request_close_window(&ewmh_, connection_->screenNumber(), id, XCB_CURRENT_TIME, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    flush();
}

void X11Desktop::moveResizeWindow(xcb_window_t id, std::optional<Point> origin, std::optional<Size> size)
{
    std::uint32_t flags = 0;
    if (origin)
        flags |= XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y;
    if (size)
        flags |= XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT;
    if (!flags)
        return;
    // Window managers keep a maximized window's frame: it leaves the maximized state
    // first, as a frame set on a zoomed window does elsewhere.
    if (const X11Window* w = window(id); w && (w->maximizedHorizontally || w->maximizedVertically))
        xcb_ewmh_request_change_wm_state(&ewmh_, connection_->screenNumber(), id, XCB_EWMH_WM_STATE_REMOVE, ewmh_._NET_WM_STATE_MAXIMIZED_VERT,
            ewmh_._NET_WM_STATE_MAXIMIZED_HORZ, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    const auto round = [](double value) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value))); };
    // Static gravity: the coordinates are the client area's, as the frame reads them.
    xcb_ewmh_request_moveresize_window(&ewmh_, connection_->screenNumber(), id, XCB_GRAVITY_STATIC, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
        static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(flags), origin ? round(origin->x) : 0, origin ? round(origin->y) : 0,
        size ? round(std::max(1.0, size->width)) : 0, size ? round(std::max(1.0, size->height)) : 0);
    flush();
}

bool X11Desktop::honoursStruts()
{
    if (!honoursStruts_) {
        honoursStruts_ = false;
        xcb_ewmh_get_atoms_reply_t supported;
        if (ewmhReady_ && xcb_ewmh_get_supported_reply(&ewmh_, xcb_ewmh_get_supported(&ewmh_, connection_->screenNumber()), &supported, nullptr)) {
            for (std::uint32_t i = 0; i < supported.atoms_len; ++i)
                if (supported.atoms[i] == ewmh_._NET_WM_STRUT_PARTIAL || supported.atoms[i] == ewmh_._NET_WM_STRUT)
                    honoursStruts_ = true;
            xcb_ewmh_get_atoms_reply_wipe(&supported);
        }
    }
    return *honoursStruts_;
}

void X11Desktop::setStrut(xcb_window_t id, const std::optional<std::array<std::uint32_t, 12>>& strut)
{
    xcb_connection_t* c = connection_->get();
    if (!strut) {
        xcb_delete_property(c, id, ewmh_._NET_WM_STRUT_PARTIAL);
        xcb_delete_property(c, id, ewmh_._NET_WM_STRUT);
    } else {
        // The older property, for window managers that read only the four extents.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, ewmh_._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 32, 12, strut->data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, ewmh_._NET_WM_STRUT, XCB_ATOM_CARDINAL, 32, 4, strut->data());
    }
    flush();
}

void X11Desktop::toggleMaximized(xcb_window_t id)
{
    xcb_ewmh_request_change_wm_state(&ewmh_, connection_->screenNumber(), id, XCB_EWMH_WM_STATE_TOGGLE, ewmh_._NET_WM_STATE_MAXIMIZED_VERT,
        ewmh_._NET_WM_STATE_MAXIMIZED_HORZ, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    flush();
}

void X11Desktop::setMarkedHidden(xcb_window_t id, bool marked)
{
    if (marked) {
        const std::uint32_t value = 1;
        xcb_change_property(connection_->get(), XCB_PROP_MODE_REPLACE, id, markAtom_, XCB_ATOM_CARDINAL, 32, 1, &value);
    } else {
        xcb_delete_property(connection_->get(), id, markAtom_);
    }
}

void X11Desktop::killClient(xcb_window_t id)
{
    xcb_kill_client(connection_->get(), id);
    flush();
}

std::optional<QString> X11Desktop::launch(const DesktopEntry& entry, const QList<QUrl>& urls)
{
    QByteArray id;
    if (entry.startupNotify) {
        static int launches = 0;
        const std::uint32_t time = XCB_CURRENT_TIME;
        id = QStringLiteral("palvo-%1-%2-%3-%4_TIME%5").arg(ownPid_).arg(hostName_, entry.executable).arg(++launches).arg(time).toUtf8();
        id.replace(' ', '_');
        // Values are quoted, with quotes and backslashes escaped.
        const auto quoted = [](const QString& value) {
            QByteArray text = value.toUtf8();
            text.replace('\\', "\\\\").replace('"', "\\\"");
            return '"' + text + '"';
        };
        broadcastStartupMessage("new: ID=" + quoted(QString::fromUtf8(id)) + " NAME=" + quoted(entry.name) + " SCREEN="
            + QByteArray::number(connection_->screenNumber()) + " BIN=" + quoted(entry.executable) + " APPLICATION_ID=" + quoted(entry.path));
        startupIds_.append(id);
    }
    auto failure = entries_->launch(entry.id, urls, id);
    if (failure) {
        // Nothing reports a failed open back to the user: the log is where it shows.
        static const Logger log(QStringLiteral("Launch"));
        log.error(QStringLiteral("Could not launch %1: %2").arg(entry.id, *failure));
        // A program that never started cannot end its notification.
        if (!id.isEmpty())
            broadcastStartupMessage("remove: ID=\"" + id + "\"");
    }
    return failure;
}

void X11Desktop::broadcastStartupMessage(const QByteArray& message)
{
    xcb_connection_t* c = connection_->get();
    if (!messageWindow_) {
        // Messages name a window of the sender's own.
        messageWindow_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, messageWindow_, connection_->root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    const QByteArray text = message + '\0';
    const xcb_atom_t begin = connection_->atom("_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = connection_->atom("_NET_STARTUP_INFO");
    // The message travels in chunks of 20 bytes, the first under its own type.
    for (qsizetype offset = 0; offset < text.size(); offset += 20) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = messageWindow_;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, text.constData() + offset, static_cast<std::size_t>(std::min<qsizetype>(20, text.size() - offset)));
        xcb_send_event(c, 0, connection_->root(), XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

void X11Desktop::flush()
{
    xcb_flush(connection_->get());
    // Replies read meanwhile may have queued events of a connection of our own.
    if (connection_->ownsConnection() && RunLoop::isInstalled()) {
        std::weak_ptr<X11Desktop> weak = weak_from_this();
        postToMain([weak] {
            if (auto self = weak.lock())
                self->processEvents();
        });
    }
}

} // namespace palvo

#include "platform/linux/x11/X11Desktop.h"

#include "foundation/RunLoop.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace palvo {

namespace {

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
        || atom == markAtom_ || atom == ewmh_._NET_FRAME_EXTENTS || atom == ewmh_._NET_WM_STRUT_PARTIAL || atom == ewmh_._NET_WM_STRUT;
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

// A window the window manager lists can be gone already: the manager has not yet seen it
// go. Usually its list follows within milliseconds, and that change refreshes. But the
// server hands a new client the ids of one that left, and a manager that takes a new
// window for the gone one it still lists leaves its list as it was: nothing announces the
// new window, which nobody has asked for events of. While the list names windows that
// cannot be followed, they are tried again a few times, further apart each time.
void X11Desktop::recheckMissingWindows()
{
    bool missing = false;
    for (xcb_window_t id : stacking_)
        missing = missing || !followed_.contains(id);
    if (!missing) {
        missingRecheck_.cancel();
        missingRechecks_ = 0;
        return;
    }
    if (missingRecheck_.isActive() || missingRechecks_ >= kMissingRechecks || !RunLoop::isInstalled())
        return;
    const double delay = 0.25 * (1 << missingRechecks_++);
    std::weak_ptr<X11Desktop> weak = weak_from_this();
    missingRecheck_ = RunLoop::main().schedule(delay, [weak] {
        if (auto self = weak.lock()) {
            self->missingRecheck_ = {};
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
    // Every refresh tries the listed windows not yet followed again: see
    // recheckMissingWindows().
    QList<xcb_window_t> fresh;
    for (xcb_window_t id : stacking_)
        if (!followed_.contains(id))
            fresh.append(id);
    // Select first, then read: a change between the two is not lost.
    followWindows(fresh);
    for (xcb_window_t id : fresh)
        toRead.insert(id);
    recheckMissingWindows();
    if (listChanged) {
        const QSet<xcb_window_t> listed(stacking_.begin(), stacking_.end());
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
    // What other panels and docks keep free decides each monitor's usable area.
    QList<WindowStrut> struts;
    for (xcb_window_t id : std::as_const(stacking_))
        if (const X11Window* w = window(id); w && w->strut && w->pid != ownPid_ && isOnScreen(*w))
            struts.append(*w->strut);
    if (struts != othersStruts_) {
        othersStruts_ = struts;
        if (notify) {
            const auto observers = strutObservers_; // a handler may add or cancel observers
            for (const auto& observer : observers)
                if (*observer)
                    (*observer)();
        }
    }
    flush();
}

Cancellable X11Desktop::observeStruts(std::function<void()> handler)
{
    auto entry = std::make_shared<std::function<void()>>(std::move(handler));
    strutObservers_.push_back(entry);
    std::weak_ptr<X11Desktop> weak = weak_from_this();
    return Cancellable([weak, entry] {
        *entry = nullptr;
        if (auto self = weak.lock())
            std::erase(self->strutObservers_, entry);
    });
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

} // namespace palvo

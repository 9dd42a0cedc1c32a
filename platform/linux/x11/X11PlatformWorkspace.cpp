// The workspace over the user's X11 session: its running applications, launches and
// activations, and the desktop entries' icons.

#include "platform/linux/x11/X11Desktop.h"

#include "platform/linux/x11/X11PlatformAdapters.h"

#include "foundation/RunLoop.h"
#include "platform/DesktopIcons.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace palvo {

using x11_platform::kBadgeSourcePid;
using x11_platform::kSystemDockIdentifier;

namespace {

// The workspace's icons are made at the largest size a tile draws them.
constexpr int kIconSize = 256;

PlatformError notFound()
{
    return PlatformError { QStringLiteral("NSCocoaErrorDomain"), 260, QStringLiteral("The application can’t be opened because it can’t be found.") };
}

// The process is this user's own (its /proc entry belongs to this user).
bool isOwnUsersProcess(std::int32_t pid)
{
    struct stat info {};
    if (::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &info) != 0)
        return false;
    return info.st_uid == ::getuid();
}

// WM_CLIENT_MACHINE may carry the full domain name where the host name is short.
bool sameMachine(const QString& clientMachine, const QString& hostName)
{
    const auto shortName = [](const QString& name) { return name.section(QLatin1Char('.'), 0, 0); };
    return !clientMachine.isEmpty() && shortName(clientMachine).compare(shortName(hostName), Qt::CaseInsensitive) == 0;
}

// --- Workspace --------------------------------------------------------------------------------

class X11Workspace final : public Workspace {
public:
    X11Workspace(std::shared_ptr<X11Desktop> desktop, std::shared_ptr<DesktopIcons> icons)
        : d_(std::move(desktop))
        , icons_(std::move(icons))
    {
    }

    std::optional<QString> mainBundleIdentifier() const override { return d_->mainBundleIdentifier(); }
    std::int32_t currentProcessIdentifier() const override { return d_->ownPid(); }

    QList<RunningApplication> runningApplications() const override
    {
        QList<RunningApplication> result;
        for (const auto& application : d_->applications())
            result.append(d_->runningApplication(application));
        return result;
    }

    QList<RunningApplication> runningApplications(const QString& bundleIdentifier) const override
    {
        if (bundleIdentifier == kSystemDockIdentifier)
            return { badgeSource() };
        QList<RunningApplication> result;
        for (const auto& application : d_->applications())
            if (application.identifier == bundleIdentifier)
                result.append(d_->runningApplication(application));
        return result;
    }

    std::optional<RunningApplication> runningApplication(std::int32_t pid) const override
    {
        if (pid == kBadgeSourcePid)
            return badgeSource();
        if (const auto* application = d_->application(pid))
            return d_->runningApplication(*application);
        return std::nullopt;
    }

    std::optional<RunningApplication> frontmostApplication() const override
    {
        const X11Window* active = d_->window(d_->activeWindow());
        return active ? runningApplication(active->pid) : std::nullopt;
    }

    bool activate(std::int32_t pid, unsigned options) override
    {
        const auto* application = d_->application(pid);
        if (!application || application->windows.isEmpty())
            return false;
        if (application->hidden)
            unhide(pid);
        const QList<xcb_window_t> windows = application->windows;
        if (options & activateAllWindows) {
            // Back to front, so the front window ends in front and focused.
            for (auto it = windows.crbegin(); it != windows.crend(); ++it)
                if (const auto* w = d_->window(*it); w && !w->isMinimized())
                    d_->activateWindow(*it);
            return true;
        }
        for (xcb_window_t id : windows) {
            if (const auto* w = d_->window(id); w && !w->isMinimized()) {
                d_->activateWindow(id);
                return true;
            }
        }
        d_->activateWindow(windows.first());
        return true;
    }

    bool hide(std::int32_t pid) override
    {
        const auto* application = d_->application(pid);
        if (!application)
            return false;
        // Windows the user minimized stay minimized and are not marked: unhide shows
        // exactly the windows hide took away.
        for (xcb_window_t id : application->windows) {
            const auto* w = d_->window(id);
            if (!w || w->iconic)
                continue;
            d_->setMarkedHidden(id, true);
            d_->minimizeWindow(id);
        }
        d_->flush();
        return true;
    }

    bool unhide(std::int32_t pid) override
    {
        const auto* application = d_->application(pid);
        if (!application)
            return false;
        std::optional<xcb_window_t> front;
        for (xcb_window_t id : application->windows) {
            const auto* w = d_->window(id);
            if (!w || !w->markedHidden)
                continue;
            d_->setMarkedHidden(id, false);
            d_->restoreWindow(id);
            if (!front)
                front = id;
        }
        // Window managers differ in how they take a map request of a minimized window;
        // every one shows the window it is asked to activate.
        if (front)
            d_->activateWindow(*front);
        d_->flush();
        return true;
    }

    bool terminate(std::int32_t pid) override
    {
        const auto* application = d_->application(pid);
        if (!application)
            return false;
        // An X application quits when its windows close (it may ask to save first).
        for (xcb_window_t id : application->windows)
            d_->closeWindow(id);
        return true;
    }

    bool forceTerminate(std::int32_t pid) override
    {
        const auto* application = d_->application(pid);
        if (!application || application->windows.isEmpty())
            return false;
        const auto* w = d_->window(application->windows.first());
        // A process identifier means something only on the machine the client runs on,
        // and only the user's own processes may be killed.
        if (w && !w->machine.isEmpty() && sameMachine(w->machine, d_->hostName()) && pid != d_->ownPid() && isOwnUsersProcess(pid))
            return ::kill(pid, SIGKILL) == 0;
        for (xcb_window_t id : application->windows)
            d_->killClient(id);
        return true;
    }

    std::optional<QUrl> urlForApplication(const QString& bundleIdentifier) const override
    {
        if (auto entry = d_->entryForIdentifier(bundleIdentifier))
            return QUrl::fromLocalFile(entry->path);
        return std::nullopt;
    }

    std::optional<QString> bundleIdentifierForBundle(const QUrl& bundleURL) const override
    {
        if (!bundleURL.isLocalFile())
            return std::nullopt;
        if (auto entry = d_->entries().byPath(bundleURL.toLocalFile()))
            return d_->identifierForEntry(entry->id);
        return std::nullopt;
    }

    QImage iconForFile(const QString& path) const override
    {
        // An application is its entry's picture, or the generic application's when the
        // theme has none of that name; any other path the picture of what it holds.
        if (auto entry = d_->entries().byPath(path)) {
            const QImage icon = icons_->namedIcon(entry->icon, kIconSize);
            return icon.isNull() ? icons_->genericApplicationIcon(kIconSize) : icon;
        }
        return icons_->fileIcon(path, kIconSize);
    }

    std::optional<QImage> iconForApplication(const QString& bundleIdentifier) const override
    {
        // The entry of that id draws its own picture, whichever identifier Palvo knows
        // it by otherwise.
        const auto entry = d_->entries().byId(bundleIdentifier);
        if (!entry)
            return std::nullopt;
        const QImage icon = icons_->namedIcon(entry->icon, kIconSize);
        return icon.isNull() ? icons_->genericApplicationIcon(kIconSize) : icon;
    }

    void openApplication(const QUrl& applicationURL, const OpenConfiguration& configuration, OpenApplicationCompletion completion) override
    {
        std::optional<RunningApplication> result;
        std::optional<PlatformError> error;
        const auto entry = applicationURL.isLocalFile() ? d_->entries().byPath(applicationURL.toLocalFile()) : std::nullopt;
        if (!entry) {
            error = notFound();
        } else {
            const QString identifier = d_->identifierForEntry(entry->id);
            const auto running = runningApplications(identifier);
            if (!running.isEmpty()) {
                if (configuration.activates)
                    activate(running.first().processIdentifier, activateNoOptions);
                result = running.first();
            } else if (auto failure = d_->launch(*entry, startingFiles(identifier))) {
                error = PlatformError { QStringLiteral("NSCocoaErrorDomain"), 256, *failure };
            } else {
                // The process shows in the running list once its first window maps.
                RunningApplication launched;
                launched.bundleIdentifier = identifier;
                launched.localizedName = entry->name;
                launched.bundleURL = applicationURL;
                launched.launchDate = RunLoop::main().wallClock();
                result = launched;
            }
        }
        if (completion)
            postToMain([completion, result, error] { completion(result, error); });
    }

    void openURLs(const QList<QUrl>& urls, const QUrl& applicationURL, const OpenConfiguration&, OpenURLsCompletion completion) override
    {
        std::optional<PlatformError> error;
        const auto entry = applicationURL.isLocalFile() ? d_->entries().byPath(applicationURL.toLocalFile()) : std::nullopt;
        if (!entry)
            error = notFound();
        else if (auto failure = d_->launch(*entry, urls))
            error = PlatformError { QStringLiteral("NSCocoaErrorDomain"), 256, *failure };
        if (completion)
            postToMain([completion, error] { completion(error); });
    }

    bool openURL(const QUrl& url) override
    {
        // A page of the system's settings opens this desktop's settings app, at its start:
        // the pages of one desktop's settings are not the other's.
        if (url.scheme() == QLatin1String("x-apple.systempreferences")) {
            const auto settings = d_->entries().settingsApp();
            return settings && !d_->launch(*settings, {}).has_value();
        }
        return !DesktopEntries::openWithDefault(url).has_value();
    }

    void activateFileViewerSelecting(const QList<QUrl>& urls) override
    {
        // The file manager opens the folders that hold the items.
        QList<QUrl> folders;
        for (const auto& url : urls) {
            if (!url.isLocalFile())
                continue;
            const QUrl folder = QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath());
            if (!folders.contains(folder))
                folders.append(folder);
        }
        if (folders.isEmpty())
            return;
        if (auto finder = d_->entryForIdentifier(QStringLiteral("com.apple.finder")))
            d_->launch(*finder, folders);
        else
            for (const auto& folder : folders)
                DesktopEntries::openWithDefault(folder);
    }

    Cancellable addObserver(WorkspaceNotification name, std::function<void(const WorkspaceEvent&)> handler) override
    {
        return d_->addWorkspaceObserver(name, std::move(handler));
    }

private:
    // What an application opened without files starts with: the file manager shows the
    // user's home folder, as a new window of it does (left to itself it would show the
    // folder Palvo runs in); every other application starts empty.
    static QList<QUrl> startingFiles(const QString& identifier)
    {
        if (identifier == QLatin1String("com.apple.finder"))
            return { QUrl::fromLocalFile(QDir::homePath()) };
        return {};
    }

    static RunningApplication badgeSource()
    {
        RunningApplication source;
        source.processIdentifier = kBadgeSourcePid;
        source.bundleIdentifier = kSystemDockIdentifier;
        source.activationPolicy = ActivationPolicy::prohibited;
        return source;
    }
    std::shared_ptr<X11Desktop> d_;
    std::shared_ptr<DesktopIcons> icons_;
};

} // namespace

namespace x11_platform {

std::shared_ptr<Workspace> makeWorkspace(std::shared_ptr<X11Desktop> desktop, std::shared_ptr<DesktopIcons> icons)
{
    return std::make_shared<X11Workspace>(std::move(desktop), std::move(icons));
}

} // namespace x11_platform

} // namespace palvo

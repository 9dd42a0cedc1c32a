// The platform interfaces over the user's X11 session: thin adapters that read the
// desktop's snapshot and send the window manager its requests.
#include "platform/linux/x11/X11Desktop.h"

#include "foundation/RunLoop.h"
#include "platform/DesktopIcons.h"
#include "platform/DockBadgeChanges.h"
#include "platform/NativeLibraries.h"
#include "platform/Platform.h"
#include "platform/PrivacyPermissions.h"
#include "platform/QtScreens.h"
#include "platform/ScreenCapture.h"
#include "platform/ScreenSpaceReservation.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/linux/FreedesktopThumbnails.h"
#include "platform/linux/LinuxDesktopIcons.h"
#include "platform/linux/LinuxDesktopNames.h"
#include "platform/linux/X11WindowLayering.h"
#include "platform/linux/x11/X11Struts.h"
#include "platform/linux/x11/XSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <QSysInfo>
#include <QWindow>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace palvo {

namespace {

// The launcher badges stand where the system Dock's own Accessibility tree would be: a
// process of the system Dock's identifier, which no real process can have, whose one
// list holds an item per badge (its label the count, its address the desktop entry).
const QString kSystemDockIdentifier = QStringLiteral("com.apple.dock");
constexpr std::int32_t kBadgeSourcePid = -100;
constexpr std::uint64_t kBadgeListToken = 1;
constexpr std::uint64_t kFirstBadgeItemToken = 2;

// The workspace's icons are made at the largest size a tile draws them.
constexpr int kIconSize = 256;

// Element tokens: a window's own id, or a button of it (the kind in the high word).
enum class ButtonKind : std::uint64_t { close = 1, zoom = 2, minimize = 3 };
constexpr std::uint64_t kButtonShift = 32;

AXElement buttonElement(std::int32_t pid, xcb_window_t window, ButtonKind kind)
{
    return AXElement(pid, (static_cast<std::uint64_t>(kind) << kButtonShift) | window);
}

xcb_window_t windowOfToken(std::uint64_t token) { return static_cast<xcb_window_t>(token & 0xffffffffULL); }
std::uint64_t buttonKindOfToken(std::uint64_t token) { return token >> kButtonShift; }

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

} // namespace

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

} // namespace palvo

namespace palvo {

// --- Accessibility ----------------------------------------------------------------------------

class X11Accessibility final : public Accessibility {
public:
    explicit X11Accessibility(std::shared_ptr<X11Desktop> desktop)
        : d_(std::move(desktop))
    {
    }

    bool isProcessTrusted() const override { return true; }
    void setMessagingTimeout(double) override {}
    AXElement applicationElement(std::int32_t pid) const override { return AXElement(pid, 0); }

    AXAttributeResult copyAttributeValue(const AXElement& element, const QString& attribute) const override
    {
        if (element.processIdentifier() == kBadgeSourcePid)
            return badgeAttribute(element.token(), attribute);
        const auto* application = d_->application(element.processIdentifier());
        if (!application)
            return { AXError::invalidUIElement, {} };
        if (element.token() == 0)
            return applicationAttribute(*application, attribute);
        const X11Window* w = windowOf(element);
        if (!w)
            return { AXError::invalidUIElement, {} };
        if (buttonKindOfToken(element.token()) != 0) {
            if (attribute == ax::kRole)
                return ok(ax::kRoleButton);
            return { AXError::attributeUnsupported, {} };
        }
        return windowAttribute(*application, *w, attribute);
    }

    AXAttributeResult copyAttributeValues(const AXElement& element, const QString& attribute, int index, int maxValues) const override
    {
        auto result = copyAttributeValue(element, attribute);
        if (!result.ok())
            return result;
        auto elements = ax::asElements(result.value);
        if (!elements)
            return { AXError::illegalArgument, {} };
        const auto from = std::clamp<qsizetype>(index, 0, elements->size());
        return { AXError::success, elements->mid(from, std::max(0, maxValues)) };
    }

    AXError setAttributeValue(const AXElement& element, const QString& attribute, const AXValue& value) override
    {
        const X11Window* w = windowOf(element);
        if (!w || buttonKindOfToken(element.token()) != 0)
            return AXError::invalidUIElement;
        const xcb_window_t id = w->id;
        if (attribute == ax::kMinimized) {
            const auto minimized = ax::asBoolean(value);
            if (!minimized)
                return AXError::illegalArgument;
            if (*minimized) {
                d_->minimizeWindow(id);
            } else {
                d_->setMarkedHidden(id, false);
                d_->restoreWindow(id);
            }
            return AXError::success;
        }
        if (attribute == ax::kPosition) {
            const auto point = ax::asPoint(value);
            if (!point)
                return AXError::illegalArgument;
            d_->moveResizeWindow(id, *point, std::nullopt);
            return AXError::success;
        }
        if (attribute == ax::kSize) {
            const auto size = ax::asSize(value);
            if (!size)
                return AXError::illegalArgument;
            d_->moveResizeWindow(id, std::nullopt, *size);
            return AXError::success;
        }
        if (attribute == ax::kMain || attribute == ax::kFocused || attribute == ax::kMainWindow) {
            if (ax::asBoolean(value).value_or(false))
                d_->activateWindow(id);
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }

    AXError performAction(const AXElement& element, const QString& action) override
    {
        const X11Window* w = windowOf(element);
        if (!w)
            return d_->application(element.processIdentifier()) ? AXError::actionUnsupported : AXError::invalidUIElement;
        const xcb_window_t id = w->id;
        switch (buttonKindOfToken(element.token())) {
        case 0:
            if (action == ax::kActionRaise) {
                d_->activateWindow(id);
                return AXError::success;
            }
            if (action == ax::kActionClose) {
                d_->closeWindow(id);
                return AXError::success;
            }
            return AXError::actionUnsupported;
        case static_cast<std::uint64_t>(ButtonKind::close):
            if (action != ax::kActionPress)
                return AXError::actionUnsupported;
            d_->closeWindow(id);
            return AXError::success;
        case static_cast<std::uint64_t>(ButtonKind::zoom):
            if (action != ax::kActionPress)
                return AXError::actionUnsupported;
            d_->toggleMaximized(id);
            return AXError::success;
        case static_cast<std::uint64_t>(ButtonKind::minimize):
            if (action != ax::kActionPress)
                return AXError::actionUnsupported;
            d_->minimizeWindow(id);
            return AXError::success;
        default:
            return AXError::invalidUIElement;
        }
    }

    std::optional<std::uint32_t> windowServerNumber(const AXElement& element) const override
    {
        const X11Window* w = windowOf(element);
        if (!w || buttonKindOfToken(element.token()) != 0)
            return std::nullopt;
        return w->id;
    }

    std::shared_ptr<AXObserver> createObserver(std::int32_t pid, AXObserverCallback callback) override
    {
        return d_->createObserver(pid, std::move(callback));
    }

private:
    static AXAttributeResult ok(AXValue value) { return { AXError::success, std::move(value) }; }

    // The entries with a badge that shows, in a stable order.
    QStringList badgedEntries() const
    {
        QStringList ids;
        for (auto it = d_->badges().entries().cbegin(); it != d_->badges().entries().cend(); ++it)
            if (d_->badges().badgeText(it.key()))
                ids.append(it.key());
        ids.sort();
        return ids;
    }

    AXAttributeResult badgeAttribute(std::uint64_t token, const QString& attribute) const
    {
        if (token == 0) {
            if (attribute == ax::kRole)
                return ok(ax::kRoleApplication);
            if (attribute == ax::kChildren)
                return ok(QList<AXElement> { AXElement(kBadgeSourcePid, kBadgeListToken) });
            return { AXError::attributeUnsupported, {} };
        }
        const QStringList ids = badgedEntries();
        if (token == kBadgeListToken) {
            if (attribute == ax::kRole)
                return ok(ax::kRoleList);
            if (attribute == ax::kChildren) {
                QList<AXElement> items;
                for (qsizetype i = 0; i < ids.size(); ++i)
                    items.append(AXElement(kBadgeSourcePid, kFirstBadgeItemToken + static_cast<std::uint64_t>(i)));
                return ok(items);
            }
            return { AXError::attributeUnsupported, {} };
        }
        const auto index = static_cast<qsizetype>(token - kFirstBadgeItemToken);
        if (token < kFirstBadgeItemToken || index >= ids.size())
            return { AXError::invalidUIElement, {} };
        const QString& id = ids.at(index);
        if (attribute == ax::kRole)
            return ok(ax::kRoleDockItem);
        if (attribute == ax::kStatusLabel)
            return ok(*d_->badges().badgeText(id));
        if (attribute == ax::kURL) {
            if (auto entry = d_->entries().byId(id))
                return ok(QUrl::fromLocalFile(entry->path));
            return { AXError::noValue, {} };
        }
        return { AXError::attributeUnsupported, {} };
    }

    // The window of a window or button element, while it is one of its application's windows.
    const X11Window* windowOf(const AXElement& element) const
    {
        if (element.token() == 0)
            return nullptr;
        const X11Window* w = d_->window(windowOfToken(element.token()));
        if (!w || w->pid != element.processIdentifier() || !w->isApplicationWindow())
            return nullptr;
        return w;
    }

    // The windows Accessibility lists: those Palvo hid are hidden with their application.
    QList<AXElement> listedWindows(const X11Application& application) const
    {
        QList<AXElement> result;
        for (xcb_window_t id : application.windows)
            if (const auto* w = d_->window(id); w && !w->markedHidden)
                result.append(AXElement(application.pid, id));
        return result;
    }

    std::optional<AXElement> focusedWindow(const X11Application& application) const
    {
        const X11Window* active = d_->window(d_->activeWindow());
        if (active && active->pid == application.pid && active->isApplicationWindow())
            return AXElement(application.pid, active->id);
        for (xcb_window_t id : application.windows)
            if (const auto* w = d_->window(id); w && !w->iconic)
                return AXElement(application.pid, id);
        return std::nullopt;
    }

    AXAttributeResult applicationAttribute(const X11Application& application, const QString& attribute) const
    {
        if (attribute == ax::kRole)
            return ok(ax::kRoleApplication);
        if (attribute == ax::kTitle)
            return ok(application.name);
        if (attribute == ax::kWindows || attribute == ax::kChildren)
            return ok(listedWindows(application));
        if (attribute == ax::kFocusedWindow || attribute == ax::kMainWindow) {
            if (auto focused = focusedWindow(application))
                return ok(*focused);
            return { AXError::noValue, {} };
        }
        return { AXError::attributeUnsupported, {} };
    }

    AXAttributeResult windowAttribute(const X11Application& application, const X11Window& w, const QString& attribute) const
    {
        if (attribute == ax::kRole)
            return ok(ax::kRoleWindow);
        if (attribute == ax::kSubrole)
            return ok(w.kind == X11Window::Kind::dialog ? ax::kSubroleDialog
                    : w.kind == X11Window::Kind::utility ? ax::kSubroleFloatingWindow
                                                         : ax::kSubroleStandardWindow);
        if (attribute == ax::kTitle)
            return ok(w.title);
        if (attribute == ax::kMinimized)
            return ok(w.isMinimized());
        if (attribute == ax::kWindowNumber)
            return ok(static_cast<std::int64_t>(w.id));
        if (attribute == ax::kPosition)
            return ok(w.frame.origin);
        if (attribute == ax::kSize)
            return ok(w.frame.size);
        if (attribute == ax::kMain || attribute == ax::kFocused) {
            const auto focused = focusedWindow(application);
            return ok(focused && focused->token() == w.id);
        }
        if (attribute == ax::kCloseButton)
            return ok(buttonElement(application.pid, w.id, ButtonKind::close));
        if (attribute == ax::kZoomButton)
            return ok(buttonElement(application.pid, w.id, ButtonKind::zoom));
        if (attribute == ax::kMinimizeButton)
            return ok(buttonElement(application.pid, w.id, ButtonKind::minimize));
        return { AXError::attributeUnsupported, {} };
    }

    std::shared_ptr<X11Desktop> d_;
};

// --- Window server, process manager, screen capture -----------------------------------------

namespace {

constexpr int kDockLayer = 20;
constexpr int kFloatingLayer = 3;
constexpr int kDesktopLayer = -2147483623;

int layerOf(const X11Window& w)
{
    switch (w.kind) {
    case X11Window::Kind::dock:
        return kDockLayer;
    case X11Window::Kind::desktop:
        return kDesktopLayer;
    default:
        return w.above ? kFloatingLayer : 0;
    }
}

// The window's own pixels, read from the window itself (GetImage on the window, not on
// the root): under a compositor a redirected window gives its whole content even where
// other windows cover it. An unmapped (minimized) window cannot be read and gives a null
// image, as do visuals other than 24 or 32 bits in 32-bit pixels of this byte order.
QImage grabWindow(xcb_connection_t* connection, xcb_window_t id)
{
    if (!connection)
        return {};
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return {};
    const int width = geometry->width;
    const int height = geometry->height;
    const int depth = geometry->depth;
    std::free(geometry);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool littleEndianHost = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const bool serverMatches = setup && (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == littleEndianHost;
    if (width <= 0 || height <= 0 || (depth != 24 && depth != 32) || !serverMatches)
        return {};
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u), &error);
    std::free(error);
    if (!reply)
        return {};
    QImage image;
    const int length = xcb_get_image_data_length(reply);
    if (length >= width * height * 4) {
        const QImage view(xcb_get_image_data(reply), width, height, width * 4, depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        image = view.copy();
        // A 24-bit visual leaves the fourth byte undefined (usually 0); Qt's RGB32 wants
        // it opaque, or painting the picture draws it transparent.
        if (depth == 24) {
            for (int y = 0; y < height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < width; ++x)
                    line[x] |= 0xff000000u;
            }
        }
    }
    std::free(reply);
    return image;
}

} // namespace

class X11WindowServer final : public WindowServer, public ProcessManager {
public:
    explicit X11WindowServer(std::shared_ptr<X11Desktop> desktop)
        : d_(std::move(desktop))
    {
    }

    QList<WindowInfo> windowList(unsigned options, std::uint32_t relativeToWindow) const override
    {
        // The stacking list runs bottom to top; the window list front to back.
        QList<const X11Window*> ordered;
        const auto& stacking = d_->stacking();
        for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
            if (const auto* w = d_->window(*it))
                ordered.append(w);
        if (options & windowListIncludingWindow && !(options & (windowListOnScreenAboveWindow | windowListOnScreenBelowWindow))) {
            for (const auto* w : ordered)
                if (w->id == relativeToWindow)
                    return { info(*w) };
            return {};
        }
        const qsizetype relative = [&] {
            for (qsizetype i = 0; i < ordered.size(); ++i)
                if (ordered.at(i)->id == relativeToWindow)
                    return i;
            return qsizetype(-1);
        }();
        QList<WindowInfo> result;
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            const X11Window& w = *ordered.at(i);
            if ((options & windowListExcludeDesktopElements) && w.kind == X11Window::Kind::desktop)
                continue;
            const bool onScreen = d_->isOnScreen(w);
            if ((options & (windowListOnScreenOnly | windowListOnScreenAboveWindow | windowListOnScreenBelowWindow)) && !onScreen)
                continue;
            if (relative >= 0) {
                const bool self = i == relative;
                if (self && !(options & windowListIncludingWindow))
                    continue;
                if (!self && (options & windowListOnScreenAboveWindow) && i > relative)
                    continue;
                if (!self && (options & windowListOnScreenBelowWindow) && i < relative)
                    continue;
            }
            result.append(info(w));
        }
        return result;
    }

    QImage windowImage(const Rect&, unsigned listOptions, std::uint32_t windowID, unsigned) const override
    {
        if (!(listOptions & windowListIncludingWindow) || !d_->window(windowID))
            return {};
        return grabWindow(d_->connection().get(), windowID);
    }

    // Window-server calls that take a process serial number have no counterpart here.
    std::optional<ProcessSerialNumber> processForPID(std::int32_t) const override { return std::nullopt; }

private:
    WindowInfo info(const X11Window& w) const
    {
        WindowInfo result;
        if (w.pid > 0) {
            result.ownerPID = w.pid;
            if (const auto* application = d_->application(w.pid))
                result.ownerName = application->name;
        }
        result.name = w.title;
        result.number = w.id;
        result.bounds = WindowBoundsEntry { w.frame.x(), w.frame.y(), w.frame.width(), w.frame.height() };
        result.layer = layerOf(w);
        result.isOnScreen = d_->isOnScreen(w);
        result.alpha = 1.0;
        result.decoratedBounds = WindowBoundsEntry { w.outerFrame.x(), w.outerFrame.y(), w.outerFrame.width(), w.outerFrame.height() };
        result.maximizedByWindowManager = w.maximizedHorizontally && w.maximizedVertically;
        result.fullScreenByWindowManager = w.fullScreen;
        return result;
    }
    std::shared_ptr<X11Desktop> d_;
};

class X11ScreenCapture final : public ScreenCapture {
public:
    explicit X11ScreenCapture(std::shared_ptr<X11Desktop> desktop)
        : d_(std::move(desktop))
    {
    }

    void shareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly, ContentCompletion completion) override
    {
        ShareableContent content;
        for (const auto& application : d_->applications())
            content.applications.append(ShareableApplication { application.pid, application.identifier, application.name });
        const auto& stacking = d_->stacking();
        for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
            const X11Window* w = d_->window(*it);
            if (!w || (excludingDesktopWindows && w->kind == X11Window::Kind::desktop) || (onScreenWindowsOnly && !d_->isOnScreen(*w)))
                continue;
            ShareableWindow window;
            window.windowID = w->id;
            window.frame = w->frame;
            window.title = w->title;
            if (const auto* application = d_->application(w->pid))
                window.owningApplication = ShareableApplication { application->pid, application->identifier, application->name };
            window.windowLayer = layerOf(*w);
            window.isOnScreen = d_->isOnScreen(*w);
            content.windows.append(window);
        }
        postToMain([completion = std::move(completion), content] { completion(content, std::nullopt); });
    }

    void captureImage(const ShareableWindow& window, const ScreenshotConfiguration& configuration, ImageCompletion completion) override
    {
        QImage image;
        std::optional<PlatformError> error;
        if (!d_->window(window.windowID)) {
            error = PlatformError { QStringLiteral("com.apple.ScreenCaptureKit.SCStreamErrorDomain"), -3815, QStringLiteral("The window could not be found.") };
        } else {
            image = grabWindow(d_->connection().get(), window.windowID);
            if (!image.isNull() && configuration.width > 0 && configuration.height > 0)
                image = image.scaled(configuration.width, configuration.height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            if (image.isNull())
                error = PlatformError { QStringLiteral("com.apple.ScreenCaptureKit.SCStreamErrorDomain"), -3801, QStringLiteral("The window could not be captured.") };
        }
        postToMain([completion = std::move(completion), image, error] { completion(image, error); });
    }

private:
    std::shared_ptr<X11Desktop> d_;
};

// The system's private libraries do not exist here; callers take their other path.
class NoNativeLibraries final : public NativeLibraries {
public:
    std::shared_ptr<NativeLibrary> open(const QString&) override { return nullptr; }
};

// --- Screens, Spaces, permissions ---------------------------------------------------------------

// The struts of Palvo's own windows. The work area the window manager announces leaves
// them out; the screens Palvo reads give them back (see `visibleFrameWithOwnBand`).
class X11ScreenSpaceReservation final : public ScreenSpaceReservation {
public:
    explicit X11ScreenSpaceReservation(std::shared_ptr<X11Desktop> desktop)
        : d_(std::move(desktop))
    {
    }

    bool isHonoured() const override { return d_->honoursStruts(); }

    void reserve(QWindow& window, ReservedScreenEdge edge, const Rect& band) override
    {
        if (!window.handle())
            return;
        const auto existing = reserved_.constFind(&window);
        if (existing != reserved_.constEnd() && existing->edge == edge && existing->band == band)
            return;
        QScreen* primary = QGuiApplication::primaryScreen();
        if (!primary)
            return;
        if (!reserved_.contains(&window))
            QObject::connect(&window, &QObject::destroyed, &context_, [this, key = &window] { reserved_.remove(key); });
        reserved_.insert(&window, Reservation { edge, band });
        const QRect root = primary->virtualGeometry();
        const Rect inRoot = band.flipped(primary->geometry().height());
        d_->setStrut(static_cast<xcb_window_t>(window.winId()), strutForBand(edge, inRoot, root.x() + root.width(), root.y() + root.height()));
    }

    void release(QWindow& window) override
    {
        if (!reserved_.remove(&window) || !window.handle())
            return;
        d_->setStrut(static_cast<xcb_window_t>(window.winId()), std::nullopt);
    }

    // The bands reserved now, in the screen space.
    QList<Rect> bands() const
    {
        QList<Rect> result;
        for (const Reservation& r : reserved_)
            result.append(r.band);
        return result;
    }

private:
    struct Reservation {
        ReservedScreenEdge edge;
        Rect band;
    };
    std::shared_ptr<X11Desktop> d_;
    QObject context_; // ends the windows' connections with the reservations
    QHash<QWindow*, Reservation> reserved_;
};

class X11Screens final : public Screens, public Spaces {
public:
    X11Screens(std::shared_ptr<X11Desktop> desktop, std::shared_ptr<X11ScreenSpaceReservation> reservation)
        : d_(std::move(desktop))
        , reservation_(std::move(reservation))
    {
    }

    QList<Screen> screens() const override
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return {};
        const QList<QScreen*> all = QGuiApplication::screens();
        if (all.isEmpty())
            return {};
        // The primary screen comes first: it defines the flip between the spaces.
        QList<QScreen*> ordered = all;
        if (QScreen* primary = QGuiApplication::primaryScreen(); primary && ordered.first() != primary) {
            ordered.removeOne(primary);
            ordered.prepend(primary);
        }
        QList<Screen> result = screensFromQt(ordered);
        for (const Rect& band : reservation_->bands())
            for (Screen& screen : result)
                screen.visibleFrame = visibleFrameWithOwnBand(screen.frame, screen.visibleFrame, band);
        return result;
    }

    std::optional<Screen> mainScreen() const override
    {
        const auto all = screens();
        if (all.isEmpty())
            return std::nullopt;
        return all.first();
    }

    Cancellable observeScreenParameters(std::function<void()> handler) override
    {
        auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!application)
            return {};
        auto shared = std::make_shared<std::function<void()>>(std::move(handler));
        auto context = std::make_shared<QObject>();
        auto notify = [weak = std::weak_ptr<std::function<void()>>(shared)] {
            if (auto h = weak.lock())
                (*h)();
        };
        auto watch = [context, notify](QScreen* screen) {
            QObject::connect(screen, &QScreen::geometryChanged, context.get(), notify);
            QObject::connect(screen, &QScreen::availableGeometryChanged, context.get(), notify);
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        QObject::connect(application, &QGuiApplication::screenAdded, context.get(), [watch, notify](QScreen* screen) {
            watch(screen);
            notify();
        });
        QObject::connect(application, &QGuiApplication::screenRemoved, context.get(), notify);
        QObject::connect(application, &QGuiApplication::primaryScreenChanged, context.get(), notify);
        return Cancellable([shared, context]() mutable { context.reset(); shared.reset(); });
    }

    QList<std::uint64_t> spaceIdentifiers() const override
    {
        QList<std::uint64_t> result;
        for (std::uint32_t i = 0; i < d_->numberOfDesktops(); ++i)
            result.append(i + 1);
        return result;
    }
    std::uint64_t activeSpaceIdentifier() const override { return std::uint64_t(d_->currentDesktop()) + 1; }

private:
    std::shared_ptr<X11Desktop> d_;
    std::shared_ptr<X11ScreenSpaceReservation> reservation_;
};

// Nothing on this desktop asks the user's leave for what Palvo does.
class GrantedPermissions final : public PrivacyPermissions {
public:
    PermissionStatus status(Permission) const override { return PermissionStatus::granted; }
    bool asksUser(Permission) const override { return false; }
    Cancellable observeChanges(std::function<void()>) override { return {}; }
};

// Applications announce their badges on the session bus; the badges are read again at
// each announcement.
class X11DockBadgeChanges final : public DockBadgeChanges {
public:
    explicit X11DockBadgeChanges(std::weak_ptr<X11Desktop> desktop) : desktop_(std::move(desktop)) {}

    Cancellable observe(std::function<void()> changed) override
    {
        auto desktop = desktop_.lock();
        if (!desktop)
            return {};
        const QMetaObject::Connection connection = QObject::connect(&desktop->badges(), &LauncherBadges::changed, &desktop->badges(), std::move(changed));
        return Cancellable([connection] { QObject::disconnect(connection); });
    }

private:
    std::weak_ptr<X11Desktop> desktop_;
};

void X11Desktop::install()
{
    auto self = shared_from_this();
    // The pictures of the user's icon theme, the one the session's applications draw with;
    // Qt's own icons (the menus' symbols) come from the same theme.
    const auto folders = FreedesktopIconTheme::sessionFolders();
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    const QString theme = LinuxDesktopIcons::userThemeName(XSettings::readString(*connection_, "Net/IconThemeName").value_or(QString()),
        gui ? QIcon::themeName() : QString(), folders);
    if (gui && QIcon::themeName() != theme)
        QIcon::setThemeName(theme);
    auto icons = std::make_shared<LinuxDesktopIcons>(theme, folders, FreedesktopThumbnails::cacheFolder());
    // A theme spreads its pictures over dozens of folders: they are read in the
    // background now, not while the dock draws its first tiles.
    RunLoop::main().runInBackground(QStringLiteral("verinalt.Palvo.IconTheme"), [icons] { icons->theme().readFolders(); });
    Platform::install<DesktopIcons>(icons);
    Platform::install<Workspace>(std::make_shared<X11Workspace>(self, icons));
    Platform::install<Accessibility>(std::make_shared<X11Accessibility>(self));
    auto windowServer = std::make_shared<X11WindowServer>(self);
    Platform::install<WindowServer>(windowServer);
    Platform::install<ProcessManager>(windowServer);
    Platform::install<ScreenCapture>(std::make_shared<X11ScreenCapture>(self));
    Platform::install<NativeLibraries>(std::make_shared<NoNativeLibraries>());
    auto reservation = std::make_shared<X11ScreenSpaceReservation>(self);
    Platform::install<ScreenSpaceReservation>(reservation);
    auto screens = std::make_shared<X11Screens>(self, reservation);
    Platform::install<Screens>(screens);
    Platform::install<Spaces>(screens);
    Platform::install<PrivacyPermissions>(std::make_shared<GrantedPermissions>());
    // Full-screen windows of the session's applications stand above the window manager's
    // panels: the dock leaves its layers to be revealed over them.
    if (gui && QGuiApplication::platformName() == QLatin1String("xcb"))
        Platform::install<WindowLayering>(std::make_shared<X11WindowLayering>());
    Platform::install<DockBadgeChanges>(std::make_shared<X11DockBadgeChanges>(self));
    // Read at each use: the default file manager and the installed programs may change.
    std::weak_ptr<X11Desktop> weak = self;
    Platform::install<DesktopNames>(std::make_shared<LinuxDesktopNames>(LinuxDesktopNames::Source {
        [weak] {
            auto desktop = weak.lock();
            const auto entry = desktop ? desktop->entryForIdentifier(QStringLiteral("com.apple.finder")) : std::nullopt;
            return entry ? entry->name : QString();
        },
        [weak]() -> std::optional<QString> {
            auto desktop = weak.lock();
            const auto entry = desktop ? desktop->entries().settingsApp() : std::nullopt;
            return entry ? std::optional<QString>(entry->name) : std::nullopt;
        } }));
}

} // namespace palvo

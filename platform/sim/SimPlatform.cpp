// The platform interfaces of the simulated desktop: thin adapters that forward to the
// world, record what Palvo asked and answer as the system would.
#include "platform/sim/SimDesktop.h"

#include "foundation/RunLoop.h"
#include "platform/DesktopNames.h"
#include "platform/GenericIcons.h"
#include "platform/NativeLibraries.h"
#include "platform/Platform.h"
#include "platform/RegisteringAXObserver.h"
#include "platform/SystemDockControl.h"
#include "platform/sim/SimTrash.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QThread>

#include <algorithm>

namespace palvo {

namespace {

// Workspace icons are drawn at the largest size a tile shows them.
constexpr int kIconSize = 256;

// Adds an observer to one of the desktop's lists. The token marks it inactive at once (a
// notification already on its way skips it) and takes it off the list.
template <class Observer>
Cancellable registerObserver(const std::shared_ptr<SimDesktop>& desktop, std::vector<std::shared_ptr<Observer>> SimDesktop::*observers,
    Observer observer)
{
    // The list and the token's closure share one entry, so the active flag stays reachable through
    // both, even when the vector moves its elements or the entry has left the list.
    auto entry = std::make_shared<Observer>(std::move(observer));
    ((*desktop).*observers).push_back(entry);
    // The token may be kept longer than the desktop. A strong reference here would let a forgotten
    // token keep the whole desktop alive.
    std::weak_ptr<SimDesktop> weak = desktop;
    return Cancellable([weak, observers, entry] {
        // The flag is cleared before the desktop is looked up, so cancelling takes effect even
        // when the desktop is gone and there is no list left to erase from.
        entry->active = false;
        if (auto self = weak.lock())
            std::erase((*self).*observers, entry);
    });
}

// The Qt icon theme's picture of a file's type. Icons need the GUI application and its
// thread; elsewhere, or when the theme has no such icon, there is none.
std::optional<QImage> themeIconForFile(const QString& path, bool isDirectory, int size)
{
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication, so a process without a GUI ends here. QPixmap, used further down, belongs
    // to the GUI thread.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return std::nullopt;
    // A plain file's type from its name and content; anything else (a named pipe, whose
    // reading would wait for a writer) from its name.
    const QFileInfo info(path);
    const QMimeType type = info.isFile() || info.isDir() ? QMimeDatabase().mimeTypeForFile(info)
                                                          : QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // The names run from the most to the least specific, and the first that yields a picture wins.
    // For a plain text file that is "text-plain", then "text-x-generic"; a directory tries
    // "folder" before either.
    QStringList names;
    if (isDirectory)
        names.append(QStringLiteral("folder"));
    names.append(type.iconName());
    names.append(type.genericIconName());
    for (const auto& name : names) {
        if (name.isEmpty())
            continue;
        const QIcon icon = QIcon::fromTheme(name);
        if (icon.isNull())
            continue;
        // The ratio of 1.0 makes the size count in pixels whatever the screen's scale. QIcon may
        // return a smaller pixmap than asked for, or an empty one, in which case the next name is
        // tried.
        QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
        if (!image.isNull())
            return image;
    }
    return std::nullopt;
}

} // namespace

// --- Accessibility observers --------------------------------------------------------

class SimObserver final : public RegisteringAXObserver, public std::enable_shared_from_this<SimObserver> {
public:
    // Observer and desktop hold each other weakly: the desktop lists observers as weak pointers,
    // and the strong reference is the one createObserver returns. Dropping that ends the observer
    // without telling the desktop.
    SimObserver(std::weak_ptr<SimDesktop> desktop, std::int32_t pid, AXObserverCallback callback)
        : RegisteringAXObserver(pid, std::move(callback))
        , desktop_(std::move(desktop))
    {
    }

protected:
    // The desktop's own element check decides, the same one windowServerNumber uses. With the
    // desktop gone, registering fails as a general failure.
    AXError checkRegistration(const AXElement& element) const override
    {
        auto desktop = desktop_.lock();
        if (!desktop)
            return AXError::failure;
        return desktop->checkElement(element);
    }

private:
    std::weak_ptr<SimDesktop> desktop_;
};

// Notifications are posted to the main run loop, not delivered inside the change that caused them.
// Observers are matched at delivery, so one created in between can still receive the notification,
// and one released in between does not.
void SimDesktop::postAccessibility(std::int32_t pid, const AXElement& element, const QString& notification)
{
    // Without a run loop there is nothing to post to, so the notification is dropped and not kept
    // for later.
    if (!RunLoop::isInstalled())
        return;
    std::weak_ptr<SimDesktop> weak = weak_from_this();
    postToMain([weak, pid, element, notification] {
        auto self = weak.lock();
        if (!self)
            return;
        // The strong references are collected before the first callback runs. A callback may
        // create an observer, which erases from and appends to axObservers_ and would break a loop
        // over that list; the copies also keep an observer alive while it is being called.
        std::vector<std::shared_ptr<SimObserver>> targets;
        for (const auto& candidate : self->axObservers_)
            if (auto observer = candidate.lock(); observer && observer->processIdentifier() == pid)
                targets.push_back(observer);
        // Whether an observer wants the notification is asked just before its delivery, not while
        // collecting, so changes made by an earlier callback in this loop count.
        for (const auto& observer : targets)
            if (observer->wants(element, notification))
                observer->deliver(element, notification);
    });
}

// --- Workspace ---------------------------------------------------------------------

class SimWorkspace final : public Workspace {
public:
    explicit SimWorkspace(std::shared_ptr<SimDesktop> desktop)
        : d_(std::move(desktop))
    {
    }

    std::optional<QString> mainBundleIdentifier() const override { return d_->mainBundleIdentifier_; }
    std::int32_t currentProcessIdentifier() const override { return d_->ownPid_; }

    QList<RunningApplication> runningApplications() const override
    {
        QList<RunningApplication> result;
        result.reserve(static_cast<qsizetype>(d_->processes_.size()));
        for (const auto& p : d_->processes_)
            result.append(d_->runningApplication(p));
        return result;
    }

    QList<RunningApplication> runningApplications(const QString& bundleIdentifier) const override
    {
        QList<RunningApplication> result;
        for (const auto& p : d_->processes_)
            if (p.app.bundleIdentifier == bundleIdentifier)
                result.append(d_->runningApplication(p));
        return result;
    }

    std::optional<RunningApplication> runningApplication(std::int32_t pid) const override
    {
        if (const auto* p = d_->process(pid))
            return d_->runningApplication(*p);
        return std::nullopt;
    }

    std::optional<RunningApplication> frontmostApplication() const override
    {
        // Only a process identifier is remembered as frontmost. It is looked up again here, so an
        // identifier whose process has gone gives nullopt, not stale data.
        if (d_->frontmost_)
            return runningApplication(*d_->frontmost_);
        return std::nullopt;
    }

    // The request is recorded before it is carried out, so it appears in the log even when the
    // desktop refuses it. The options are only recorded; they are not passed on and do not change
    // the result.
    bool activate(std::int32_t pid, unsigned options) override
    {
        d_->request(QStringLiteral("activate %1 options=%2").arg(d_->describe(pid)).arg(options));
        return d_->activate(pid);
    }
    bool hide(std::int32_t pid) override
    {
        d_->request(QStringLiteral("hide %1").arg(d_->describe(pid)));
        return d_->hide(pid);
    }
    bool unhide(std::int32_t pid) override
    {
        d_->request(QStringLiteral("unhide %1").arg(d_->describe(pid)));
        return d_->unhide(pid);
    }
    bool terminate(std::int32_t pid) override
    {
        // The description is made first, while the process can still be looked up; after terminate
        // it may be gone. The second argument, false here, is what separates this call from
        // forceTerminate.
        d_->request(QStringLiteral("terminate %1").arg(d_->describe(pid)));
        return d_->terminate(pid, false);
    }
    bool forceTerminate(std::int32_t pid) override
    {
        d_->request(QStringLiteral("forceTerminate %1").arg(d_->describe(pid)));
        return d_->terminate(pid, true);
    }

    std::optional<QUrl> urlForApplication(const QString& bundleIdentifier) const override
    {
        if (auto app = d_->installedApplication(bundleIdentifier))
            return app->bundleURL;
        return std::nullopt;
    }

    std::optional<QString> bundleIdentifierForBundle(const QUrl& bundleURL) const override
    {
        if (auto app = d_->installedByURL(bundleURL))
            return app->bundleIdentifier;
        return std::nullopt;
    }

    // The sources are tried in order: the simulated desktop's installed applications, then the
    // real disk with Qt's icon theme, then a generic drawing. The applications come first because
    // their icons are rendered from the desktop's own data, not read from a file.
    QImage iconForFile(const QString& path) const override
    {
        // Drawn anew at each call, as the system draws its icons outside the process: the
        // icon cache keeps what the views ask for and lets it go when they hold their own.
        if (auto app = d_->installedByURL(QUrl::fromLocalFile(path)))
            return SimDesktop::renderIcon(app->icon, kIconSize);
        // A file on the disk shows the picture of its type in Qt's icon theme, when the
        // theme has one.
        const QFileInfo info(path);
        if (info.exists())
            if (auto themed = themeIconForFile(path, info.isDir(), kIconSize))
                return *themed;
        // A trailing slash marks a folder even when nothing exists at the path, where isDir()
        // would answer false: "/Volumes/Gone/" is drawn as a folder, "/Volumes/Gone" as a file.
        return GenericIcons::fileSystemItem(path.endsWith(QLatin1Char('/')) || info.isDir(), kIconSize);
    }

    // The desktop changes within this call, and the outcome is stored in result and error for the
    // completion. A caller that passes no completion still gets the application opened.
    void openApplication(const QUrl& applicationURL, const OpenConfiguration& configuration, OpenApplicationCompletion completion) override
    {
        d_->request(QStringLiteral("open %1 activates=%2").arg(applicationURL.toLocalFile()).arg(configuration.activates ? 1 : 0));
        std::optional<RunningApplication> result;
        std::optional<PlatformError> error;
        auto app = d_->installedByURL(applicationURL);
        // An application without a bundle identifier counts as not found, since both the search
        // for a running process and the launch go by that identifier.
        if (!app || !app->bundleIdentifier) {
            error = PlatformError { QStringLiteral("NSCocoaErrorDomain"), 260,
                QStringLiteral("The application can’t be opened because it can’t be found.") };
        } else if (auto running = d_->pidOf(*app->bundleIdentifier)) {
            // A running application is reopened, not started a second time. The result is read
            // afterwards, so it describes the application as reopening and activating left it.
            d_->reopen(*running, configuration.activates);
            result = runningApplication(*running);
        } else {
            const auto pid = d_->launch(*app->bundleIdentifier, configuration.activates);
            result = runningApplication(pid);
        }
        // The lambda holds copies of the outcome, so the completion receives the state at the time
        // of opening, even if the application changes or quits before it runs.
        if (completion)
            postToMain([completion, result, error] { completion(result, error); });
    }

    void openURLs(const QList<QUrl>& urls, const QUrl& applicationURL, const OpenConfiguration& configuration, OpenURLsCompletion completion) override
    {
        QStringList paths;
        // Local files are logged as plain paths and other addresses in full, because toLocalFile()
        // is empty for a URL that is not a file.
        for (const auto& url : urls)
            paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
        auto app = d_->installedByURL(applicationURL);
        d_->request(QStringLiteral("openURLs %1 with %2").arg(paths.join(QStringLiteral(", ")), app && app->bundleIdentifier ? *app->bundleIdentifier : applicationURL.toLocalFile()));
        std::optional<PlatformError> error;
        if (!app || !app->bundleIdentifier) {
            // Unlike openApplication, this call distinguishes two refusals: 260 when there is no
            // such application and 256 when it exists but takes no documents. Both are decided
            // before anything is launched, so a refused call starts no process and records no
            // document.
            error = PlatformError { QStringLiteral("NSCocoaErrorDomain"), 260,
                QStringLiteral("The application can’t be opened because it can’t be found.") };
        } else if (!app->opensDocuments) {
            error = PlatformError { QStringLiteral("NSCocoaErrorDomain"), 256,
                QStringLiteral("The application “%1” could not open the documents.").arg(app->name.value_or(*app->bundleIdentifier)) };
        } else {
            // A running application is only brought forward, and only if asked. It does not go
            // through reopen, so no extra launch window appears beside the documents.
            if (auto running = d_->pidOf(*app->bundleIdentifier)) {
                if (configuration.activates)
                    d_->activate(*running);
            } else {
                d_->launch(*app->bundleIdentifier, configuration.activates);
            }
            // Documents add up per bundle identifier over several calls, in the order they were
            // opened. No window is opened for them here.
            d_->openedDocuments_[*app->bundleIdentifier].append(urls);
        }
        if (completion)
            postToMain([completion, error] { completion(error); });
    }

    // The address is recorded and reported as opened whatever it is; no application is looked up
    // or activated for it.
    bool openURL(const QUrl& url) override
    {
        d_->request(QStringLiteral("openURL %1").arg(url.toString()));
        d_->openedURLs_.append(url);
        return true;
    }

    void activateFileViewerSelecting(const QList<QUrl>& urls) override
    {
        QStringList paths;
        for (const auto& url : urls)
            paths.append(url.toLocalFile());
        d_->request(QStringLiteral("reveal %1").arg(paths.join(QStringLiteral(", "))));
        d_->revealedURLs_.append(urls);
        // Finder is brought forward only if it is running. It is not launched for this, and the
        // request and the URLs are recorded either way.
        if (auto finder = d_->pidOf(QStringLiteral("com.apple.finder")))
            d_->activate(*finder);
    }

    Cancellable addObserver(WorkspaceNotification name, std::function<void(const WorkspaceEvent&)> handler) override
    {
        return registerObserver(d_, &SimDesktop::workspaceObservers_, SimDesktop::WorkspaceObserver { name, std::move(handler), true });
    }

private:
    std::shared_ptr<SimDesktop> d_;
};

// Returns the given identifier, or -1 when no process has it. The check that launchWindows is not
// empty must come before first(), which needs at least one element; an application with no window
// descriptions is simply activated.
std::int32_t SimDesktop::reopen(std::int32_t pid, bool activates)
{
    const auto* target = process(pid);
    if (!target)
        return -1;
    // An application asked to open again while it has no window opens a new one.
    if (windowsOf(pid).isEmpty() && target->app.reopenOpensWindow && !target->app.launchWindows.isEmpty())
        openWindow(pid, target->app.launchWindows.first());
    if (activates)
        activateProcess(pid, true, true);
    return pid;
}

// --- Accessibility -----------------------------------------------------------------

class SimAccessibility final : public Accessibility {
public:
    explicit SimAccessibility(std::shared_ptr<SimDesktop> desktop)
        : d_(std::move(desktop))
    {
    }

    bool isProcessTrusted() const override { return d_->accessibilityTrusted(); }
    // Asking records the prompt but grants nothing: the answer is the trust as it stands at that
    // moment. A test has to change the trust on the desktop itself.
    bool isProcessTrustedPrompting() override
    {
        d_->request(QStringLiteral("accessibility trust prompt"));
        return d_->accessibilityTrusted();
    }
    void setMessagingTimeout(double seconds) override { d_->request(QStringLiteral("setMessagingTimeout %1").arg(seconds)); }
    // Number 0 denotes the application itself. The element is made without checking that the
    // process exists; a wrong identifier shows up only when the element is used.
    AXElement applicationElement(std::int32_t pid) const override { return AXElement(pid, 0); }

    AXAttributeResult copyAttributeValue(const AXElement& element, const QString& attribute) const override
    {
        return d_->axCopyAttribute(element, attribute);
    }

    // The whole attribute is read first and then cut to the requested range, so errors in reading
    // it are the same as for copyAttributeValue. Only a list of elements can be cut; another kind
    // of value gives illegalArgument.
    AXAttributeResult copyAttributeValues(const AXElement& element, const QString& attribute, int index, int maxValues) const override
    {
        auto result = d_->axCopyAttribute(element, attribute);
        if (!result.ok())
            return result;
        auto elements = ax::asElements(result.value);
        if (!elements)
            return { AXError::illegalArgument, {} };
        // A start outside the list is moved to its nearest end and is no error. With 5 elements,
        // index 3 and maxValues 10 give the last 2, and index 9 becomes 5 and gives an empty list.
        // The lower bound on maxValues matters because mid() takes a negative length to mean
        // everything up to the end.
        const auto from = std::clamp<qsizetype>(index, 0, elements->size());
        return { AXError::success, elements->mid(from, std::max(0, maxValues)) };
    }

    AXError setAttributeValue(const AXElement& element, const QString& attribute, const AXValue& value) override
    {
        return d_->axSetAttribute(element, attribute, value);
    }

    AXError performAction(const AXElement& element, const QString& action) override { return d_->axPerformAction(element, action); }

    std::optional<std::uint32_t> windowServerNumber(const AXElement& element) const override
    {
        if (d_->checkElement(element) != AXError::success)
            return std::nullopt;
        // A valid element can still have no number: it may not be a window, or its window may be
        // set up without directNumber, so that callers must find the number in another way.
        const auto* w = d_->windowForElement(element);
        if (!w || !w->setup.directNumber)
            return std::nullopt;
        return w->number;
    }

    // Gives null without trust, without such a process, or when the application is set up to
    // refuse observers. The caller must keep the returned pointer, as the desktop's list does not
    // keep it alive.
    std::shared_ptr<AXObserver> createObserver(std::int32_t pid, AXObserverCallback callback) override
    {
        const auto* target = d_->process(pid);
        if (!d_->accessibilityTrusted() || !target || target->app.observerFails)
            return nullptr;
        auto observer = std::make_shared<SimObserver>(d_, pid, std::move(callback));
        // Released observers leave expired entries behind. They are cleared whenever a new one is
        // created, which keeps the list from growing with observers long gone.
        std::erase_if(d_->axObservers_, [](const auto& weak) { return weak.expired(); });
        d_->axObservers_.push_back(observer);
        return observer;
    }

private:
    std::shared_ptr<SimDesktop> d_;
};

// --- Window server, process manager, screen capture -------------------------------

class SimWindowServer final : public WindowServer, public ProcessManager {
public:
    explicit SimWindowServer(std::shared_ptr<SimDesktop> desktop)
        : d_(std::move(desktop))
    {
    }

    QList<WindowInfo> windowList(unsigned options, std::uint32_t relativeToWindow) const override
    {
        return d_->windowList(options, relativeToWindow);
    }

    QImage windowImage(const Rect&, unsigned listOptions, std::uint32_t windowID, unsigned imageOptions) const override
    {
        // Only pictures of a single named window are made. Other list options give a null image,
        // and the rectangle is ignored.
        if (!(listOptions & windowListIncludingWindow))
            return {};
        return d_->windowImage(windowID, imageOptions & windowImageBestResolution);
    }

    std::optional<ProcessSerialNumber> processForPID(std::int32_t pid) const override
    {
        if (!d_->process(pid))
            return std::nullopt;
        // The process identifier sits in the low half and the high half is 0. The front-process
        // function below relies on this, as it reads the process back from the low 32 bits.
        return ProcessSerialNumber { 0, static_cast<std::uint32_t>(pid) };
    }

private:
    std::shared_ptr<SimDesktop> d_;
};

// Both calls decide on permission and read the windows at once, then post the answer. Changing the
// permission after the call does not change an answer already on its way.
class SimScreenCapture final : public ScreenCapture {
public:
    explicit SimScreenCapture(std::shared_ptr<SimDesktop> desktop)
        : d_(std::move(desktop))
    {
    }

    void shareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly, ContentCompletion completion) override
    {
        // Counted before the permission is looked at, so declined requests count too.
        ++d_->shareableContentRequests_;
        std::optional<ShareableContent> content;
        std::optional<PlatformError> error;
        if (d_->permission(Permission::screenCapture) != PermissionStatus::granted) {
            error = declined();
        } else {
            content = ShareableContent {};
            content->windows = d_->shareableWindows(excludingDesktopWindows, onScreenWindowsOnly);
            // The two window filters do not apply here: a process is listed even if it has no
            // shareable window. A missing identifier or name becomes an empty string.
            for (const auto& p : d_->processes_)
                content->applications.append(ShareableApplication { p.pid, p.app.bundleIdentifier.value_or(QString()), p.app.name.value_or(QString()) });
        }
        postToMain([completion = std::move(completion), content, error] { completion(content, error); });
    }

    void captureImage(const ShareableWindow& window, const ScreenshotConfiguration& configuration, ImageCompletion completion) override
    {
        QImage image;
        std::optional<PlatformError> error;
        if (d_->permission(Permission::screenCapture) != PermissionStatus::granted) {
            error = declined();
        } else if (!d_->window(window.windowID)) {
            // Permission is checked before the window, so without it a caller gets the declined
            // error even for a window that does not exist.
            error = PlatformError { QStringLiteral("com.apple.ScreenCaptureKit.SCStreamErrorDomain"), -3815, QStringLiteral("The window could not be found.") };
        } else {
            image = d_->windowImage(window.windowID, true);
            // The picture is stretched to exactly the requested size, without keeping its
            // proportions. If either side is 0 or less, it stays at its own size.
            if (!image.isNull() && configuration.width > 0 && configuration.height > 0)
                image = image.scaled(configuration.width, configuration.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // A window without a picture is no error: it gets a plain area in its application's
            // icon colour, or grey if the process is gone. Each side is at least 1 pixel, because
            // a QImage with a side of 0 is null and fill() would have no effect.
            if (image.isNull()) {
                const auto* w = d_->window(window.windowID);
                image = QImage(std::max(1, configuration.width), std::max(1, configuration.height), QImage::Format_ARGB32_Premultiplied);
                image.fill(w && d_->process(w->pid) ? d_->process(w->pid)->app.icon.color : QColor(Qt::gray));
            }
        }
        postToMain([completion = std::move(completion), image, error] { completion(image, error); });
    }

private:
    static PlatformError declined()
    {
        return PlatformError { QStringLiteral("com.apple.ScreenCaptureKit.SCStreamErrorDomain"), -3801,
            QStringLiteral("The user declined TCCs for application, window, display capture") };
    }
    std::shared_ptr<SimDesktop> d_;
};

// --- Native libraries --------------------------------------------------------------

class SimNativeLibrary final : public NativeLibrary {
public:
    SimNativeLibrary(std::weak_ptr<SimDesktop> desktop, QString path)
        : d_(std::move(desktop))
        , path_(std::move(path))
    {
    }

    // A symbol is there unless a test has set its availability to false; names not handled below
    // give an empty function. The returned functions hold the desktop weakly and do not refer to
    // this library object, so they may outlive both, and answer -50 once the desktop is gone.
    NativeFunction symbol(const QString& name) const override
    {
        auto desktop = d_.lock();
        if (!desktop || !desktop->symbolAvailable_.value(name, true))
            return {};
        std::weak_ptr<SimDesktop> weak = d_;
        if (path_ == SimDesktop::kSkyLightPath && name == QStringLiteral("_SLPSSetFrontProcessWithOptions")) {
            return [weak](const QVariantList& args) -> std::int64_t {
                auto d = weak.lock();
                if (!d || args.size() < 3)
                    return -50;
                const auto psn = args.at(0).toULongLong();
                // The serial number arrives packed in 64 bits, high half first. For
                // 0x00000000000001F5 the low half is 0x1F5, process 501.
                const auto pid = static_cast<std::int32_t>(psn & 0xffffffffULL);
                const auto windowID = args.at(1).toUInt();
                d->request(QStringLiteral("frontProcess %1 window=%2 options=0x%3").arg(d->describe(pid)).arg(windowID).arg(args.at(2).toUInt(), 0, 16));
                // Checked after the request is logged, so refused calls can be seen too. The
                // non-zero result tells the caller to fall back on another way.
                if (d->refusesFrontProcess_ || !d->process(pid))
                    return -600;
                d->activateProcess(pid, false, true);
                // The window is raised and focused only if it belongs to the process being brought
                // forward. With another process's window, or a number no window has, the
                // application still comes to the front and the call returns 0.
                if (auto* w = d->mutableWindow(windowID); w && w->pid == pid) {
                    d->bringToFront(windowID);
                    d->makeFocused(*w, true);
                }
                return 0;
            };
        }
        if (path_ == SimDesktop::kSkyLightPath && name == QStringLiteral("SLPSPostEventRecordTo")) {
            return [weak](const QVariantList& args) -> std::int64_t {
                auto d = weak.lock();
                if (!d || args.size() < 2)
                    return -50;
                const auto psn = args.at(0).toULongLong();
                // The record is only stored, with the serial number split into its halves:
                // 0x0000000200000005 becomes 2 and 5. The bytes are not interpreted and move no
                // focus.
                d->eventRecords_.append(SimDesktop::EventRecordPost {
                    ProcessSerialNumber { static_cast<std::uint32_t>(psn >> 32), static_cast<std::uint32_t>(psn & 0xffffffffULL) },
                    args.at(1).toByteArray() });
                return 0;
            };
        }
        if (path_ == SimDesktop::kHIServicesPath && name == QStringLiteral("CoreDockSendNotification")) {
            return [weak](const QVariantList& args) -> std::int64_t {
                auto d = weak.lock();
                if (!d || args.isEmpty())
                    return -50;
                // The second argument is optional and counts as 0. The notification is recorded
                // but has no other effect here.
                const auto argument = args.size() > 1 ? args.at(1).toLongLong() : 0;
                d->request(QStringLiteral("dockNotification %1 %2").arg(args.at(0).toString()).arg(argument));
                d->dockNotifications_.append(SimDesktop::DockNotification { args.at(0).toString(), argument });
                return 0;
            };
        }
        return {};
    }

private:
    std::weak_ptr<SimDesktop> d_;
    QString path_;
};

class SimNativeLibraries final : public NativeLibraries {
public:
    explicit SimNativeLibraries(std::shared_ptr<SimDesktop> desktop)
        : d_(std::move(desktop))
    {
    }

    std::shared_ptr<NativeLibrary> open(const QString& path) override
    {
        // Counted before it is known whether the library opens, so failed attempts count too, and
        // a test can tell whether a caller tries again.
        ++d_->libraryOpens_[path];
        const bool known = path == SimDesktop::kSkyLightPath || path == SimDesktop::kHIServicesPath;
        // Only the two paths above can be opened, and they can unless a test has set them
        // unavailable; value() supplies true for a path with no setting.
        if (!known || !d_->libraryAvailable_.value(path, true))
            return nullptr;
        return std::make_shared<SimNativeLibrary>(d_, path);
    }

private:
    std::shared_ptr<SimDesktop> d_;
};

// --- Screens, Spaces, alerts, permissions, reporting, operating system -------------

class SimScreens final : public Screens, public Spaces {
public:
    explicit SimScreens(std::shared_ptr<SimDesktop> desktop)
        : d_(std::move(desktop))
    {
    }

    QList<Screen> screens() const override { return d_->screens(); }
    std::optional<Screen> mainScreen() const override { return d_->mainScreen(); }
    Cancellable observeScreenParameters(std::function<void()> handler) override
    {
        return registerObserver(d_, &SimDesktop::screenObservers_, SimDesktop::ChangeObserver { std::move(handler), true });
    }

    QList<std::uint64_t> spaceIdentifiers() const override { return d_->spaces(); }
    std::uint64_t activeSpaceIdentifier() const override { return d_->activeSpace(); }

private:
    std::shared_ptr<SimDesktop> d_;
};

class SimAlerts final : public Alerts {
public:
    explicit SimAlerts(std::shared_ptr<SimDesktop> desktop)
        : d_(std::move(desktop))
    {
    }

    // Nothing waits for a user: the alert is recorded and answered at once. Queued answers are
    // used up in order, one per alert.
    int runModal(const Alert& alert) override
    {
        d_->request(QStringLiteral("alert %1").arg(alert.messageText));
        d_->alertsShown_.append(alert);
        if (!d_->alertAnswers_.empty()) {
            const int answer = d_->alertAnswers_.front();
            d_->alertAnswers_.pop_front();
            return answer;
        }
        // With no answer queued, the last button is pressed. Two buttons give 1, and an alert
        // without buttons gives -1.
        return static_cast<int>(alert.buttons.size()) - 1;
    }

    // The shown alert's record reads as the alert now reads.
    void updateShown(const Alert& shown, const Alert& now) override
    {
        // Searching from the end changes the newest record when equal alerts were shown more than
        // once. The match is by content, so after one update the next must pass the text as it
        // then reads; without a match nothing changes.
        for (qsizetype i = d_->alertsShown_.size() - 1; i >= 0; --i)
            if (d_->alertsShown_[i] == shown) {
                d_->alertsShown_[i] = now;
                return;
            }
    }

    AlertAnswer runModalWithTextField(const Alert& alert) override
    {
        AlertAnswer answer { runModal(alert), alert.textField ? alert.textField->text : QString() };
        // The button's answer has already been taken by runModal, from its own queue. A queued
        // text is used up only by an alert that has a text field, whichever button is pressed;
        // otherwise the field's initial text is returned.
        if (alert.textField && !d_->alertTexts_.empty()) {
            answer.text = d_->alertTexts_.front();
            d_->alertTexts_.pop_front();
        }
        return answer;
    }

private:
    std::shared_ptr<SimDesktop> d_;
};

class SimPermissions final : public PrivacyPermissions {
public:
    explicit SimPermissions(std::shared_ptr<SimDesktop> desktop)
        : d_(std::move(desktop))
    {
    }

    PermissionStatus status(Permission permission) const override { return d_->permission(permission); }
    // Asking records the request and leaves the status alone, so a permission not yet decided
    // answers false, like a denied one.
    bool request(Permission permission) override
    {
        d_->request(QStringLiteral("requestPermission %1").arg(static_cast<int>(permission)));
        return d_->permission(permission) == PermissionStatus::granted;
    }
    Cancellable observeChanges(std::function<void()> handler) override
    {
        return registerObserver(d_, &SimDesktop::permissionObservers_, SimDesktop::ChangeObserver { std::move(handler), true });
    }

private:
    std::shared_ptr<SimDesktop> d_;
};

class SimSystemServices final : public UsageReporter, public OperatingSystem, public SystemDockControl {
public:
    explicit SimSystemServices(std::shared_ptr<SimDesktop> desktop)
        : d_(std::move(desktop))
    {
    }
    void send(const StructuredLog& log) override { d_->usageLogs_.append(log); }
    OperatingSystemVersion version() const override { return d_->operatingSystemVersion(); }
    void relaunch() override
    {
        d_->request(QStringLiteral("relaunch com.apple.dock"));
        // The loop goes over process identifiers, not over the process list itself, which
        // terminating may change. The Dock is ended by force, and nothing here starts it again.
        for (auto pid : d_->processIdentifiers(QStringLiteral("com.apple.dock")))
            d_->terminate(pid, true);
    }

private:
    std::shared_ptr<SimDesktop> d_;
};

void SimDesktop::install()
{
    // The desktop must already be owned by a shared_ptr, or shared_from_this() throws, so this
    // cannot be called from its constructor. Most adapters below keep this strong reference, so
    // the desktop lives at least as long as they do.
    auto self = shared_from_this();
    Platform::install<Workspace>(std::make_shared<SimWorkspace>(self));
    Platform::install<Accessibility>(std::make_shared<SimAccessibility>(self));
    // One object serves both interfaces, so it is made once and installed twice. The same goes for
    // the screens and the system services below.
    auto windowServer = std::make_shared<SimWindowServer>(self);
    Platform::install<WindowServer>(windowServer);
    Platform::install<ProcessManager>(windowServer);
    Platform::install<ScreenCapture>(std::make_shared<SimScreenCapture>(self));
    Platform::install<NativeLibraries>(std::make_shared<SimNativeLibraries>(self));
    auto screens = std::make_shared<SimScreens>(self);
    Platform::install<Screens>(screens);
    Platform::install<Spaces>(screens);
    Platform::install<Alerts>(std::make_shared<SimAlerts>(self));
    Platform::install<PrivacyPermissions>(std::make_shared<SimPermissions>(self));
    // The simulated desktop is the system Palvo was written for, and speaks its words.
    Platform::install<DesktopNames>(std::make_shared<SystemDesktopNames>());
    auto services = std::make_shared<SimSystemServices>(self);
    Platform::install<UsageReporter>(services);
    Platform::install<OperatingSystem>(services);
    Platform::install<SystemDockControl>(services);
    // From here on, most services are the desktop's own members, not adapters. What a test changes
    // on them through the desktop is therefore what Palvo sees.
    Platform::install<DistributedNotificationCenter>(distributedNotifications_);
    installScripting();
    Platform::install<PointerMonitor>(pointer_);
    Platform::install<Calendars>(calendars_);
    Platform::install<MediaRemote>(mediaPlayers_);
    Platform::install<Location>(location_);
    Platform::install<SystemPower>(systemPower_);
    Platform::install<Trash>(std::make_shared<SimTrash>());
}

} // namespace palvo

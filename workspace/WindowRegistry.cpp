#include "workspace/WindowRegistry.h"

#include "app/services/PermissionsService.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "platform/Platform.h"
#include "platform/ScreenCapture.h"

#include <algorithm>
#include <vector>

namespace palvo {

namespace {

constexpr double kReconciliationDelay = 0.18;
constexpr double kMinimumPreviewExtent = 100;

const QStringList& observedNotifications()
{
    static const QStringList names {
        ax::kWindowCreated,
        ax::kUIElementDestroyed,
        ax::kWindowMoved,
        ax::kWindowResized,
        ax::kWindowMiniaturized,
        ax::kWindowDeminiaturized,
        ax::kTitleChanged,
        ax::kFocusedWindowChanged,
        ax::kMainWindowChanged,
        ax::kApplicationActivated,
        ax::kApplicationHidden,
        ax::kApplicationShown,
    };
    return names;
}

bool isPreviewableOpenWindow(const AppWindow& window)
{
    if (window.isMinimized)
        return false;
    if (window.frame && (window.frame->width() < kMinimumPreviewExtent || window.frame->height() < kMinimumPreviewExtent))
        return false;
    if (!window.cgWindowID)
        return false;
    const auto bounds = WindowRegistry::windowServerBounds(*window.cgWindowID);
    return bounds && bounds->width() >= kMinimumPreviewExtent && bounds->height() >= kMinimumPreviewExtent;
}

} // namespace

const QSet<QString>& WindowRegistry::ignoredBundleIdentifiers()
{
    static const QSet<QString> identifiers {
        QStringLiteral("com.apple.notificationcenterui"),
        QStringLiteral("com.apple.WindowManager"),
        QStringLiteral("com.apple.dock"),
    };
    return identifiers;
}

WindowRegistry::WindowRegistry()
{
    assertMainThread("WindowRegistry");
    auto& permissions = PermissionsService::shared();
    std::weak_ptr<int> weak = alive_;
    permissionsCancellable_ = permissions.accessibility().publisher().removeDuplicates().receiveOnMain().sink([this, weak](const PermissionStatus& status) {
        if (weak.lock())
            handleAccessibilityStatus(status);
    });
    if (permissions.accessibility().get() == PermissionStatus::granted && !observationsActive_)
        startObservation();
}

WindowRegistry::~WindowRegistry()
{
    alive_.reset();
    permissionsCancellable_.cancel();
    stopObservation();
}

void WindowRegistry::handleAccessibilityStatus(PermissionStatus status)
{
    if (status == PermissionStatus::granted) {
        if (!observationsActive_)
            startObservation();
    } else {
        stopObservation();
    }
}

// --- Queries ---------------------------------------------------------------------------

QList<AppWindow> WindowRegistry::windowsForBundleIdentifier(const QString& bundleIdentifier) const
{
    QList<AppWindow> result;
    for (const auto& window : windows_.get())
        if (window.bundleIdentifier == bundleIdentifier)
            result.append(window);
    return result;
}

QList<AppWindow> WindowRegistry::minimizedWindows() const
{
    QList<AppWindow> result;
    for (const auto& window : windows_.get())
        if (window.isMinimized)
            result.append(window);
    return result;
}

QList<AppWindow> WindowRegistry::visibleWindows() const
{
    QList<AppWindow> result;
    for (const auto& window : windows_.get())
        if (isPreviewableOpenWindow(window))
            result.append(window);
    return result;
}

QList<AppWindow> WindowRegistry::windowsIncludingMinimized(bool includingMinimized) const
{
    QList<AppWindow> result;
    result.reserve(windows_.get().size());
    for (const auto& window : windows_.get()) {
        if (window.isMinimized) {
            if (includingMinimized && window.cgWindowID)
                result.append(window);
        } else if (isPreviewableOpenWindow(window)) {
            result.append(window);
        }
    }
    return result;
}

// --- Observation -----------------------------------------------------------------------

bool WindowRegistry::isObservable(const RunningApplication& application) const
{
    if (application.activationPolicy != ActivationPolicy::regular)
        return false;
    if (!application.bundleIdentifier)
        return true;
    if (ignoredBundleIdentifiers().contains(*application.bundleIdentifier))
        return false;
    return application.bundleIdentifier != Platform::get<Workspace>().mainBundleIdentifier();
}

void WindowRegistry::startObservation()
{
    observationsActive_ = true;
    auto& workspace = Platform::get<Workspace>();
    std::weak_ptr<int> weak = alive_;
    for (auto name : { WorkspaceNotification::didLaunchApplication, WorkspaceNotification::didTerminateApplication, WorkspaceNotification::didHideApplication,
             WorkspaceNotification::didUnhideApplication, WorkspaceNotification::activeSpaceDidChange }) {
        workspaceObservers_.push_back(workspace.addObserver(name, [this, weak](const WorkspaceEvent& event) {
            if (weak.lock())
                handleWorkspaceEvent(event);
        }));
    }
    for (const auto& application : workspace.runningApplications())
        if (isObservable(application))
            observe(application);
    refreshAllWindows();
}

void WindowRegistry::stopObservation()
{
    if (!observationsActive_)
        return;
    observationsActive_ = false;
    // A reconciliation scheduled while observing must not fill the list again once
    // nothing keeps it current: drop it, and any answer it still waits for.
    screenCaptureReconciliationTask_.cancel();
    reconciliationPending_ = false;
    ++observationEpoch_;
    workspaceObservers_.clear();
    for (auto& [pid, observer] : applicationObservers_)
        observer->unscheduleFromMainRunLoop();
    applicationObservers_.clear();
    if (!windows_.get().isEmpty())
        windows_.set({});
}

void WindowRegistry::handleWorkspaceEvent(const WorkspaceEvent& event)
{
    if (event.name == WorkspaceNotification::activeSpaceDidChange) {
        refreshAllWindows();
        return;
    }
    if (!event.application)
        return;
    const RunningApplication& application = *event.application;
    const std::int32_t pid = application.processIdentifier;
    switch (event.name) {
    case WorkspaceNotification::didLaunchApplication:
        if (isObservable(application)) {
            observe(application);
            std::weak_ptr<int> weak = alive_;
            postToMain([this, weak, pid] {
                if (weak.lock())
                    refreshWindows(pid);
            });
        }
        break;
    case WorkspaceNotification::didTerminateApplication:
        stopObserving(pid);
        removeWindows(pid);
        break;
    case WorkspaceNotification::didHideApplication:
        removeWindows(pid);
        break;
    case WorkspaceNotification::didUnhideApplication:
        if (isObservable(application))
            refreshWindows(pid);
        break;
    default:
        break;
    }
}

void WindowRegistry::observe(const RunningApplication& application)
{
    const std::int32_t pid = application.processIdentifier;
    if (pid < 1 || applicationObservers_.contains(pid))
        return;
    auto& ax = Platform::get<Accessibility>();
    std::weak_ptr<int> weak = alive_;
    auto observer = ax.createObserver(pid, [this, weak](AXObserver& source, const AXElement& element, const QString& notification) {
        if (weak.lock())
            handleAccessibilityNotification(source, element, notification);
    });
    if (!observer)
        return;
    applicationObservers_[pid] = observer;
    const AXElement applicationElement = ax.applicationElement(pid);
    for (const auto& name : observedNotifications())
        observer->addNotification(applicationElement, name);
    observer->scheduleOnMainRunLoop();
}

void WindowRegistry::stopObserving(std::int32_t processIdentifier)
{
    auto it = applicationObservers_.find(processIdentifier);
    if (it == applicationObservers_.end())
        return;
    it->second->unscheduleFromMainRunLoop();
    applicationObservers_.erase(it);
}

QList<std::int32_t> WindowRegistry::observedProcesses() const
{
    QList<std::int32_t> result;
    for (const auto& [pid, observer] : applicationObservers_)
        result.append(pid);
    return result;
}

std::optional<WindowID> WindowRegistry::lastFocusedWindowID(std::int32_t processIdentifier) const
{
    auto it = lastFocusedWindowIDByPID_.find(processIdentifier);
    if (it == lastFocusedWindowIDByPID_.end())
        return std::nullopt;
    return *it;
}

void WindowRegistry::handleAccessibilityNotification(AXObserver& observer, const AXElement& element, const QString& notification)
{
    std::optional<std::int32_t> found;
    for (const auto& [pid, candidate] : applicationObservers_) {
        if (candidate.get() == &observer) {
            found = pid;
            break;
        }
    }
    if (!found)
        return;
    const std::int32_t pid = *found;

    if (notification == ax::kFocusedWindowChanged || notification == ax::kMainWindowChanged) {
        auto previous = lastFocusedWindowIDByPID_.find(pid);
        if (previous != lastFocusedWindowIDByPID_.end() && previous->element != element) {
            const int index = indexOf(previous->element);
            if (index >= 0)
                previewInvalidations_.send(windows_.get().at(index).previewIdentifier());
        }
        lastFocusedWindowIDByPID_.insert(pid, WindowID { element });
        moveToFront(element, pid);
    } else if (notification == ax::kApplicationActivated || notification == ax::kApplicationShown) {
        synchronizeFocusedWindow(pid);
    } else if (notification == ax::kWindowCreated || notification == ax::kWindowMiniaturized || notification == ax::kWindowDeminiaturized) {
        refreshWindows(pid);
    } else if (notification == ax::kWindowMoved) {
        updateFrame(element, pid);
    } else if (notification == ax::kWindowResized) {
        const int index = indexOf(element);
        if (index >= 0)
            previewInvalidations_.send(windows_.get().at(index).previewIdentifier());
        updateFrame(element, pid);
    } else if (notification == ax::kTitleChanged) {
        updateTitle(element);
    } else if (notification == ax::kApplicationHidden) {
        removeWindows(pid);
    } else if (notification == ax::kUIElementDestroyed) {
        const int index = indexOf(element);
        if (index >= 0) {
            auto list = windows_.get();
            list.removeAt(index);
            publish(std::move(list));
        } else {
            refreshWindows(pid);
        }
    }
}

void WindowRegistry::synchronizeFocusedWindow(std::int32_t processIdentifier)
{
    auto application = Platform::get<Workspace>().runningApplication(processIdentifier);
    if (!application || application->activationPolicy != ActivationPolicy::regular) {
        removeWindows(processIdentifier);
        return;
    }
    const auto& ax = Platform::get<Accessibility>();
    auto focused = ax.copyAttributeValue(ax.applicationElement(processIdentifier), ax::kFocusedWindow);
    auto element = focused.ok() ? ax::asElement(focused.value) : std::nullopt;
    if (element)
        moveToFront(*element, processIdentifier);
    else
        refreshWindows(processIdentifier);
}

// --- List maintenance -------------------------------------------------------------------

int WindowRegistry::indexOf(const AXElement& element) const
{
    const auto& list = windows_.get();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).element == element)
            return i;
    return -1;
}

void WindowRegistry::publish(QList<AppWindow> windows)
{
    if (windows != windows_.get())
        windows_.set(std::move(windows));
}

void WindowRegistry::moveToFront(const AXElement& element, std::int32_t processIdentifier)
{
    int index = indexOf(element);
    if (index < 0) {
        // Another reference to a tracked window: find it by its window-server number.
        const auto number = Platform::get<Accessibility>().windowServerNumber(element);
        if (number && *number != 0) {
            const auto& list = windows_.get();
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).cgWindowID == *number) {
                    index = i;
                    break;
                }
            }
        }
    }
    if (index < 0) {
        refreshWindows(processIdentifier);
        return;
    }
    if (index == 0)
        return;
    auto list = windows_.get();
    list.move(index, 0);
    publish(std::move(list));
}

void WindowRegistry::updateFrame(const AXElement& element, std::int32_t processIdentifier)
{
    const int index = indexOf(element);
    if (index < 0) {
        refreshWindows(processIdentifier);
        return;
    }
    const auto& ax = Platform::get<Accessibility>();
    std::optional<Rect> frame;
    auto position = ax.copyAttributeValue(element, ax::kPosition);
    auto size = ax.copyAttributeValue(element, ax::kSize);
    auto point = position.ok() ? ax::asPoint(position.value) : std::nullopt;
    auto extent = size.ok() ? ax::asSize(size.value) : std::nullopt;
    if (point && extent)
        frame = Rect(*point, *extent);
    if (windows_.get().at(index).frame == frame)
        return;
    auto list = windows_.get();
    list[index].frame = frame;
    publish(std::move(list));
}

void WindowRegistry::updateTitle(const AXElement& element)
{
    const int index = indexOf(element);
    if (index < 0)
        return;
    const auto& ax = Platform::get<Accessibility>();
    auto read = ax.copyAttributeValue(element, ax::kTitle);
    QString title = text::trimmingWhitespaceAndNewlines(read.ok() ? ax::asString(read.value).value_or(QString()) : QString());
    if (title.isEmpty())
        title = windows_.get().at(index).appDisplayName;
    if (windows_.get().at(index).windowTitle == title)
        return;
    auto list = windows_.get();
    list[index].windowTitle = title;
    publish(std::move(list));
}

void WindowRegistry::refreshWindows(std::int32_t processIdentifier)
{
    auto application = Platform::get<Workspace>().runningApplication(processIdentifier);
    if (application && application->activationPolicy == ActivationPolicy::regular)
        replaceWindows(processIdentifier, fetchWindows(*application));
    else
        removeWindows(processIdentifier);
}

void WindowRegistry::removeWindows(std::int32_t processIdentifier)
{
    lastFocusedWindowIDByPID_.remove(processIdentifier);
    const auto& current = windows_.get();
    if (std::none_of(current.begin(), current.end(), [&](const AppWindow& w) { return w.processIdentifier == processIdentifier; }))
        return;
    auto list = current;
    list.removeIf([&](const AppWindow& w) { return w.processIdentifier == processIdentifier; });
    publish(std::move(list));
}

QList<AppWindow> WindowRegistry::candidateList(std::int32_t processIdentifier, const QList<AppWindow>& windows) const
{
    const auto& current = windows_.get();
    QList<AppWindow> candidate;
    candidate.reserve(current.size() + windows.size());
    qsizetype insertAt = -1;
    for (const auto& window : current) {
        if (window.processIdentifier == processIdentifier) {
            if (insertAt < 0)
                insertAt = candidate.size();
            continue;
        }
        candidate.append(window);
    }
    if (insertAt < 0)
        insertAt = candidate.size();
    for (qsizetype i = 0; i < windows.size(); ++i)
        candidate.insert(insertAt + i, windows.at(i));
    return candidate;
}

void WindowRegistry::replaceWindows(std::int32_t processIdentifier, const QList<AppWindow>& windows)
{
    mergeWindows(candidateList(processIdentifier, windows));
    scheduleScreenCaptureReconciliation();
}

void WindowRegistry::mergeWindows(const QList<AppWindow>& windows)
{
    // Each element once: the first window of the new list that carries it.
    QHash<AXElement, qsizetype> firstIndex;
    firstIndex.reserve(windows.size());
    for (qsizetype i = 0; i < windows.size(); ++i)
        if (!firstIndex.contains(windows.at(i).element))
            firstIndex.insert(windows.at(i).element, i);
    QSet<AXElement> remaining;
    remaining.reserve(firstIndex.size());
    for (auto it = firstIndex.cbegin(); it != firstIndex.cend(); ++it)
        remaining.insert(it.key());

    QList<AppWindow> result;
    result.reserve(windows.size());
    for (const auto& window : windows_.get()) {
        if (remaining.remove(window.element))
            result.append(windows.at(firstIndex.value(window.element)));
    }
    for (const auto& window : windows) {
        if (remaining.remove(window.element))
            result.append(window);
    }
    publish(std::move(result));
}

void WindowRegistry::refreshAllWindows()
{
    // Appending list after list to one growing list regrows it by each list's size, not
    // geometrically: collect first, then fill one list of the final size.
    std::vector<QList<AppWindow>> perApplication;
    qsizetype total = 0;
    for (const auto& application : Platform::get<Workspace>().runningApplications()) {
        if (isObservable(application)) {
            perApplication.push_back(fetchWindows(application));
            total += perApplication.back().size();
        }
    }
    QList<AppWindow> all;
    all.reserve(total);
    for (auto& windows : perApplication)
        for (auto& window : windows)
            all.append(std::move(window));
    mergeWindows(all);
}

void WindowRegistry::scheduleScreenCaptureReconciliation()
{
    if (PermissionsService::shared().screenCapture().get() != PermissionStatus::granted)
        return;
    screenCaptureReconciliationTask_.cancel();
    reconciliationPending_ = true;
    std::weak_ptr<int> weak = alive_;
    screenCaptureReconciliationTask_ = RunLoop::main().schedule(kReconciliationDelay, [this, weak] {
        if (!weak.lock())
            return;
        reconciliationPending_ = false;
        reconcileWithScreenCapture();
    });
}

void WindowRegistry::reconcileWithScreenCapture()
{
    auto capture = Platform::find<ScreenCapture>();
    if (!capture)
        return;
    std::weak_ptr<int> weak = alive_;
    const std::uint64_t epoch = observationEpoch_;
    auto finish = [this, weak, epoch](const std::optional<ShareableContent>& content, const std::optional<PlatformError>& error) {
        if (!weak.lock() || epoch != observationEpoch_ || !observationsActive_)
            return;
        if (error || !content)
            return;
        QHash<std::int32_t, int> onScreen;
        for (const auto& window : content->windows)
            if (window.owningApplication)
                ++onScreen[window.owningApplication->processIdentifier];
        QHash<std::int32_t, int> tracked;
        for (const auto& window : windows_.get())
            if (!window.isMinimized)
                ++tracked[window.processIdentifier];
        auto& workspace = Platform::get<Workspace>();
        for (auto it = onScreen.cbegin(); it != onScreen.cend(); ++it) {
            const std::int32_t pid = it.key();
            if (tracked.contains(pid) && tracked.value(pid) >= it.value())
                continue;
            auto application = workspace.runningApplication(pid);
            if (!application || application->activationPolicy != ActivationPolicy::regular)
                continue;
            if (!isObservable(*application))
                continue;
            mergeWindows(candidateList(pid, fetchWindows(*application)));
        }
    };
    capture->shareableContent(false, true, [finish](std::optional<ShareableContent> content, std::optional<PlatformError> error) {
        // The answer may come on any thread; the list is touched on the main thread only.
        if (isMainThread())
            finish(content, error);
        else
            postToMain([finish, content, error] { finish(content, error); });
    });
}

} // namespace palvo

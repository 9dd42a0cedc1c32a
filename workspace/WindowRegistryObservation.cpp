// How the window registry follows the applications: which it observes, the workspace's
// events and the accessibility notifications of their windows.

#include "workspace/WindowRegistry.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"

namespace palvo {

namespace {

// The notifications requested for each observed application. A name added here also needs a branch
// in `handleAccessibilityNotification`, which ignores names it doesn't know.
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

} // namespace

// --- Observation -----------------------------------------------------------------------

bool WindowRegistry::isObservable(const RunningApplication& application) const
{
    if (application.activationPolicy != ActivationPolicy::regular)
        return false;
    // Without an identifier the application can be neither on the ignored list nor recognized as
    // this one, so it is observed.
    if (!application.bundleIdentifier)
        return true;
    if (ignoredBundleIdentifiers().contains(*application.bundleIdentifier))
        return false;
    // Leaves out this application's own windows.
    return application.bundleIdentifier != Platform::get<Workspace>().mainBundleIdentifier();
}

// Callers check `observationsActive_` first. This method does not, and a second call while active
// would add the workspace observers again, so each event would be handled twice.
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
    // Observers are set up before the first reading, so a window opened during or after that
    // reading still brings a notification.
    for (const auto& application : workspace.runningApplications())
        if (isObservable(application))
            observe(application);
    refreshAllWindows();
}

void WindowRegistry::stopObservation()
{
    // May be called repeatedly, as happens when a status other than granted arrives while already
    // stopped or when the destructor runs.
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
    // Subscribers hear of the emptied list, but not when it was empty already.
    if (!windows_.get().isEmpty())
        windows_.set({});
}

void WindowRegistry::handleWorkspaceEvent(const WorkspaceEvent& event)
{
    // Handled ahead of the application check because a change of space concerns the windows of all
    // applications, not one.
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
            // The reading is put off to a later turn of the main loop. The process identifier is
            // captured by value because `application` refers into an event that may be gone by
            // then.
            postToMain([this, weak, pid] {
                if (weak.lock())
                    refreshWindows(pid);
            });
        }
        break;
    case WorkspaceNotification::didTerminateApplication:
        // The observer goes before the windows, so the ended process is no longer followed when
        // its entries and focus record are dropped.
        stopObserving(pid);
        removeWindows(pid);
        break;
    case WorkspaceNotification::didHideApplication:
        // The observer stays in place while the application is hidden, so showing it again needs
        // just a new reading.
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
    // One observer per process. The second condition matters when a launch event arrives for an
    // application that the start of observation has already picked up.
    if (pid < 1 || applicationObservers_.contains(pid))
        return;
    auto& ax = Platform::get<Accessibility>();
    std::weak_ptr<int> weak = alive_;
    auto observer = ax.createObserver(pid, [this, weak](AXObserver& source, const AXElement& element, const QString& notification) {
        if (weak.lock())
            handleAccessibilityNotification(source, element, notification);
    });
    // Without an observer the process sends no notifications, but its windows can still enter the
    // list through the general refreshes.
    if (!observer)
        return;
    // Stored before it is scheduled, since the handler finds the process by looking this observer
    // up in the map and drops notifications from one it can't find.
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
    // Taken off the run loop while the map still holds it; erasing the entry first would leave
    // `it` invalid.
    it->second->unscheduleFromMainRunLoop();
    applicationObservers_.erase(it);
}

QList<std::int32_t> WindowRegistry::observedProcesses() const
{
    QList<std::int32_t> result;
    // The map is ordered by key, so the identifiers come out ascending.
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
    // A notification carries its observer, not a process identifier, so the process is found by
    // comparing pointers. An observer that has been removed finds no match and its late
    // notification is ignored.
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
        // The window losing focus may have changed since its preview was taken. When focus goes
        // from A to B, A is announced as stale; if the main-window notification for B follows, the
        // previous element is already B and nothing more is sent.
        if (previous != lastFocusedWindowIDByPID_.end() && previous->element != element) {
            const int index = indexOf(previous->element);
            if (index >= 0)
                previewInvalidations_.send(windows_.get().at(index).previewIdentifier());
        }
        // Recorded before the move, because `moveToFront` can end in `removeWindows`, which clears
        // this record. Inserting afterwards would bring back an entry for a process just removed.
        lastFocusedWindowIDByPID_.insert(pid, WindowID { element });
        moveToFront(element, pid);
    } else if (notification == ax::kApplicationActivated || notification == ax::kApplicationShown) {
        synchronizeFocusedWindow(pid);
    } else if (notification == ax::kWindowCreated || notification == ax::kWindowMiniaturized || notification == ax::kWindowDeminiaturized) {
        refreshWindows(pid);
    } else if (notification == ax::kWindowMoved) {
        updateFrame(element, pid);
    } else if (notification == ax::kWindowResized) {
        // The stale preview is announced before the frame is updated, since that update may read
        // the whole process again and shift the indexes. A plain move, above, invalidates nothing.
        const int index = indexOf(element);
        if (index >= 0)
            previewInvalidations_.send(windows_.get().at(index).previewIdentifier());
        updateFrame(element, pid);
    } else if (notification == ax::kTitleChanged) {
        updateTitle(element);
    } else if (notification == ax::kApplicationHidden) {
        removeWindows(pid);
    } else if (notification == ax::kUIElementDestroyed) {
        // A tracked window is taken out directly, sparing a new reading. For an unknown element
        // the process is read again, as it can't be told here which window, if any, has gone.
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

// Used when the application as a whole was activated or shown: it is asked which window has focus,
// and that one goes to the front. If it names none, its windows are read again and the order stays
// with the merge.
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

} // namespace palvo

// What the real desktop tells its observers: the workspace's notifications its changes
// post, and the accessibility notifications of each application.

#include "platform/linux/x11/X11Desktop.h"

#include "platform/RegisteringAXObserver.h"

namespace palvo {

// --- Accessibility observers -------------------------------------------------------------

class X11Observer final : public RegisteringAXObserver {
public:
    using RegisteringAXObserver::RegisteringAXObserver;
};
// --- Notifications --------------------------------------------------------------------------

void X11Desktop::postChanges(const QHash<xcb_window_t, X11Window>& before, const QList<X11Application>& appsBefore, xcb_window_t activeBefore,
    std::uint32_t desktopBefore)
{
    // Both maps hold pointers into `appsBefore` and `applications_`, so neither list may change
    // until this method returns. `value()` gives null for a pid a map lacks, which the checks
    // below rely on.
    QHash<std::int32_t, const X11Application*> oldApps;
    for (const auto& application : appsBefore)
        oldApps.insert(application.pid, &application);
    QHash<std::int32_t, const X11Application*> newApps;
    for (const auto& application : applications_)
        newApps.insert(application.pid, &application);

    for (const auto& application : applications_)
        if (!oldApps.contains(application.pid))
            postWorkspace(WorkspaceNotification::didLaunchApplication, runningApplication(application));
    // A terminated process is no longer in `applications_`, so its event is built from the record
    // of the previous read.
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
        // A window that was known but did not belong counts as new. When Hide's mark is cleared,
        // observers get a creation, not a deminiaturization, and the comparisons below are
        // skipped.
        if (old == before.constEnd() || !belongs(*old)) {
            postAccessibility(w.pid, element, ax::kWindowCreated);
            continue;
        }
        // The tests are independent: a frame going from x 10, width 300 to x 0, width 310 posts
        // both a move and a resize. Only the client area counts, so a change of decorations alone
        // posts neither.
        if (old->frame.origin != w.frame.origin)
            postAccessibility(w.pid, element, ax::kWindowMoved);
        if (old->frame.size != w.frame.size)
            postAccessibility(w.pid, element, ax::kWindowResized);
        if (old->isMinimized() != w.isMinimized())
            postAccessibility(w.pid, element, w.isMinimized() ? ax::kWindowMiniaturized : ax::kWindowDeminiaturized);
        if (old->title != w.title)
            postAccessibility(w.pid, element, ax::kTitleChanged);
    }
    // The opposite direction: a window that is gone, became another kind or was marked hidden is
    // reported as destroyed, under the pid it had before.
    for (const auto& old : before) {
        if (!belongs(old))
            continue;
        auto now = windows_.constFind(old.id);
        if (now == windows_.constEnd() || !belongs(*now))
            postAccessibility(old.pid, AXElement(old.pid, old.id), ax::kUIElementDestroyed);
    }

    for (const auto& application : applications_) {
        auto old = oldApps.value(application.pid);
        // An application that is already hidden when first seen posts its launch but no hide.
        if (!old || old->hidden == application.hidden)
            continue;
        postWorkspace(application.hidden ? WorkspaceNotification::didHideApplication : WorkspaceNotification::didUnhideApplication,
            runningApplication(application));
        postAccessibility(application.pid, AXElement(application.pid, 0), application.hidden ? ax::kApplicationHidden : ax::kApplicationShown);
    }

    if (activeBefore != activeWindow_) {
        const auto oldWindow = before.constFind(activeBefore);
        const X11Window* now = window(activeWindow_);
        // A window without a record counts as process 0, for example when nothing was active
        // before.
        const std::int32_t oldPid = oldWindow != before.constEnd() ? oldWindow->pid : 0;
        const std::int32_t newPid = now ? now->pid : 0;
        // Going from one window of pid 40 to another of pid 40 skips this block and posts only the
        // window changes below. Between processes, the deactivation goes out before the
        // activation.
        if (oldPid != newPid) {
            if (auto old = oldApps.value(oldPid))
                postWorkspace(WorkspaceNotification::didDeactivateApplication, runningApplication(*old));
            if (auto current = newApps.value(newPid)) {
                postWorkspace(WorkspaceNotification::didActivateApplication, runningApplication(*current));
                postAccessibility(newPid, AXElement(newPid, 0), ax::kApplicationActivated);
            }
        }
        // A panel or desktop window can activate its process, but is not announced as a focused or
        // main window.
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
    // The matching observers are locked into a list of their own first, which keeps them alive
    // during delivery and lets a callback create observers without disturbing the loop over
    // `axObservers_`.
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
    // The cancellation must not keep the desktop alive, and it may run after the desktop is gone.
    // In that case it only clears the flag.
    std::weak_ptr<X11Desktop> weak = weak_from_this();
    return Cancellable([weak, entry] {
        entry->active = false;
        if (auto self = weak.lock())
            std::erase(self->workspaceObservers_, entry);
    });
}

std::shared_ptr<AXObserver> X11Desktop::createObserver(std::int32_t pid, AXObserverCallback callback)
{
    // Only a process in the last read application list can be observed, so callers must handle
    // null.
    if (!application(pid))
        return nullptr;
    auto observer = std::make_shared<X11Observer>(pid, std::move(callback));
    // Expired observers are dropped only here; until then `postAccessibility` skips them because
    // their lock fails.
    std::erase_if(axObservers_, [](const auto& weak) { return weak.expired(); });
    // Only a weak reference is kept, so the caller must hold the returned observer for as long as
    // it wants notifications.
    axObservers_.push_back(observer);
    return observer;
}

} // namespace palvo

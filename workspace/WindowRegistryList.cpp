// The window registry's list: windows moved to the front, moved, renamed, refreshed,
// merged and removed, and reconciled with the window server's own list.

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

} // namespace

// --- List maintenance -------------------------------------------------------------------

int WindowRegistry::indexOf(const AXElement& element) const
{
    // Compares elements, not window-server numbers, so a different reference to the same window
    // can give -1; `moveToFront` has a fallback for that.
    const auto& list = windows_.get();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).element == element)
            return i;
    return -1;
}

void WindowRegistry::publish(QList<AppWindow> windows)
{
    // Setting an equal list would wake the subscribers for nothing. Callers can therefore build a
    // full new list and hand it over without checking first whether anything changed.
    if (windows != windows_.get())
        windows_.set(std::move(windows));
}

void WindowRegistry::moveToFront(const AXElement& element, std::int32_t processIdentifier)
{
    int index = indexOf(element);
    if (index < 0) {
        // Another reference to a tracked window: find it by its window-server number.
        const auto number = Platform::get<Accessibility>().windowServerNumber(element);
        // Zero is treated like no number, so it can't match a tracked window.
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
    // The window isn't tracked under either key, so the whole process is read again. That also
    // drops its windows if the process has ended or is no longer a regular application.
    if (index < 0) {
        refreshWindows(processIdentifier);
        return;
    }
    if (index == 0)
        return;
    auto list = windows_.get();
    // The others keep their relative order: moving index 2 of [A, B, C] gives [C, A, B].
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
    // A frame needs both halves. If either read fails, the stored frame becomes empty rather than
    // mixing a new position with an old size; readers of the list must expect that.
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
    // A failed read and a blank title end the same way: the window is listed under its
    // application's name.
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
    // The process is looked up afresh because it may have ended or changed its activation policy
    // since the event that led here. In both cases its windows are removed instead of read.
    auto application = Platform::get<Workspace>().runningApplication(processIdentifier);
    if (application && application->activationPolicy == ActivationPolicy::regular)
        replaceWindows(processIdentifier, fetchWindows(*application));
    else
        removeWindows(processIdentifier);
}

void WindowRegistry::removeWindows(std::int32_t processIdentifier)
{
    // Forgotten before the early return below, so a process without tracked windows loses its
    // focus record too.
    lastFocusedWindowIDByPID_.remove(processIdentifier);
    const auto& current = windows_.get();
    if (std::none_of(current.begin(), current.end(), [&](const AppWindow& w) { return w.processIdentifier == processIdentifier; }))
        return;
    auto list = current;
    list.removeIf([&](const AppWindow& w) { return w.processIdentifier == processIdentifier; });
    publish(std::move(list));
}

// Builds the full list that would result if the process had exactly `windows`, without changing
// anything. The new ones go where the first old one stood: with [B1, A1, C1, A2] and A's new
// windows [A2, A3], the others collect to [B1, C1], `insertAt` is 1, and the result is [B1, A2,
// A3, C1].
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
    // A process with no tracked windows yet gets its windows at the end.
    if (insertAt < 0)
        insertAt = candidate.size();
    for (qsizetype i = 0; i < windows.size(); ++i)
        candidate.insert(insertAt + i, windows.at(i));
    return candidate;
}

void WindowRegistry::replaceWindows(std::int32_t processIdentifier, const QList<AppWindow>& windows)
{
    // The merge expects a complete list, since it drops whatever is absent from its argument.
    // Passing one process's windows alone would remove those of all other processes.
    mergeWindows(candidateList(processIdentifier, windows));
    scheduleScreenCaptureReconciliation();
}

// Makes the tracked list hold exactly the given windows while keeping the established order. With
// [A, B, C] tracked and [C, D, A] given, the first pass yields [A, C], B drops out, and the second
// pass appends D, giving [A, C, D].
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
        // `remove` succeeds once per element, which tests membership and bars duplicates in one
        // step. The record is taken from the new list, so a surviving window keeps its place but
        // gets its fresh title, frame and state.
        if (remaining.remove(window.element))
            result.append(windows.at(firstIndex.value(window.element)));
    }
    // What is still in `remaining` was not tracked before; it is appended in the order given.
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
    // Windows of applications that are not observable, or no longer running, are missing from
    // `all` and so leave the list here.
    mergeWindows(all);
}

void WindowRegistry::scheduleScreenCaptureReconciliation()
{
    if (PermissionsService::shared().screenCapture().get() != PermissionStatus::granted)
        return;
    // A new request replaces the waiting one and restarts the delay, so a burst of refreshes ends
    // in a single reconciliation.
    screenCaptureReconciliationTask_.cancel();
    reconciliationPending_ = true;
    std::weak_ptr<int> weak = alive_;
    screenCaptureReconciliationTask_ = RunLoop::main().schedule(kReconciliationDelay, [this, weak] {
        if (!weak.lock())
            return;
        // Cleared when the delay ends, before the capture answer arrives: the flag covers the
        // wait, not the request that follows.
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
    // The flag alone is not enough. If observation stops and starts again before the answer
    // arrives, `observationsActive_` is true once more, but the epoch has moved from, say, 4 to 5
    // and the old answer is dropped.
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
        // Minimized windows are left out of the count, so that they can't make up for an open
        // window the list lacks.
        for (const auto& window : windows_.get())
            if (!window.isMinimized)
                ++tracked[window.processIdentifier];
        auto& workspace = Platform::get<Workspace>();
        for (auto it = onScreen.cbegin(); it != onScreen.cend(); ++it) {
            const std::int32_t pid = it.key();
            // Only a shortfall leads to a new reading: 3 on screen against 2 tracked reads the
            // process again, 2 against 2 does not, and a process with none tracked is read.
            if (tracked.contains(pid) && tracked.value(pid) >= it.value())
                continue;
            auto application = workspace.runningApplication(pid);
            if (!application || application->activationPolicy != ActivationPolicy::regular)
                continue;
            if (!isObservable(*application))
                continue;
            // Merges directly instead of calling `replaceWindows`, which would schedule another
            // reconciliation. A process whose counts never agree would then be read again without
            // end.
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
